#pragma once

// Training plans: the plans themselves, their days, the exercises planned on a day, the sets prescribed for each
// planned exercise and its progression rule. Plans and everything below them are deleted softly and never
// removed; a deleted row drops out of every list read here.

#include "data/database/tvl_database.h"
#include "data/repositories/profile/profile_repository.h"
#include "domain/training/exercise_grouping.h"
#include "domain/training/plate_math.h"
#include "domain/training/set_structure.h"
#include "training_tables.g.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tvl {

// One planned set as it travels between the edit-sets sheet, generateSets and replaceSets. It carries no set
// number: its position in the list gives it one.
struct PrescriptionRecord {
    SetKind kind = SetKind::working;
    std::optional<double> loadKg = std::nullopt;
    std::optional<QString> notes = std::nullopt;
    std::optional<int> repsMax = std::nullopt;
    std::optional<int> repsMin = std::nullopt;
    std::optional<int> restSeconds = std::nullopt;

    friend bool operator==(const PrescriptionRecord&, const PrescriptionRecord&) = default;
};

// The values sets are generated from. Designated initialisers stand in for named arguments:
// repo.addExercise(day, exercise, {.sets = 4, .structure = SetStructure::pyramid, .topLoadKg = 100}).
struct SetGeneration {
    int sets = 3;
    int repsMin = 8;
    int repsMax = 12;
    SetStructure structure = SetStructure::straight;
    std::optional<double> topLoadKg = std::nullopt;
    std::optional<int> restSeconds = std::nullopt;
    bool includeWarmUp = false;
    // The plates (and the bar they go on) every generated load is rounded to; none leaves loads unrounded.
    std::optional<PlateRounding> plates = std::nullopt;

    friend bool operator==(const SetGeneration&, const SetGeneration&) = default;
};

// One planned exercise with its exercise's name and its live prescriptions by set number.
struct PlannedExercise {
    WorkoutExercise row;
    QString exerciseName;  // "Unknown exercise" when no exercise row has the uuid
    QList<WorkoutSetPrescription> prescriptions;

    // Prescriptions that are not warm-ups; drop sets, top sets and back-offs count.
    int workingSets() const;

    friend bool operator==(const PlannedExercise&, const PlannedExercise&) = default;
};

// One live day of a plan with its live planned exercises by sort order.
struct PlannedDay {
    WorkoutDay day;
    QList<PlannedExercise> exercises;

    int totalWorkingSets() const;
    // The exercises in runs: consecutive exercises sharing a group key form one run, every other exercise a run
    // of its own. Members of one key separated by another exercise form separate runs.
    QList<QList<PlannedExercise>> groups() const;

    friend bool operator==(const PlannedDay&, const PlannedDay&) = default;
};

// A plan (deleted or not) with its live days by slot.
struct PlanDetail {
    WorkoutPlan plan;
    QList<PlannedDay> days;

    // Days that are not rest days.
    int trainingDays() const;

    friend bool operator==(const PlanDetail&, const PlanDetail&) = default;
};

// A plan as the plans page shows it: the plan and how many days it has, and how many of them are training days.
struct PlanSummary {
    WorkoutPlan plan;
    int days = 0;
    int trainingDays = 0;

    friend bool operator==(const PlanSummary&, const PlanSummary&) = default;
};

class PlanRepository {
public:
    PlanRepository(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids)
        : db_(std::move(db)), uuids_(std::move(uuids)) {}

    // --- plans --------------------------------------------------------------------------------------------------
    // Live plans, active ones first, then by name without regard to case; templates and inactive plans included.
    Watched<QList<WorkoutPlan>> watchPlans() const;
    // The same plans in the same order with their day counts: two statements however many plans there are.
    Watched<QList<PlanSummary>> watchPlanSummaries() const;
    // Stores the name as given (callers trim it and refuse a blank one); returns the new plan's uuid.
    QFuture<QString> createPlan(QString name) const;
    // The `In` forms of the writes run inside the caller's job, so several of them can share one transaction.
    QString createPlanIn(Connection& c, const QString& name) const;
    // A name that is blank after trimming writes nothing.
    QFuture<void> renamePlan(QString planUuid, QString name) const;
    QFuture<void> setActive(QString planUuid, bool active) const;
    // Stamps the plan deleted and raises its revision; its days and exercises stay as they are.
    QFuture<void> deletePlan(QString planUuid) const;

