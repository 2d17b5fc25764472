/*
 * Stores workout plans as a tree of plans, days, planned exercises and set prescriptions, with a
 * progression rule kept beside each planned exercise that has one. The future-returning methods
 * queue a job on the database and the watched ones register a query that is run again, while the
 * overloads ending in `In` work at once on a connection the caller already holds. A plan is read
 * from the top down: the plan row, its live days, their live exercises, then the live sets of each
 * exercise. Deleting stamps `deletedAt` and leaves the row in place, so queries filter on that
 * column and some writes have to reckon with deleted rows as well. Order within a parent lives in
 * zero-based slots for days and sort orders for exercises, and in set numbers starting at 1 for
 * sets.
 */
#include "data/repositories/training/plan_repository.h"

#include "data/database/tables/common.h"
#include "training_tables.g.h"

#include <QHash>

#include <algorithm>

namespace tvl {

namespace {

// The jobs below capture the database and a copy of the uuid generator, never the repository: a repository that
// its provider drops while a write is still queued must not leave that write holding a dangling pointer. Each
// operation takes the time once and stamps every row it writes with it.

QString planTableName(const char* name) { return QString::fromLatin1(name); }

// An absent number becomes a value that holds NULL, not a field left unset. An update therefore
// clears what the column held before: rewriting a set from 8 reps to no reps stores NULL and does
// not keep the 8.
Value<qint64> optionalInt(const std::optional<int>& v) {
    return v ? Value<qint64>(static_cast<qint64>(*v)) : Value<qint64>(std::nullopt);
}

// The collation is appended to the column's SQL text. SQLite's NOCASE folds only the ASCII
// letters, so "push" and "Push" sort as equal while "É" and "é" stay different.
OrderingTerm withoutCase(const ColumnInfo& column) {
    return OrderingTerm{column.qualified() + QStringLiteral(" COLLATE NOCASE"), false};
}

// One past the highest position among the live rows `sql` looks at, 0 when there is none. Counting the live rows
// instead would hand out a position a remaining row still holds as soon as an earlier row was deleted.
qint64 nextPlanPosition(Connection& c, const QString& sql, const QString& parentUuid) {
    // `sql` has to select a single MAX and take the parent as its one parameter. MAX over no rows
    // still yields a row holding NULL, hence the null test. With live positions 0 and 2 left after
    // a deletion the result is 3, where a count would give 2, which is taken.
    const SqlValue highest = c.selectValue(sql, {SqlValue(parentUuid)});
    return highest.isNull() ? 0 : highest.toInteger() + 1;
}

// The prescription columns a record fills: both load bounds from the one load, an empty field as NULL.
WorkoutSetPrescriptionsCompanion recordColumns(const PrescriptionRecord& record) {
    // Identity, owner, set number and timestamps stay unset on purpose, so the same columns serve
    // an insert, which fills those in afterwards, and a rewrite of an existing row, which must
    // keep its uuid and creation time.
    WorkoutSetPrescriptionsCompanion values;
    values.setKind = record.kind;
    values.repsMin = optionalInt(record.repsMin);
    values.repsMax = optionalInt(record.repsMax);
    values.loadMinKg = Value<double>(record.loadKg);
    values.loadMaxKg = Value<double>(record.loadKg);
    values.restSeconds = optionalInt(record.restSeconds);
    values.notes = Value<QString>(record.notes);
    return values;
}

// The caller chooses the set number and has to pick one that no row of this exercise holds,
// deleted rows included. There is no transaction in here; both callers already run inside one, so
// a failing insert takes the sets before it back too.
void insertPrescription(Connection& c, const TvlDatabase& db, const QString& uuid, qint64 now,
                        const QString& plannedExerciseUuid, qint64 setNumber, const PrescriptionRecord& record) {
    WorkoutSetPrescriptionsCompanion row = recordColumns(record);
    row.uuid = uuid;
    row.createdAt = now;
    row.updatedAt = now;
    row.workoutExerciseUuid = plannedExerciseUuid;
    row.setNumber = setNumber;
    c.insert(db.workoutSetPrescriptions(), row);
}

// Set number order is also the order `generateSets` lays sets out in, so generated warm-ups come
// before the sets they prepare for.
QList<WorkoutSetPrescription> livePrescriptions(Connection& c, const TvlDatabase& db,
                                                const QString& plannedExerciseUuid) {
    const WorkoutSetPrescriptionsTable& t = db.workoutSetPrescriptions();
    return c.select(t)
        .where(t.workoutExerciseUuid.equals(plannedExerciseUuid) && t.deletedAt.isNull())
        .orderBy({t.setNumber.asc()})
        .get();
}

// Deletes the planned exercise and every prescription of it, already deleted ones included, at `now`. Inside a
// caller's transaction this becomes a savepoint of it.
void softDeleteExercise(Connection& c, const TvlDatabase& db, const QString& plannedExerciseUuid, qint64 now) {
    c.transaction([&] {
        WorkoutExercisesCompanion exercise;
        exercise.deletedAt = now;
        exercise.updatedAt = now;
        const WorkoutExercisesTable& we = db.workoutExercises();
        c.update(we, we.uuid.equals(plannedExerciseUuid), exercise);

        // The sets need a stamp of their own because `livePrescriptions` looks only at the set's
        // `deletedAt`, not at that of its exercise. Sharing the transaction keeps live sets from
        // being left under a deleted exercise.
        WorkoutSetPrescriptionsCompanion prescription;
        prescription.deletedAt = now;
        prescription.updatedAt = now;
        const WorkoutSetPrescriptionsTable& p = db.workoutSetPrescriptions();
        c.update(p, p.workoutExerciseUuid.equals(plannedExerciseUuid), prescription);
    });
}

// Takes just the listed exercises out of their groups. If A, B and C share a key and only A is
// passed, B and C keep it and remain a pair. An empty list writes nothing.
void ungroup(Connection& c, const TvlDatabase& db, const QStringList& plannedExerciseUuids) {
    const qint64 now = db.clock().nowMs();
    const WorkoutExercisesTable& t = db.workoutExercises();
    WorkoutExercisesCompanion values;
    // Assigning nullopt writes NULL. Leaving the two fields unset would leave the old key and kind
    // in the row. They are cleared together because they describe the same group.
    values.groupKey = std::nullopt;
    values.groupKind = std::nullopt;
    values.updatedAt = now;
    c.transaction([&] {
        for (const QString& uuid : plannedExerciseUuids) c.update(t, t.uuid.equals(uuid), values);
    });
}

QList<PlannedExercise> exercisesFor(Connection& c, const TvlDatabase& db, const QString& dayUuid) {
    // The joined exercise counts whatever its own deleted or archived state: a plan keeps naming an exercise
    // the user archived later.
    static const QString kSql = QStringLiteral(
        "SELECT we.*, e.name AS exercise_name FROM workout_exercises AS we "
        "LEFT JOIN exercises AS e ON e.uuid = we.exercise_uuid "
        "WHERE we.day_uuid = ? AND we.deleted_at IS NULL ORDER BY we.sort_order, we.rowid");
    // Rows arrive by sort order, with the rowid settling ties, and `PlannedDay::groups` relies on
    // this order to find neighbours. The sets are fetched with one further query for each
    // exercise.
    QList<PlannedExercise> out;
    for (const ResultRow& r : c.customSelect(kSql, {SqlValue(dayUuid)})) {
        PlannedExercise e;
        e.row = db.workoutExercises().map(r);
        // The LEFT JOIN keeps a planned exercise whose exercise row does not exist; its name is
        // then NULL and the placeholder takes its place. An inner join would silently drop that
        // entry from the day.
        e.exerciseName = r.readOptionalText(QStringLiteral("exercise_name")).value_or(QStringLiteral("Unknown exercise"));
        e.prescriptions = livePrescriptions(c, db, e.row.uuid);
        out.append(std::move(e));
    }
    return out;
}

std::optional<PlanDetail> readDetail(Connection& c, const TvlDatabase& db, const QString& planUuid) {
    const WorkoutPlansTable& plans = db.workoutPlans();
    // The lookup does not filter on `deletedAt`, so nullopt means that no such row exists. A plan
    // marked as deleted still comes back, with its `deletedAt` set.
    std::optional<WorkoutPlan> plan = c.select(plans).where(plans.uuid.equals(planUuid)).getSingleOrNull();
    if (!plan) return std::nullopt;
    PlanDetail detail;
    detail.plan = std::move(*plan);
    const WorkoutDaysTable& days = db.workoutDays();
    for (WorkoutDay& day : c.select(days)
                               .where(days.planUuid.equals(planUuid) && days.deletedAt.isNull())
                               .orderBy({days.slot.asc()})
                               .get()) {
        PlannedDay planned;
        // The exercises are read before the day is moved into the result, since `day.uuid` may be
        // empty after the move. Swapping these two lines could leave the day without exercises.
        planned.exercises = exercisesFor(c, db, day.uuid);
        planned.day = std::move(day);
        detail.days.append(std::move(planned));
    }
    return detail;
}

// Fits the stored sets to the records by position, reusing rows so that a set keeps its uuid
// across edits. Record i gets number i + 1 and takes the i-th live row if there is one, else a
// deleted row with that number, else a new row. With live sets 1 to 3 and a deleted set 4, five
// records rewrite 1 to 3, revive 4 and insert 5, while two records rewrite 1 and 2 and delete 3.
void writeReplacement(Connection& c, const TvlDatabase& db, const UuidGenerator& uuids,
                      const QList<PrescriptionRecord>& records, const QString& plannedExerciseUuid) {
    // An empty list means "change nothing", not "remove all sets": the stored sets stay and the
    // planned exercise is not touched either.
    if (records.isEmpty()) return;
    // Read once before the transaction, so the rewritten, revived, inserted and deleted sets and
    // the planned exercise carry the same time.
    const qint64 now = db.clock().nowMs();
    const WorkoutSetPrescriptionsTable& t = db.workoutSetPrescriptions();
    c.transaction([&] {
        // Every row, deleted ones too: the unique key on (planned exercise, set number) covers both.
        QList<WorkoutSetPrescription> live;
        // Maps a set number to the uuid of the deleted row holding it. An entry is erased once its
        // row has been used, so the same row is not picked twice.
        QHash<qint64, QString> deletedByNumber;
        qint64 highest = 0;
        for (const WorkoutSetPrescription& row :
             c.select(t).where(t.workoutExerciseUuid.equals(plannedExerciseUuid)).orderBy({t.setNumber.asc()}).get()) {
            highest = std::max(highest, row.setNumber);
            if (row.deletedAt) {
                deletedByNumber.insert(row.setNumber, row.uuid);
            } else {
                live.append(row);
            }
        }

        const qsizetype n = records.size();
        const qsizetype k = live.size();
        for (qsizetype i = 0; i < n; ++i) {
            const qint64 number = i + 1;
            WorkoutSetPrescriptionsCompanion values = recordColumns(records.at(i));
            values.setNumber = number;
            values.updatedAt = now;
            // `live` is sorted by set number, so its i-th row is the i-th set as the user sees it,
            // whatever number it carries.
            if (i < k) {
                const WorkoutSetPrescription& existing = live.at(i);
                if (existing.setNumber != number) {
                    // Live rows numbered with gaps (imported data) move down onto numbers a deleted row may hold;
                    // that row moves past every number in use, so the rewrite cannot break the unique key.
                    const auto blocking = deletedByNumber.constFind(number);
                    if (blocking != deletedByNumber.constEnd()) {
                        WorkoutSetPrescriptionsCompanion moved;
                        moved.setNumber = ++highest;
                        moved.updatedAt = now;
                        c.update(t, t.uuid.equals(blocking.value()), moved);
                        deletedByNumber.erase(blocking);
                    }
                }
                // `values` leaves `deletedAt`, `createdAt` and the uuid unset, so the row stays
                // live and keeps its identity while its kind, reps, load, rest and notes are
                // replaced.
                c.update(t, t.uuid.equals(existing.uuid), values);
            } else if (const auto revived = deletedByNumber.constFind(number); revived != deletedByNumber.constEnd()) {
                // Writing NULL here brings the row back. Inserting a fresh row under this number
                // instead would collide with the deleted one on the unique key.
                values.deletedAt = std::nullopt;
                c.update(t, t.uuid.equals(revived.value()), values);
                deletedByNumber.erase(revived);
            } else {
                insertPrescription(c, db, uuids(), now, plannedExerciseUuid, number, records.at(i));
            }
        }

        // When there are fewer records than live rows, the rest are marked deleted but keep their
        // set number. Cutting sets 1 to 3 down to two leaves a deleted 3, which a later
        // replacement with three records finds and revives.
        WorkoutSetPrescriptionsCompanion surplus;
        surplus.deletedAt = now;
        surplus.updatedAt = now;
        for (qsizetype i = n; i < k; ++i) c.update(t, t.uuid.equals(live.at(i).uuid), surplus);

        // Plan watchers look at the planned exercise too; touching it tells them the sets changed.
        WorkoutExercisesCompanion touched;
        touched.updatedAt = now;
        const WorkoutExercisesTable& we = db.workoutExercises();
        c.update(we, we.uuid.equals(plannedExerciseUuid), touched);
    });
}

// At most one row is taken, without an order, so this depends on there being one live rule for
// each exercise. `setProgressionRule` keeps to that by updating the live rule and inserting only
// when it finds none.
std::optional<ProgressionRule> liveRule(Connection& c, const TvlDatabase& db, const QString& plannedExerciseUuid) {
    const ProgressionRulesTable& t = db.progressionRules();
    const QList<ProgressionRule> rows = c.select(t)
                                            .where(t.workoutExerciseUuid.equals(plannedExerciseUuid) &&
                                                   t.deletedAt.isNull())
                                            .limit(1)
                                            .get();
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}

// The newest `updated_at` of the four tables a plan detail is built from, across all plans and
// deleted rows too. Only the first inner SELECT names its column, which gives the whole union the
// name `x`. An empty table contributes NULL, which the outer MAX ignores.
const char* const kDetailToken =
    "SELECT MAX(x) AS token FROM (  SELECT MAX(updated_at) AS x FROM workout_days  UNION ALL SELECT "
    "MAX(updated_at) FROM workout_exercises  UNION ALL SELECT MAX(updated_at) FROM workout_set_prescriptions  "
    "UNION ALL SELECT MAX(updated_at) FROM workout_plans)";

}  // namespace

// --- groupings -----------------------------------------------------------------------------------------------------

// --- detail records ------------------------------------------------------------------------------------------------

int PlannedExercise::workingSets() const {
    // Everything but a warm-up counts, drop sets included: two warm-ups, three working sets and
    // one drop set make 4.
    return static_cast<int>(std::count_if(prescriptions.cbegin(), prescriptions.cend(),
                                          [](const WorkoutSetPrescription& p) { return p.setKind != SetKind::warmUp; }));
}

int PlannedDay::totalWorkingSets() const {
    int total = 0;
    for (const PlannedExercise& e : exercises) total += e.workingSets();
    return total;
}

// Splits the day into runs of neighbours that share a group key; an exercise without a key forms a
// list of its own. Exercises keyed g, g, none, g give three lists, because the last g no longer
// adjoins the first two.
QList<QList<PlannedExercise>> PlannedDay::groups() const {
    QList<QList<PlannedExercise>> out;
    for (const PlannedExercise& e : exercises) {
        // The test for a key comes first because two empty optionals compare equal; without it,
        // neighbouring ungrouped exercises would merge. `out.last()` has at least one element, as
        // each inner list is created with one.
        const bool joinsLast = e.row.groupKey && !out.isEmpty() && out.last().first().row.groupKey == e.row.groupKey;
        if (joinsLast) {
            out.last().append(e);
        } else {
            out.append(QList<PlannedExercise>{e});
        }
    }
    return out;
}

int PlanDetail::trainingDays() const {
    return static_cast<int>(
        std::count_if(days.cbegin(), days.cend(), [](const PlannedDay& d) { return !d.day.isRestDay; }));
}

// --- plans ---------------------------------------------------------------------------------------------------------

namespace {

// Active plans first, then by name regardless of case. Both plan watchers read through this
// function, so the plain list and the summaries share one order and one idea of which plans are
// live.
QList<WorkoutPlan> livePlansOn(Connection& c, const TvlDatabase& db) {
    const WorkoutPlansTable& t = db.workoutPlans();
    return c.select(t).where(t.deletedAt.isNull()).orderBy({t.active.desc(), withoutCase(t.name)}).get();
}

}  // namespace

Watched<QList<WorkoutPlan>> PlanRepository::watchPlans() const {
    // The query captures this plain pointer, which does not extend the life of the database. The
    // database therefore has to outlive each watch and queued job made here, and the same holds
    // for the other methods below.
    TvlDatabase* db = db_.get();
    return db_->watch<QList<WorkoutPlan>>({planTableName(WorkoutPlansTable::kName)},
                                          [db](Connection& c) { return livePlansOn(c, *db); });
}

Watched<QList<PlanSummary>> PlanRepository::watchPlanSummaries() const {
    TvlDatabase* db = db_.get();
    return db_->watch<QList<PlanSummary>>(
        {planTableName(WorkoutPlansTable::kName), planTableName(WorkoutDaysTable::kName)}, [db](Connection& c) {
            // Every plan's day counts in one statement, then laid onto the plans.
            QHash<QString, std::pair<int, int>> counts;
            // Deleted days are left out of both numbers. A plan with seven live days, two of them
            // rest days, gets n = 7 and training = 5.
            for (const ResultRow& row : c.customSelect(QStringLiteral(
                     "SELECT plan_uuid, COUNT(*) AS n, COALESCE(SUM(CASE WHEN is_rest_day THEN 0 ELSE 1 END), 0) "
                     "AS training FROM workout_days WHERE deleted_at IS NULL GROUP BY plan_uuid"))) {
                counts.insert(row.readText(QStringLiteral("plan_uuid")),
                              {static_cast<int>(row.readInt(QStringLiteral("n"))),
                               static_cast<int>(row.readInt(QStringLiteral("training")))});
            }
            QList<PlanSummary> out;
            for (WorkoutPlan& plan : livePlansOn(c, *db)) {
                // A plan without live days has no row in the grouped result, and `value` then
                // returns a pair of zeros. The lookup has to come before the next line, which
                // moves the plan and its uuid away.
                const std::pair<int, int> n = counts.value(plan.uuid);
                out.append({std::move(plan), n.first, n.second});
            }
            return out;
        });
}

// The job has no `this`, so it calls the static overload and hands it the captured database and
// its own copy of the uuid generator.
QFuture<QString> PlanRepository::createPlan(QString name) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, uuids = uuids_, name = std::move(name)](Connection& c) {
        return PlanRepository::createPlanIn(c, *db, uuids, name);
    });
}

