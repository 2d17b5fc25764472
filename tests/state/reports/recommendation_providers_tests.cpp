/*
 * Checks the goal standings, the chosen intake aim and the suggested calorie target, first without
 * a profile and then with one. Goals, readings and targets are written through the same actions
 * the app provides, and the tests then wait for the providers to show the result. Standings depend
 * on the measurement tracks, while applying a target has to reach both the active macro goal and
 * the nutrition summary. Dates are counted from the app's clock, so the distances in days are
 * fixed.
 */
#include "state/reports/recommendation_providers.h"

#include "state/nutrition/nutrition_providers.h"
#include "state/progress/progress_providers.h"
#include "state/reports/report_providers.h"
#include "state/services/date_range_providers.h"
#include "state/reports/report_scope_fixture.h"
#include "support/local_time.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::localTime;
using test::waitUntil;

class RecommendationProviders : public test::ReportScopeFixture {
protected:
    // Relies on a profile made by `createProfile()` already having a built-in weight definition,
    // since nothing here adds one.
    QString weightDefinition(const QString& profile) {
        for (const MeasurementDefinition& d :
             await(scope.read(profileRepositoryProvider)->readMeasurementDefinitions(profile, false))) {
            if (d.builtinKey == QStringLiteral("weight")) return d.uuid;
        }
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // and an empty uuid is returned to the caller.
        ADD_FAILURE() << "no weight definition";
        return {};
    }
    // The clock's today minus `days`, at 8 in the morning.
    QDateTime daysAgo(int days) {
        // Moves by calendar days and then sets the time, so a reading stays at 8:00 local time
        // even when the clocks change in between.
        return QDateTime(app.clock().today().addDays(-days), QTime(8, 0), Qt::LocalTime);
    }
};

TEST_F(RecommendationProviders, WithoutAProfileThereIsNothingToStandOrSuggest) {
    EXPECT_TRUE(settled(reportGoalsProvider).isEmpty());
    EXPECT_TRUE(settled(goalStandingsProvider).isEmpty());
    EXPECT_EQ(settled(activeMacroGoalProvider), std::nullopt);
    EXPECT_TRUE(settled(observationsProvider).isEmpty());
    // Unlike its neighbours this is never just empty: the result says what blocks it and gives a
    // text to show.
    EXPECT_EQ(settled(intakeAdjustmentProvider),
              (AdjustmentResult{std::nullopt, AdjustmentBlocker::noCurrentTarget, QStringLiteral("No profile yet.")}));
    await(applySuggestedTarget(scope, 2000));  // nothing to write for
}

TEST_F(RecommendationProviders, TheAimStartsAtItsRateAndTheRateCanBeChosen) {
    using Aim = std::pair<IntakeGoal, double>;
    EXPECT_EQ(scope.read(intakeGoalProvider), Aim(IntakeGoal::maintain, 0.0));
    scope.notifier(intakeGoalProvider).setGoal(IntakeGoal::lose);
    EXPECT_EQ(scope.read(intakeGoalProvider), Aim(IntakeGoal::lose, -0.5));
    scope.notifier(intakeGoalProvider).setRate(-0.75);
    EXPECT_EQ(scope.read(intakeGoalProvider), Aim(IntakeGoal::lose, -0.75));
    // Choosing an aim resets the rate to that aim's own start. The -0.75 set for losing is dropped
    // and gaining begins at 0.25.
    scope.notifier(intakeGoalProvider).setGoal(IntakeGoal::gain);
    EXPECT_EQ(scope.read(intakeGoalProvider), Aim(IntakeGoal::gain, 0.25));
}

