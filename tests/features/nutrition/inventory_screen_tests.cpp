// The stock screen over a real database: what needs attention and what each tile's notes say, the value on hand,
// one more and one fewer, and the add sheet's checks and writes.

#include "features/nutrition/inventory/inventory_screen.h"

#include "data/nutrition/own_foods.h"
#include "features/nutrition/diary/diary_widgets.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/fab.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/number_field.h"
#include "state/nutrition/inventory_providers.h"
#include "state/nutrition/water_providers.h"

#include "diet_plan_fixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::click;
using test::typeText;
using test::waitUntil;

// Checks the stock screen at two levels: its rules on plain values, then the page and its add
// sheet over a real database. The rule tests take items made in memory by entry() and a fixed day,
// so they need no window. The fixture's tests store items through repo_ or the sheet, wait for the
// page to follow, and read the rows back with SQL. Tiles are found by a prefix and the item's
// uuid, since an item needing attention has one tile in each section. They are replaced when the
// data changes, so a tile is looked up again after a write.
InventoryEntry entry(double quantity, std::optional<double> reorder, std::optional<QDate> expiry,
                     std::optional<QString> location = std::nullopt) {
    InventoryItem item{};
    item.name = QStringLiteral("Creatine");
    item.quantity = quantity;
    item.reorderPoint = reorder;
    item.location = std::move(location);
    // An expiry is held as the local midnight that starts its day, in milliseconds. Without a date
    // the field is left as the empty item has it.
    if (expiry) item.expirationDate = QDateTime(*expiry, QTime(0, 0)).toMSecsSinceEpoch();
    return InventoryEntry{item};
}

TEST(InventoryRules, AttentionAndTheNotesLineFollowTheReorderPointAndTheExpiry) {
    const QDate today(2026, 3, 14);
    // Attention needs a quantity at or below the reorder point, or an expiry day already past: 2
    // against 2 counts, 2.5 against 2 does not, and an item expiring today is not expired yet. A
    // coming expiry is only noted, up to and including 30 days ahead. The notes run place, reorder
    // point, expiry, and parts that do not apply leave no separator behind.
    const struct {
        double quantity;
        std::optional<double> reorder;
        std::optional<int> expiresIn;  // days from today
        std::optional<QString> location;
        bool attention;
        const char* notes;
    } cases[] = {
        {2, 2, std::nullopt, std::nullopt, true, "at or below the reorder point of 2"},
        {2.5, 2, std::nullopt, std::nullopt, false, ""},
        {0, 0.25, std::nullopt, QStringLiteral("Shelf"), true, "Shelf \u00b7 at or below the reorder point of 0.25"},
        {5, std::nullopt, -1, std::nullopt, true, "expired 1 day ago"},
        {5, std::nullopt, -3, std::nullopt, true, "expired 3 days ago"},
        {5, std::nullopt, 0, std::nullopt, false, "expires in 0 days"},
        {5, std::nullopt, 1, std::nullopt, false, "expires in 1 day"},
        {5, std::nullopt, 30, std::nullopt, false, "expires in 30 days"},
        {5, std::nullopt, 31, std::nullopt, false, ""},
        {1, 3, -2, QStringLiteral("Bag"), true, "Bag \u00b7 at or below the reorder point of 3 \u00b7 expired 2 days ago"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notes);
        const std::optional<QDate> expiry = c.expiresIn ? std::optional<QDate>(today.addDays(*c.expiresIn)) : std::nullopt;
        const InventoryEntry e = entry(c.quantity, c.reorder, expiry, c.location);
        EXPECT_EQ(InventoryScreen::needsAttention(e, today), c.attention);
        // The middle dot takes more than one byte in UTF-8, so the expected text is decoded as
        // such. Read as Latin-1 it would become two characters and never match.
        EXPECT_EQ(InventoryScreen::notesLine(e, today), QString::fromUtf8(c.notes));
    }
}

