/*
 * Lays out a new plan in the database, from a template or as a plan with one day. The free
 * function does the template work on the repositories it is handed, while the PlanActions methods
 * read theirs from the scope at each call. The calls ending in In take the transaction's
 * connection, so their writes belong to that one job.
 */
#include "state/training/plan_actions.h"

#include "domain/planning/set_allocation.h"
#include "state/training/training_providers.h"

namespace tvl {

QFuture<QString> createPlanFromTemplate(const PlanRepository& plans, const ExerciseRepository& exercises,
                                        const QString& name, const WorkoutPlanTemplate& plan, int sets) {
    const std::shared_ptr<TvlDatabase>& db = plans.database();
    const TvlDatabase* exerciseDb = exercises.database().get();
    return db->transaction([plans, exerciseDb, name, plan, sets](Connection& c) {
        const QString planUuid = plans.createPlanIn(c, name);
        // The keys of all days are gathered first, so the library is asked once and not once per
        // day or slot.
        QStringList keys;
        for (const WorkoutTemplateDay& d : plan.days) keys.append(d.exerciseKeys);
        const QMap<QString, Exercise> found = ExerciseRepository::bySourceIdsIn(c, *exerciseDb, keys);
        for (const WorkoutTemplateDay& d : plan.days) {
            const QString dayUuid = plans.addDayIn(c, d.name, planUuid, d.isRest, templateDayNotes(d));
            const QList<WorkoutTemplateSlot> slots = d.slots();
            const SetAllocation allocation = allocateSets(sets, static_cast<int>(slots.size()));
            // Index j means the same slot in both lists, and the loop runs to the length of the
            // allocation.
            for (int j = 0; j < allocation.setsPerSlot.size(); ++j) {
                const auto exercise = found.constFind(slots[j].exerciseKey);
                // The sets were shared out before this lookup, so a skipped slot's share goes to
                // no other slot: with shares of 4, 3 and 3 and the second exercise not found, the
                // day gets 7 sets.
                if (exercise == found.cend()) continue;
                SetGeneration generation;
                generation.sets = allocation.setsPerSlot[j];
                plans.addExerciseIn(c, dayUuid, exercise->uuid, generation);
            }
        }
        return planUuid;
    });
}

QFuture<QString> PlanActions::createFromTemplate(QString name, WorkoutPlanTemplate plan, int sets) const {
    return createPlanFromTemplate(*scope_->read(planRepositoryProvider), *scope_->read(exerciseRepositoryProvider),
                                  name, plan, sets);
}

QFuture<NewPlanAndDay> PlanActions::createWithDay(QString name, QString dayName) const {
    const std::shared_ptr<PlanRepository> plans = scope_->read(planRepositoryProvider);
    // The job takes its own copy of the repository, so it does not depend on the local pointer.
    return plans->database()->transaction([plans = *plans, name, dayName](Connection& c) {
        NewPlanAndDay made;
        made.planUuid = plans.createPlanIn(c, name);
        made.dayUuid = plans.addDayIn(c, dayName, made.planUuid);
        return made;
    });
}

const Provider<std::shared_ptr<PlanActions>> planActionsProvider("planActionsProvider", [](Ref& ref) {
    return std::make_shared<PlanActions>(ref.scope());
});

}  // namespace tvl