// For callers that already hold a connection, for instance inside a larger transaction. It runs
// straight away on `c` and queues nothing, so the new plan is committed or rolled back with the
// caller's other writes.
QString PlanRepository::createPlanIn(Connection& c, const QString& name) const {
    return createPlanIn(c, *db_, uuids_, name);
}

QString PlanRepository::createPlanIn(Connection& c, const TvlDatabase& db, const UuidGenerator& uuids,
                                     const QString& name) {
    const QString uuid = uuids();
    const qint64 now = db.clock().nowMs();
    WorkoutPlansCompanion row = WorkoutPlansCompanion::insert(uuid, now, now, name);
    // The search text is derived from the name and has to be written whenever the name is, as
    // `renamePlan` also does; otherwise a search would still match the old name.
    row.searchText = normaliseForSearch(name);
    row.description = std::nullopt;
    row.goal = std::nullopt;
    row.gymUuid = std::nullopt;
    row.provenance = Provenance::user;
    c.insert(db.workoutPlans(), row);
    return uuid;
}

// The name is trimmed while the job is being built, so "  Push  " is stored as "Push". A name of
// nothing but spaces becomes empty, and the job then ends without writing.
QFuture<void> PlanRepository::renamePlan(QString planUuid, QString name) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, planUuid = std::move(planUuid), name = name.trimmed()](Connection& c) {
        if (name.isEmpty()) return;
        const WorkoutPlansTable& t = db->workoutPlans();
        WorkoutPlansCompanion values;
        values.name = name;
        values.searchText = normaliseForSearch(name);
        values.updatedAt = db->clock().nowMs();
        c.update(t, t.uuid.equals(planUuid), values);
    });
}