TEST(InventoryRules, NumbersAndMoneyReadAsTheListShowsThem) {
    const struct {
        double value;
        const char* text;
    } quantities[] = {{2.5, "2.5"}, {3, "3"}, {0.25, "0.25"}, {1.25, "1.25"}, {0, "0"}};
    for (const auto& q : quantities) EXPECT_EQ(InventoryScreen::quantityText(q.value), QLatin1String(q.text));
    // Money has two places with halves rounded up: 1234.125 gives 1234.13, where rounding halves
    // to even would give 1234.12. 0.0049 is under the half and gives 0.00, while 9.995 carries
    // through to 10.00. The values are parsed as decimals because a binary fraction may lie just
    // to one side of the half.
    const struct {
        const char* exact;
        const char* shown;
    } money[] = {{"0", "0.00"},       {"12.5", "12.50"}, {"0.005", "0.01"},  {"0.0049", "0.00"},
                 {"9.995", "10.00"},  {"1234.125", "1234.13"}, {"7", "7.00"}};
    for (const auto& m : money) {
        EXPECT_EQ(InventoryScreen::moneyText(*Decimal::parse(QLatin1String(m.exact))), QLatin1String(m.shown)) << m.exact;
    }
    EXPECT_EQ(InventoryScreen::valueLine(1, 0), QStringLiteral("across 1 item"));
    // The two counts are worded separately: the first decides between "item" and "items", the
    // second between "is" and "are". With nothing left out, the second part is dropped.
    EXPECT_EQ(InventoryScreen::valueLine(3, 1), QStringLiteral("across 3 items; 1 without a unit cost is not included"));
    EXPECT_EQ(InventoryScreen::valueLine(4, 2), QStringLiteral("across 4 items; 2 without a unit cost are not included"));
}

// Days beyond the end of the target month run on into the next. 31 August 2026 plus six months is
// 31 February 2027, three days past the 28th, hence 3 March; in leap year 2028 it is two days past
// the 29th, hence 2 March. QDate::addMonths would stop at the month's last day instead.
TEST(InventoryRules, TheExpiryPickerStartsSixMonthsOnRollingOverLikeTheCalendar) {
    const struct {
        QDate today;
        QDate initial;
    } cases[] = {{QDate(2026, 3, 14), QDate(2026, 9, 14)},
                 {QDate(2026, 8, 31), QDate(2027, 3, 3)},
                 {QDate(2027, 8, 31), QDate(2028, 3, 2)},
                 {QDate(2026, 12, 31), QDate(2027, 7, 1)}};
    for (const auto& c : cases) {
        EXPECT_EQ(AddInventoryItemSheet::initialExpiry(c.today), c.initial) << c.today.toString(Qt::ISODate).toStdString();
    }
    // The limits depend on the year alone: 1 January five years back (2026 - 5 = 2021) and 1
    // January twenty years on (2026 + 20 = 2046).
    EXPECT_EQ(AddInventoryItemSheet::earliestExpiry(QDate(2026, 3, 14)), QDate(2021, 1, 1));
    EXPECT_EQ(AddInventoryItemSheet::latestExpiry(QDate(2026, 3, 14)), QDate(2046, 1, 1));
}

class InventoryScreenTest : public test::DietPlanWindowTest {
protected:
    void SetUp() override {
        DietPlanWindowTest::SetUp();
        makeScope();
        repo_ = std::make_shared<InventoryRepository>(data_->temp().database());
    }
    InventoryScreen* open() { return showPage(new InventoryScreen(*scope_)); }
    // Taken from the same provider scope the page is built with, and not from the clock, so that
    // dates set relative to it are counted from the scope's day.
    QDate today() { return scope_->read(currentDayProvider); }
    qint64 count(const QString& sql) { return test::valueOf(data_->temp(), sql).toInteger(); }
    // Gives null when there is no such tile, which the tests also use as the sign that an item has
    // left a section.
    QWidget* tile(QWidget* page, const QString& prefix, const QString& uuid) {
        return page->findChild<QWidget*>(prefix + uuid);
    }

