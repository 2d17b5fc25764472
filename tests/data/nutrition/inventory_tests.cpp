/*
 * Drives the inventory repository against a temporary database and checks stock quantities, the
 * ledger of movements behind them, the value on hand, the watched list and the count of days to
 * expiry. The fixture's helpers read rows back directly by uuid, so what the repository wrote is
 * judged from the tables and not from its own queries. Time comes from a manual clock shared with
 * the database, which lets a test tell one write from the next. Where the repository is called
 * without an argument for a state, such as another currency or an archived item, the test sets the
 * column by SQL first.
 */
#include "data/database/tvl_database.h"
#include "data/repositories/nutrition/inventory_repository.h"
#include "own_foods.h"
#include "support/local_time.h"
#include "support/temp_database.h"

#include <QObject>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::execute;
using test::localTime;
using test::TempDatabase;
using test::valueOf;
using test::waitUntil;

// The order of the fields matters: C++ initialises them as declared, the database takes the clock,
// and the repository takes the database.
class Inventory : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    TempDatabase temp{clock};
    InventoryRepository repo{temp.database()};

    // Looks the row up by uuid with no other condition, so archived or soft-deleted items are not
    // filtered out here. The lambda gets a pointer to the database and its own copy of the uuid,
    // and await holds the helper until the read has finished.
    InventoryItem item(const QString& uuid) {
        const TvlDatabase* db = &temp.db();
        return await(temp.db().run([db, uuid](Connection& c) {
            return c.select(db->inventoryItems()).where(db->inventoryItems().uuid.equals(uuid)).getSingle();
        }));
    }
    // Sorts by creation time, so last() is the newest movement. Rows with the same time have no
    // set order among themselves, so a test that relies on last() must move the clock between
    // writes.
    QList<InventoryTransaction> ledger(const QString& uuid) {
        const TvlDatabase* db = &temp.db();
        return await(temp.db().run([db, uuid](Connection& c) {
            const InventoryTransactionsTable& t = db->inventoryTransactions();
            return c.select(t).where(t.itemUuid.equals(uuid)).orderBy({t.createdAt.asc()}).get();
        }));
    }
};

TEST_F(Inventory, AnItemStartsWithItsOpeningMovement) {
    const QDateTime expiry = localTime(2026, 4, 1, 18, 0);
    const QString uuid = await(repo.addItem(QStringLiteral("Rolled Oats"), 4, QStringLiteral("kg"),
                                            QStringLiteral("2.50"), 1.0, QStringLiteral("Pantry"), expiry));
    const InventoryItem stored = item(uuid);
    EXPECT_EQ(stored.ownerScope, InventoryRepository::personalScope);
    // The search text is the name in lower case, while the name itself keeps its capitals for
    // display.
    EXPECT_EQ(stored.searchText, QStringLiteral("rolled oats"));
    EXPECT_EQ(stored.quantity, 4.0);
    EXPECT_EQ(stored.unitCost, QStringLiteral("2.50"));
    EXPECT_EQ(stored.expirationDate, expiry.toMSecsSinceEpoch());
    const QList<InventoryTransaction> moves = ledger(uuid);
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves[0].kind, InventoryRepository::openingKind);
    EXPECT_EQ(moves[0].notes, InventoryRepository::openingNote);
    EXPECT_EQ(moves[0].quantityDelta, 4.0);
    // The opening movement carries the item's own creation time, so the ledger begins exactly when
    // the item does.
    EXPECT_EQ(moves[0].occurredAt, stored.createdAt);

    // An opening quantity of zero writes no movement; an empty ledger already adds up to the stock
    // of zero.
    const QString empty = await(repo.addItem(QStringLiteral("Honey"), 0));
    EXPECT_TRUE(ledger(empty).isEmpty());
    EXPECT_EQ(item(empty).expirationDate, std::nullopt);
}