// Changes this one plan only. Other active plans stay active, so activating a second one leaves
// two at the top of the list; a caller that wants a single active plan has to switch the others
// off itself.
QFuture<void> PlanRepository::setActive(QString planUuid, bool active) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, planUuid = std::move(planUuid), active](Connection& c) {
        const WorkoutPlansTable& t = db->workoutPlans();
        WorkoutPlansCompanion values;
        values.active = active;
        values.updatedAt = db->clock().nowMs();
        c.update(t, t.uuid.equals(planUuid), values);
    });
}

QFuture<void> PlanRepository::deletePlan(QString planUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, planUuid = std::move(planUuid)](Connection& c) {
        const WorkoutPlansTable& t = db->workoutPlans();
        // The row is read first because the new revision is worked out from the stored one, for
        // example 4 to 5. An unknown uuid ends the job without a write.
        const std::optional<WorkoutPlan> plan = c.select(t).where(t.uuid.equals(planUuid)).getSingleOrNull();
        if (!plan) return;
        const qint64 now = db->clock().nowMs();
        // Only the plan row is stamped. Its days, exercises and sets keep their own state, and the
        // plan leaves the lists because `livePlansOn` filters on the plan's `deletedAt`.
        WorkoutPlansCompanion values;
        values.deletedAt = now;
        values.updatedAt = now;
        values.revision = plan->revision + 1;
        c.update(t, t.uuid.equals(planUuid), values);
    });
}

