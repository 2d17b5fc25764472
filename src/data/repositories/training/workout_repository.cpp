/*
 * Runs a workout from start to finish: opening a session, adding exercises, logging sets, and
 * closing it with an energy estimate and new personal records. Each public method queues a job on
 * the database worker, and the shared bodies such as readSession and readActiveSession work on
 * that job's connection. Starting goes through readActiveSession first, so an open session is
 * handed back instead of a second one being made. Ending stamps the row before anything is
 * derived, because the estimate reads it again. Removing sets, exercises or a discarded session
 * deletes rows outright, while the readers of sessions also skip softly deleted ones where they
 * list them.
 */
#include "data/repositories/training/workout_repository.h"

#include "data/database/tables/common.h"
#include "domain/body/energy_expenditure.h"
#include "domain/training/one_rep_max.h"
#include "training_tables.g.h"

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

// A session without a name is indexed under the word "workout", so a search can still find it.
// Whoever changes the name must store this text with it.
QString searchTextFor(const std::optional<QString>& name) {
    return normaliseForSearch(name ? *name : QStringLiteral("workout"));
}

// The newest body-weight reading of the profile, in kg.
std::optional<double> latestBodyMassKg(Connection& c, const QString& profileUuid) {
    // The weight is found through the definition's built-in key, not its display name or uuid.
    // Readings that were deleted are ignored, and the latest recording time wins whatever the
    // order of entry.
    const SqlValue v = c.selectValue(
        QStringLiteral("SELECT r.value FROM measurement_records AS r "
                       "INNER JOIN measurement_definitions AS d ON d.uuid = r.definition_uuid "
                       "WHERE r.profile_uuid = ?1 AND r.deleted_at IS NULL AND d.builtin_key = ?2 "
                       "ORDER BY r.recorded_at DESC LIMIT 1"),
        {SqlValue(profileUuid), SqlValue(QStringLiteral("weight"))});
    if (v.isNull()) return std::nullopt;
    return v.toReal();
}

// Opens no transaction itself: both callers check for an open session first and need that check
// and this insert in one transaction.
WorkoutSession insertSession(Connection& c, const TvlDatabase& db, const UuidGenerator& uuids,
                             const std::optional<QString>& name, const QString& profileUuid,
                             const std::optional<QString>& planUuid, const std::optional<QString>& dayUuid) {
    const WorkoutSessionsTable& t = db.workoutSessions();
    const qint64 now = db.clock().nowMs();
    const QString uuid = uuids();
    // One clock reading serves all three time values, so a new row's stamps agree to the
    // millisecond.
    WorkoutSessionsCompanion row = WorkoutSessionsCompanion::insert(uuid, now, now, profileUuid, now);
    row.name = name;
    row.searchText = searchTextFor(name);
    row.planUuid = planUuid;
    row.dayUuid = dayUuid;
    row.gymUuid = std::nullopt;
    c.insert(t, row);
    // The stored row is returned, so columns not set above come back with the values the table
    // gave them.
    return c.select(t).where(t.uuid.equals(uuid)).getSingle();
}