    // The plan row, deleted or not, with its live days, exercises and prescriptions; none for an unknown uuid.
    QFuture<std::optional<PlanDetail>> detail(QString planUuid) const;
    // detail() again after every change to plans, days, planned exercises or prescriptions.
    Watched<std::optional<PlanDetail>> watchDetail(QString planUuid) const;

    // --- days ---------------------------------------------------------------------------------------------------
    // Appends a day one slot past the highest live slot (0 for the first); returns its uuid.
    QFuture<QString> addDay(QString name, QString planUuid, bool isRestDay = false,
                            std::optional<QString> notes = std::nullopt) const;
    QString addDayIn(Connection& c, const QString& name, const QString& planUuid, bool isRestDay = false,
                     const std::optional<QString>& notes = std::nullopt) const;
    // A name that is blank after trimming writes nothing, not even the rest-day flag; no flag leaves it stored.
    QFuture<void> renameDay(QString dayUuid, QString name, std::optional<bool> isRestDay = std::nullopt) const;
    // Deletes the day with all its planned exercises and their prescriptions, in one transaction.
    QFuture<void> deleteDay(QString dayUuid) const;
    // Moves the day `by` places among the plan's live days (negative: earlier), stopping at either end. The live days
    // are numbered 0, 1, 2... in their new order, in one transaction, so no two share a slot afterwards.
    QFuture<void> moveDay(QString dayUuid, int by) const;

    // --- planned exercises --------------------------------------------------------------------------------------
    // Appends the exercise one position past the highest live one on the day and stores its generated sets, in
    // one transaction; returns the planned exercise's uuid.
    QFuture<QString> addExercise(QString dayUuid, QString exerciseUuid, SetGeneration sets = {}) const;
    QString addExerciseIn(Connection& c, const QString& dayUuid, const QString& exerciseUuid,
                          const SetGeneration& sets = {}) const;
    // Deletes the planned exercise and its prescriptions; its progression rule stays.
    QFuture<void> removeExercise(QString plannedExerciseUuid) const;
    // Moves the planned exercise `by` places among the day's live exercises, as moveDay does for days. Its group key
    // stays, so moving a member away from its group splits the run the editor shows.
    QFuture<void> moveExercise(QString plannedExerciseUuid, int by) const;
    // `superset` ties two or more exercises under one new key and returns it; fewer than two writes nothing.
    // `none` clears the key and kind of the given exercises only. Returns none in both of those cases.
    QFuture<std::optional<QString>> group(ExerciseGrouping grouping, QStringList plannedExerciseUuids) const;

    // --- set prescriptions --------------------------------------------------------------------------------------
    // Warm-ups (when asked for and a top load is given) followed by the structure's sets. Pure.
    static QList<PrescriptionRecord> generateSets(const SetGeneration& values);
    // Makes the records the exercise's live prescriptions, numbered 1 to n in list order: existing rows are
    // rewritten in place, soft-deleted rows that still hold a needed number come back, surplus rows are
    // soft-deleted. An empty list changes nothing. One transaction.
    QFuture<void> replaceSets(QList<PrescriptionRecord> records, QString plannedExerciseUuid) const;
    // replaceSets of generateSets; a given rest also becomes the exercise's rest override.
    QFuture<void> rebuildSets(QString plannedExerciseUuid, SetGeneration values) const;

    // --- progression rules --------------------------------------------------------------------------------------
    QFuture<std::optional<ProgressionRule>> progressionRule(QString plannedExerciseUuid) const;
    Watched<std::optional<ProgressionRule>> watchProgressionRule(QString plannedExerciseUuid) const;
    // Inserts the rule, or rewrites the live one and raises its revision; returns the rule's uuid.
    QFuture<QString> setProgressionRule(QString plannedExerciseUuid, ProgressionKind kind,
                                        std::optional<double> incrementKg, qint64 failuresBeforeDeload,
                                        double deloadFraction) const;
    // Stamps every rule of the exercise deleted.
    QFuture<void> clearProgressionRule(QString plannedExerciseUuid) const;

    const std::shared_ptr<TvlDatabase>& database() const { return db_; }

private:
    static QString createPlanIn(Connection& c, const TvlDatabase& db, const UuidGenerator& uuids, const QString& name);
    static QString addDayIn(Connection& c, const TvlDatabase& db, const UuidGenerator& uuids, const QString& name,
                            const QString& planUuid, bool isRestDay, const std::optional<QString>& notes);
    static QString addExerciseIn(Connection& c, const TvlDatabase& db, const UuidGenerator& uuids,
                                 const QString& dayUuid, const QString& exerciseUuid, const SetGeneration& sets);

    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