QFuture<std::optional<PlanDetail>> PlanRepository::detail(QString planUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, planUuid = std::move(planUuid)](Connection& c) { return readDetail(c, *db, planUuid); });
}

Watched<std::optional<PlanDetail>> PlanRepository::watchDetail(QString planUuid) const {
    TvlDatabase* db = db_.get();
    // The token only ties the watch to the four tables; every emission reads the detail afresh whatever its value.
    return db_->watch<std::optional<PlanDetail>>(
        {planTableName(WorkoutDaysTable::kName), planTableName(WorkoutExercisesTable::kName),
         planTableName(WorkoutSetPrescriptionsTable::kName), planTableName(WorkoutPlansTable::kName)},
        [db, planUuid = std::move(planUuid)](Connection& c) {
            c.customSelect(QString::fromLatin1(kDetailToken));
            return readDetail(c, *db, planUuid);
        });
}

// --- days ----------------------------------------------------------------------------------------------------------

QFuture<QString> PlanRepository::addDay(QString name, QString planUuid, bool isRestDay,
                                        std::optional<QString> notes) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, uuids = uuids_, name = std::move(name), planUuid = std::move(planUuid), isRestDay,
                     notes = std::move(notes)](Connection& c) {
        return PlanRepository::addDayIn(c, *db, uuids, name, planUuid, isRestDay, notes);
    });
}