// Estimates the energy used and stores it on the session as well as returning it. If any
// ingredient is missing it returns none and writes nothing, so an estimate stored earlier stays.
std::optional<double> estimateEnergy(Connection& c, const TvlDatabase& db, const QString& sessionUuid) {
    const WorkoutSessionsTable& t = db.workoutSessions();
    const std::optional<WorkoutSession> session = c.select(t).where(t.uuid.equals(sessionUuid)).getSingleOrNull();
    if (!session) return std::nullopt;

    // A duration corrected by the user takes precedence over the clock. Otherwise start and end
    // decide: 90,500 ms are 90.5 s and become 91. A session still open with no corrected duration
    // has none to work with.
    std::optional<qint64> seconds = session->durationSecondsAdjusted;
    if (!seconds && session->endedAt) {
        // llround rounds halves away from zero.
        seconds = std::llround(static_cast<double>(*session->endedAt - session->startedAt) / 1000.0);
    }
    // Also stops a zero or negative duration, which would give zero or negative minutes further
    // down.
    if (!seconds || *seconds <= 0) return std::nullopt;

    const std::optional<double> bodyKg = latestBodyMassKg(c, session->profileUuid);
    if (!bodyKg) return std::nullopt;

    // Every set log counts towards an exercise's share of the time, whatever its kind or state: the time went
    // into it either way.
    const QList<ResultRow> rows = c.customSelect(
        QStringLiteral("SELECT e.met_value AS met_value, COUNT(s.uuid) AS set_count FROM exercise_sessions AS es "
                       "INNER JOIN exercises AS e ON e.uuid = es.exercise_uuid "
                       "LEFT JOIN set_logs AS s ON s.exercise_session_uuid = es.uuid AND s.deleted_at IS NULL "
                       "WHERE es.session_uuid = ?1 AND es.skipped = 0 "
                       "GROUP BY es.uuid ORDER BY es.sort_order"),
        {SqlValue(sessionUuid)});
    // Skipped exercises are already left out, so a session in which all were skipped ends here,
    // before the division by the number of rows.
    if (rows.isEmpty()) return std::nullopt;

    qint64 totalSets = 0;
    // The total has to be known before any share can be worked out, hence two passes over the same
    // rows.
    for (const ResultRow& r : rows) totalSets += r.readInt(QStringLiteral("set_count"));
    const double minutes = static_cast<double>(*seconds) / 60.0;
    QList<EnergyMovement> movements;
    movements.reserve(rows.size());
    for (const ResultRow& r : rows) {
        EnergyMovement m;
        // An exercise without a MET value still takes its share of the minutes; the time is not
        // spread over the others.
        m.metValue = r.readOptionalReal(QStringLiteral("met_value"));
        // Time is shared by set count: with 40 minutes and exercises of 3 and 1 sets the shares
        // are 30 and 10. If no sets were logged at all, two exercises get 20 each, which also
        // avoids dividing by zero. Once any set exists, an exercise without sets gets 0 minutes.
        m.minutes = totalSets == 0 ? minutes / static_cast<double>(rows.size())
                                   : static_cast<double>(r.readInt(QStringLiteral("set_count"))) * minutes /
                                         static_cast<double>(totalSets);
        movements.append(m);
    }
    const SessionEnergyEstimate estimate = EnergyExpenditure::fromMovements(movements, *bodyKg);
    // When no movement could be covered the result is "unknown", not a stored 0 kcal.
    if (estimate.coveredMovements == 0) return std::nullopt;

    // Only the fields assigned on a companion are written, so the rest of the session row is left
    // as it is.
    WorkoutSessionsCompanion changes;
    changes.estimatedEnergyKcal = estimate.kcal;
    changes.updatedAt = db.clock().nowMs();
    c.update(t, t.uuid.equals(sessionUuid), changes);
    return estimate.kcal;
}

// A best of one kind as the session reached it, with the set behind it where the kind keeps one.
struct Candidate {
    // The kind also decides the unit, through unitOf, when the record is written.
    RecordKind kind;
    double value;
    // Load and reps of the set behind the value, filled for the estimated one-rep max only; the
    // other kinds leave both empty.
    std::optional<double> contextLoadKg;
    std::optional<qint64> contextReps;
};

// Works out the bests of one exercise entry without looking at stored records;
// recordPersonalRecords does the comparing. It gives either no candidates, or three, with a fourth
// when a one-rep max could be estimated.
QList<Candidate> candidatesOf(const SessionExercise& exercise) {
    QList<SetLog> qualifying;
    for (const SetLog& s : exercise.workingSets()) {
        // Both reps and load must be above zero; a missing value counts as zero and rules the set
        // out. This check is what allows the plain dereferences in the loop below.
        if (s.reps.value_or(0) > 0 && s.loadKg.value_or(0.0) > 0.0) qualifying.append(s);
    }
    // A bodyweight-only exercise keeps no records at all, not even of reps.
    if (qualifying.isEmpty()) return {};

    double maxLoad = 0;
    qint64 maxReps = 0;
    double bestOneRm = 0;
    // Points into qualifying, so that list must not change until the load and reps have been
    // copied into the result.
    const SetLog* bestSet = nullptr;
    for (const SetLog& s : qualifying) {
        // Each best is taken on its own and may come from a different set: 100 kg for 3 and 60 kg
        // for 12 give a maximum weight of 100 and a maximum of 12 reps.
        maxLoad = std::max(maxLoad, *s.loadKg);
        maxReps = std::max(maxReps, *s.reps);
        // Strictly greater, so of two equal estimates the earlier set is the one kept.
        const std::optional<Estimated<double>> e = OneRepMax::estimate(*s.reps, *s.loadKg);
        // The estimate can be absent, in which case the set still counts for weight and reps but
        // not here.
        if (e && e->value > bestOneRm) {
            bestOneRm = e->value;
            bestSet = &s;
        }
    }
    QList<Candidate> out = {
        {RecordKind::maxWeight, maxLoad, std::nullopt, std::nullopt},
        {RecordKind::maxReps, static_cast<double>(maxReps), std::nullopt, std::nullopt},
        {RecordKind::maxVolume, exercise.volumeKg(), std::nullopt, std::nullopt},
    };
    // The set behind the estimate goes along, so the record can show which load and reps it was
    // derived from.
    if (bestSet && bestOneRm > 0) out.append({RecordKind::estimatedOneRm, bestOneRm, bestSet->loadKg, bestSet->reps});
    return out;
}