    std::shared_ptr<InventoryRepository> repo_;
};

TEST_F(InventoryScreenTest, ItemsNeedingAttentionAreListedTwiceUnderTheValueOnHand) {
    auto* page = open();
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QWidget*>(QStringLiteral("inventoryEmpty")); }));
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("valueCard")));

    // The three items cover the cases: Chalk sits exactly on its reorder point, Bands is just
    // above its own, and Whey has neither cost nor reorder point but expired yesterday. They are
    // added while the page is open, so it has to notice writes made outside it.
    const QString low = await(repo_->addItem(QStringLiteral("Chalk"), 2, QStringLiteral("blocks"),
                                             QStringLiteral("2.50"), 2.0));
    const QString fine = await(repo_->addItem(QStringLiteral("Bands"), 2.5, std::nullopt, QStringLiteral("4"), 2.0));
    const QString stale = await(repo_->addItem(QStringLiteral("Whey"), 1, std::nullopt, std::nullopt, std::nullopt,
                                               std::nullopt, QDateTime(today().addDays(-1), QTime(0, 0))));
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QWidget*>(QStringLiteral("valueCard")); }));
    // Two of the items already make the total: wait for the line that counts all three. The card is rebuilt with
    // each change, so between two builds it may be missing.
    ASSERT_TRUE(waitUntil([&] {
        const auto* line = page->findChild<QLabel*>(QStringLiteral("valueLine"));
        return line && line->text() == QStringLiteral("across 3 items; 1 without a unit cost is not included");
    }));
    // Chalk gives 2 x 2.50 = 5.00 and Bands 2.5 x 4 = 10.00, together 15.00. Whey has no unit
    // cost, so it adds nothing to the sum but is still counted among the three items.
    EXPECT_EQ(byName<QLabel>(page, QStringLiteral("valueTotal"))->text(), QStringLiteral("15.00"));
    ASSERT_TRUE(tile(page, QStringLiteral("attention_"), low));
    EXPECT_TRUE(tile(page, QStringLiteral("attention_"), stale));
    EXPECT_FALSE(tile(page, QStringLiteral("attention_"), fine));
    for (const QString& uuid : {low, fine, stale}) EXPECT_TRUE(tile(page, QStringLiteral("item_"), uuid));
    // The same item has two tiles, and the warning border belongs to the one in the attention
    // section alone.
    EXPECT_TRUE(dynamic_cast<TvlCard*>(tile(page, QStringLiteral("attention_"), low))->hasWarningBorder());
    EXPECT_FALSE(dynamic_cast<TvlCard*>(tile(page, QStringLiteral("item_"), low))->hasWarningBorder());
    EXPECT_EQ(byName<QLabel>(tile(page, QStringLiteral("item_"), stale), QStringLiteral("itemNotes"))->text(),
              QStringLiteral("expired 1 day ago"));
    // An item with nothing to note has no notes label at all, not an empty one that would take up
    // room.
    EXPECT_FALSE(tile(page, QStringLiteral("item_"), fine)->findChild<QLabel*>(QStringLiteral("itemNotes")));
    EXPECT_EQ(byName<ElidedLabel>(tile(page, QStringLiteral("item_"), low), QStringLiteral("itemQuantity"))->fullText(),
              QStringLiteral("2 blocks"));

    // One more lifts the chalk above its reorder point, and it leaves the attention section.
    click(byName<IconButton>(tile(page, QStringLiteral("item_"), low), QStringLiteral("oneMore")));
    EXPECT_TRUE(waitUntil([&] { return !tile(page, QStringLiteral("attention_"), low); }));
    // The press takes the quantity from 2 to 3 and is recorded as a movement of its own kind. The
    // count stays at one although three items were added before it, so opening quantities are not
    // booked as purchases.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM inventory_transactions WHERE kind = 'purchase'")), 1);
}

