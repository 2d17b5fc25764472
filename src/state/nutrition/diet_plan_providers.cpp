/*
 * Connects diet plans to the screens that show and edit them. Streams carry plans out of the
 * repository, and the active plan's stream nests one subscription in another so that it can switch
 * plans while its listener stays the same. Adherence is a one-time calculation, repeated when the
 * plan or the diary day changes. Writes go through DietPlanActions; activating a plan continues
 * into a pool job that averages its days into a goal, then returns to the scope's thread to run
 * the target hook.
 */
#include "state/nutrition/diet_plan_providers.h"

#include "data/repositories/nutrition/nutrition_repository.h"
#include "data/repositories/profile/profile_repository.h"
#include "domain/nutrition/plan_average.h"
#include "platform/futures.h"
#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"

#include <QThreadPool>

namespace tvl {

namespace {

// Follows the active plans and, under them, the detail of the first: a new first plan drops the detail stream
// being followed and follows the new one.
struct ActivePlanFollower {
    std::shared_ptr<DietPlanRepository> repo;
    // Passed to both subscriptions as the object their callbacks belong to.
    QObject* context = nullptr;
    std::function<void(const std::optional<DietPlanDetail>&)> onData;
    std::function<void(std::exception_ptr)> onError;
    std::optional<WatchSubscription> plans;
    // At most one detail is followed at a time; it is empty while no plan is active.
    std::optional<WatchSubscription> detail;
    std::optional<QString> following;
    // Tells "nothing received yet" from "received, no active plan", since following is empty in
    // both cases.
    bool started = false;