// Compares each exercise's bests with the stored ones and adds a row for every one beaten. Older
// records are neither changed nor deleted, so the rows of one kind form a history. It relies on
// the caller for the transaction.
QList<NewRecord> recordPersonalRecords(Connection& c, const TvlDatabase& db, const UuidGenerator& uuids,
                                       const QString& sessionUuid) {
    // Reads the session again from the database, so it sees the sets as they are stored now. An
    // unknown session yields no records.
    const std::optional<SessionDetail> detail = WorkoutRepository::readSession(c, db, sessionUuid);
    if (!detail) return {};
    const QString profileUuid = detail->session.profileUuid;
    const qint64 now = db.clock().nowMs();
    const PersonalRecordsTable& t = db.personalRecords();
    QList<NewRecord> out;
    for (const SessionExercise& exercise : detail->exercises) {
        const QString exerciseUuid = exercise.exerciseSession.exerciseUuid;
        for (const Candidate& candidate : candidatesOf(exercise)) {
            // Read afresh for every kind, so an exercise done twice in one session is compared with what its first
            // entry just wrote.
            const std::optional<PersonalRecord> stored =
                c.select(t)
                    .where(t.profileUuid.equals(profileUuid) && t.exerciseUuid.equals(exerciseUuid) &&
                           t.recordKind.equals(recordKindName(candidate.kind)) && t.deletedAt.isNull())
                    .orderBy({t.value.desc()})
                    .limit(1)
                    .getSingleOrNull();
            // Matching a record is not beating it: with 100 stored, 100 is passed over and 102.5
            // is written with 100 as the previous value. With nothing stored the first value
            // counts as a record and has no previous one.
            if (stored && !(stored->value < candidate.value)) continue;
            const std::optional<double> previous =
                stored ? std::optional<double>(stored->value) : std::optional<double>();
            const RecordUnit unit = unitOf(candidate.kind);
            PersonalRecordsCompanion row = PersonalRecordsCompanion::insert(
                uuids(), now, now, profileUuid, exerciseUuid, recordKindName(candidate.kind), candidate.value, now);
            row.unit = recordUnitName(unit);
            row.contextLoadKg = candidate.contextLoadKg;
            row.contextReps = candidate.contextReps;
            row.previousValue = previous;
            c.insert(t, row);
            // The list for the caller carries the exercise's name and the unit, so the result can
            // be shown without another query.
            out.append(NewRecord{candidate.kind, candidate.value, previous, exercise.exercise.name, unit});
        }
    }
    return out;
}

}  // namespace

// --- value records ----------------------------------------------------------------------------------------------

bool isWorkingSet(const SetLog& set) { return set.completed && set.setKind != SetKind::warmUp; }

// Returns copies in the order of sets, which readSession fills by set number. candidatesOf depends
// on that order to keep the earlier of two equal estimates.
QList<SetLog> SessionExercise::workingSets() const {
    QList<SetLog> out;
    for (const SetLog& s : sets) {
        if (isWorkingSet(s)) out.append(s);
    }
    return out;
}

// Load times reps, summed over the working sets: two sets of 100 kg for 5 make 1000. A set lacking
// either value adds nothing.
double SessionExercise::volumeKg() const {
    double total = 0;
    for (const SetLog& s : sets) {
        if (isWorkingSet(s)) total += s.loadKg.value_or(0.0) * static_cast<double>(s.reps.value_or(0));
    }
    return total;
}