TEST_F(RecommendationProviders, GoalsStandByTheSlopeOfTheirMeasurementInTheSpan) {
    const QString profile = createProfile();
    const QString weight = weightDefinition(profile);
    const ProgressActions actions = scope.read(progressActionsProvider);
    await(actions.createGoal(QStringLiteral("measurement"), QStringLiteral("Reach 78 kg"), 84.0, 78.0,
                             QStringLiteral("kg"), weight, app.clock().today().addDays(30)));
    // A goal without a measurement still gets a standing, hence two entries below.
    await(actions.createGoal(QStringLiteral("custom"), QStringLiteral("Read more")));
    // Two readings: not enough to fit a rate to.
    await(actions.record(weight, daysAgo(14), 84.0));
    await(actions.record(weight, daysAgo(7), 83.0));
    QList<GoalStanding> standings = settled(goalStandingsProvider);
    ASSERT_EQ(standings.size(), 2);
    // Looks the goal up by title so that the order of the list does not matter, and returns a copy
    // that outlives the list. The goal must be present, as the iterator is dereferenced directly;
    // callers check the size first.
    const auto reach = [](const QList<GoalStanding>& list) {
        return *std::find_if(list.begin(), list.end(), [](const GoalStanding& g) { return g.title == QStringLiteral("Reach 78 kg"); });
    };
    EXPECT_EQ(reach(standings).ratePerWeek, std::nullopt);
    EXPECT_EQ(reach(standings).explanation, QStringLiteral("Not enough recent readings to fit a rate to."));
    // The days left come from the goal's date alone and are known even without a rate.
    EXPECT_EQ(reach(standings).daysToDate, 30);

    // A third reading gives the slope, one kilogram a week down: the standings follow the tracks.
    await(actions.record(weight, daysAgo(0), 82.0));
    // The old standings stay readable until the new reading has come through, so the wait is for a
    // rate to appear and not merely for data.
    EXPECT_TRUE(waitUntil([&] {
        const auto& v = scope.read(goalStandingsProvider);
        return v.hasData() && v.value().size() == 2 && reach(v.value()).ratePerWeek.has_value();
    }));
    // 84, 83 and 82 kg at days -14, -7 and 0 lie on one line: 2 kg down in 14 days is -1.0 a week.
    // The tolerance covers rounding in the fit.
    EXPECT_NEAR(*reach(scope.read(goalStandingsProvider).value()).ratePerWeek, -1.0, 1e-9);
}

TEST_F(RecommendationProviders, ApplyingASuggestionScalesTheMacrosAndRefreshesTheFigures) {
    createProfile();
    EXPECT_EQ(settled(nutritionSummaryProvider).targetKcal, std::nullopt);
    // Without a target the energy is split 30/40/30.
    await(applySuggestedTarget(scope, 2000));
    // Nothing here refreshes the summary, so the new target can only show up if applying the
    // suggestion does it.
    EXPECT_TRUE(waitUntil([&] {
        const auto& n = scope.read(nutritionSummaryProvider);
        return n.hasData() && n.value().targetKcal == 2000.0;
    }));
    std::optional<MacroGoal> goal = settled(activeMacroGoalProvider);
    ASSERT_TRUE(goal.has_value());
    // 30 % of 2000 is 600 kcal, at 4 kcal a gram 150 g of protein; 40 % is 800 kcal or 200 g of
    // carbohydrate; the last 600 kcal at 9 kcal a gram are 66.7 g of fat, rounded to 67.
    EXPECT_EQ(goal->proteinGrams, 150.0);
    EXPECT_EQ(goal->carbGrams, 200.0);
    EXPECT_EQ(goal->fatGrams, 67.0);

    // With one, its macros keep their proportions and its fibre stays.
    await(scope.read(nutritionActionsProvider)->setGoal(2000.0, 200.0, 210.0, 40.0, 30.0));
    // The factor is 2500 / 2000 = 1.25, which takes protein from 200 to 250 g and fat from 40 to
    // 50 g.
    await(applySuggestedTarget(scope, 2500));
    // A goal of 2000 kcal is already active, so the wait has to look at the energy and not just
    // for a goal.
    EXPECT_TRUE(waitUntil([&] {
        const auto& g = scope.read(activeMacroGoalProvider);
        return g.hasData() && g.value() && g.value()->energyKcal == 2500.0;
    }));
    goal = scope.read(activeMacroGoalProvider).value();
    EXPECT_EQ(goal->proteinGrams, 250.0);
    EXPECT_EQ(goal->carbGrams, 263.0);  // 262.5, halves away from zero
    EXPECT_EQ(goal->fatGrams, 50.0);
    EXPECT_EQ(goal->fibreGrams, 30.0);
    EXPECT_EQ(appliedTargetMessage(2500),
              QStringLiteral("Calorie target set to 2500 kcal. Macros were scaled to match, keeping their proportions."));
}

}  // namespace
}  // namespace tvl
