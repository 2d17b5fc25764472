#pragma once

// The personal stock list: items with a quantity that never falls below zero, and a ledger in which every change
// of quantity is one movement. The value on hand is exact decimal arithmetic, kept apart by currency. Every
// operation is one job on the database's worker.

#include "data/repositories/profile/profile_repository.h"
#include "nutrition_tables.g.h"
#include "platform/sql/sql_database.h"
#include "platform/text/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QFuture>
#include <QMap>

#include <memory>
#include <optional>

namespace tvl {

class TvlDatabase;

// One stock item as the list shows it.
struct InventoryEntry {
    InventoryItem item;

    // Calendar days from `today` to the local day of the expiry, negative once it has passed; none without a date.
    std::optional<qint64> daysToExpiry(QDate today) const;
    bool isExpired(QDate today) const;
};

// The value on hand by currency code, and how many items have no readable unit cost.
struct StockValue {
    QMap<QString, Decimal> totals;
    int unpriced = 0;
    bool operator==(const StockValue&) const = default;
};

class InventoryRepository {
public:
    static inline const QString personalScope = QStringLiteral("personal");
    static inline const QString openingKind = QStringLiteral("opening");
    static inline const QString openingNote = QStringLiteral("Opening balance");

    explicit InventoryRepository(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids = randomUuids())
        : db_(std::move(db)), uuids_(std::move(uuids)) {}

    // Stores the item and, for a quantity other than zero, its opening movement, in one transaction; returns the
    // item's uuid. Nothing is validated here.
    QFuture<QString> addItem(QString name, double quantity, std::optional<QString> unit = std::nullopt,
                             std::optional<QString> unitCost = std::nullopt,
                             std::optional<double> reorderPoint = std::nullopt,
                             std::optional<QString> location = std::nullopt,
                             std::optional<QDateTime> expiry = std::nullopt) const;
    // Moves the quantity by `delta` (held at zero) and records the change applied, in one transaction. A delta of
    // zero does nothing; an unknown item is no error.
    QFuture<void> adjust(QString itemUuid, QString kind, double delta) const;
    // Over the live, personal items that are not archived.
    QFuture<StockValue> stockValue() const;
    // The live, personal items that are not archived, by name without regard to case.
    Watched<QList<InventoryItem>> watchItems() const;

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