// Like the plan overload above, this works directly on the caller's connection, so a plan and its
// days can be created in one transaction.
QString PlanRepository::addDayIn(Connection& c, const QString& name, const QString& planUuid, bool isRestDay,
                                 const std::optional<QString>& notes) const {
    return addDayIn(c, *db_, uuids_, name, planUuid, isRestDay, notes);
}

QString PlanRepository::addDayIn(Connection& c, const TvlDatabase& db, const UuidGenerator& uuids,
                                 const QString& name, const QString& planUuid, bool isRestDay,
                                 const std::optional<QString>& notes) {
    const QString uuid = uuids();
    const qint64 now = db.clock().nowMs();
    // Finding the next slot and inserting the day belong together: a write between the two could
    // take the same slot. The first day of a plan gets slot 0, and with live slots 0, 1 and 2 the
    // new day gets 3.
    c.transaction([&] {
        const qint64 slot = nextPlanPosition(
            c, QStringLiteral("SELECT MAX(slot) FROM workout_days WHERE plan_uuid = ? AND deleted_at IS NULL"),
            planUuid);
        WorkoutDaysCompanion row = WorkoutDaysCompanion::insert(uuid, now, now, planUuid, name, slot);
        row.isRestDay = isRestDay;
        row.notes = Value<QString>(notes);
        c.insert(db.workoutDays(), row);
    });
    return uuid;
}

QFuture<void> PlanRepository::renameDay(QString dayUuid, QString name, std::optional<bool> isRestDay) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, dayUuid = std::move(dayUuid), name = name.trimmed(), isRestDay](Connection& c) {
        // A blank name cancels the whole change, the rest-day flag included, so a caller that only
        // wants to flip the flag has to pass the current name along.
        if (name.isEmpty()) return;
        const WorkoutDaysTable& t = db->workoutDays();
        WorkoutDaysCompanion values;
        values.name = name;
        values.updatedAt = db->clock().nowMs();
        // Without a value the field stays unset and the stored flag is kept.
        if (isRestDay) values.isRestDay = *isRestDay;
        c.update(t, t.uuid.equals(dayUuid), values);
    });
}

