// The goal half of ProgressRepository: storing goals, judging them, and keeping their current values up to date.

#include "data/repositories/progress/progress_repository.h"

#include "domain/time/date_range.h"
#include "profile_tables.g.h"

#include <cmath>

namespace tvl {

namespace {

// Does not filter on `deletedAt`, so a deleted goal is found as well as a live one.
std::optional<UserGoal> goalByUuid(Connection& c, const TvlDatabase& db, const QString& uuid) {
    const UserGoalsTable& t = db.userGoals();
    return c.select(t).where(t.uuid.equals(uuid)).limit(1).getSingleOrNull();
}

// A goal leaves this list once it is achieved, so the refresh methods below no longer change its
// current value.
QList<UserGoal> openGoals(Connection& c, const TvlDatabase& db, const QString& profileUuid, const char* kind) {
    const UserGoalsTable& t = db.userGoals();
    return c.select(t)
        .where(t.profileUuid.equals(profileUuid) && t.deletedAt.isNull() && t.achieved.equals(false) &&
               t.goalKind.equals(QString::fromLatin1(kind)))
        .get();
}

// Open goals come before achieved ones, then the earlier target date, then the most recently
// created.
QList<UserGoal> goalQuery(Connection& c, const TvlDatabase& db, const QString& profileUuid, bool includeAchieved) {
    const UserGoalsTable& t = db.userGoals();
    Expr where = t.profileUuid.equals(profileUuid) && t.deletedAt.isNull();
    if (!includeAchieved) where = where && t.achieved.equals(false);
    return c.select(t).where(where).orderBy({t.achieved.asc(), t.targetDate.asc(), t.createdAt.desc()}).get();
}

// The write of updateGoalProgress; `startValue`, when given, is stored with it and used as the start.
void writeProgress(Connection& c, const TvlDatabase& db, const UserGoal& goal, double value,
                   std::optional<double> startValue = std::nullopt) {
    const std::optional<double> start = startValue ? startValue : goal.startValue;
    // Progress can only turn this on. A goal reached at 80 stays achieved when the next value is
    // 82; updateGoal is the place where it can be reopened.
    bool achieved = goal.achieved;
    // Without both a target and a start there is no direction to judge by, so the value is stored
    // and the goal stays open.
    if (!achieved && goal.targetValue && start) achieved = Goals::reached(*start, *goal.targetValue, value);
    const qint64 now = db.clock().nowMs();
    UserGoalsCompanion write;
    write.currentValue = value;
    if (startValue) write.startValue = *startValue;
    write.achieved = achieved;
    // The moment of the first success is kept; later progress on an achieved goal does not move
    // it.
    if (achieved && !goal.achievedAt) write.achievedAt = now;
    write.updatedAt = now;
    write.revision = goal.revision + 1;
    c.update(db.userGoals(), db.userGoals().uuid.equals(goal.uuid), write);
}

// A calendar day is stored as the instant of its local midnight; no date stays none.
std::optional<qint64> dayMs(const std::optional<QDate>& date) {
    if (!date) return std::nullopt;
    return QDateTime(*date, QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
}

// Days are kept as local day numbers in a set, so two workouts on one day count once. "logging"
// takes in both sources, so a day with either a workout or food counts. A metric other than the
// three names gives an empty set.
QSet<qint64> activeDays(Connection& c, const QString& profileUuid, const QString& metric) {
    QSet<qint64> days;
    const bool training = metric == QLatin1String("training") || metric == QLatin1String("logging");
    const bool food = metric == QLatin1String("food") || metric == QLatin1String("logging");
    const QList<SqlValue> args{SqlValue(profileUuid)};
    const auto addDays = [&](const QString& sql) {
        for (const ResultRow& row : c.customSelect(sql, args))
            days.insert(localDayNumber(QDateTime::fromMSecsSinceEpoch(row.values().first().toInteger())));
    };
    if (training) {
        addDays(QStringLiteral("SELECT started_at FROM workout_sessions WHERE profile_uuid = ? AND deleted_at IS NULL "
                               "AND completed = 1"));
    }
    if (food) {
        // A food log counts only while it has at least one live item, so a day whose items were
        // all deleted drops out.
        addDays(QStringLiteral("SELECT DISTINCT l.for_date FROM food_logs l WHERE l.profile_uuid = ? AND l.deleted_at "
                               "IS NULL AND EXISTS (SELECT 1 FROM food_log_items i WHERE i.food_log_uuid = l.uuid AND "
                               "i.deleted_at IS NULL)"));
    }
    return days;
}

}  // namespace

// The start decides the direction. From 90 to 80, a value of 79.5 has reached the target; from 60
// to 100, a value of 95 has not. When start and target are equal, only that exact value counts.
bool Goals::reached(double start, double target, double value) {
    // Needed above all for a NaN start: both comparisons below would be false, and a value equal
    // to the target would then pass as reached.
    if (std::isnan(start) || std::isnan(target) || std::isnan(value)) return false;
    if (target < start) return value <= target;
    if (target > start) return value >= target;
    return value == target;
}

// Counts back from today, or from yesterday when today has no entry yet, so a run is not lost
// before the day is over. With days 10, 11 and 12, the run is 3 on day 12 and still 3 on day 13,
// but 0 on day 14.
int Goals::currentRun(const QSet<qint64>& days, qint64 today) {
    qint64 day = today;
    if (!days.contains(day)) --day;
    int run = 0;
    while (days.contains(day)) {
        ++run;
        --day;
    }
    return run;
}

Watched<QList<UserGoal>> ProgressRepository::watchGoals(QString profileUuid, bool includeAchieved) const {
    TvlDatabase* db = db_.get();
    // Watching the goals table alone is enough, since the query reads no other; the refresh
    // methods write to it too.
    return db_->watch<QList<UserGoal>>({QString::fromLatin1(UserGoalsTable::kName)},
                                       [db, profileUuid = std::move(profileUuid), includeAchieved](Connection& c) {
                                           return goalQuery(c, *db, profileUuid, includeAchieved);
                                       });
}

QFuture<QList<UserGoal>> ProgressRepository::goals(QString profileUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run(
        [db, profileUuid = std::move(profileUuid)](Connection& c) { return goalQuery(c, *db, profileUuid, false); });
}

QFuture<QString> ProgressRepository::createGoal(NewGoal goal) const {
    TvlDatabase* db = db_.get();
    // The uuid is drawn at the call, before the job is queued, and becomes the result once the row
    // is inserted.
    return db_->run([db, uuid = uuids_(), goal = std::move(goal)](Connection& c) {
        const qint64 now = db->clock().nowMs();
        UserGoalsCompanion row = UserGoalsCompanion::insert(uuid, now, now, goal.profileUuid, goal.title, goal.kind);
        row.startDate = goal.startDate.toMSecsSinceEpoch();
        row.targetDate = dayMs(goal.targetDate);
        row.startValue = goal.startValue;
        // A new goal stands at its start until the first progress write.
        row.currentValue = goal.startValue;
        row.targetValue = goal.targetValue;
        row.unit = goal.unit;
        row.targetRefUuid = goal.targetRefUuid;
        row.notes = std::nullopt;
        c.insert(db->userGoals(), row);
        return uuid;
    });
}

// Judges the goal afresh, so an edit can also reopen it. With start 90 and current value 80, a
// target of 80 is achieved; moving the target to 75 makes it open again.
QFuture<void> ProgressRepository::updateGoal(QString goalUuid, GoalEdit edit) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, goalUuid = std::move(goalUuid), edit = std::move(edit)](Connection& c) {
        const std::optional<UserGoal> goal = goalByUuid(c, *db, goalUuid);
        if (!goal) return;
        // An absent number in the edit keeps the stored one, so these two fields cannot be cleared
        // here.
        const std::optional<double> target = edit.targetValue ? edit.targetValue : goal->targetValue;
        const std::optional<double> current = edit.currentValue ? edit.currentValue : goal->currentValue;
        bool achieved = goal->achieved;
        // If one of the three numbers is missing, the earlier verdict stands.
        if (target && current && goal->startValue) achieved = Goals::reached(*goal->startValue, *target, *current);
        const qint64 now = db->clock().nowMs();
        UserGoalsCompanion write;
        write.title = edit.title;
        if (edit.targetValue) write.targetValue = *edit.targetValue;
        if (edit.currentValue) write.currentValue = *edit.currentValue;
        // Unlike the numbers, the target date is written each time, so an edit without one clears
        // it.
        write.targetDate = dayMs(edit.targetDate);
        write.achieved = achieved;
        // Keeps `achievedAt` in step with the verdict: cleared for an open goal, stamped when
        // newly achieved, and left alone when a time is already stored.
        if (!achieved) {
            write.achievedAt = std::nullopt;
        } else if (!goal->achievedAt) {
            write.achievedAt = now;
        }
        write.updatedAt = now;
        write.revision = goal->revision + 1;
        c.update(db->userGoals(), db->userGoals().uuid.equals(goalUuid), write);
    });
}

