#pragma once

// The writes that make a new training plan. Each is one job in one transaction: a plan laid out from a template
// writes its plan, days, planned exercises and their sets together, or, when any of them fails, none of them.

#include "data/repositories/training/exercise_repository.h"
#include "data/repositories/training/plan_repository.h"
#include "domain/planning/plan_templates.h"
#include "platform/reactive/provider_scope.h"

#include <QFuture>
#include <QString>

#include <memory>

namespace tvl {

// A new plan with its first day, as the add-to-plan sheet makes one.
struct NewPlanAndDay {
    QString planUuid;
    QString dayUuid;

    friend bool operator==(const NewPlanAndDay&, const NewPlanAndDay&) = default;
};

// Creates the plan named `name` from `plan` with `sets` working sets per training day, in one transaction. A slot
// whose exercise is not in the library stays empty. Answers the plan's uuid.
QFuture<QString> createPlanFromTemplate(const PlanRepository& plans, const ExerciseRepository& exercises,
                                        const QString& name, const WorkoutPlanTemplate& plan, int sets);

class PlanActions {
public:
    explicit PlanActions(ProviderScope& scope) : scope_(&scope) {}

    QFuture<QString> createFromTemplate(QString name, WorkoutPlanTemplate plan, int sets) const;
    // A plan with one day named `dayName`, in one transaction.
    QFuture<NewPlanAndDay> createWithDay(QString name, QString dayName) const;

private:
    ProviderScope* scope_;
};

extern const Provider<std::shared_ptr<PlanActions>> planActionsProvider;

}  // namespace tvl