QFuture<void> PlanRepository::deleteDay(QString dayUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, dayUuid = std::move(dayUuid)](Connection& c) {
        const qint64 now = db->clock().nowMs();
        // The day, its exercises and their sets are deleted as one unit with the same time. The
        // transaction opened by `softDeleteExercise` nests inside this one, so a failure in a
        // later exercise also undoes the day and the exercises before it.
        c.transaction([&] {
            const WorkoutDaysTable& days = db->workoutDays();
            WorkoutDaysCompanion values;
            values.deletedAt = now;
            values.updatedAt = now;
            c.update(days, days.uuid.equals(dayUuid), values);
            const WorkoutExercisesTable& we = db->workoutExercises();
            // Exercises that were deleted earlier are selected as well, so they and their sets are
            // stamped again with the time of this deletion.
            for (const WorkoutExercise& e : c.select(we).where(we.dayUuid.equals(dayUuid)).get()) {
                softDeleteExercise(c, *db, e.uuid, now);
            }
        });
    });
}

namespace {

// The uuids in their order with `uuid` moved `by` places, kept inside the list; unchanged when it is not there.
QStringList movedOrder(QStringList order, const QString& uuid, int by) {
    const qsizetype from = order.indexOf(uuid);
    if (from < 0) return order;
    // With four entries, moving index 1 by -3 gives -2, held at 0, and moving it by 5 gives 6,
    // held at 3. The uuid was found, so the list has an entry and the upper bound is not below the
    // lower one, which `std::clamp` requires.
    const qsizetype to = std::clamp<qsizetype>(from + by, 0, order.size() - 1);
    // The entries in between shift by one and do not swap: A, B, C, D with A moved by 2 becomes B,
    // C, A, D.
    order.move(from, to);
    return order;
}

}  // namespace

// Reorders the live days of the plan and renumbers them from 0 without gaps. With A at 0, B at 1
// and C at 3, moving C by -1 gives A, C, B: C is written as 1, B as 2 and A is left alone. A move
// by 0 still closes gaps.
QFuture<void> PlanRepository::moveDay(QString dayUuid, int by) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, dayUuid = std::move(dayUuid), by](Connection& c) {
        const WorkoutDaysTable& t = db->workoutDays();
        c.transaction([&] {
            const std::optional<WorkoutDay> day = c.select(t).where(t.uuid.equals(dayUuid)).getSingleOrNull();
            // This leaves only the transaction's lambda, with nothing written. A deleted day is
            // missing from the live list, so there would be no place to move it from.
            if (!day || day->deletedAt) return;
            const QList<WorkoutDay> live = c.select(t)
                                               .where(t.planUuid.equals(day->planUuid) && t.deletedAt.isNull())
                                               .orderBy({t.slot.asc(), t.createdAt.asc()})
                                               .get();
            QStringList order;
            for (const WorkoutDay& d : live) order.append(d.uuid);
            order = movedOrder(order, dayUuid, by);
            const qint64 now = db->clock().nowMs();
            for (const WorkoutDay& d : live) {
                const qint64 slot = order.indexOf(d.uuid);
                // Rows already in place are skipped, so their `updatedAt` does not change. Between
                // two updates a pair of live days can briefly share a slot, which a unique index
                // on plan and slot would reject.
                if (d.slot == slot) continue;
                WorkoutDaysCompanion values;
                values.slot = slot;
                values.updatedAt = now;
                c.update(t, t.uuid.equals(d.uuid), values);
            }
        });
    });
}

// --- planned exercises ---------------------------------------------------------------------------------------------

QFuture<QString> PlanRepository::addExercise(QString dayUuid, QString exerciseUuid, SetGeneration sets) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, uuids = uuids_, dayUuid = std::move(dayUuid), exerciseUuid = std::move(exerciseUuid),
                     sets = std::move(sets)](Connection& c) {
        return PlanRepository::addExerciseIn(c, *db, uuids, dayUuid, exerciseUuid, sets);
    });
}

QString PlanRepository::addExerciseIn(Connection& c, const QString& dayUuid, const QString& exerciseUuid,
                                      const SetGeneration& sets) const {
    return addExerciseIn(c, *db_, uuids_, dayUuid, exerciseUuid, sets);
}

// Adds the exercise at the end of the day together with its generated sets, and returns the uuid
// of the planned exercise, which `replaceSets`, `moveExercise` and the rule methods take. One
// transaction covers it all, so a failing set does not leave an exercise with only part of its
// sets.
QString PlanRepository::addExerciseIn(Connection& c, const TvlDatabase& db, const UuidGenerator& uuids,
                                      const QString& dayUuid, const QString& exerciseUuid,
                                      const SetGeneration& sets) {
    const QString uuid = uuids();
    const qint64 now = db.clock().nowMs();
    const QList<PrescriptionRecord> records = generateSets(sets);
    c.transaction([&] {
        const qint64 position = nextPlanPosition(
            c,
            QStringLiteral("SELECT MAX(sort_order) FROM workout_exercises WHERE day_uuid = ? AND deleted_at IS NULL"),
            dayUuid);
        WorkoutExercisesCompanion row = WorkoutExercisesCompanion::insert(uuid, now, now, dayUuid, exerciseUuid);
        row.sortOrder = position;
        row.groupKey = std::nullopt;
        row.groupKind = std::nullopt;
        row.notes = std::nullopt;
        // The rest time is kept on the exercise as well as passed into the generated sets. Without
        // one the override is written as NULL.
        row.restSecondsOverride = optionalInt(sets.restSeconds);
        c.insert(db.workoutExercises(), row);
        for (qsizetype i = 0; i < records.size(); ++i) {
            // Set numbers start at 1 although positions within the day start at 0;
            // `writeReplacement` numbers the same way and matches rows by it. The exercise was
            // just created, so none of these numbers can be in use yet.
            insertPrescription(c, db, uuids(), now, uuid, i + 1, records.at(i));
        }
    });
    return uuid;
}

