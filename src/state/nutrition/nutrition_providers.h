#pragma once

// The diary's providers and its one way to write: the nutrition repository, food search, recent foods, servings,
// the selected diary day and what it holds, how much of a plan day was followed, and NutritionActions. Every
// provider here lives for the rest of the scope once read. Screens watch the values and write through the actions;
// the diary refreshes because the day is a watched query, not because an action tells it to.

#include "data/repositories/nutrition/diet_plan_repository.h"
#include "data/repositories/nutrition/meal_search_repository.h"
#include "data/repositories/nutrition/nutrition_repository.h"
#include "domain/nutrition/fasting.h"
#include "domain/nutrition/rolling_average.h"
#include "platform/reactive/provider_scope.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace tvl {

// The meal slots the diary offers, in the order every nutrition view walks them. The slot "other" has none.
enum class MealSlotChoice { breakfast, lunch, dinner, snack, preWorkout, postWorkout };

const QList<MealSlotChoice>& mealSlotChoices();
// "Breakfast", "Lunch", "Dinner", "Snacks", "Pre-workout", "Post-workout".
QString mealSlotLabel(MealSlotChoice choice);
MealSlot mealSlotOf(MealSlotChoice choice);

// The selected diary day, always at local midnight. It starts at today and moves only through today() and shift():
// a diary left open overnight keeps the day it showed.
class DiaryDateNotifier final : public Notifier<QDateTime> {
public:
    QDateTime build(Ref& ref) override;
    void today();
    // The calendar day n days after the held one (before it for negative n), at local midnight.
    QDateTime shift(int days);
    bool isToday() const;

private:
    std::shared_ptr<const Clock> clock_;
};

// Local midnight of the calendar day `date` falls on.
QDateTime localMidnight(const QDate& date);

// Bumped to make recentFoodsProvider read the recent foods again.
class RecentFoodsGeneration final : public Notifier<int> {
public:
    int build(Ref&) override { return 0; }
    void bump() { setState(state() + 1); }
};

// What the diary's fasting strip shows of the running fast: none when no fast runs.
struct DiaryFast {
    FastProgress progress;
    qint64 goalSeconds = 0;
    bool operator==(const DiaryFast& o) const {
        return progress.elapsed == o.progress.elapsed && progress.goal == o.progress.goal &&
               goalSeconds == o.goalSeconds;
    }
};

// Every write of the diary. Operations that need the primary profile do nothing (false, 0, none) without one;
// nothing is caught, so a refusal reaches the caller as a failed future.
class NutritionActions {
public:
    explicit NutritionActions(ProviderScope& scope) : scope_(&scope) {}

    QFuture<void> log(QString foodUuid, MealSlot slot, double quantity, std::optional<QString> servingUuid,
                      std::optional<double> grams) const;
    QFuture<void> logQuickMacros(MealSlot slot, QString label, std::optional<double> energyKcal,
                                 std::optional<double> proteinG, std::optional<double> carbG,
                                 std::optional<double> fatG) const;
    QFuture<void> setGrams(QString itemUuid, double grams) const;
    QFuture<void> setQuantity(QString itemUuid, double quantity) const;
    QFuture<void> editQuickMacros(QString itemUuid, QString label, std::optional<double> energyKcal,
                                  std::optional<double> proteinG, std::optional<double> carbG,
                                  std::optional<double> fatG) const;
    QFuture<void> remove(QString itemUuid) const;
    // A target set by hand: it carries no plan source, so a plan's average never replaces it.
    QFuture<void> setGoal(std::optional<double> energyKcal, std::optional<double> proteinG,
                          std::optional<double> carbG, std::optional<double> fatG,
                          std::optional<double> fibreGrams = std::nullopt) const;
    QFuture<bool> logPlannedItem(QDateTime date, QString plannedItemUuid) const;
    QFuture<int> applyPlannedDay(QString planDayUuid) const;
    QFuture<void> logRecipe(QString recipeUuid, MealSlot slot, double servings) const;
    QFuture<std::optional<QString>> saveAsRecipe(QString itemUuid) const;

private:
    std::shared_ptr<NutritionRepository> repo() const;
    std::optional<QString> profileUuid() const;
    QDateTime diaryDate() const;
    void refreshRecentFoods() const;

    ProviderScope* scope_;
};

extern const Provider<std::shared_ptr<NutritionRepository>> nutritionRepositoryProvider;
extern const Provider<std::shared_ptr<NutritionActions>> nutritionActionsProvider;
extern const Provider<std::shared_ptr<MealSearchRepository>> mealSearchRepositoryProvider;
extern const FutureProvider<qint64> foodLibrarySizeProvider;
extern const ProviderFamily<QString, FutureProvider<QList<FoodSummary>>> foodSearchProvider;
extern const NotifierProvider<RecentFoodsGeneration> recentFoodsGenerationProvider;
// Empty without a profile.
extern const FutureProvider<QList<FoodSummary>> recentFoodsProvider;
extern const NotifierProvider<DiaryDateNotifier> diaryDateProvider;
extern const ProviderFamily<QString, FutureProvider<QList<ServingOption>>> servingsProvider;
// None without a profile. The target of a past day is the one that was in force on that day.
extern const StreamProvider<std::optional<DiaryDay>> diaryDayProvider;
// The last seven days of the diary (today last), recomputed after every change of the diary or of the current day.
extern const FutureProvider<RollingAverage> weeklyNutritionProvider;
// Zero of zero without a profile; recomputed after every change of the diary.
extern const ProviderFamily<QString, FutureProvider<PlanAdherence>> plannedAdherenceProvider;

// The diet plan whose planned items the diary lists under its meal slots, and the day of it that it lists. The
// diet-plan screens own the active plan; the application points these at it. Until then the diary lists nothing
// planned. A new plan value is a new object (the pointer is what tells two values apart).
extern const Provider<std::shared_ptr<const DietPlanDetail>> diaryPlanProvider;
extern const Provider<int> diaryPlanDayIndexProvider;
// The running fast the diary's strip shows; the fasting screens own it and the application points this at it.
extern const Provider<std::optional<DiaryFast>> diaryFastProvider;

// The target in force at the end of the local day `date` falls on: for today and later the active target, for a
// past day the one whose period covered the day's end (none when no target had been set by then).
std::optional<MacroGoal> goalInForceOn(Connection& c, const TvlDatabase& db, const QString& profileUuid,
                                       const QDateTime& date, qint64 nowMs);

}  // namespace tvl