QFuture<void> ProgressRepository::updateGoalProgress(QString goalUuid, double value) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, goalUuid = std::move(goalUuid), value](Connection& c) {
        // The goal is read and written in the same job, so the raised revision follows from the
        // row just read. An unknown uuid writes nothing.
        if (const std::optional<UserGoal> goal = goalByUuid(c, *db, goalUuid)) writeProgress(c, *db, *goal, value);
    });
}

// The row stays in the table with a deletion time; the lists filter on that time, so the goal
// disappears from them.
QFuture<void> ProgressRepository::deleteGoal(QString goalUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, goalUuid = std::move(goalUuid)](Connection& c) {
        const std::optional<UserGoal> goal = goalByUuid(c, *db, goalUuid);
        if (!goal) return;
        const qint64 now = db->clock().nowMs();
        UserGoalsCompanion write;
        write.deletedAt = now;
        write.updatedAt = now;
        write.revision = goal->revision + 1;
        c.update(db->userGoals(), db->userGoals().uuid.equals(goalUuid), write);
    });
}

// Brings each open measurement goal up to the newest live reading of the definition it refers to.
// Only open goals are visited, so one call can mark a goal achieved and the next one skips it.
QFuture<void> ProgressRepository::refreshMeasurementGoals(QString profileUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, profileUuid = std::move(profileUuid)](Connection& c) {
        const MeasurementRecordsTable& r = db->measurementRecords();
        for (const UserGoal& goal : openGoals(c, *db, profileUuid, "measurement")) {
            if (!goal.targetRefUuid) continue;
            const std::optional<MeasurementRecord> latest =
                c.select(r)
                    .where(r.profileUuid.equals(profileUuid) && r.definitionUuid.equals(*goal.targetRefUuid) &&
                           r.deletedAt.isNull())
                    .orderBy({r.recordedAt.desc()})
                    .limit(1)
                    .getSingleOrNull();
            // Without a reading there is nothing to judge, and a missing start stays missing. When
            // the start is filled in below, start and value are the same number, so the goal is
            // reached at once only if the target equals it.
            if (!latest) continue;
            // A goal set before any reading starts from its first one.
            writeProgress(c, *db, goal, latest->value,
                          goal.startValue ? std::nullopt : std::optional<double>(latest->value));
        }
    });
}