// The quantity with its unit is shown whole between its two buttons, which never cover it, and stays in the tile.
TEST_F(InventoryScreenTest, TheQuantityAndItsUnitSitWholeBetweenTheButtons) {
    const QString scoops = await(repo_->addItem(QStringLiteral("Creatine monohydrate"), 12, QStringLiteral("scoops")));
    auto* page = open();
    ASSERT_TRUE(waitUntil([&] { return tile(page, QStringLiteral("item_"), scoops); }));
    QWidget* item = tile(page, QStringLiteral("item_"), scoops);
    auto* quantity = byName<ElidedLabel>(item, QStringLiteral("itemQuantity"));
    // Positions are mapped into the tile's coordinates, because the buttons and the label may have
    // different parents and their own x values could not then be compared.
    const auto box = [item](QWidget* w) { return QRect(w->mapTo(item, QPoint(0, 0)), w->size()); };
    // Before the layout has run the label has no width, and asking whether its text is cut off
    // would say nothing about the finished tile.
    ASSERT_TRUE(waitUntil([&] { return quantity->width() > 0; }));
    EXPECT_FALSE(quantity->isElided()) << quantity->text().toStdString();
    const QRect fewer = box(byName(item, QStringLiteral("oneFewer")));
    // This local name hides the fixture's count() for the rest of the test.
    const QRect count = box(quantity);
    const QRect more = box(byName(item, QStringLiteral("oneMore")));
    // QRect::right() is the last column inside the rectangle, so neighbours that just touch pass
    // the check.
    EXPECT_LE(fewer.right(), count.left());
    EXPECT_LE(count.right(), more.left());
    EXPECT_LE(more.right(), item->width());
}

TEST_F(InventoryScreenTest, OneFewerStopsAtZero) {
    // Half a unit is less than one press takes away, yet the button must still be on. The result
    // is held at 0 where 0.5 - 1 would give -0.5, and at 0 the button goes off.
    const QString half = await(repo_->addItem(QStringLiteral("Tape"), 0.5));
    auto* page = open();
    ASSERT_TRUE(waitUntil([&] { return tile(page, QStringLiteral("item_"), half); }));
    auto* fewer = byName<IconButton>(tile(page, QStringLiteral("item_"), half), QStringLiteral("oneFewer"));
    EXPECT_TRUE(fewer->isEnabled());
    click(fewer);
    // The tile is searched for on each try, since the write replaces it and it may be missing for
    // a moment. The null test comes first because byName needs a parent to search in.
    ASSERT_TRUE(waitUntil([&] {
        QWidget* t = tile(page, QStringLiteral("item_"), half);
        return t && !byName<IconButton>(t, QStringLiteral("oneFewer"))->isEnabled();
    }));
    EXPECT_EQ(test::valueOf(data_->temp(), QStringLiteral("SELECT quantity FROM inventory_items")).toReal(), 0.0);
}

