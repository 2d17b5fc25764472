/*
 * Keeps stock quantities and the movements behind them in step, and reads the stock back as a list
 * or a value. Adding an item and adjusting one both write the quantity and its movement inside one
 * transaction, so neither is stored without the other. The value and the watched list use the same
 * filter, listed(), and so cover the same items.
 */
#include "data/repositories/nutrition/inventory_repository.h"

#include "data/database/tables/common.h"
#include "data/database/tvl_database.h"
#include "domain/time/date_range.h"

namespace tvl {

namespace {

// Opens no transaction itself, so the caller must already be in one together with its quantity
// change. occurredAt is the caller's time of the change, while the row's own stamps are read here.
void writeMovement(Connection& c, const TvlDatabase& db, const QString& uuid, qint64 occurredAt,
                   const QString& itemUuid, const QString& kind, const std::optional<QString>& note, double change) {
    const qint64 now = db.clock().nowMs();
    InventoryTransactionsCompanion row =
        InventoryTransactionsCompanion::insert(uuid, now, now, itemUuid, kind, change, occurredAt);
    row.notes = note;
    c.insert(db.inventoryTransactions(), row);
}

Expr listed(const InventoryItemsTable& t) {
    return t.deletedAt.isNull() && t.archived.equals(false) && t.ownerScope.equals(InventoryRepository::personalScope);
}

}  // namespace

std::optional<qint64> InventoryEntry::daysToExpiry(QDate today) const {
    // The stored instant is turned into a date in local time before counting. An item expiring
    // later today gives 0, and one that expired yesterday gives -1.
    if (!item.expirationDate) return std::nullopt;
    // Calendar days, so a span over a 23- or 25-hour day still counts each day once.
    return daysBetween(today, QDateTime::fromMSecsSinceEpoch(*item.expirationDate).date());
}

bool InventoryEntry::isExpired(QDate today) const {
    const std::optional<qint64> days = daysToExpiry(today);
    // The expiry day itself does not count as expired, and neither does an item without a date.
    return days && *days < 0;
}

QFuture<QString> InventoryRepository::addItem(QString name, double quantity, std::optional<QString> unit,
                                              std::optional<QString> unitCost, std::optional<double> reorderPoint,
                                              std::optional<QString> location, std::optional<QDateTime> expiry) const {
    const TvlDatabase* db = db_.get();
    const QString uuid = uuids_();
    // Drawn even when the quantity is zero and no movement follows; the uuid then simply goes
    // unused.
    const QString movementUuid = uuids_();
    return db_->run([=](Connection& c) {
        const qint64 now = db->clock().nowMs();
        c.transaction([&] {
            InventoryItemsCompanion row = InventoryItemsCompanion::insert(uuid, now, now, name);
            row.searchText = normaliseForSearch(name);
            row.ownerScope = personalScope;
            row.quantity = quantity;
            row.unit = unit;
            row.unitCost = unitCost;
            row.reorderPoint = reorderPoint;
            row.location = location;
            row.expirationDate = expiry ? std::optional<qint64>(expiry->toMSecsSinceEpoch()) : std::nullopt;
            row.category = std::nullopt;
            row.notes = std::nullopt;
            row.purchaseDate = std::nullopt;
            row.vendor = std::nullopt;
            c.insert(db->inventoryItems(), row);
            // The opening movement makes the ledger start from the stored quantity, so that later
            // movements add up to the current one.
            if (quantity != 0) writeMovement(c, *db, movementUuid, now, uuid, openingKind, openingNote, quantity);
        });
        return uuid;
    });
}

QFuture<void> InventoryRepository::adjust(QString itemUuid, QString kind, double delta) const {
    if (delta == 0) return QtFuture::makeReadyFuture();
    const TvlDatabase* db = db_.get();
    const QString movementUuid = uuids_();
    return db_->run([=](Connection& c) {
        const qint64 now = db->clock().nowMs();
        const InventoryItemsTable& t = db->inventoryItems();
        c.transaction([&] {
            // Read inside the transaction, because the new quantity and revision are both computed
            // from this row.
            const std::optional<InventoryItem> item = c.select(t).where(t.uuid.equals(itemUuid)).getSingleOrNull();
            if (!item) return;
            const double sum = item->quantity + delta;
            const bool clamped = sum < 0;
            InventoryItemsCompanion values;
            values.quantity = clamped ? 0.0 : sum;
            values.updatedAt = now;
            values.revision = item->revision + 1;
            c.update(t, t.uuid.equals(itemUuid), values);
            // Records what was really taken, not what was asked. With 3 in stock and a delta of -5
            // the sum is -2, so the quantity becomes 0 and the movement is -3, which keeps the
            // ledger equal to the quantity.
            writeMovement(c, *db, movementUuid, now, itemUuid, kind, std::nullopt, clamped ? -item->quantity : delta);
        });
    });
}

QFuture<StockValue> InventoryRepository::stockValue() const {
    const TvlDatabase* db = db_.get();
    return db_->run([db](Connection& c) {
        StockValue out;
        for (const InventoryItem& item : c.select(db->inventoryItems()).where(listed(db->inventoryItems())).get()) {
            // The cost is stored as text and parsed straight to a decimal, so it never passes
            // through binary floating point. A missing or unreadable cost, or a quantity with no
            // decimal form, counts the item as unpriced.
            const std::optional<Decimal> cost = item.unitCost ? Decimal::parse(*item.unitCost) : std::nullopt;
            const std::optional<Decimal> quantity = Decimal::fromDouble(item.quantity);
            if (!cost || !quantity) {
                ++out.unpriced;
                continue;
            }
            // Amounts in different currencies are never added together: 4 at a cost of "2.50" adds
            // 10 to the total of that item's own currency.
            out.totals[item.currencyCode] += *cost * *quantity;
        }
        return out;
    });
}

Watched<QList<InventoryItem>> InventoryRepository::watchItems() const {
    const TvlDatabase* db = db_.get();
    return db_->watch<QList<InventoryItem>>({QString::fromLatin1(InventoryItemsTable::kName)}, [db](Connection& c) {
        const InventoryItemsTable& t = db->inventoryItems();
        return c.select(t)
            .where(listed(t))
            .orderBy({OrderingTerm{t.name.qualified() + QStringLiteral(" COLLATE NOCASE"), false}})
            .get();
    });
}

}  // namespace tvl