// The given time matters only while the session is open; once it has ended the result is fixed. A
// duration corrected by the user is not considered here.
std::chrono::milliseconds SessionDetail::elapsed(qint64 nowMs) const {
    const qint64 end = session.endedAt ? *session.endedAt : nowMs;
    return std::chrono::milliseconds(end - session.startedAt);
}

double SessionDetail::totalVolumeKg() const {
    double total = 0;
    for (const SessionExercise& e : exercises) total += e.volumeKg();
    return total;
}

// Uses the same test as the volume, so completed warm-ups are not counted.
int SessionDetail::completedSets() const {
    int count = 0;
    for (const SessionExercise& e : exercises) {
        count += static_cast<int>(std::count_if(e.sets.cbegin(), e.sets.cend(), isWorkingSet));
    }
    return count;
}

// --- worker bodies ----------------------------------------------------------------------------------------------

std::optional<WorkoutSession> WorkoutRepository::readActiveSession(Connection& c, const TvlDatabase& db,
                                                                   const QString& profileUuid) {
    // A session is active while it has no end time. Should several be open, the one started last
    // is taken, and startSession and startFromPlanDay hand that one back.
    const WorkoutSessionsTable& t = db.workoutSessions();
    return c.select(t)
        .where(t.profileUuid.equals(profileUuid) && t.endedAt.isNull() && t.deletedAt.isNull())
        .orderBy({t.startedAt.desc()})
        .limit(1)
        .getSingleOrNull();
}

// Puts a session together from its row, its entries joined with the exercise library, and the sets
// of each entry. A softly deleted session is still returned; only an unknown uuid gives none.
std::optional<SessionDetail> WorkoutRepository::readSession(Connection& c, const TvlDatabase& db,
                                                            const QString& sessionUuid) {
    const WorkoutSessionsTable& t = db.workoutSessions();
    std::optional<WorkoutSession> session = c.select(t).where(t.uuid.equals(sessionUuid)).getSingleOrNull();
    if (!session) return std::nullopt;
    SessionDetail detail;
    detail.session = std::move(*session);

    const ExerciseSessionsTable& es = db.exerciseSessions();
    const ExercisesTable& ex = db.exercises();
    const SetLogsTable& sl = db.setLogs();
    // An exercise that has gone from the library drops out; a soft-deleted one still shows.
    const QList<JoinedRow> rows = c.select(es)
                                      .join(JoinKind::inner, ex, ex.uuid.equalsColumn(es.exerciseUuid))
                                      .where(es.sessionUuid.equals(sessionUuid))
                                      .orderBy({es.sortOrder.asc()})
                                      .getJoined();
    for (const JoinedRow& row : rows) {
        SessionExercise entry;
        entry.exerciseSession = row.readTable(es);
        entry.exercise = row.readTable(ex);
        // One query per exercise entry, so the number of statements grows with the length of the
        // workout.
        entry.sets = c.select(sl)
                         .where(sl.exerciseSessionUuid.equals(entry.exerciseSession.uuid))
                         .orderBy({sl.setNumber.asc()})
                         .get();
        detail.exercises.append(std::move(entry));
    }
    return detail;
}

// --- sessions ---------------------------------------------------------------------------------------------------

QFuture<WorkoutSession> WorkoutRepository::startSession(std::optional<QString> name, QString profileUuid,
                                                        std::optional<QString> planUuid,
                                                        std::optional<QString> dayUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, uuids = uuids_, name = std::move(name), profileUuid = std::move(profileUuid),
                    planUuid = std::move(planUuid), dayUuid = std::move(dayUuid)](Connection& c) {
        // The check and the insert share a transaction, so no other write can open a session
        // between them.
        return c.transaction([&] {
            // The open session is returned unchanged; the name, plan and day passed in are then
            // ignored.
            if (std::optional<WorkoutSession> open = readActiveSession(c, *db, profileUuid)) return *open;
            return insertSession(c, *db, uuids, name, profileUuid, planUuid, dayUuid);
        });
    });
}