TEST_F(InventoryScreenTest, TheAddSheetRefusesWhatItCannotStoreAndRecordsTheOpeningQuantity) {
    auto* page = open();
    // Used once for each item added. The wait is an EXPECT because the lambda returns the sheet,
    // which an ASSERT would not allow.
    const auto openSheet = [&] {
        click(byName<ExtendedFab>(page, QStringLiteral("addInventoryItem")));
        EXPECT_TRUE(waitUntil([&] { return !host().modalLayers().isEmpty(); }));
        return inTopLayer<AddInventoryItemSheet>(QStringLiteral("addInventoryItemSheet"));
    };
    const auto error = [&] { return inTopLayer<QLabel>(QStringLiteral("saveError")); };
    auto* sheet = openSheet();
    EXPECT_EQ(byName<NumberField>(sheet, QStringLiteral("howManyEdit"))->text(), QStringLiteral("1"));
    // The quantity already holds 1, so the missing name is what stops this save.
    click(byName<TvlButton>(sheet, QStringLiteral("saveItem")));
    EXPECT_TRUE(error()->isVisible());
    EXPECT_EQ(error()->text(), QStringLiteral("Give the item a name."));
    typeText(byName<QLineEdit>(sheet, QStringLiteral("itemNameField")), QStringLiteral("  Creatine "));
    // With the name now given, the save gets as far as the cost. "1.2.3" has digits and points but
    // is not a number, and it is refused with a message; it is not stored as an unknown cost.
    typeText(byName<QLineEdit>(sheet, QStringLiteral("unitCostField")), QStringLiteral("1.2.3"));
    click(byName<TvlButton>(sheet, QStringLiteral("saveItem")));
    EXPECT_EQ(error()->text(), QStringLiteral("That unit cost is not a number."));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM inventory_items")), 0);

    auto* cost = byName<QLineEdit>(sheet, QStringLiteral("unitCostField"));
    // The refused text is still in the field, because a refusal keeps the sheet open with what was
    // typed. It has to go before the new cost is entered.
    cost->clear();
    typeText(cost, QStringLiteral("0.75"));
    typeText(byName<QLineEdit>(sheet, QStringLiteral("placeField")), QStringLiteral("Gym bag"));
    // Sets the date directly, so the test does not have to work the date picker.
    sheet->setExpiry(QDate(2026, 9, 14));
    EXPECT_EQ(byName<QLabel>(sheet, QStringLiteral("expiryText"))->text(), QStringLiteral("Expires 14 Sep 2026"));
    click(byName<TvlButton>(sheet, QStringLiteral("saveItem")));
    ASSERT_TRUE(waitUntil([&] { return host().modalLayers().isEmpty(); }));
    EXPECT_EQ(test::valueOf(data_->temp(), QStringLiteral("SELECT name FROM inventory_items")).toText(), QStringLiteral("Creatine"));
    EXPECT_EQ(test::valueOf(data_->temp(), QStringLiteral("SELECT location FROM inventory_items")).toText(), QStringLiteral("Gym bag"));
    // Compared as text, so the cost must come back exactly as typed. The unit was left blank and
    // must be stored as null, not as an empty string.
    EXPECT_EQ(test::valueOf(data_->temp(), QStringLiteral("SELECT unit_cost FROM inventory_items")).toText(), QStringLiteral("0.75"));
    EXPECT_TRUE(test::valueOf(data_->temp(), QStringLiteral("SELECT unit FROM inventory_items")).isNull());
    // The starting quantity of 1 was not changed, so the item's first movement is +1 and carries
    // the opening note.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM inventory_transactions WHERE quantity_delta = 1 AND notes = "
                                   "'Opening balance'")),
              1);

    // Zero is stored without an opening movement; the expiry can be cleared again before saving.
    sheet = openSheet();
    typeText(byName<QLineEdit>(sheet, QStringLiteral("itemNameField")), QStringLiteral("Straps"));
    auto* howMany = byName<NumberField>(sheet, QStringLiteral("howManyEdit"));
    howMany->clear();
    typeText(howMany, QStringLiteral("0"));
    sheet->setExpiry(QDate(2026, 9, 14));
    click(byName<TvlButton>(sheet, QStringLiteral("clearExpiry")));
    EXPECT_EQ(byName<QLabel>(sheet, QStringLiteral("expiryText"))->text(), QStringLiteral("No expiry date"));
    EXPECT_EQ(byName<TvlButton>(sheet, QStringLiteral("setExpiry"))->text(), QStringLiteral("Set"));
    click(byName<TvlButton>(sheet, QStringLiteral("saveItem")));
    ASSERT_TRUE(waitUntil([&] { return host().modalLayers().isEmpty(); }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM inventory_items")), 2);
    // Still the single movement of the first item: "Straps" was stored with a quantity of 0 and so
    // has no opening movement.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM inventory_transactions")), 1);
    EXPECT_TRUE(test::valueOf(data_->temp(), QStringLiteral("SELECT expiration_date FROM inventory_items WHERE name = "
                                                            "'Straps'"))
                    .isNull());
}

// Text set past the key filter reaches the save as it stands: a quantity that does not read as a number is stored
// as 0 with no opening movement, a negative one is refused, and a reorder point that does not read is left out.
TEST_F(InventoryScreenTest, TheAddSheetReadsWhatTheNumberFieldsHold) {
    struct Case {
        const char* howMany;
        const char* tellMeAt;
        const char* refused;  // empty: the item is stored
        double quantity;
        std::optional<double> reorderPoint;
    };
    // One item is tried for each row. The negative case is refused, so its last two values are
    // never compared with anything.
    const Case cases[] = {
        {"", "", "", 0, std::nullopt},
        {".", ".", "", 0, std::nullopt},
        {"1.2.3", "1..5", "", 0, std::nullopt},
        {"2.5", "3", "", 2.5, 3},
        {"-2", "", "A quantity cannot be negative.", 0, std::nullopt},
    };
    auto* page = open();
    // Serves both as the number of rows expected and as the suffix of the next name. It grows just
    // after a successful save, so names stay unique among the stored items and each query finds
    // one row.
    int stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.howMany) + " / " + c.tellMeAt);
        click(byName<ExtendedFab>(page, QStringLiteral("addInventoryItem")));
        ASSERT_TRUE(waitUntil([&] { return !host().modalLayers().isEmpty(); }));
        auto* sheet = inTopLayer<AddInventoryItemSheet>(QStringLiteral("addInventoryItemSheet"));
        const QString name = QStringLiteral("Item %1").arg(stored);
        typeText(byName<QLineEdit>(sheet, QStringLiteral("itemNameField")), name);
        // Setting the text skips the key presses, so forms that the key filter might stop, such as
        // "1.2.3", do reach the save.
        byName<NumberField>(sheet, QStringLiteral("howManyEdit"))->setText(QString::fromUtf8(c.howMany));
        byName<NumberField>(sheet, QStringLiteral("tellMeAtEdit"))->setText(QString::fromUtf8(c.tellMeAt));
        click(byName<TvlButton>(sheet, QStringLiteral("saveItem")));
        // Looks at the first character: an empty message begins with the terminating zero, which
        // reads as false and means that the item should be stored.
        if (*c.refused) {
            EXPECT_EQ(sheet->firstMessage(), QString::fromUtf8(c.refused));
            EXPECT_FALSE(host().modalLayers().isEmpty());
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM inventory_items")), stored);
            // A refused sheet stays open and has to be cancelled, or the next case would find this
            // one still on top.
            click(byName<TvlButton>(sheet, QStringLiteral("addInventoryItemSheetCancel")));
            ASSERT_TRUE(waitUntil([&] { return host().modalLayers().isEmpty(); }));
            continue;
        }
        // Read straight after the click, before the wait in which the sheet goes away and its
        // pointer stops being usable.
        EXPECT_TRUE(sheet->firstMessage().isEmpty());
        ASSERT_TRUE(waitUntil([&] { return host().modalLayers().isEmpty(); }));
        ++stored;
        const QString where = QStringLiteral(" FROM inventory_items WHERE name = '%1'").arg(name);
        // An exact comparison is right here, since 0 and 2.5 both have exact binary forms.
        EXPECT_EQ(test::valueOf(data_->temp(), QStringLiteral("SELECT quantity") + where).toReal(), c.quantity);
        const auto reorder = test::valueOf(data_->temp(), QStringLiteral("SELECT reorder_point") + where);
        if (c.reorderPoint) {
            EXPECT_EQ(reorder.toReal(), *c.reorderPoint);
        } else {
            // An unreadable reorder point must be null. Stored as 0 it would count as a real one,
            // and an item with a quantity of 0 would then need attention.
            EXPECT_TRUE(reorder.isNull());
        }
        // Joined to the item so that movements of earlier cases are not counted. Of the stored
        // cases just the 2.5 one has an opening movement; those stored as 0 have none.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM inventory_transactions t JOIN inventory_items i ON "
                                       "i.uuid = t.item_uuid WHERE i.name = '%1'")
                            .arg(name)),
                  c.quantity == 0 ? 0 : 1);
    }
}

}  // namespace
}  // namespace tvl
