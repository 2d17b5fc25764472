/*
 * Turns the span's measurement tracks, the diary summary and the stored goals into coaching
 * figures, and carries the one write that adopts a suggested calorie target. Each provider watches
 * its inputs before any early return, so a run that ends early still depends on them and is
 * repeated when they change. Without a profile the answer is ready at once; a failed input is
 * passed on, and one still loading gives a future that waits for the next run. Measurement tracks
 * are never waited for. The write runs in strict order: read the target, scale it, store it, then
 * bump the counters that make the readers run again.
 */
#include "state/reports/recommendation_providers.h"

#include "domain/nutrition/macro_balance.h"
#include "platform/text/number_format.h"
#include "platform/futures.h"
#include "state/nutrition/nutrition_providers.h"
#include "state/profile/profile_providers.h"
#include "state/progress/progress_providers.h"
#include "state/reports/report_providers.h"
#include "state/services/date_range_providers.h"
#include "state/services/platform_providers.h"

#include <QHash>

namespace tvl {

namespace {

// The current tracks, none while they load or failed.
QList<MeasurementTrack> recommendationTracks(Ref& ref) {
    const AsyncValue<QList<MeasurementTrack>>& tracks = ref.watch(measurementTracksProvider);
    return tracks.hasData() ? tracks.value() : QList<MeasurementTrack>{};
}

}  // namespace

void IntakeGoalNotifier::setGoal(IntakeGoal goal) {
    // Choosing an aim discards a rate set by hand: after setRate(-0.8), setGoal(lose) puts the
    // rate back to -0.5.
    const double rate = goal == IntakeGoal::lose ? -0.5 : goal == IntakeGoal::gain ? 0.25 : 0.0;
    setState({goal, rate});
}

// The aim is kept. intakeAdjustmentProvider uses only the rate of the pair, so this alone changes
// the suggestion.
void IntakeGoalNotifier::setRate(double kgPerWeek) { setState({state().first, kgPerWeek}); }

const FutureProvider<QList<UserGoal>> reportGoalsProvider("reportGoalsProvider", [](Ref& ref) {
    const std::optional<QString> profile = ref.watch(primaryProfileUuidProvider);
    const std::shared_ptr<ProgressRepository> repo = ref.watch(progressRepositoryProvider);
    if (!profile) return QtFuture::makeReadyFuture(QList<UserGoal>{});
    return repo->goals(*profile);
});

const FutureProvider<QList<GoalStanding>> goalStandingsProvider("goalStandingsProvider", [](Ref& ref) {
    using Result = QList<GoalStanding>;
    const std::optional<QString> profile = ref.watch(primaryProfileUuidProvider);
    const AsyncValue<QList<UserGoal>>& goals = ref.watch(reportGoalsProvider);
    const QList<MeasurementTrack> tracks = recommendationTracks(ref);
    const QDate today = ref.watch(clockProvider)->today();
    if (!profile) return QtFuture::makeReadyFuture(Result{});
    // Checked before hasData(), so a failure wins over a value and is never mistaken for loading.
    if (goals.hasError()) return QtFuture::makeExceptionalFuture<Result>(goals.exception());
    if (!goals.hasData()) return waitingFuture<Result>(ref);
    // Indexed once so that each goal finds its series by uuid without scanning the tracks again.
    QHash<QString, MeasurementSeries> seriesByDefinition;
    for (const MeasurementTrack& t : tracks) seriesByDefinition.insert(t.definition.uuid, t.series);
    Result out;
    for (const UserGoal& g : goals.value()) {
        GoalFigures f;
        f.achieved = g.achieved;
        f.currentValue = g.currentValue;
        // A goal without a measurement, or whose measurement is not among the tracks (switched
        // off, or still loading), is still measured, only without a rate. When the tracks arrive
        // the watch runs this again and fills it in.
        if (g.targetRefUuid) {
            const auto it = seriesByDefinition.constFind(*g.targetRefUuid);
            if (it != seriesByDefinition.constEnd()) {
                // The slope is per day and the figure per week: -0.07 a day becomes -0.49 a week.
                // A series that yields no slope leaves the rate as it was.
                if (const std::optional<double> slope = it->slopePerDay()) f.ratePerWeek = *slope * 7;
            }
        }
        f.startValue = g.startValue;
        if (g.targetDate) f.targetDate = QDateTime::fromMSecsSinceEpoch(*g.targetDate, Qt::LocalTime);
        f.targetValue = g.targetValue;
        f.title = g.title;
        f.unit = g.unit;
        out.append(GoalProgress::measure(f, today));
    }
    return QtFuture::makeReadyFuture(out);
});

const NotifierProvider<IntakeGoalNotifier> intakeGoalProvider("intakeGoalProvider");
const NotifierProvider<ActiveMacroGoalRefresh> activeMacroGoalRefreshProvider("activeMacroGoalRefreshProvider");

const FutureProvider<std::optional<MacroGoal>> activeMacroGoalProvider("activeMacroGoalProvider", [](Ref& ref) {
    const std::optional<QString> profile = ref.watch(primaryProfileUuidProvider);
    const std::shared_ptr<NutritionRepository> repo = ref.watch(nutritionRepositoryProvider);
    // The count itself is not used; watching it makes a bump() read the target again.
    ref.watch(activeMacroGoalRefreshProvider);
    if (!profile) return QtFuture::makeReadyFuture(std::optional<MacroGoal>());
    return repo->activeGoal(*profile);
});

const FutureProvider<AdjustmentResult> intakeAdjustmentProvider("intakeAdjustmentProvider", [](Ref& ref) {
    const std::optional<QString> profile = ref.watch(primaryProfileUuidProvider);
    const DateRange range = ref.watch(dateRangeProvider);
    const AsyncValue<NutritionSummary>& summary = ref.watch(nutritionSummaryProvider);
    const QList<MeasurementTrack> tracks = recommendationTracks(ref);
    const std::pair<IntakeGoal, double> aim = ref.watch(intakeGoalProvider);
    // A missing profile is an answer with a blocker, not an error, so the view has a text to show.
    if (!profile) {
        return QtFuture::makeReadyFuture(
            AdjustmentResult{std::nullopt, AdjustmentBlocker::noCurrentTarget, QStringLiteral("No profile yet.")});
    }
    if (summary.hasError()) return QtFuture::makeExceptionalFuture<AdjustmentResult>(summary.exception());
    if (!summary.hasData()) return waitingFuture<AdjustmentResult>(ref);
    const NutritionSummary& n = summary.value();
    // Stays empty when no weight track is there or the tracks have not loaded; suggest() is called
    // all the same and must cope with an empty series.
    MeasurementSeries weights;
    for (const MeasurementTrack& t : tracks) {
        if (t.definition.builtinKey == QStringLiteral("weight")) weights = t.series;  // the last of them
    }
    // The mean is over logged days, not the whole window: 14000 kcal over 7 logged days of a
    // 10-day span is 2000, not 1400. With nothing logged it is 0, which avoids dividing by zero.
    const double mean = n.loggedDays > 0 ? n.totalKcal / n.loggedDays : 0.0;
    // A span that gives no day count of its own falls back on the number of days the summary
    // worked with.
    const int window = static_cast<int>(range.days().value_or(n.daysInRange));
    return QtFuture::makeReadyFuture(
        IntakeAdjustments::suggest(weights, n.targetKcal, aim.second, n.loggedDays, window, mean));
});

const FutureProvider<QList<Observation>> observationsProvider("observationsProvider", [](Ref& ref) {
    const std::optional<QString> profile = ref.watch(primaryProfileUuidProvider);
    const std::shared_ptr<ReportRepository> repo = ref.watch(reportRepositoryProvider);
    const DateRange range = ref.watch(dateRangeProvider);
    const MeasurementSeries weights = ref.watch(reportBodyWeightSeriesProvider);
    const UnitSystem units = ref.watch(unitSystemProvider);
    const AsyncValue<NutritionSummary>& nutrition = ref.watch(nutritionSummaryProvider);
    if (!profile) return QtFuture::makeReadyFuture(QList<Observation>{});
    if (nutrition.hasError()) return QtFuture::makeExceptionalFuture<QList<Observation>>(nutrition.exception());
    if (!nutrition.hasData()) return waitingFuture<QList<Observation>>(ref);
    // The continuation has no context object, so it may run on whichever thread finishes the
    // future. It captures nothing and works on its argument alone; keep it clear of `ref` and the
    // scope.
    return repo->observationInputs(*profile, nutrition.value(), weights, range, units).then([](const ObservationInputs& in) {
        return Observations::from(in);
    });
});

QString appliedTargetMessage(double suggestedKcal) {
    // Decimals are dropped in the text only; applySuggestedTarget() passes the figure on
    // unrounded.
    return QStringLiteral("Calorie target set to %1 kcal. Macros were scaled to match, keeping their proportions.")
        .arg(formatFixed(suggestedKcal, 0));
}

QFuture<void> applySuggestedTarget(ProviderScope& scope, double suggestedKcal) {
    const std::optional<QString> profile = scope.read(primaryProfileUuidProvider);
    if (!profile) return QtFuture::makeReadyFuture();
    // The continuations can run after this function has returned, so they capture the scope by
    // pointer; it must still exist when they run.
    ProviderScope* s = &scope;
    // The target in force is read afresh, so a change made elsewhere since the screen read it is not undone.
    QFuture<void> written = thenOn(scope.read(nutritionRepositoryProvider)->activeGoal(*profile), scope.context(),
                  [s, suggestedKcal](const std::optional<MacroGoal>& goal) {
                      MacroTargets current;
                      // Without a target in force `current` keeps its default values, and
                      // fromEnergy() then has no proportions to preserve.
                      if (goal) current = {goal->energyKcal, goal->proteinGrams, goal->carbGrams, goal->fatGrams};
                      const MacroTargets next = MacroBalance::fromEnergy(current, suggestedKcal);
                      // setGoal() answers a future of its own, hence the unwrap() below: `written`
                      // finishes when the store is done, not when it is merely started. Fibre is
                      // not part of the scaling and is handed over as it was.
                      return s->read(nutritionActionsProvider)
                          ->setGoal(next.energyKcal, next.proteinG, next.carbG, next.fatG,
                                    goal ? goal->fibreGrams : std::nullopt);
                  })
                                .unwrap();
    // The refreshes must follow the write, or they could read the old target back. If the write
    // fails this step is skipped and the error reaches the caller.
    return thenOn(written, scope.context(), [s] {
        // The summary carries the target that intakeAdjustmentProvider starts from, so the
        // suggestion is worked out again too; the bump below does the same for
        // activeMacroGoalProvider.
        refreshNutritionSummary(*s);
        s->notifier(activeMacroGoalRefreshProvider).bump();
    });
}

}  // namespace tvl