QFuture<WorkoutSession> WorkoutRepository::startFromPlanDay(QString dayUuid, std::optional<QString> name,
                                                            QString planUuid, QString profileUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, uuids = uuids_, dayUuid = std::move(dayUuid), name = std::move(name),
                    planUuid = std::move(planUuid), profileUuid = std::move(profileUuid)](Connection& c) {
        // One transaction, so a failed copy never leaves a session with only some of the day's exercises.
        return c.transaction([&] {
            // With a session already open, nothing of the plan day is copied into it.
            if (std::optional<WorkoutSession> open = readActiveSession(c, *db, profileUuid)) return *open;
            WorkoutSession session = insertSession(c, *db, uuids, name, profileUuid, planUuid, dayUuid);
            // Copies the exercises only; the sets prescribed for them are not turned into set
            // logs. The creation time settles the order when two planned exercises share a sort
            // order.
            const WorkoutExercisesTable& we = db->workoutExercises();
            const QList<WorkoutExercise> planned = c.select(we)
                                                       .where(we.dayUuid.equals(dayUuid) && we.deletedAt.isNull())
                                                       .orderBy({we.sortOrder.asc(), we.createdAt.asc()})
                                                       .get();
            const qint64 now = db->clock().nowMs();
            for (qsizetype i = 0; i < planned.size(); ++i) {
                ExerciseSessionsCompanion row = ExerciseSessionsCompanion::insert(
                    uuids(), now, now, session.uuid, planned.at(i).exerciseUuid);
                // Positions are numbered afresh, so gaps in the plan close up: planned orders 0,
                // 2, 5 become 0, 1, 2.
                row.sortOrder = static_cast<qint64>(i);
                // Keeps the way back from the performed exercise to the planned one.
                row.workoutExerciseUuid = planned.at(i).uuid;
                c.insert(db->exerciseSessions(), row);
            }
            return session;
        });
    });
}

QFuture<std::optional<WorkoutSession>> WorkoutRepository::activeSession(QString profileUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, profileUuid = std::move(profileUuid)](Connection& c) {
        return readActiveSession(c, *db, profileUuid);
    });
}

Watched<std::optional<WorkoutSession>> WorkoutRepository::watchActiveSession(QString profileUuid) const {
    TvlDatabase* db = db_.get();
    // Depends on the sessions table alone, so logging a set does not make this query run again.
    return db_->watch<std::optional<WorkoutSession>>(
        {QString::fromLatin1(WorkoutSessionsTable::kName)},
        [db, profileUuid = std::move(profileUuid)](Connection& c) { return readActiveSession(c, *db, profileUuid); });
}

Watched<QList<WorkoutSession>> WorkoutRepository::watchHistory(QString profileUuid) const {
    TvlDatabase* db = db_.get();
    return db_->watch<QList<WorkoutSession>>(
        {QString::fromLatin1(WorkoutSessionsTable::kName)}, [db, profileUuid = std::move(profileUuid)](Connection& c) {
            // Holds at most the 50 sessions started last; open and deleted ones are filtered out
            // before the limit applies, so they take up no places.
            const WorkoutSessionsTable& t = db->workoutSessions();
            return c.select(t)
                .where(t.profileUuid.equals(profileUuid) && t.endedAt.isNotNull() && t.deletedAt.isNull())
                .orderBy({t.startedAt.desc()})
                .limit(50)
                .get();
        });
}

QFuture<std::optional<SessionDetail>> WorkoutRepository::session(QString sessionUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run(
        [db, sessionUuid = std::move(sessionUuid)](Connection& c) { return readSession(c, *db, sessionUuid); });
}

Watched<std::optional<SessionDetail>> WorkoutRepository::watchSession(QString sessionUuid) const {
    TvlDatabase* db = db_.get();
    // The exercise library is not watched: an edit there alone does not change a running session.
    return db_->watch<std::optional<SessionDetail>>(
        {QString::fromLatin1(WorkoutSessionsTable::kName), QString::fromLatin1(ExerciseSessionsTable::kName),
         QString::fromLatin1(SetLogsTable::kName)},
        [db, sessionUuid = std::move(sessionUuid)](Connection& c) { return readSession(c, *db, sessionUuid); });
}

QFuture<void> WorkoutRepository::renameSession(QString sessionUuid, QString name) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, sessionUuid = std::move(sessionUuid), name = std::move(name)](Connection& c) {
        const QString trimmed = name.trimmed();
        // A blank name is stored as no name, and the search text then falls back to the one for
        // unnamed sessions.
        const std::optional<QString> stored = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
        WorkoutSessionsCompanion changes;
        changes.name = stored;
        changes.searchText = searchTextFor(stored);
        changes.updatedAt = db->clock().nowMs();
        const WorkoutSessionsTable& t = db->workoutSessions();
        c.update(t, t.uuid.equals(sessionUuid), changes);
    });
}