// The ledger holds the change that took effect, not the one asked for. Taking 1 from 0.5 leaves 0
// and records -0.5. Taking 1 from 0 still records a movement, of 0.0, whereas a requested change
// of 0 writes nothing at all.
TEST_F(Inventory, AQuantityNeverFallsBelowZeroAndTheLedgerRecordsWhatWasApplied) {
    const struct {
        double start;
        double delta;
        double after;
        std::optional<double> recorded;  // none: nothing written
    } cases[] = {
        {2, 1, 3, 1.0}, {2, -1, 1, -1.0}, {0.5, -1, 0, -0.5}, {0, -1, 0, 0.0}, {3, 0, 3, std::nullopt},
    };
    for (const auto& c : cases) {
        const QString uuid = await(repo.addItem(QStringLiteral("Rice"), c.start));
        // Separates the adjustment from the opening movement by a minute, so the ledger order is
        // certain and the updatedAt check below can't be met by the time of creation.
        clock->advance(std::chrono::minutes(1));
        const InventoryItem before = item(uuid);
        await(repo.adjust(uuid, QStringLiteral("use"), c.delta));
        const InventoryItem after = item(uuid);
        const QList<InventoryTransaction> moves = ledger(uuid);
        EXPECT_EQ(after.quantity, c.after) << c.start << " + " << c.delta;
        if (!c.recorded) {
            // The whole item is compared, so a change of zero must leave revision and updatedAt
            // alone too, even though the clock has moved on.
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_EQ(after.revision, before.revision + 1);
        EXPECT_EQ(after.updatedAt, clock->nowMs());
        ASSERT_FALSE(moves.isEmpty());
        EXPECT_EQ(moves.last().quantityDelta, *c.recorded);
        EXPECT_EQ(moves.last().kind, QStringLiteral("use"));
        EXPECT_EQ(moves.last().notes, std::nullopt);
        // The movements must add up to the stock. For the clipped case that is 0.5 - 0.5 = 0,
        // where recording the requested -1 would give -0.5. The figures are halves and whole
        // numbers, which doubles hold exactly, so plain equality works.
        double sum = 0;
        for (const InventoryTransaction& m : moves) sum += m.quantityDelta;
        EXPECT_EQ(sum, after.quantity);
    }
    // Adjusting an item that doesn't exist finishes normally and must not leave a movement without
    // an item. No other call in this test uses the kind 'purchase', so the count isolates this
    // one.
    await(repo.adjust(newUuid(), QStringLiteral("purchase"), 1));
    EXPECT_EQ(valueOf(temp, QStringLiteral("SELECT COUNT(*) FROM inventory_transactions WHERE kind = 'purchase'")).toInteger(), 0);
}

// The dollar total is 3 × 2.50 + 0.1 × 0.3 + 0 × 1.00 = 7.53, and the euro total is 2 × 4.10 =
// 8.2, printed without a trailing zero. The two unpriced items are the one whose cost isn't a
// number and the one with no cost; the empty jar has a price and so isn't among them. The archived
// flour and the business chalk would each add 45 if they were counted.
TEST_F(Inventory, TheValueOnHandIsExactAndKeptApartByCurrency) {
    await(repo.addItem(QStringLiteral("Oats"), 3, std::nullopt, QStringLiteral("2.50")));
    await(repo.addItem(QStringLiteral("Saffron"), 0.1, std::nullopt, QStringLiteral("0.3")));
    await(repo.addItem(QStringLiteral("Mystery"), 1, std::nullopt, QStringLiteral("abc")));
    await(repo.addItem(QStringLiteral("Salt"), 2));
    await(repo.addItem(QStringLiteral("Spare jar"), 0, std::nullopt, QStringLiteral("1.00")));
    const QString tea = await(repo.addItem(QStringLiteral("Tea"), 2, std::nullopt, QStringLiteral("4.10")));
    execute(temp, QStringLiteral("UPDATE inventory_items SET currency_code = 'EUR' WHERE uuid = ?"), {SqlValue(tea)});
    const QString gone = await(repo.addItem(QStringLiteral("Old flour"), 5, std::nullopt, QStringLiteral("9")));
    execute(temp, QStringLiteral("UPDATE inventory_items SET archived = 1 WHERE uuid = ?"), {SqlValue(gone)});
    const QString theirs = await(repo.addItem(QStringLiteral("Gym chalk"), 5, std::nullopt, QStringLiteral("9")));
    execute(temp, QStringLiteral("UPDATE inventory_items SET owner_scope = 'business' WHERE uuid = ?"), {SqlValue(theirs)});

    const StockValue value = await(repo.stockValue());
    EXPECT_EQ(value.unpriced, 2);
    EXPECT_EQ(value.totals.keys(), (QStringList{QStringLiteral("EUR"), QStringLiteral("USD")}));
    EXPECT_EQ(value.totals.value(QStringLiteral("USD")).toString(), QStringLiteral("7.53"));
    EXPECT_EQ(value.totals.value(QStringLiteral("EUR")).toString(), QStringLiteral("8.2"));
}

TEST_F(Inventory, TheListShowsLivePersonalItemsByName) {
    QObject context;
    QList<QStringList> seen;
    auto sub = repo.watchItems().listen(&context, [&](const QList<InventoryItem>& items) {
        QStringList names;
        for (const InventoryItem& i : items) names << i.name;
        seen.append(names);
    });
    // Waits for the first result before anything is added, which also guarantees that seen.last()
    // below has an element to return.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    await(repo.addItem(QStringLiteral("rice"), 1));
    await(repo.addItem(QStringLiteral("Beans"), 1));
    const QString hidden = await(repo.addItem(QStringLiteral("Almonds"), 1));
    // Waits for the content of the newest list and not for a number of updates, so it doesn't
    // matter how many lists arrive for three inserts.
    ASSERT_TRUE(waitUntil([&] { return seen.last().size() == 3; }));
    EXPECT_EQ(seen.last(), (QStringList{QStringLiteral("Almonds"), QStringLiteral("Beans"), QStringLiteral("rice")}));
    // Sets a deletion time and leaves the row in place. The watch must notice the update and drop
    // the item from the list.
    await(temp.db().run([db = &temp.db(), hidden](Connection& c) {
        InventoryItemsCompanion v;
        v.deletedAt = 5;
        c.update(db->inventoryItems(), db->inventoryItems().uuid.equals(hidden), v);
    }));
    ASSERT_TRUE(waitUntil([&] { return seen.last().size() == 2; }));
}

// Days are differences between dates, not elapsed hours. An expiry at 23:59 today gives 0 and is
// not yet expired; one at 00:01 yesterday gives -1 and is. From midnight on 25 March to midnight
// on 30 March is 119 hours where 29 March has 23, and dividing by 24 would give 4 instead of 5.
TEST(InventoryEntry, CountsCalendarDaysToTheExpiry) {
    const QDate today(2026, 3, 25);
    const struct {
        std::optional<QDateTime> expiry;
        std::optional<qint64> days;
        bool expired;
    } cases[] = {
        {std::nullopt, std::nullopt, false},
        {test::localTime(2026, 3, 25, 23, 59), 0, false},
        {test::localTime(2026, 3, 24, 0, 1), -1, true},
        {test::localTime(2026, 4, 4, 9, 0), 10, false},  // across the 23-hour day of 29 March
        {test::localTime(2026, 3, 30), 5, false},
    };
    for (const auto& c : cases) {
        InventoryEntry entry;
        if (c.expiry) entry.item.expirationDate = c.expiry->toMSecsSinceEpoch();
        EXPECT_EQ(entry.daysToExpiry(today), c.days);
        EXPECT_EQ(entry.isExpired(today), c.expired);
    }
}

}  // namespace
}  // namespace tvl
