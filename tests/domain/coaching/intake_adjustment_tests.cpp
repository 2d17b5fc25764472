/*
 * Covers the suggestion of a new daily energy target from weigh-ins, logged food and the current
 * target. IntakeAdjustments::suggest either returns an adjustment or names a blocker with a reason
 * for the user, and both outcomes are tested here. The first test varies the records around each
 * minimum, and the second checks the arithmetic, the cap and the listed assumptions. The rest
 * cover the no-change limit and the goal labels.
 */
#include "domain/coaching/intake_adjustment.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

// Readings every `step` days from 1 March 2026, falling by `perDay` kilograms a day.
MeasurementSeries weighIns(int count, int step = 7, double perDay = 0.05) {
    // The defaults give 80, 79.65, 79.3 and so on, a fall of 0.35 kg a week. Five readings span 28
    // days, from 1 to 29 March.
    QList<SeriesPoint> points;
    for (int i = 0; i < count; ++i)
        points << SeriesPoint{QDateTime(QDate(2026, 3, 1).addDays(i * step), QTime(0, 0)), 80.0 - perDay * i * step};
    return MeasurementSeries(points);
}

const QString kShortWindow = QStringLiteral(
    "This needs at least 28 days. Over a shorter window, weight change is mostly water and glycogen, and the number "
    "this produces would swing far more than your actual intake does.");
const QString kFewWeighIns = QStringLiteral(
    "This needs at least four weigh-ins to fit a trend to. With fewer, a single unusual morning moves the answer by "
    "hundreds of calories.");
const QString kFewFoodDays = QStringLiteral(
    "This needs at least 14 days of food logged. An average over fewer days is not a reliable picture of what you "
    "actually eat.");
const QString kNoTarget =
    QStringLiteral("Set an energy target first. This works by adjusting one, not by inventing the first.");
const QString kNoSpan = QStringLiteral("The weigh-ins do not span enough days to fit a trend to.");

// Builds the expected reason with both counts filled in, as this text, unlike the other reasons,
// depends on the numbers in the case.
QString patchy(int food, int days) {
    return QStringLiteral("Food was logged on ") + QString::number(food) + QStringLiteral(" of ") +
           QString::number(days) +
           QStringLiteral(
               " days. The days that go unlogged are usually not typical ones, so an average over the rest "
               "would understate what was eaten.");
}

TEST(IntakeAdjustment, NamesTheFirstConditionTheRecordsFail) {
    // Four readings satisfy the minimum count, but they all fall on one calendar day, so there is
    // no span of days to fit a slope over.
    const MeasurementSeries oneDay(QList<SeriesPoint>{{QDateTime(QDate(2026, 3, 1), QTime(0, 0)), 80},
                                                      {QDateTime(QDate(2026, 3, 1), QTime(7, 0)), 80.2},
                                                      {QDateTime(QDate(2026, 3, 1), QTime(12, 0)), 80.4},
                                                      {QDateTime(QDate(2026, 3, 1), QTime(20, 0)), 80.1}});
    // Most failing rows break a single condition, so the blocker can be traced to it. The row with
    // 13 food days breaks two, since 13 of 28 is also patchy, and it shows that the minimum count
    // is tested before the share of days. The share passes from 60 %: 18 of 30 is accepted, 17 of
    // 30 (56.7 %) is not. A target of zero or less is treated like a missing one.
    const struct {
        const char* name;
        MeasurementSeries weights;
        std::optional<double> target;
        int foodDays;
        int days;
        std::optional<AdjustmentBlocker> blocker;
        std::optional<QString> reason;
    } cases[] = {
        {"27 days", weighIns(5), 2000, 27, 27, AdjustmentBlocker::notEnoughDays, kShortWindow},
        {"3 weigh-ins", weighIns(3), 2000, 28, 28, AdjustmentBlocker::notEnoughWeighIns, kFewWeighIns},
        {"13 food days", weighIns(5), 2000, 13, 28, AdjustmentBlocker::notEnoughFoodDays, kFewFoodDays},
        // 28 days, 4 readings and 14 food days pass the first three tests; 14 of 28 is then patchy.
        {"the three minimums", weighIns(4), 2000, 14, 28, AdjustmentBlocker::patchyLogging, patchy(14, 28)},
        {"17 of 30 food days", weighIns(5), 2000, 17, 30, AdjustmentBlocker::patchyLogging, patchy(17, 30)},
        {"18 of 30 food days", weighIns(5), 2000, 18, 30, std::nullopt, std::nullopt},
        {"20 of 30 food days", weighIns(5), 2000, 20, 30, std::nullopt, std::nullopt},
        {"no target", weighIns(5), std::nullopt, 28, 28, AdjustmentBlocker::noCurrentTarget, kNoTarget},
        {"a target of 0", weighIns(5), 0, 28, 28, AdjustmentBlocker::noCurrentTarget, kNoTarget},
        {"a negative target", weighIns(5), -100, 28, 28, AdjustmentBlocker::noCurrentTarget, kNoTarget},
        {"four readings on one day", oneDay, 2000, 28, 28, AdjustmentBlocker::notEnoughWeighIns, kNoSpan},
    };
    for (const auto& c : cases) {
        const AdjustmentResult r = IntakeAdjustments::suggest(c.weights, c.target, -0.5, c.foodDays, c.days, 2200);
        EXPECT_EQ(r.blocker, c.blocker) << c.name;
        // The reason needs its own check because notEnoughWeighIns is used with two texts, one for
        // too few readings and one for readings without a span.
        EXPECT_EQ(r.reason, c.reason) << c.name;
        // An adjustment is present exactly when there is no blocker, so callers can test either
        // one.
        EXPECT_EQ(r.adjustment.has_value(), !c.blocker.has_value()) << c.name;
    }
}