QFuture<void> WorkoutRepository::discardSession(QString sessionUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, sessionUuid = std::move(sessionUuid)](Connection& c) {
        // Rows go from the bottom up: sets, then exercise entries, then the session. The sets know
        // only their entry, so the entry uuids must be collected before the entries are deleted.
        c.transaction([&] {
            const ExerciseSessionsTable& es = db->exerciseSessions();
            QList<QString> entryUuids;
            // Takes softly deleted entries as well, so their sets do not stay behind.
            for (const ExerciseSession& e : c.select(es).where(es.sessionUuid.equals(sessionUuid)).get()) {
                entryUuids.append(e.uuid);
            }
            // A session without exercises has no sets to delete, and the condition is not built
            // from an empty list.
            if (!entryUuids.isEmpty()) {
                c.deleteWhere(db->setLogs(), db->setLogs().exerciseSessionUuid.isIn(entryUuids));
            }
            c.deleteWhere(es, es.sessionUuid.equals(sessionUuid));
            c.deleteWhere(db->workoutSessions(), db->workoutSessions().uuid.equals(sessionUuid));
        });
    });
}

// --- exercises and sets -----------------------------------------------------------------------------------------

QFuture<ExerciseSession> WorkoutRepository::addExercise(QString sessionUuid, QString exerciseUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, uuids = uuids_, sessionUuid = std::move(sessionUuid),
                    exerciseUuid = std::move(exerciseUuid)](Connection& c) {
        // Finding the highest position and inserting after it belong together; otherwise two
        // additions could settle on the same position.
        return c.transaction([&] {
            const ExerciseSessionsTable& es = db->exerciseSessions();
            // One past the highest position rather than the count, so a removal in the middle never makes the
            // new exercise share a position with an existing one.
            const std::optional<ExerciseSession> last =
                c.select(es)
                    .where(es.sessionUuid.equals(sessionUuid) && es.deletedAt.isNull())
                    .orderBy({es.sortOrder.desc()})
                    .limit(1)
                    .getSingleOrNull();
            const qint64 now = db->clock().nowMs();
            const QString uuid = uuids();
            ExerciseSessionsCompanion row =
                ExerciseSessionsCompanion::insert(uuid, now, now, sessionUuid, exerciseUuid);
            // With live positions 0 and 3 the new exercise gets 4; the first one in a session gets
            // 0.
            row.sortOrder = last ? last->sortOrder + 1 : 0;
            c.insert(es, row);
            return c.select(es).where(es.uuid.equals(uuid)).getSingle();
        });
    });
}

QFuture<void> WorkoutRepository::removeExercise(QString exerciseSessionUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, exerciseSessionUuid = std::move(exerciseSessionUuid)](Connection& c) {
        // The sets go before the entry they hang from, both in one transaction. The positions of
        // the other exercises are not closed up.
        c.transaction([&] {
            c.deleteWhere(db->setLogs(), db->setLogs().exerciseSessionUuid.equals(exerciseSessionUuid));
            c.deleteWhere(db->exerciseSessions(), db->exerciseSessions().uuid.equals(exerciseSessionUuid));
        });
    });
}

QFuture<SetLog> WorkoutRepository::logSet(QString exerciseSessionUuid, SetKind kind, std::optional<double> loadKg,
                                          std::optional<qint64> reps, std::optional<qint64> durationSeconds,
                                          std::optional<double> distanceMetres) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, uuids = uuids_, exerciseSessionUuid = std::move(exerciseSessionUuid), kind, loadKg, reps,
                    durationSeconds, distanceMetres](Connection& c) {
        // Reading the highest number and using the next one must not be split, since the set
        // number has to be unique within the exercise entry.
        return c.transaction([&] {
            const qint64 now = db->clock().nowMs();
            const SetLogsTable& t = db->setLogs();
            // Every row counts, soft-deleted ones too: the set number is unique per exercise session across all
            // rows, and a number freed by a deletion is not handed out again.
            const std::optional<SetLog> last = c.select(t)
                                                   .where(t.exerciseSessionUuid.equals(exerciseSessionUuid))
                                                   .orderBy({t.setNumber.desc()})
                                                   .limit(1)
                                                   .getSingleOrNull();
            const QString uuid = uuids();
            // Numbering starts at 1, not at 0 as the exercise positions do; after sets 1, 2 and 3
            // the next is 4.
            SetLogsCompanion row =
                SetLogsCompanion::insert(uuid, now, now, exerciseSessionUuid, last ? last->setNumber + 1 : 1);
            row.setKind = kind;
            row.loadKg = loadKg;
            row.reps = reps;
            row.durationSeconds = durationSeconds;
            row.distanceMetres = distanceMetres;
            // Effort, rest and notes are not known from this call, so they start out empty.
            row.rpe = std::nullopt;
            row.rir = std::nullopt;
            row.restTakenSeconds = std::nullopt;
            row.notes = std::nullopt;
            // The set counts as performed at the moment it is logged, with the same clock reading
            // as its creation stamp.
            row.performedAt = now;
            c.insert(t, row);
            return c.select(t).where(t.uuid.equals(uuid)).getSingle();
        });
    });
}

