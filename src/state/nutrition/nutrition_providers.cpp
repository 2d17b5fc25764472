/*
 * Ties the diary together: the selected day and the primary profile feed a watched query for that
 * day, and what is derived from the diary, such as plan adherence and the weekly average, watches
 * the query's result to run again. The actions read the profile and repository afresh on each call
 * and write through the repository. Recent foods are a one-time read instead of a watched query,
 * so logging or removing a food raises a generation counter to reload them. Small adapters at the
 * end reshape the active plan and the running fast for the diary.
 */
#include "state/nutrition/nutrition_providers.h"

#include "state/database/database_providers.h"
#include "state/nutrition/diet_plan_providers.h"
#include "state/nutrition/fasting_providers.h"
#include "state/nutrition/water_providers.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"
#include "platform/futures.h"


namespace tvl {

namespace {

// Lets the branches without a profile answer at once with the same future type as the repository
// call they replace.
template <class T>
QFuture<T> ready(T value) {
    return QtFuture::makeReadyFuture(std::move(value));
}

QFuture<void> readyVoid() { return QtFuture::makeReadyFuture(); }

// Qt gives this time in the local zone, so taking its date yields the user's calendar day and not
// the UTC one.
QDateTime nowLocal(const Clock& clock) { return QDateTime::fromMSecsSinceEpoch(clock.nowMs()); }

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QList<MealSlotChoice>& mealSlotChoices() {
    static const QList<MealSlotChoice> all = {MealSlotChoice::breakfast, MealSlotChoice::lunch,
                                              MealSlotChoice::dinner,    MealSlotChoice::snack,
                                              MealSlotChoice::preWorkout, MealSlotChoice::postWorkout};
    return all;
}

QString mealSlotLabel(MealSlotChoice choice) {
    switch (choice) {
        case MealSlotChoice::breakfast: return QStringLiteral("Breakfast");
        case MealSlotChoice::lunch: return QStringLiteral("Lunch");
        case MealSlotChoice::dinner: return QStringLiteral("Dinner");
        case MealSlotChoice::snack: return QStringLiteral("Snacks");
        case MealSlotChoice::preWorkout: return QStringLiteral("Pre-workout");
        case MealSlotChoice::postWorkout: return QStringLiteral("Post-workout");
    }
    // Reached only by a value outside the enumeration, since each choice returns above.
    return {};
}

MealSlot mealSlotOf(MealSlotChoice choice) {
    switch (choice) {
        case MealSlotChoice::breakfast: return MealSlot::breakfast;
        case MealSlotChoice::lunch: return MealSlot::lunch;
        case MealSlotChoice::dinner: return MealSlot::dinner;
        case MealSlotChoice::snack: return MealSlot::snack;
        case MealSlotChoice::preWorkout: return MealSlot::preWorkout;
        case MealSlotChoice::postWorkout: return MealSlot::postWorkout;
    }
    // No choice maps here on purpose of its own case; only a value outside the enumeration falls
    // through to this slot.
    return MealSlot::other;
}

QDateTime localMidnight(const QDate& date) { return QDateTime(date, QTime(0, 0), Qt::LocalTime); }

// --- the diary date ------------------------------------------------------------------------------------------------

QDateTime DiaryDateNotifier::build(Ref& ref) {
    // Read and not watched, so a replaced clock does not rebuild the notifier and throw the user's
    // selected day back to today. The other methods use this pointer, so build has to run before
    // them.
    clock_ = ref.read(clockProvider);
    return localMidnight(nowLocal(*clock_).date());
}

void DiaryDateNotifier::today() { setState(localMidnight(nowLocal(*clock_).date())); }

// Adding 24 hours instead would go wrong when the clocks change: from midnight of a 23-hour day it
// lands at 01:00 of the next day, and from midnight of a 25-hour day at 23:00 of the same day.
QDateTime DiaryDateNotifier::shift(int days) {
    // From the calendar fields, so a daylight-saving change neither repeats nor skips a day.
    setState(localMidnight(state().date().addDays(days)));
    // Read after the update, so the caller receives the new day and not the one it left.
    return state();
}

// Asks the clock on each call, so the answer turns false once midnight passes while the held day
// stays.
bool DiaryDateNotifier::isToday() const { return state().date() == nowLocal(*clock_).date(); }

// --- the target of a day -------------------------------------------------------------------------------------------

std::optional<MacroGoal> goalInForceOn(Connection& c, const TvlDatabase& db, const QString& profileUuid,
                                       const QDateTime& date, qint64 nowMs) {
    // Converted to local time before the date is taken: 23:30 UTC on the 4th is already the 5th
    // for a user two hours ahead of UTC.
    const QDate day = date.toLocalTime().date();
    const QDate today = QDateTime::fromMSecsSinceEpoch(nowMs).date();
    // Today and later days have no finished end to look back from, so they take the active target.
    if (day >= today) return NutritionRepository::activeGoalOn(c, db, profileUuid);
    // The last millisecond of that local day: a target changed during the day counts from then on.
    const qint64 endOfDay = localMidnight(day.addDays(1)).toMSecsSinceEpoch() - 1;
    const MacroGoalsTable& t = db.macroGoals();
    // The start is inclusive and the end exclusive at the day's last millisecond. If one target
    // was closed at 18:00 and another opened then, the first fails the end test and the second is
    // chosen for the whole day. Should several periods cover that moment, the latest start wins;
    // if none does, the result is none.
    return c.select(t)
        .where(t.profileUuid.equals(profileUuid) && t.deletedAt.isNull() && t.effectiveFrom.lessOrEqual(endOfDay) &&
               (t.effectiveTo.isNull() || t.effectiveTo.greaterThan(endOfDay)))
        .orderBy({t.effectiveFrom.desc()})
        .limit(1)
        .getSingleOrNull();
}

// --- actions -------------------------------------------------------------------------------------------------------

std::shared_ptr<NutritionRepository> NutritionActions::repo() const {
    return scope_->read(nutritionRepositoryProvider);
}

std::optional<QString> NutritionActions::profileUuid() const { return scope_->read(primaryProfileUuidProvider); }

QDateTime NutritionActions::diaryDate() const { return scope_->read(diaryDateProvider); }

void NutritionActions::refreshRecentFoods() const { scope_->notifier(recentFoodsGenerationProvider).bump(); }

QFuture<void> NutritionActions::log(QString foodUuid, MealSlot slot, double quantity,
                                    std::optional<QString> servingUuid, std::optional<double> grams) const {
    // The profile and the selected day are both taken when the call is made, so moving the diary
    // to another day while the write runs does not move the entry.
    const std::optional<QString> profile = profileUuid();
    if (!profile) return readyVoid();
    // A local copy keeps the continuation independent of this object; only the scope must still
    // exist when the write completes. The counter is raised after success, so the reload can
    // already find the new entry.
    ProviderScope* scope = scope_;
    return thenOn(repo()->logFood(*profile, diaryDate(), slot, std::move(foodUuid), std::move(servingUuid), quantity,
                                  grams),
                  scope->context(), [scope](const FoodLogItem&) { scope->notifier(recentFoodsGenerationProvider).bump(); });
}

// The entry carries a label and its own values in place of a food uuid, and the recent-foods
// counter is left alone. Values that are not given are passed on as none, not as zero.
QFuture<void> NutritionActions::logQuickMacros(MealSlot slot, QString label, std::optional<double> energyKcal,
                                               std::optional<double> proteinG, std::optional<double> carbG,
                                               std::optional<double> fatG) const {
    const std::optional<QString> profile = profileUuid();
    if (!profile) return readyVoid();
    return repo()
        ->logQuickMacros(*profile, diaryDate(), slot, std::move(label), energyKcal, proteinG, carbG, fatG)
        .then([](const FoodLogItem&) {});
}

// Like the other edits of an existing entry, this needs no profile or day: the item's uuid
// identifies it.
QFuture<void> NutritionActions::setGrams(QString itemUuid, double grams) const {
    return repo()->updateGrams(std::move(itemUuid), grams);
}

QFuture<void> NutritionActions::setQuantity(QString itemUuid, double quantity) const {
    return repo()->updateQuantity(std::move(itemUuid), quantity);
}

QFuture<void> NutritionActions::editQuickMacros(QString itemUuid, QString label, std::optional<double> energyKcal,
                                                std::optional<double> proteinG, std::optional<double> carbG,
                                                std::optional<double> fatG) const {
    return repo()->updateQuickMacros(std::move(itemUuid), std::move(label), energyKcal, proteinG, carbG, fatG);
}

// Removing an entry can change which foods count as recent, so the counter is raised here too,
// once the deletion has succeeded.
QFuture<void> NutritionActions::remove(QString itemUuid) const {
    ProviderScope* scope = scope_;
    return thenOn(repo()->deleteItem(std::move(itemUuid)), scope->context(),
                  [scope] { scope->notifier(recentFoodsGenerationProvider).bump(); });
}

// The selected diary day plays no part here: browsing a past day while setting a target does not
// pass that day to the repository.
QFuture<void> NutritionActions::setGoal(std::optional<double> energyKcal, std::optional<double> proteinG,
                                        std::optional<double> carbG, std::optional<double> fatG,
                                        std::optional<double> fibreGrams) const {
    const std::optional<QString> profile = profileUuid();
    if (!profile) return readyVoid();
    return repo()->setGoal(*profile, energyKcal, proteinG, carbG, fatG, fibreGrams).then([](const MacroGoal&) {});
}

// The day comes from the caller, unlike applyPlannedDay, which uses the selected diary day.
// Without a profile the answer is false and the repository is not called.
QFuture<bool> NutritionActions::logPlannedItem(QDateTime date, QString plannedItemUuid) const {
    const std::optional<QString> profile = profileUuid();
    if (!profile) return ready(false);
    return repo()->applyPlannedItem(*profile, std::move(date), std::move(plannedItemUuid));
}

// Writes onto the selected diary day, whichever day the plan day stands for. The count is the
// repository's own, or 0 without a profile.
QFuture<int> NutritionActions::applyPlannedDay(QString planDayUuid) const {
    const std::optional<QString> profile = profileUuid();
    if (!profile) return ready(0);
    return repo()->applyPlannedDay(*profile, diaryDate(), std::move(planDayUuid));
}

// The servings are passed on unchanged, and the logged item is dropped because callers only need
// to know when the write finished or failed.
QFuture<void> NutritionActions::logRecipe(QString recipeUuid, MealSlot slot, double servings) const {
    const std::optional<QString> profile = profileUuid();
    if (!profile) return readyVoid();
    return repo()->logRecipe(*profile, diaryDate(), slot, std::move(recipeUuid), servings).then([](const FoodLogItem&) {
    });
}

QFuture<std::optional<QString>> NutritionActions::saveAsRecipe(QString itemUuid) const {
    return repo()->saveQuickEntryAsRecipe(std::move(itemUuid));
}

// --- providers -----------------------------------------------------------------------------------------------------

const Provider<std::shared_ptr<NutritionRepository>> nutritionRepositoryProvider(
    "nutritionRepositoryProvider",
    [](Ref& ref) { return std::make_shared<NutritionRepository>(ref.watch(databaseProvider), randomUuids()); });

// Depends on the scope alone, so the same object serves across changes of profile, day or
// database.
const Provider<std::shared_ptr<NutritionActions>> nutritionActionsProvider(
    "nutritionActionsProvider", [](Ref& ref) { return std::make_shared<NutritionActions>(ref.scope()); });

const Provider<std::shared_ptr<MealSearchRepository>> mealSearchRepositoryProvider(
    "mealSearchRepositoryProvider",
    [](Ref& ref) { return std::make_shared<MealSearchRepository>(ref.watch(databaseProvider)); });

// Only the repository is watched, so the size is read once and stays until the repository is
// replaced.
const FutureProvider<qint64> foodLibrarySizeProvider("foodLibrarySizeProvider", [](Ref& ref) {
    return ref.watch(nutritionRepositoryProvider)->librarySize();
});

// Results are held by the exact text: "egg" and "egg " with a trailing space are two keys with a
// search each.
const ProviderFamily<QString, FutureProvider<QList<FoodSummary>>> foodSearchProvider([](const QString& text) {
    return std::make_unique<FutureProvider<QList<FoodSummary>>>(
        "foodSearchProvider", [text](Ref& ref) { return ref.watch(nutritionRepositoryProvider)->search(text); });
});

const NotifierProvider<RecentFoodsGeneration> recentFoodsGenerationProvider("recentFoodsGenerationProvider");

// The counter's value is ignored; watching it is what makes a bump run this read again. All three
// watches come before the profile check, so they are registered with or without a profile.
const FutureProvider<QList<FoodSummary>> recentFoodsProvider("recentFoodsProvider", [](Ref& ref) {
    ref.watch(recentFoodsGenerationProvider);
    const std::optional<QString> profile = ref.watch(primaryProfileUuidProvider);
    const std::shared_ptr<NutritionRepository> repo = ref.watch(nutritionRepositoryProvider);
    if (!profile) return ready(QList<FoodSummary>{});
    return repo->recentFoods(*profile);
});

const NotifierProvider<DiaryDateNotifier> diaryDateProvider("diaryDateProvider");

const ProviderFamily<QString, FutureProvider<QList<ServingOption>>> servingsProvider([](const QString& foodUuid) {
    return std::make_unique<FutureProvider<QList<ServingOption>>>("servingsProvider", [foodUuid](Ref& ref) {
        return ref.watch(nutritionRepositoryProvider)->servingsFor(foodUuid);
    });
});

// A change of profile or selected day replaces the whole stream; a change of the diary's tables
// only runs the query inside it again.
const StreamProvider<std::optional<DiaryDay>> diaryDayProvider("diaryDayProvider", [](Ref& ref) {
    const std::optional<QString> profile = ref.watch(primaryProfileUuidProvider);
    const QDateTime date = ref.watch(diaryDateProvider);
    ref.watch(nutritionRepositoryProvider);
    if (!profile) return Stream<std::optional<DiaryDay>>::just(std::nullopt);
    const std::shared_ptr<TvlDatabase> db = ref.watch(databaseProvider);
    // The clock is read here but asked for the time inside the query, so a run after midnight
    // judges the shown day as past even though the stream was built the day before.
    const std::shared_ptr<const Clock> clock = ref.read(clockProvider);
    // The repository's day carries the target in force now; a past day is shown against the target of its own
    // time, so the same tables are watched and the target read for the day itself.
    TvlDatabase* raw = db.get();
    // The query holds a plain pointer and so does not keep the database alive; it must not run
    // after the database is gone.
    Watched<std::optional<DiaryDay>> watched = db->watch<std::optional<DiaryDay>>(
        NutritionRepository::dayTables(),
        [raw, clock, profile = *profile, date](Connection& c) -> std::optional<DiaryDay> {
            DiaryDay day = NutritionRepository::dayOn(c, *raw, profile, date);
            // Overwrites the target that dayOn filled in. If the target was 2000 kcal last week
            // and is 1800 now, a day of last week shows 2000.
            day.goal = goalInForceOn(c, *raw, profile, date, clock->nowMs());
            return day;
        });
    return Stream<std::optional<DiaryDay>>::from(std::move(watched));
});

// The key names only the plan day; the diary day it is compared with is the selected one, so
// moving the diary recomputes it. The diary's value itself is not used, its watch only triggers a
// new comparison.
const ProviderFamily<QString, FutureProvider<PlanAdherence>> plannedAdherenceProvider([](const QString& planDayUuid) {
    return std::make_unique<FutureProvider<PlanAdherence>>("plannedAdherenceProvider", [planDayUuid](Ref& ref) {
        const std::optional<QString> profile = ref.watch(primaryProfileUuidProvider);
        ref.watch(diaryDayProvider);
        const QDateTime date = ref.watch(diaryDateProvider);
        const std::shared_ptr<NutritionRepository> repo = ref.watch(nutritionRepositoryProvider);
        if (!profile) return ready(PlanAdherence{});
        return repo->plannedVersusActual(*profile, date, planDayUuid);
    });
});

// The active diet plan and its day, and the running fast, as the diary shows them.
const Provider<std::shared_ptr<const DietPlanDetail>> diaryPlanProvider("diaryPlanProvider", [](Ref& ref) {
    // There are two levels of none: the outer while no value is available from the provider, the
    // inner when the value says no plan is active. Both must be ruled out before the double
    // dereference below, and both give a null pointer.
    const std::optional<std::optional<DietPlanDetail>>& plan = ref.watch(activeDietPlanProvider).valueOrNull();
    if (!plan || !*plan) return std::shared_ptr<const DietPlanDetail>();
    return std::make_shared<const DietPlanDetail>(**plan);
});
const Provider<int> diaryPlanDayIndexProvider("diaryPlanDayIndexProvider",
                                              [](Ref& ref) { return ref.watch(activePlanDayIndexProvider); });
// The progress and the session come from separate providers, so one may be present while the other
// is not; the strip gets a value only when both are. Since the progress is recomputed on each
// tick, so is this.
const Provider<std::optional<DiaryFast>> diaryFastProvider("diaryFastProvider", [](Ref& ref) {
    const std::optional<FastProgress>& progress = ref.watch(fastProgressProvider);
    const std::optional<std::optional<FastingSession>>& fast = ref.watch(activeFastProvider).valueOrNull();
    if (!progress || !fast || !*fast) return std::optional<DiaryFast>();
    return std::optional<DiaryFast>(DiaryFast{*progress, (*fast)->goalSeconds});
});

// The current day is watched besides the diary because the seven-day window moves at midnight even
// when nothing is logged. Without a profile the average is taken over no days, so the result keeps
// its usual shape.
const FutureProvider<RollingAverage> weeklyNutritionProvider("weeklyNutritionProvider", [](Ref& ref) {
    ref.watch(diaryDayProvider);
    ref.watch(currentDayProvider);
    const std::optional<QString> profile = ref.watch(primaryProfileUuidProvider);
    const std::shared_ptr<NutritionRepository> repo = ref.watch(nutritionRepositoryProvider);
    if (!profile) return QtFuture::makeReadyFuture(rollingAverageOf({}));
    return repo->rollingDays(*profile).then([](const QList<RollingDay>& days) { return rollingAverageOf(days); });
});

}  // namespace tvl