// The remaining exercises keep their sort order, which may leave a gap. Reading only needs the
// order, adding goes past the highest, and the next `moveExercise` in that day closes the gap.
QFuture<void> PlanRepository::removeExercise(QString plannedExerciseUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, plannedExerciseUuid = std::move(plannedExerciseUuid)](Connection& c) {
        softDeleteExercise(c, *db, plannedExerciseUuid, db->clock().nowMs());
    });
}

// Works on the live exercises of one day in the way `moveDay` does on a plan. The group key
// travels with the exercise, but `PlannedDay::groups` joins neighbours only: with A and B grouped
// and C after them, moving A by 2 gives B, C, A and three separate lists.
QFuture<void> PlanRepository::moveExercise(QString plannedExerciseUuid, int by) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, plannedExerciseUuid = std::move(plannedExerciseUuid), by](Connection& c) {
        const WorkoutExercisesTable& t = db->workoutExercises();
        c.transaction([&] {
            const std::optional<WorkoutExercise> moved =
                c.select(t).where(t.uuid.equals(plannedExerciseUuid)).getSingleOrNull();
            if (!moved || moved->deletedAt) return;
            const QList<WorkoutExercise> live = c.select(t)
                                                    .where(t.dayUuid.equals(moved->dayUuid) && t.deletedAt.isNull())
                                                    .orderBy({t.sortOrder.asc(), t.createdAt.asc()})
                                                    .get();
            QStringList order;
            for (const WorkoutExercise& e : live) order.append(e.uuid);
            order = movedOrder(order, plannedExerciseUuid, by);
            const qint64 now = db->clock().nowMs();
            for (const WorkoutExercise& e : live) {
                const qint64 position = order.indexOf(e.uuid);
                if (e.sortOrder == position) continue;
                WorkoutExercisesCompanion values;
                values.sortOrder = position;
                values.updatedAt = now;
                c.update(t, t.uuid.equals(e.uuid), values);
            }
        });
    });
}

// Gives the listed exercises a shared new key and returns it. Nullopt comes back when the grouping
// is `none`, which ungroups them, and when fewer than two are listed, which writes nothing. Their
// order in the day is not changed, so exercises that are not neighbours share the key but are
// still shown apart.
QFuture<std::optional<QString>> PlanRepository::group(ExerciseGrouping grouping,
                                                      QStringList plannedExerciseUuids) const {
    TvlDatabase* db = db_.get();
    // The return type is spelled out because the lambda returns both nullopt and a QString, from
    // which no common type can be deduced.
    return db_->run([db, uuids = uuids_, grouping,
                    plannedExerciseUuids = std::move(plannedExerciseUuids)](Connection& c) -> std::optional<QString> {
        if (grouping == ExerciseGrouping::none) {
            ungroup(c, *db, plannedExerciseUuids);
            return std::nullopt;
        }
        if (plannedExerciseUuids.size() < 2) return std::nullopt;
        const QString key = uuids();
        const WorkoutExercisesTable& t = db->workoutExercises();
        WorkoutExercisesCompanion values;
        // A key from an earlier grouping is overwritten, so an exercise belongs to one group at a
        // time. Former partners that are not listed keep the old key.
        values.groupKey = key;
        values.groupKind = Value<QString>(exerciseGroupingKind(grouping));
        values.updatedAt = db->clock().nowMs();
        // One transaction, so a failure never leaves half a superset behind.
        c.transaction([&] {
            for (const QString& uuid : plannedExerciseUuids) c.update(t, t.uuid.equals(uuid), values);
        });
        return key;
    });
}

// --- set prescriptions ---------------------------------------------------------------------------------------------

QList<PrescriptionRecord> PlanRepository::generateSets(const SetGeneration& values) {
    QList<SetPrescription> sets;
    // Warm-ups are worked out from the top load, so without one there are none even when they are
    // asked for. They have to be added first, as the list order decides the set numbers.
    if (values.includeWarmUp && values.topLoadKg) sets += SetStructures::warmUp(values.plates, *values.topLoadKg);
    // Designated initialisers must follow the order in which the fields are declared, so a field
    // added here has to go in its declared place.
    sets += SetStructures::build({.structure = values.structure,
                                  .sets = values.sets,
                                  .repsMin = values.repsMin,
                                  .repsMax = values.repsMax,
                                  .topLoadKg = values.topLoadKg,
                                  .restSeconds = values.restSeconds,
                                  .plates = values.plates});
    QList<PrescriptionRecord> out;
    out.reserve(sets.size());
    for (const SetPrescription& set : sets) {
        PrescriptionRecord record;
        // The warm-up flag is tested first and wins when both flags are set. `workingSets` later
        // depends on this kind to leave warm-ups out of its count.
        record.kind = set.isWarmUp ? SetKind::warmUp : set.isDrop ? SetKind::dropSet : SetKind::working;
        record.loadKg = set.loadKg;
        record.repsMin = set.repsMin;
        record.repsMax = set.repsMax;
        record.restSeconds = set.restSeconds;
        record.notes = set.note;
        out.append(record);
    }
    return out;
}