QFuture<void> WorkoutRepository::updateSet(QString setLogUuid, SetLogEdit edit) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, setLogUuid = std::move(setLogUuid), edit = std::move(edit)](Connection& c) {
        SetLogsCompanion changes;
        changes.distanceMetres = edit.distanceMetres;
        changes.durationSeconds = edit.durationSeconds;
        changes.loadKg = edit.loadKg;
        changes.reps = edit.reps;
        // The kind is written only when the edit names one; the four measurements above are handed
        // over from the edit as they come. The set keeps its number and the time it was performed.
        if (edit.setKind) changes.setKind = *edit.setKind;
        changes.updatedAt = db->clock().nowMs();
        const SetLogsTable& t = db->setLogs();
        c.update(t, t.uuid.equals(setLogUuid), changes);
    });
}

QFuture<void> WorkoutRepository::deleteSet(QString setLogUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, setLogUuid = std::move(setLogUuid)](Connection& c) {
        // Deletes the row itself and does not renumber the others: without set 2, sets 1 and 3
        // keep their numbers.
        c.deleteWhere(db->setLogs(), db->setLogs().uuid.equals(setLogUuid));
    });
}

// --- the end of a session ---------------------------------------------------------------------------------------

QFuture<QList<NewRecord>> WorkoutRepository::endSession(
    QString sessionUuid, std::optional<std::chrono::milliseconds> adjustedDuration) const {
    TvlDatabase* db = db_.get();
    // Three steps in a fixed order within one job: stamp the session ended, estimate its energy,
    // record the bests. An adjusted duration loses its fraction, so 90,900 ms is stored as 90 s;
    // without one the column is set to empty and the estimate uses start and end.
    return db_->run([db, uuids = uuids_, sessionUuid = std::move(sessionUuid), adjustedDuration](Connection& c) {
        const qint64 now = db->clock().nowMs();
        WorkoutSessionsCompanion changes;
        changes.endedAt = now;
        changes.updatedAt = now;
        // duration_cast truncates toward zero.
        changes.durationSecondsAdjusted =
            adjustedDuration
                ? std::optional<qint64>(std::chrono::duration_cast<std::chrono::seconds>(*adjustedDuration).count())
                : std::optional<qint64>();
        // What the user wrote about the session (its RPE, its notes) before finishing stays with it.
        changes.completed = true;
        const WorkoutSessionsTable& t = db->workoutSessions();
        // Has to come before the estimate, which reads the row again and would otherwise find no
        // end time.
        c.update(t, t.uuid.equals(sessionUuid), changes);

        // The returned value is not needed, as the estimate is stored on the session. Getting
        // none, for instance because no body weight is known, does not stop the session from
        // ending.
        estimateEnergy(c, *db, sessionUuid);
        // The records of one ending are written together, so a failure part-way leaves none of them behind to be
        // silently "equalled" when the session is ended again.
        return c.transaction([&] { return recordPersonalRecords(c, *db, uuids, sessionUuid); });
    });
}

QFuture<std::optional<double>> WorkoutRepository::estimateSessionEnergy(QString sessionUuid) const {
    // Runs the same body as endSession, so it also overwrites the stored estimate when it arrives
    // at a new one. It is of use after a change to the sets, the duration or the body weight.
    TvlDatabase* db = db_.get();
    return db_->run(
        [db, sessionUuid = std::move(sessionUuid)](Connection& c) { return estimateEnergy(c, *db, sessionUuid); });
}

}  // namespace tvl
