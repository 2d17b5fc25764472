#pragma once

// The fasts of a profile: starting one, the one running now, ending or discarding it, the finished fasts and their
// summary over a span of days. A fast that reaches its goal is also kept as an achieved goal among the progress
// records. Every operation is one job on the database's worker.

#include "data/repositories/profile/profile_repository.h"
#include "data/repositories/progress/progress_repository.h"
#include "domain/nutrition/fasting.h"
#include "domain/time/date_range.h"
#include "nutrition_tables.g.h"
#include "platform/sql/sql_database.h"

#include <QFuture>

#include <chrono>
#include <memory>
#include <optional>

namespace tvl {

class Connection;
class TvlDatabase;

class FastingRepository {
public:
    static constexpr std::chrono::seconds shortestGoal{4 * 3600};
    static constexpr std::chrono::seconds longestGoal{72 * 3600};
    static constexpr int historyLimit = 60;

    explicit FastingRepository(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids = randomUuids());

    // Starts a fast now with the goal held within 4 to 72 hours. When one already runs, it is returned as it is:
    // the check and the insert are one transaction, so two presses never start two fasts.
    QFuture<FastingSession> start(std::chrono::seconds goal, FastKind kind, QString profileUuid) const;
    // The latest-started fast that has neither ended nor been discarded.
    QFuture<std::optional<FastingSession>> active(QString profileUuid) const;
    Watched<std::optional<FastingSession>> watchActive(QString profileUuid) const;
    // The 60 latest-started finished fasts, latest first.
    Watched<QList<FastingSession>> watchHistory(QString profileUuid) const;
    // Ends the running fast now (never before its start) and records an achievement when the goal was reached;
    // none when no fast runs.
    QFuture<std::optional<FastingSession>> end(QString profileUuid) const;
    // Soft-deletes the running fast; nothing when none runs.
    QFuture<void> discard(QString profileUuid) const;
    // The finished fasts that ended within the range's days.
    QFuture<FastingSummary> summary(QString profileUuid, DateRange range) const;
    // The same, for a job already on the worker.
    static FastingSummary summaryOn(Connection& c, const TvlDatabase& db, const QString& profileUuid,
                                    const DateRange& range);

    // The achievement's title for a fast of the stored kind: "16:8 fast completed".
    static QString achievementTitle(const QString& kindKey);

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
    ProgressRepository progress_;
};

}  // namespace tvl
