#pragma once

// The water log: drinks in millilitres keyed by the local day they were drunk on, and an effective-dated daily
// target by day keys. Every operation is one job on the database's worker.

#include "data/repositories/profile/profile_repository.h"
#include "nutrition_tables.g.h"
#include "platform/sql/sql_database.h"

#include <QDateTime>
#include <QFuture>

#include <memory>
#include <optional>

namespace tvl {

class TvlDatabase;

struct WaterDay {
    double totalMillilitres = 0;
    std::optional<double> goalMillilitres;
    QList<WaterEntry> entries;  // latest drink first

    // The share of the target drunk, not clamped; none without a target above zero.
    std::optional<double> fraction() const;
    bool operator==(const WaterDay&) const = default;
};

class WaterRepository {
public:
    explicit WaterRepository(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids = randomUuids())
        : db_(std::move(db)), uuids_(std::move(uuids)) {}

    // Logs a drink now, on today's key. Fails with ArgumentError for an amount of zero or less.
    QFuture<WaterEntry> log(QString profileUuid, double millilitres,
                            std::optional<QString> containerLabel = std::nullopt) const;
    // Soft-deletes the entry; an unknown uuid is no error.
    QFuture<void> deleteEntry(QString uuid) const;
    // Closes the target in force at today's key and opens the new one from today, in one transaction.
    QFuture<void> setGoal(QString profileUuid, double millilitres) const;
    // The target whose interval holds the day of `date`, or none.
    QFuture<std::optional<double>> goalOn(QString profileUuid, QDateTime date) const;
    // The day of `date`, again after every write to the water entries (the target is read afresh each time).
    Watched<WaterDay> watchDay(QString profileUuid, QDateTime date) const;

    static inline const QString nothingMessage = QStringLiteral("a drink has to be more than nothing");

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