// Sets a strength goal to the best completed set that is not a warm-up, over the profile's whole
// history with the exercise. The three maxima are independent and may come from different sets:
// 100 kg for 5 and 90 kg for 10 give 100, 10 and 120, the last being 90 * (1 + 10 / 30). Dividing
// by 30.0 keeps the fraction, which whole-number division would drop.
QFuture<void> ProgressRepository::refreshStrengthGoals(QString profileUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, profileUuid = std::move(profileUuid)](Connection& c) {
        for (const UserGoal& goal : openGoals(c, *db, profileUuid, "strength")) {
            if (!goal.targetRefUuid) continue;
            // Sets of a deleted workout or a deleted exercise entry are gone for the user, so they do not count.
            const QList<ResultRow> rows = c.customSelect(
                QStringLiteral("SELECT MAX(s.load_kg), MAX(s.reps), MAX(s.load_kg * (1 + s.reps / 30.0)) "
                               "FROM set_logs s "
                               "JOIN exercise_sessions e ON s.exercise_session_uuid = e.uuid AND e.exercise_uuid = ? "
                               "JOIN workout_sessions w ON e.session_uuid = w.uuid AND w.profile_uuid = ? "
                               "WHERE s.deleted_at IS NULL AND s.completed = 1 AND s.set_kind <> 'warmUp' "
                               "AND e.deleted_at IS NULL AND w.deleted_at IS NULL"),
                {SqlValue(*goal.targetRefUuid), SqlValue(profileUuid)});
            if (rows.isEmpty()) continue;
            // A goal with another unit, or none, is measured by the heaviest load.
            const int column = goal.unit == QLatin1String("reps") ? 1 : goal.unit == QLatin1String("1rm") ? 2 : 0;
            const SqlValue best = rows.first().values().at(column);
            // MAX without GROUP BY returns one row of nulls when no set matches, so the empty
            // check above does not catch that case.
            if (best.isNull()) continue;
            writeProgress(c, *db, goal, best.toReal());
        }
    });
}

QFuture<void> ProgressRepository::refreshConsistencyGoals(QString profileUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, profileUuid = std::move(profileUuid)](Connection& c) {
        // Taken once from the database's clock, so all the goals in this job are counted back from
        // the same day.
        const qint64 today = localDayNumber(QDateTime::fromMSecsSinceEpoch(db->clock().nowMs()));
        for (const UserGoal& goal : openGoals(c, *db, profileUuid, "consistency")) {
            // A consistency goal's unit names the activity to count; a missing or empty one means
            // either kind.
            const QString metric = goal.unit && !goal.unit->isEmpty() ? *goal.unit : QStringLiteral("logging");
            // The run is counted again from the stored entries instead of being raised by one, so
            // late or deleted entries are reflected. A broken run lowers an open goal's value,
            // while a goal already achieved is not visited.
            writeProgress(c, *db, goal, Goals::currentRun(activeDays(c, profileUuid, metric), today));
        }
    });
}

}  // namespace tvl