TEST(IntakeAdjustment, SuggestsFromMaintenanceAndCapsAtAFifthOfTheTarget) {
    // The readings fall 0.35 kg a week over 28 days; 2200 kcal a day were logged against a target of 2000.
    const MeasurementSeries weights = weighIns(5);
    // These three sentences are expected in this order with each suggestion. The 28 in the last
    // one goes with the window used in these cases.
    const QStringList base = {
        QStringLiteral("Your logged intake is close to what you actually ate. Under-reporting is common and would make "
                       "the maintenance figure look lower than it is."),
        QStringLiteral("A kilogram of body-mass change is treated as about 7700 kcal. Real change includes water and "
                       "lean tissue, so this is approximate."),
        QStringLiteral("Your activity over the next few weeks stays roughly what it was over the last 28 days."),
    };
    const QString cappedNote = QStringLiteral(
        "The suggestion was capped at 20 % of your current target. The raw arithmetic pointed further, which usually "
        "means a logging gap rather than a real change.");
    // A weekly change of 1 kg is worth 7700 / 7 = 1100 kcal a day. Losing 0.35 kg a week on 2200
    // kcal therefore puts maintenance at 2200 + 385 = 2585, and the desired weekly change times
    // 1100 is added to that: -0.5 gives 2585 - 550 = 2035. The result may differ from the current
    // target by at most 20 % of it, which is 400 kcal for 2000.
    const struct {
        double desired;
        double target;
        double suggested;
        bool capped;
        bool noChange;
    } cases[] = {
        {-0.5, 2000, 2035, false, false},  // 2585 − 550
        {0.0, 2000, 2400, true, false},    // 2585 lies more than 400 above 2000
        {-2.0, 2000, 1600, true, false},   // 2585 − 2200 = 385 lies more than 400 below
        {-0.5, 2030, 2035, false, true},   // 5 kcal from the target
        {-0.2, 2585, 2365, false, false},  // 2585 − 220, well within 517 of the target
    };
    for (const auto& c : cases) {
        const AdjustmentResult r = IntakeAdjustments::suggest(weights, c.target, c.desired, 28, 28, 2200);
        // Stops the test on a blocked result, since the next line dereferences the adjustment.
        ASSERT_TRUE(r.adjustment) << c.desired;
        const IntakeAdjustment& a = *r.adjustment;
        // Maintenance derives from a fitted slope, which carries floating-point error, so both are
        // compared with a tolerance.
        EXPECT_NEAR(a.maintenanceKcal, 2585, 1e-9);
        EXPECT_NEAR(a.weightSlopeKgPerWeek, -0.35, 1e-12);
        EXPECT_EQ(a.suggestedTargetKcal, c.suggested) << c.desired << " " << c.target;
        EXPECT_EQ(a.isNoChange(), c.noChange) << c.desired << " " << c.target;
        EXPECT_EQ(a.currentTargetKcal, c.target);
        EXPECT_EQ(a.averageIntakeKcal, 2200);
        EXPECT_EQ(a.days, 28);
        EXPECT_EQ(a.weighIns, 5);
        EXPECT_EQ(a.foodDays, 28);
        // A capped suggestion is recognised by the extra note, which must come after the three
        // standard assumptions.
        EXPECT_EQ(a.assumptions, c.capped ? base + QStringList{cappedNote} : base) << c.desired << " " << c.target;
        EXPECT_FALSE(r.blocker);
        EXPECT_FALSE(r.reason);
    }
}

// The limit is strict and applies in both directions. A difference of 24.9 or 24 kcal counts as no
// change, while exactly 25 up or down is a real suggestion.
TEST(IntakeAdjustment, ANoChangeSuggestionIsWithin25Kcal) {
    const struct {
        double current;
        double suggested;
        bool noChange;
    } cases[] = {
        {2000.1, 2025, true}, {2000, 2025, false}, {2000, 1975, false}, {2000, 1976, true}, {2000, 2000, true}};
    for (const auto& c : cases) {
        IntakeAdjustment a;
        a.currentTargetKcal = c.current;
        a.suggestedTargetKcal = c.suggested;
        EXPECT_EQ(a.isNoChange(), c.noChange) << c.current << " -> " << c.suggested;
    }
}

TEST(IntakeAdjustment, GoalsCarryTheirLabels) {
    EXPECT_EQ(intakeGoalLabel(IntakeGoal::lose), QStringLiteral("Lose weight"));
    EXPECT_EQ(intakeGoalLabel(IntakeGoal::maintain), QStringLiteral("Hold weight"));
    EXPECT_EQ(intakeGoalLabel(IntakeGoal::gain), QStringLiteral("Gain weight"));
}

}  // namespace
}  // namespace tvl
