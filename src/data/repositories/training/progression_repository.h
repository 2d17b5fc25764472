#pragma once

// The history a progression suggestion is made from: the last performance of an exercise, the run of sessions in
// which the user fell short of the rep range, and the rule of the planned exercise. The decision itself is
// Progression::next; this class only reads.

#include "data/database/tvl_database.h"
#include "domain/training/progression.h"
#include "tvl_enums.g.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

namespace tvl {

class ProgressionRepository {
public:
    explicit ProgressionRepository(std::shared_ptr<TvlDatabase> db) : db_(std::move(db)) {}

    // What to do next time with the exercise. `excludedSession` (the open session) is left out of the history even
    // when it has ended; `plannedExerciseUuid` names the planned exercise whose enabled rule applies, if any.
    // One job of at most three small queries.
    QFuture<ProgressionSuggestion> suggestNext(std::optional<QString> excludedSession, QString exerciseUuid,
                                               QString profileUuid, UnitSystem system,
                                               std::optional<QString> plannedExerciseUuid) const;
    // The sets other than warm-ups, incomplete ones included, of the newest ended session of the profile with the
    // exercise, by set number; empty when there is none.
    QFuture<QList<PerformedSet>> lastPerformance(std::optional<QString> excludedSession, QString exerciseUuid,
                                                 QString profileUuid) const;
    // How many of the latest ended sessions with the exercise in a row fell short of the rep range (0 to 5).
    QFuture<int> consecutiveFailures(QString exerciseUuid, QString profileUuid) const;

    // --- bodies for callers already on the database worker ------------------------------------------------------
    static ProgressionSuggestion suggestNextIn(Connection& c, const TvlDatabase& db,
                                               const std::optional<QString>& excludedSession,
                                               const QString& exerciseUuid, const QString& profileUuid,
                                               UnitSystem system, const std::optional<QString>& plannedExerciseUuid);
    static QList<PerformedSet> lastPerformanceIn(Connection& c, const std::optional<QString>& excludedSession,
                                                 const QString& exerciseUuid, const QString& profileUuid);
    static int consecutiveFailuresIn(Connection& c, const QString& exerciseUuid, const QString& profileUuid);

    // The stored kind of a rule as the decision's scheme.
    static ProgressionScheme schemeOf(ProgressionKind kind);

private:
    std::shared_ptr<TvlDatabase> db_;
};

}  // namespace tvl
