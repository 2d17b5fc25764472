/*
 * Checks the wording functions behind the report sections by building small summaries by hand and
 * comparing the returned text exactly. No database, provider or window takes part, so a failure
 * here points at wording, rounding or a missing-value rule. The inputs sit on borders: singular
 * and plural, sign changes, halves that round, and summaries with nothing in them. Functions that
 * may have nothing to say return an optional, and the empty cases expect std::nullopt. Several
 * tests change one field of a summary and call again, so the order of statements inside a test
 * matters.
 */
#include "features/reports/report_texts.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using namespace std::chrono_literals;

// Each point is written as intake, calories out, weight, with std::nullopt for an intake or weight
// that was not recorded. The resting rate is the same in every series and appears in none of the
// expected texts.
EnergyBalanceSeries seriesOf(QList<EnergyPoint> points, EnergyGranularity g = EnergyGranularity::daily) {
    EnergyBalanceSeries s;
    s.granularity = g;
    s.points = std::move(points);
    s.restingKcal = 1730;
    return s;
}

TEST(ReportTextsTest, TrainingAndNutritionAreWordedAsTheSectionsShowThem) {
    // Both strings are worked out while the array is being built, so every summary has to be
    // filled in before it.
    struct Case {
        QString actual;
        QString expected;
    };
    TrainingSummary abandoned;
    abandoned.sessionsStarted = 3;
    NutritionSummary oneDay;
    oneDay.loggedDays = 1;
    oneDay.daysInRange = 7;
    oneDay.totalKcal = 1820.4;
    oneDay.targetKcal = 2000;
    // Only the total differs from oneDay: 2095 over 1 logged day against 2000 gives 95, written
    // without a plus sign, unlike the difference in energyTotals.
    NutritionSummary above = oneDay;
    above.totalKcal = 2095;
    // Durations drop their seconds (59 min 59 s stays "59 min") and change to the hour form at
    // exactly 60 minutes. 1000 kg is about 2204.6 lb, shown as 2205, and 1820.4 - 2000 = -179.6 is
    // shown as -180. The starred calls read an optional without a check, so their inputs must be
    // ones that give a text.
    const Case cases[] = {
        {reportDurationText(0s), QStringLiteral("0 min")},
        {reportDurationText(59min + 59s), QStringLiteral("59 min")},
        {reportDurationText(60min), QStringLiteral("1h 0m")},
        {reportDurationText(65min), QStringLiteral("1h 5m")},
        {reportDurationText(2h), QStringLiteral("2h 0m")},
        {reportVolumeText(1000, UnitSystem::usCustomary), QStringLiteral("2205 lb")},
        {*unfinishedSessionsNote(abandoned),
         QStringLiteral("3 sessions were started and never finished; those are not counted above.")},
        {nutritionAveragedNote(1), QStringLiteral("Averaged over the 1 day you actually logged, not over the whole period.")},
        {nutritionAveragedNote(12), QStringLiteral("Averaged over the 12 days you actually logged, not over the whole period.")},
        {*nutritionTargetComparison(oneDay),
         QStringLiteral("Against a target of 2000 kcal, that is -180 kcal a day on average.")},
        {*nutritionTargetComparison(above), QStringLiteral("Against a target of 2000 kcal, that is 95 kcal a day on average.")},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
    TrainingSummary finished;
    finished.sessionsStarted = finished.sessionsCompleted = 2;
    EXPECT_EQ(unfinishedSessionsNote(finished), std::nullopt);
    // 3 started less 2 completed leaves 1, which needs the singular wording. The table above
    // already holds finished strings, so this change does not reach it.
    abandoned.sessionsCompleted = 2;
    EXPECT_EQ(unfinishedSessionsNote(abandoned),
              QStringLiteral("1 session was started and never finished; those are not counted above."));
    // Only the first three facts are compared. 1 of 7 days is 14.3%, shown as 14%, and the mean
    // divides by the logged days: 1820.4 / 1 is shown as 1820.
    EXPECT_EQ(nutritionFacts(oneDay).mid(0, 3),
              (ReportFacts{{QStringLiteral("Days logged"), QStringLiteral("1 of 7")},
                           {QStringLiteral("Logging rate"), QStringLiteral("14%")},
                           {QStringLiteral("Mean calories"), QStringLiteral("1820 kcal")}}));
    // With no logged day there is nothing to divide by, so the count is the only fact left and no
    // comparison is made.
    NutritionSummary none;
    EXPECT_EQ(nutritionFacts(none), (ReportFacts{{QStringLiteral("Days logged"), QStringLiteral("0 of 0")}}));
    EXPECT_EQ(nutritionTargetComparison(none), std::nullopt);
}

TEST(ReportTextsTest, FastingFactsLeaveOutWhatCannotBeWorkedOut) {
    FastingSummary f;
    f.reached = 1;
    f.endedEarly = 1;
    f.longest = 16h + 30min;
    f.totalLength = 30h;
    f.fastDays = 2;
    // Finished fasts are the reached and the ended early together: 1 + 1 = 2. From that follow the
    // rate, 1 / 2 = 50%, and the average, 30 h / 2 = 15 h, where zero minutes are left out of the
    // text.
    EXPECT_EQ(fastingFacts(f), (ReportFacts{{QStringLiteral("Fasts finished"), QStringLiteral("2")},
                                            {QStringLiteral("Reached the goal"), QStringLiteral("1")},
                                            {QStringLiteral("Completion rate"), QStringLiteral("50%")},
                                            {QStringLiteral("Longest"), QStringLiteral("16 h 30 min")},
                                            {QStringLiteral("Average"), QStringLiteral("15 h")},
                                            {QStringLiteral("Days with a fast"), QStringLiteral("2")}}));
    EXPECT_EQ(fastingFacts(FastingSummary{}).size(), 4);  // no rate and no average without a finished fast
}

TEST(ReportTextsTest, EnergyFiguresAreMeansOverPeriods) {
    // Two periods, only one with intake: in 2400, out the mean of both.
    EnergyTotals t = energyTotals(seriesOf({{2400.0, 2100, std::nullopt}, {std::nullopt, 2200, std::nullopt}}));
    // Out is (2100 + 2200) / 2 = 2150, and the difference is 2400 - 2150 = +250. The final flag is
    // true here and false when there is no intake to compare.
    EXPECT_EQ(t, (EnergyTotals{QStringLiteral("2400 kcal"), QStringLiteral("2150 kcal"), QStringLiteral("+250 kcal"), true}));
    t = energyTotals(seriesOf({{1900.0, 2100, std::nullopt}}));
    EXPECT_EQ(t.difference, QStringLiteral("-200 kcal"));
    // No logged intake at all: dashes, nothing highlighted.
    t = energyTotals(seriesOf({{std::nullopt, 2076, std::nullopt}}));
    EXPECT_EQ(t, (EnergyTotals{QStringLiteral("\u2014"), QStringLiteral("2076 kcal"), QStringLiteral("\u2014"), false}));

    struct Trend {
        QList<std::optional<double>> weights;
        UnitSystem units;
        QString expected;
    };
    // The change runs from the first weigh-in to the last, and points without a weight are neither
    // counted nor compared. 80.0 to 79.96 is only 0.04 kg and reads as steady; 80.0 to 78.74 is
    // 1.26, shown as 1.3. In US units the 1 kg rise becomes 2.2 lb.
    const Trend trends[] = {
        {{80.0}, UnitSystem::metric,
         QStringLiteral("Two weigh-ins in this range would let the app show the weight trend beside these figures.")},
        {{80.0, std::nullopt, 79.96}, UnitSystem::metric,
         QStringLiteral("Weight held steady across this range (2 weigh-ins).")},
        {{80.0, 79.5, 78.74}, UnitSystem::metric, QStringLiteral("Weight fell by 1.3 kg across this range (3 weigh-ins).")},
        {{80.0, 81.0}, UnitSystem::usCustomary, QStringLiteral("Weight rose by 2.2 lb across this range (2 weigh-ins).")},
    };
    for (const Trend& c : trends) {
        QList<EnergyPoint> points;
        // Intake is left out of every point, so the sentence can depend on the weights alone.
        for (const std::optional<double>& w : c.weights) points.append({std::nullopt, 2000, w});
        EXPECT_EQ(energyWeightTrend(seriesOf(points), c.units), c.expected);
    }
    EXPECT_EQ(energyEstimateNote(1), QStringLiteral("Calories out is an estimate. Calories in is what you logged; 1 day in "
                                                    "this range had no diary entry and are left out of the intake "
                                                    "average rather than counted as zero."));
    // Zero takes the plural, and the sentence about missing days stays in the note.
    EXPECT_TRUE(energyEstimateNote(0).contains(QStringLiteral("logged; 0 days in this range")));
    // The name needs only the granularity and the number of points, so two empty points are
    // enough.
    EXPECT_EQ(energyChartName(seriesOf({{}, {}}, EnergyGranularity::weekly)),
              QStringLiteral("Calories in and estimated calories out, Weekly over 2 periods"));
}

TEST(ReportTextsTest, TheBodyMapShadesByTheHardestWorkedRegion) {
    const QMap<QString, double> oneRegion{{QStringLiteral("chest"), 3000}, {QStringLiteral("tail"), 9000}};
    const BodyShares shares = bodyMapShares(oneRegion);
    // The exact comparison of doubles holds because 3000 / 9000 and 1.0 / 3 both round to the same
    // nearest value.
    EXPECT_EQ(shares, (BodyShares{{BodyRegion::chest, 1.0 / 3}}));  // the unknown key is no region but sets the scale
    EXPECT_EQ(bodyMapMostWorked(bodyMapShares({{QStringLiteral("chest"), 3000}})), QStringLiteral("Most worked: Chest."));
    EXPECT_EQ(bodyMapUntouched(bodyMapShares({{QStringLiteral("chest"), 3000}})),
              QStringLiteral("Nothing recorded for neck, shoulders, arms, forearms, core, back, glutes, thighs, calves."));
    // The shares are chest 1.0, thighs 0.8, back 0.5 and calves 0.1. The text names the top three
    // in that order, so calves drop out although they were worked.
    const BodyShares ranked = bodyMapShares({{QStringLiteral("back"), 500}, {QStringLiteral("chest"), 1000},
                                             {QStringLiteral("calves"), 100}, {QStringLiteral("thighs"), 800}});
    EXPECT_EQ(bodyMapMostWorked(ranked), QStringLiteral("Most worked: Chest, Thighs, Back."));
    // Loads of 0 kg: every share is 0 and every region counts as untouched.
    const BodyShares zero = bodyMapShares({{QStringLiteral("core"), 0}});
    // The largest load is 0 here, so a plain division would give NaN, which equals nothing and
    // would fail this check.
    EXPECT_EQ(zero.value(BodyRegion::core), 0.0);
    EXPECT_TRUE(bodyMapUntouched(zero)->startsWith(QStringLiteral("Nothing recorded for neck, chest")));
    EXPECT_EQ(bodyMapMostWorked({}), std::nullopt);
    EXPECT_EQ(bodyMapTapMessage(BodyRegion::arms, {{QStringLiteral("arms"), 1549.5}}), QStringLiteral("Arms: 1550 kg of volume"));
    // A region with no entry in the map reads as 0 kg instead of giving an empty message.
    EXPECT_EQ(bodyMapTapMessage(BodyRegion::neck, {}), QStringLiteral("Neck: 0 kg of volume"));
}

TEST(ReportTextsTest, GoalRowsAndTheSuggestionSayWhereThingsStand) {
    GoalStanding g;
    g.title = QStringLiteral("Reach 78 kg");
    g.currentValue = 82.5;
    g.targetValue = 78;
    g.unit = QStringLiteral("kg");
    g.ratePerWeek = -0.43;
    // A negative count means the date has passed: -3 becomes "3 days past the date", while 0
    // further down still reads as days to the date.
    g.daysToDate = -3;
    g.daysAtRate = 74;
    EXPECT_EQ(goalDetail(g), QStringLiteral("82.5 kg of 78 kg \u00b7 -0.4 kg a week recently \u00b7 3 days past the date "
                                            "\u00b7 about 74 days at this rate"));
    // 0.25 rounds up to 0.3 and carries a plus sign. With no days at this rate to give, the
    // explanation takes the last place in the line.
    g.ratePerWeek = 0.25;
    g.daysToDate = 0;
    g.daysAtRate.reset();
    g.explanation = QStringLiteral("This goal has no target date.");
    EXPECT_EQ(goalDetail(g), QStringLiteral("82.5 kg of 78 kg \u00b7 +0.3 kg a week recently \u00b7 0 days to the date "
                                            "\u00b7 This goal has no target date."));
    EXPECT_EQ(goalDetail(GoalStanding{}), QStringLiteral("Nothing recorded against this yet."));
    EXPECT_EQ(goalPaceLabel(GoalPace::behind), QStringLiteral("Behind the date"));
    EXPECT_EQ(goalPaceLabel(GoalPace::unknown), QStringLiteral("Not enough recorded"));
    // The label drops the sign, and it keeps as many decimals as the rate needs: 0.125 is not cut
    // to 0.13.
    EXPECT_EQ(intakeRateLabel(-0.75), QStringLiteral("0.75 kg/week"));
    EXPECT_EQ(intakeRateLabel(0.125), QStringLiteral("0.125 kg/week"));

    IntakeAdjustment a;
    a.currentTargetKcal = 2200;
    a.averageIntakeKcal = 2310.4;
    a.weightSlopeKgPerWeek = -0.256;
    a.maintenanceKcal = 2591.6;
    a.days = 42;
    a.foodDays = 38;
    a.weighIns = 12;
    struct Case {
        double suggested;
        QString headline;
    };
    // The border lies at 25 kcal from the current target. 2224 is 24 away and counts as a match;
    // 2225 is 25 away and is worded as a change.
    const Case cases[] = {
        {2224, QStringLiteral("Your current target of 2200 kcal already matches what your record points to.")},
        {2225, QStringLiteral("Your record points to 2225 kcal, up 25 from 2200.")},
        {1950, QStringLiteral("Your record points to 1950 kcal, down 250 from 2200.")},
    };
    for (const Case& c : cases) {
        a.suggestedTargetKcal = c.suggested;
        EXPECT_EQ(suggestionHeadline(a), c.headline);
    }
    EXPECT_EQ(suggestionReasoning(a), QStringLiteral("Over 42 days you logged food on 38 of them, averaging 2310 kcal, and "
                                                     "your weight moved -0.26 kg a week across 12 weigh-ins. That puts "
                                                     "your maintenance at about 2592 kcal."));
    // A slope of exactly zero still shows its sign and two decimals.
    a.weightSlopeKgPerWeek = 0;
    EXPECT_TRUE(suggestionReasoning(a).contains(QStringLiteral("moved +0.00 kg a week")));
}

}  // namespace
}  // namespace tvl
