#pragma once

// What the diet plan screens and the diary read of diet plans, and the one action object through which those
// screens change plans. Every write ends in the diet plan repository; the views refresh because the streams below
// watch the plan tables. Activating a plan may make the primary profile's daily macro target follow it.

#include "data/repositories/nutrition/diet_plan_generation.h"
#include "data/repositories/nutrition/diet_plan_repository.h"
#include "data/repositories/nutrition/diet_plan_templating.h"
#include "data/repositories/nutrition/nutrition_repository.h"
#include "data/repositories/nutrition/recipe_repository.h"
#include "platform/reactive/provider_scope.h"

#include <QDate>
#include <QFuture>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

namespace tvl {

extern const Provider<std::shared_ptr<DietPlanRepository>> dietPlanRepositoryProvider;
// Every live plan, active ones first, then by name without regard to case.
extern const StreamProvider<QList<DietPlan>> dietPlansProvider;
// The same plans with their day and meal counts (what the plans page shows), from one watched job.
extern const StreamProvider<QList<DietPlanSummary>> dietPlanSummariesProvider;
// One plan's days, meals and items; none once the plan is not live.
extern const ProviderFamily<QString, StreamProvider<std::optional<DietPlanDetail>>> dietPlanDetailProvider;
// The detail of the first of the active plans by name; none while no plan is active. It follows the active plans:
// when the first of them changes, so does the plan it reports.
extern const StreamProvider<std::optional<DietPlanDetail>> activeDietPlanProvider;

// The index of the active plan's day the diary plans from. Nothing changes it, so the diary (which clamps it to the
// plan's days) plans from the first day.
class ActivePlanDayIndex final : public Notifier<int> {
public:
    int build(Ref&) override { return 0; }
};
extern const NotifierProvider<ActivePlanDayIndex> activePlanDayIndexProvider;

extern const Provider<std::shared_ptr<DietPlanGenerator>> dietPlanGeneratorProvider;

// The diary day the plan editor copies a day into and measures adherence on. The diary's own selected day takes
// its place where the diary is wired in; on its own it is today by the clock.
extern const Provider<QDate> planDiaryDateProvider;
// How much of a plan day was logged on a date (plan uuid, day uuid, date), again after every change to the plan or
// to that day's diary; none without a primary profile.
using PlanDayOnDate = std::tuple<QString, QString, QDate>;
extern const ProviderFamily<PlanDayOnDate, FutureProvider<std::optional<PlanAdherence>>> planDayAdherenceProvider;
// The live recipes, favourites first, then by name: what "Add recipe" offers.
extern const StreamProvider<QList<Recipe>> planRecipeChoicesProvider;
extern const Provider<std::shared_ptr<RecipeRepository>> planRecipeRepositoryProvider;
extern const Provider<std::shared_ptr<DietPlanTemplating>> dietPlanTemplatingProvider;

// Called on the UI thread after a plan has set the daily target, so the views of the target that do not watch
// the goal tables load it again. The nutrition providers that hold the active target hook in here; by default
// nothing else needs telling.
using TargetChangedHook = std::shared_ptr<const std::function<void(ProviderScope&)>>;
extern const Provider<TargetChangedHook> dietPlanTargetChangedProvider;

// The writes of the diet plan screens. Holds only the scope; every operation reads the repository anew. Nothing is
// caught: a refused write fails the returned future. Call from the UI thread; results arrive there.
class DietPlanActions {
public:
    explicit DietPlanActions(ProviderScope& scope) : scope_(&scope) {}

    // Switches the plan; on activation the daily target may follow it (the answer of applyTargetFrom). False when
    // deactivating, which never touches the target.
    QFuture<bool> setActive(QString planUuid, bool active) const;
    // Makes the plan's average day the primary profile's target unless the user set the target by hand; true when
    // the target now follows the plan. False without a profile, without a live plan or without figures.
    QFuture<bool> applyTargetFrom(QString planUuid) const;
    QFuture<QString> addDay(QString planUuid) const;
    QFuture<void> removeDay(QString dayUuid) const;
    QFuture<QString> addMeal(QString name, QString dayUuid, MealSlot slot) const;
    // Exactly one of a food or a recipe.
    QFuture<QString> addItem(QString mealUuid, double grams, std::optional<QString> foodUuid,
                             std::optional<QString> recipeUuid) const;
    QFuture<void> removeItem(QString itemUuid) const;
    QFuture<void> removeMeal(QString mealUuid) const;

    bool operator==(const DietPlanActions& other) const { return scope_ == other.scope_; }

private:
    std::shared_ptr<DietPlanRepository> repo() const;
    ProviderScope* scope_;
};

extern const Provider<DietPlanActions> dietPlanActionsProvider;

}  // namespace tvl