    // Compares the first uuid with the one being followed. Going from plans A, B to A, C changes
    // nothing here, because A's own detail stream reports its edits; going from A, B to B drops
    // A's detail and follows B.
    void onPlans(const QList<DietPlan>& active) {
        const std::optional<QString> first =
            active.isEmpty() ? std::nullopt : std::optional<QString>(active.front().uuid);
        // Without the started test, a first list that is empty would equal the empty following and
        // return here, and the listener would wait for a value that never comes.
        if (started && first == following) return;
        started = true;
        following = first;
        // Ends the old detail before anything else is reported, so the former plan cannot deliver
        // after the none below or alongside its successor.
        detail.reset();
        if (!first) {
            onData(std::nullopt);
            return;
        }
        // The callbacks are copied, not moved, because the next change of plan needs them again.
        detail.emplace(repo->watchDetail(*first).listen(context, onData, onError));
    }
};

}  // namespace

const Provider<std::shared_ptr<DietPlanRepository>> dietPlanRepositoryProvider(
    "dietPlanRepositoryProvider",
    [](Ref& ref) { return std::make_shared<DietPlanRepository>(ref.watch(databaseProvider)); });

const StreamProvider<QList<DietPlan>> dietPlansProvider("dietPlansProvider", [](Ref& ref) {
    return Stream<QList<DietPlan>>::from(ref.watch(dietPlanRepositoryProvider)->watchPlans());
});

const StreamProvider<QList<DietPlanSummary>> dietPlanSummariesProvider("dietPlanSummariesProvider", [](Ref& ref) {
    return Stream<QList<DietPlanSummary>>::from(ref.watch(dietPlanRepositoryProvider)->watchPlanSummaries());
});

const ProviderFamily<QString, StreamProvider<std::optional<DietPlanDetail>>> dietPlanDetailProvider(
    [](const QString& planUuid) {
        return std::make_unique<StreamProvider<std::optional<DietPlanDetail>>>(
            "dietPlanDetailProvider", [planUuid](Ref& ref) {
                return Stream<std::optional<DietPlanDetail>>::from(
                    ref.watch(dietPlanRepositoryProvider)->watchDetail(planUuid));
            });
    });

const StreamProvider<std::optional<DietPlanDetail>> activeDietPlanProvider("activeDietPlanProvider", [](Ref& ref) {
    std::shared_ptr<DietPlanRepository> repo = ref.watch(dietPlanRepositoryProvider);
    // The work starts when someone listens; each listener gets a follower of its own.
    return Stream<std::optional<DietPlanDetail>>{
        [repo](QObject* context, std::function<void(const std::optional<DietPlanDetail>&)> onData,
               std::function<void(std::exception_ptr)> onError) {
            auto follower = std::make_shared<ActivePlanFollower>();
            follower->repo = repo;
            follower->context = context;
            follower->onData = std::move(onData);
            // Copied, since the outer subscription below takes the same handler: a failure of
            // either stream reaches the listener.
            follower->onError = onError;
            // The follower owns the subscription whose callback points back to it. A shared
            // pointer in that callback would form a cycle and keep both alive for good.
            ActivePlanFollower* raw = follower.get();
            follower->plans.emplace(repo->watchPlans(true).listen(
                context, [raw](const QList<DietPlan>& active) { raw->onPlans(active); }, onError));
            // The returned handle is the follower's owner; releasing it ends both subscriptions.
            return std::static_pointer_cast<void>(follower);
        }};
});

const NotifierProvider<ActivePlanDayIndex> activePlanDayIndexProvider("activePlanDayIndexProvider");

const Provider<std::shared_ptr<DietPlanGenerator>> dietPlanGeneratorProvider(
    "dietPlanGeneratorProvider",
    [](Ref& ref) { return std::make_shared<DietPlanGenerator>(ref.watch(databaseProvider)); });

const Provider<QDate> planDiaryDateProvider("planDiaryDateProvider", [](Ref& ref) {
    // The clock is read once, when the provider is built, and converted to local time before the
    // date is taken, so near midnight the result is the user's date and not the UTC one.
    return QDateTime::fromMSecsSinceEpoch(ref.read(clockProvider)->nowMs()).toLocalTime().date();
});

namespace {

// The diary of one date of the primary profile, to learn when it changed.
const ProviderFamily<QDate, StreamProvider<std::optional<DiaryDay>>> planDiaryDayProvider([](const QDate& date) {
    return std::make_unique<StreamProvider<std::optional<DiaryDay>>>("planDiaryDayProvider", [date](Ref& ref) {
        const std::optional<QString> profile = ref.watch(primaryProfileUuidProvider);
        if (!profile) return Stream<std::optional<DiaryDay>>::just(std::nullopt);
        auto repo = std::make_shared<NutritionRepository>(ref.watch(databaseProvider));
        // Noon lies well inside the local day, whereas midnight may be skipped or repeated where
        // the clocks change.
        Watched<DiaryDay> day = repo->watchDay(*profile, QDateTime(date, QTime(12, 0)));
        // Wraps each day in an optional, so that the stream can also express "no profile". The
        // captured repository lives as long as this function does.
        return Stream<std::optional<DiaryDay>>{[repo, day](QObject* context,
                                                           std::function<void(const std::optional<DiaryDay>&)> onData,
                                                           std::function<void(std::exception_ptr)> onError) {
            return std::static_pointer_cast<void>(std::make_shared<WatchSubscription>(
                day.listen(context, [onData](const DiaryDay& d) { onData(d); }, onError)));
        }};
    });
});

}  // namespace

const ProviderFamily<PlanDayOnDate, FutureProvider<std::optional<PlanAdherence>>> planDayAdherenceProvider(
    [](const PlanDayOnDate& key) {
        return std::make_unique<FutureProvider<std::optional<PlanAdherence>>>(
            "planDayAdherenceProvider", [key](Ref& ref) {
                const std::optional<QString> profile = ref.watch(primaryProfileUuidProvider);
                // The plan uuid serves just to watch the plan; the calculation itself needs the
                // day uuid and the date.
                const auto& [planUuid, dayUuid, date] = key;
                // This and the next watch discard their values. They are there so that a logged
                // meal or an edited plan runs the comparison again.
                ref.watch(planDiaryDayProvider(date));
                ref.watch(dietPlanDetailProvider(planUuid));
                if (!profile) return QtFuture::makeReadyFuture(std::optional<PlanAdherence>());
                NutritionRepository repo(ref.watch(databaseProvider));
                return repo.plannedVersusActual(*profile, QDateTime(date, QTime(12, 0)), dayUuid)
                    .then([](const PlanAdherence& a) { return std::optional<PlanAdherence>(a); });
            });
    });

const Provider<std::shared_ptr<RecipeRepository>> planRecipeRepositoryProvider(
    "planRecipeRepositoryProvider",
    [](Ref& ref) { return std::make_shared<RecipeRepository>(ref.watch(databaseProvider)); });

const StreamProvider<QList<Recipe>> planRecipeChoicesProvider("planRecipeChoicesProvider", [](Ref& ref) {
    return Stream<QList<Recipe>>::from(ref.watch(planRecipeRepositoryProvider)->watchRecipes());
});

const Provider<std::shared_ptr<DietPlanTemplating>> dietPlanTemplatingProvider(
    "dietPlanTemplatingProvider",
    [](Ref& ref) { return std::make_shared<DietPlanTemplating>(ref.watch(databaseProvider)); });

// A null hook by default, which applyTargetFrom treats as nobody to tell.
const Provider<TargetChangedHook> dietPlanTargetChangedProvider(
    "dietPlanTargetChangedProvider", [](Ref&) { return TargetChangedHook(); });

const Provider<DietPlanActions> dietPlanActionsProvider("dietPlanActionsProvider",
                                                        [](Ref& ref) { return DietPlanActions(ref.scope()); });

// Reading through the scope at each call picks up the new repository after the database was
// reopened.
std::shared_ptr<DietPlanRepository> DietPlanActions::repo() const { return scope_->read(dietPlanRepositoryProvider); }

QFuture<bool> DietPlanActions::setActive(QString planUuid, bool active) const {
    // A copy, because the continuation may run after this object is gone; it costs one scope
    // pointer.
    const DietPlanActions self = *this;
    // The target is considered after the activation has been written. The continuation itself
    // returns a future, so unwrap() flattens the two levels into one.
    return thenOn(repo()->setActive(planUuid, active), scope_->context(),
                  [self, planUuid, active] {
                      if (!active) return QtFuture::makeReadyFuture(false);
                      return self.applyTargetFrom(planUuid);
                  })
        .unwrap();
}

QFuture<bool> DietPlanActions::applyTargetFrom(QString planUuid) const {
    // The scope is read here, before the job starts; the pool thread receives shared pointers and
    // does not touch the scope.
    std::shared_ptr<TvlDatabase> db = scope_->read(databaseProvider);
    std::shared_ptr<DietPlanRepository> plans = repo();
    ProviderScope* scope = scope_;
    // The reads and the write wait for one another on a pool thread, never on the UI thread.
    QFuture<bool> work = onPool([db, plans, planUuid] {
        // resultOf waits for the database's answer, so each step sees the previous one finished. A
        // missing profile or plan ends the job with false and nothing written.
        const std::optional<UserProfile> profile = resultOf(ProfileRepository(db, randomUuids()).readPrimary());
        if (!profile) return false;
        const std::optional<DietPlanDetail> detail = resultOf(plans->detail(planUuid));
        if (!detail) return false;
        // One entry for each plan day; a plan without days hands an empty list to planAverageOf.
        QList<PlanDayFigures> days;
        for (const DietPlanDayDetail& d : detail->days) {
            days.append(PlanDayFigures{d.energyKcal(), d.proteinG(), d.carbG(), d.fatG()});
        }
        // The answer tells whether the goal was set, and it decides below whether the hook runs.
        return resultOf(NutritionRepository(db).setGoalFromPlan(planAverageOf(days), planUuid, profile->uuid));
    });
    // Back on the scope's thread, because the hook receives the scope and may read providers from
    // it.
    return thenOn(std::move(work), scope->context(), [scope](bool changed) {
        if (changed) {
            // Two tests: the shared pointer may be null, and the function it points to may be
            // empty, which would throw when called.
            if (const TargetChangedHook& hook = scope->read(dietPlanTargetChangedProvider); hook && *hook) {
                (*hook)(*scope);
            }
        }
        return changed;
    });
}

QFuture<QString> DietPlanActions::addDay(QString planUuid) const { return repo()->addDay(planUuid); }
QFuture<void> DietPlanActions::removeDay(QString dayUuid) const { return repo()->removeDay(dayUuid); }
QFuture<QString> DietPlanActions::addMeal(QString name, QString dayUuid, MealSlot slot) const {
    // The order differs from this method's own, and name and dayUuid are both strings, so a swap
    // would compile unnoticed.
    return repo()->addMeal(dayUuid, slot, name);
}
QFuture<QString> DietPlanActions::addItem(QString mealUuid, double grams, std::optional<QString> foodUuid,
                                          std::optional<QString> recipeUuid) const {
    // Both uuids have the same type, so their order matters here; grams moves to the end.
    return repo()->addItem(mealUuid, foodUuid, recipeUuid, grams);
}
QFuture<void> DietPlanActions::removeItem(QString itemUuid) const { return repo()->removeItem(itemUuid); }
QFuture<void> DietPlanActions::removeMeal(QString mealUuid) const { return repo()->removeMeal(mealUuid); }

}  // namespace tvl
