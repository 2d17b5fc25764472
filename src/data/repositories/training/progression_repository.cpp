/*
 * Reads a profile's finished workouts and turns them into advice for the next time an exercise is
 * done. suggestNextIn looks up the rule of the planned exercise, then the sets of the newest
 * session, then the run of missed sessions, and passes the lot to Progression::next, which
 * decides. The bodies ending in In work on a connection the caller already holds, which lets one
 * job chain several of them. The plain methods wrap one such body each in a job of its own. No
 * statement here writes to the database.
 */
#include "data/repositories/training/progression_repository.h"
#include "training_tables.g.h"

#include <algorithm>

namespace tvl {

namespace {

// A null uuid binds as NULL, so "?n IS NULL OR ... <> ?n" leaves nothing out.
SqlValue optionalText(const std::optional<QString>& text) { return text ? SqlValue(*text) : SqlValue(); }

// The set kind is compared as text in the SQL below, so both queries bind the name that enumName
// gives instead of spelling it out. The static is built on first use and shared afterwards.
const QString& warmUpName() {
    static const QString name = enumName(SetKind::warmUp);
    return name;
}

}  // namespace

// The two enums are matched by name, not by number, so reordering either one does no harm. A kind
// added later needs its own case here.
ProgressionScheme ProgressionRepository::schemeOf(ProgressionKind kind) {
    switch (kind) {
        case ProgressionKind::none: return ProgressionScheme::none;
        case ProgressionKind::linearLoad: return ProgressionScheme::linearLoad;
        case ProgressionKind::doubleProgression: return ProgressionScheme::doubleProgression;
        case ProgressionKind::percentageOfMax: return ProgressionScheme::percentageOfMax;
        case ProgressionKind::rpeRegulated: return ProgressionScheme::rpeRegulated;
        case ProgressionKind::volumeProgression: return ProgressionScheme::volumeProgression;
        case ProgressionKind::topSetBackoff: return ProgressionScheme::topSetBackoff;
        case ProgressionKind::custom: return ProgressionScheme::custom;
    }
    // Reached only when the value matches no case above, for example a number cast to the enum; it
    // is then treated as custom.
    return ProgressionScheme::custom;
}

// The query returns the matching sets of all ended sessions, newest session first, and the loop
// below keeps the leading block. An exercise entered twice in that session gives one list in which
// the sets of both entries are mixed by set number.
QList<PerformedSet> ProgressionRepository::lastPerformanceIn(Connection& c,
                                                             const std::optional<QString>& excludedSession,
                                                             const QString& exerciseUuid, const QString& profileUuid) {
    // The exercise-session row must be live too: a set that hangs off a deleted exercise entry was not performed
    // as far as the user can see.
    const QList<ResultRow> rows = c.customSelect(
        QStringLiteral("SELECT s.load_kg AS load_kg, s.reps AS reps, s.rir AS rir, s.completed AS completed, "
                       "ws.started_at AS started_at "
                       "FROM set_logs AS s "
                       "INNER JOIN exercise_sessions AS es ON es.uuid = s.exercise_session_uuid "
                       "INNER JOIN workout_sessions AS ws ON ws.uuid = es.session_uuid "
                       "WHERE es.exercise_uuid = ?1 AND es.deleted_at IS NULL "
                       "AND ws.profile_uuid = ?2 AND ws.ended_at IS NOT NULL AND ws.deleted_at IS NULL "
                       "AND (?3 IS NULL OR ws.uuid <> ?3) "
                       "AND s.deleted_at IS NULL AND s.set_kind <> ?4 "
                       "ORDER BY ws.started_at DESC, s.set_number ASC"),
        {SqlValue(exerciseUuid), SqlValue(profileUuid), optionalText(excludedSession), SqlValue(warmUpName())});
    QList<PerformedSet> out;
    if (rows.isEmpty()) return out;
    // The start time of the first row marks the newest session. With start times 300, 300, 200 the
    // first two rows are kept and the third ends the loop, which relies on the descending order of
    // the query.
    const qint64 newest = rows.first().readInt(QStringLiteral("started_at"));
    for (const ResultRow& r : rows) {
        if (r.readInt(QStringLiteral("started_at")) != newest) break;
        PerformedSet set;
        // Missing reps become 0, while a missing load or reps in reserve stays empty, so the
        // decision can tell "not recorded" from zero for those two.
        set.reps = r.readOptionalInt(QStringLiteral("reps")).value_or(0);
        set.loadKg = r.readOptionalReal(QStringLiteral("load_kg"));
        set.rir = r.readOptionalInt(QStringLiteral("rir"));
        // Sets that were not completed are passed on with their flag, unlike in
        // consecutiveFailuresIn, which filters them out in SQL.
        set.completed = r.readInt(QStringLiteral("completed")) != 0;
        out.append(set);
    }
    return out;
}

// Grouping by session gives one row per workout even if the exercise was entered twice, and its
// weakest completed set stands for the whole workout. The limit caps the answer at
// kSessionsForMisses.
int ProgressionRepository::consecutiveFailuresIn(Connection& c, const QString& exerciseUuid,
                                                 const QString& profileUuid) {
    // Only sessions with at least one completed set other than a warm-up are looked at; MIN gives NULL when all of
    // those sets lack reps, and such a session ends the run.
    const QList<ResultRow> rows = c.customSelect(
        QStringLiteral("SELECT MIN(s.reps) AS low FROM workout_sessions AS ws "
                       "INNER JOIN exercise_sessions AS es ON es.session_uuid = ws.uuid "
                       "INNER JOIN set_logs AS s ON s.exercise_session_uuid = es.uuid "
                       "WHERE ws.profile_uuid = ?2 AND ws.ended_at IS NOT NULL AND ws.deleted_at IS NULL "
                       "AND es.exercise_uuid = ?1 AND es.deleted_at IS NULL "
                       "AND s.deleted_at IS NULL AND s.set_kind <> ?3 AND s.completed = 1 "
                       "GROUP BY ws.uuid ORDER BY MAX(ws.started_at) DESC LIMIT ?4"),
        {SqlValue(exerciseUuid), SqlValue(profileUuid), SqlValue(warmUpName()),
         SqlValue(Progression::kSessionsForMisses)});
    int misses = 0;
    for (const ResultRow& r : rows) {
        const std::optional<qint64> low = r.readOptionalInt(QStringLiteral("low"));
        // Rows run from newest to oldest, so the first session that reached the bottom of the
        // range ends the count. If the bottom were 8, lows of 6, 7, 9, 5 would give 2; the 5
        // behind the 9 is not reached.
        if (!low || *low >= Progression::kRepRangeBottom) break;
        ++misses;
    }
    return misses;
}

// Three reads and one decision, all on the caller's connection. Each value the rule may supply has
// a default, so an exercise without a rule still gets a suggestion once it has history.
ProgressionSuggestion ProgressionRepository::suggestNextIn(Connection& c, const TvlDatabase& db,
                                                           const std::optional<QString>& excludedSession,
                                                           const QString& exerciseUuid, const QString& profileUuid,
                                                           UnitSystem system,
                                                           const std::optional<QString>& plannedExerciseUuid) {
    // Stays empty when no planned exercise is given and also when its rule is deleted or disabled.
    // These cases all fall back to the defaults, unlike a live rule of kind none, which ends the
    // method early.
    std::optional<ProgressionRule> rule;
    if (plannedExerciseUuid) {
        const ProgressionRulesTable& t = db.progressionRules();
        rule = c.select(t)
                   .where(t.workoutExerciseUuid.equals(*plannedExerciseUuid) && t.deletedAt.isNull() &&
                          t.enabled.equals(true))
                   .limit(1)
                   .getSingleOrNull();
    }
    // A rule of kind none switches progression off for the exercise.
    if (rule && rule->kind == ProgressionKind::none) return ProgressionSuggestion::noHistory();

    // The rule's own increment wins; otherwise the step depends on the unit system, though it is
    // held in kilograms either way.
    const double step = rule && rule->incrementKg ? *rule->incrementKg : Progression::defaultLoadStepKg(system);
    const QList<PerformedSet> last = lastPerformanceIn(c, excludedSession, exerciseUuid, profileUuid);
    // Without a performed set there is nothing to progress from, so the miss count is not even
    // queried.
    if (last.isEmpty()) return ProgressionSuggestion::noHistory();
    const int failures = consecutiveFailuresIn(c, exerciseUuid, profileUuid);

    // The stored count is a 64-bit integer; anything beyond a handful means "never deload" all the same.
    const int missesBeforeDeload = rule ? static_cast<int>(std::clamp<qint64>(rule->failuresBeforeDeload, -1, 1000))
                                        : Progression::kDefaultMissesBeforeDeload;
    // The run is passed as one less than counted and never below zero: 3 misses go in as 2, and
    // both 1 and 0 go in as 0.
    return Progression::next(
        std::max(failures - 1, 0), missesBeforeDeload, rule ? schemeOf(rule->kind) : Progression::kDefaultScheme, last,
        MeasurementDisplay::forMass(system),
        rule && rule->deloadFraction ? *rule->deloadFraction : Progression::kDefaultDeloadFraction, step);
}

QFuture<ProgressionSuggestion> ProgressionRepository::suggestNext(std::optional<QString> excludedSession,
                                                                  QString exerciseUuid, QString profileUuid,
                                                                  UnitSystem system,
                                                                  std::optional<QString> plannedExerciseUuid) const {
    // The job captures a plain pointer, so it does not become an owner of the database. The
    // strings are moved into the job because it runs after this call has returned.
    const TvlDatabase* db = db_.get();
    return db_->run([db, excludedSession = std::move(excludedSession), exerciseUuid = std::move(exerciseUuid),
                    profileUuid = std::move(profileUuid), system,
                    plannedExerciseUuid = std::move(plannedExerciseUuid)](Connection& c) {
        return suggestNextIn(c, *db, excludedSession, exerciseUuid, profileUuid, system, plannedExerciseUuid);
    });
}

QFuture<QList<PerformedSet>> ProgressionRepository::lastPerformance(std::optional<QString> excludedSession,
                                                                    QString exerciseUuid, QString profileUuid) const {
    // The body uses raw SQL only, so unlike suggestNext this job needs no pointer to the table
    // objects.
    return db_->run([excludedSession = std::move(excludedSession), exerciseUuid = std::move(exerciseUuid),
                    profileUuid = std::move(profileUuid)](Connection& c) {
        return lastPerformanceIn(c, excludedSession, exerciseUuid, profileUuid);
    });
}

QFuture<int> ProgressionRepository::consecutiveFailures(QString exerciseUuid, QString profileUuid) const {
    return db_->run([exerciseUuid = std::move(exerciseUuid), profileUuid = std::move(profileUuid)](Connection& c) {
        return consecutiveFailuresIn(c, exerciseUuid, profileUuid);
    });
}

}  // namespace tvl