QFuture<void> PlanRepository::replaceSets(QList<PrescriptionRecord> records, QString plannedExerciseUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, uuids = uuids_, records = std::move(records),
                    plannedExerciseUuid = std::move(plannedExerciseUuid)](Connection& c) {
        writeReplacement(c, *db, uuids, records, plannedExerciseUuid);
    });
}

// Generates the sets anew and fits them onto the stored rows, so existing sets keep their uuids
// where the positions still match. Sets the user edited by hand are overwritten.
QFuture<void> PlanRepository::rebuildSets(QString plannedExerciseUuid, SetGeneration values) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, uuids = uuids_, plannedExerciseUuid = std::move(plannedExerciseUuid),
                    values = std::move(values)](Connection& c) {
        writeReplacement(c, *db, uuids, generateSets(values), plannedExerciseUuid);
        // Without a rest time the exercise keeps the override it has, unlike `addExerciseIn`,
        // which stores NULL in that case.
        if (!values.restSeconds) return;
        const WorkoutExercisesTable& t = db->workoutExercises();
        WorkoutExercisesCompanion restOverride;
        restOverride.restSecondsOverride = static_cast<qint64>(*values.restSeconds);
        restOverride.updatedAt = db->clock().nowMs();
        c.update(t, t.uuid.equals(plannedExerciseUuid), restOverride);
    });
}

// --- progression rules ---------------------------------------------------------------------------------------------

QFuture<std::optional<ProgressionRule>> PlanRepository::progressionRule(QString plannedExerciseUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, plannedExerciseUuid = std::move(plannedExerciseUuid)](Connection& c) {
        return liveRule(c, *db, plannedExerciseUuid);
    });
}

Watched<std::optional<ProgressionRule>> PlanRepository::watchProgressionRule(QString plannedExerciseUuid) const {
    TvlDatabase* db = db_.get();
    return db_->watch<std::optional<ProgressionRule>>(
        {planTableName(ProgressionRulesTable::kName)},
        [db, plannedExerciseUuid = std::move(plannedExerciseUuid)](Connection& c) {
            return liveRule(c, *db, plannedExerciseUuid);
        });
}

// Creates the exercise's rule or updates the live one, and returns the uuid of the row that now
// holds it. Each field passed in replaces the stored one, so an absent increment clears the old
// increment.
QFuture<QString> PlanRepository::setProgressionRule(QString plannedExerciseUuid, ProgressionKind kind,
                                                    std::optional<double> incrementKg, qint64 failuresBeforeDeload,
                                                    double deloadFraction) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, uuids = uuids_, plannedExerciseUuid = std::move(plannedExerciseUuid), kind, incrementKg,
                    failuresBeforeDeload, deloadFraction](Connection& c) {
        const qint64 now = db->clock().nowMs();
        const ProgressionRulesTable& t = db->progressionRules();
        ProgressionRulesCompanion values;
        values.kind = kind;
        values.incrementKg = Value<double>(incrementKg);
        values.successesRequired = qint64(1);
        values.failuresBeforeDeload = failuresBeforeDeload;
        values.deloadFraction = deloadFraction;
        // Setting a rule also switches it on, even if the stored one had been disabled.
        values.enabled = true;
        values.updatedAt = now;
        // Only a live rule is updated. After `clearProgressionRule` none is found, so a new row
        // with a new uuid is inserted and the deleted one stays as it was.
        const std::optional<ProgressionRule> existing = liveRule(c, *db, plannedExerciseUuid);
        if (!existing) {
            const QString uuid = uuids();
            values.uuid = uuid;
            values.createdAt = now;
            values.workoutExerciseUuid = plannedExerciseUuid;
            c.insert(t, values);
            return uuid;
        }
        // Counted up from the stored value, for example 3 to 4, and set only on the update path;
        // an insert leaves the field unset.
        values.revision = existing->revision + 1;
        c.update(t, t.uuid.equals(existing->uuid), values);
        return existing->uuid;
    });
}

// Marks each rule row of the exercise as deleted without looking for a live one first. Rows
// deleted earlier get the new time too, and an exercise without a rule is left as it is.
// Afterwards `progressionRule` yields nullopt.
QFuture<void> PlanRepository::clearProgressionRule(QString plannedExerciseUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, plannedExerciseUuid = std::move(plannedExerciseUuid)](Connection& c) {
        const qint64 now = db->clock().nowMs();
        const ProgressionRulesTable& t = db->progressionRules();
        ProgressionRulesCompanion values;
        values.deletedAt = now;
        values.updatedAt = now;
        c.update(t, t.workoutExerciseUuid.equals(plannedExerciseUuid), values);
    });
}

}  // namespace tvl
