/*
 * Exercises the arithmetic behind nutrition targets, portions, averages and fasting with figures
 * small enough to redo by hand. A recurring rule is that a missing figure differs from zero:
 * absent macros stay absent next to present ones, and averages divide by the days that count for
 * the figure. Rounding is pinned too, to whole grams for macros fitted to an energy and to
 * five-gram steps for portions. The rolling averages draw their days from one fixture that derives
 * the macros from the energy.
 */
#include "domain/nutrition/fasting.h"
#include "domain/nutrition/macro_balance.h"
#include "domain/nutrition/plan_average.h"
#include "domain/nutrition/rolling_average.h"
#include "domain/planning/portion_scaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tvl {
namespace {

constexpr std::nullopt_t none = std::nullopt;

TEST(MacroBalance, FromEnergyScalesPresentMacrosOrSplitsByDefault) {
    struct Case {
        const char* what;
        MacroTargets current;
        double energy;
        MacroTargets expected;
    };
    const MacroTargets split{1800, 100, 200, 60};
    // By default the energy is split 30, 40 and 30 per cent: 600 / 4 = 150, 800 / 4 = 200 and 600
    // / 9 = 66.7, rounded to 67. Present macros are scaled instead by the target over their own
    // energy: 150, 200 and 67 g hold 2003 kcal, so the factor 2500 / 2003 = 1.248 gives 187, 250
    // and 84.
    const QList<Case> cases{
        {"no macros: the default split", {}, 2000, {2000, 150, 200, 67}},
        {"macros scaled in proportion", {none, 150, 200, 67}, 2500, {2500, 187, 250, 84}},
        {"a missing macro stays missing", {none, 100, none, none}, 2000, {2000, 500, none, none}},
        {"macros of no energy: the default split", {none, 0, 0, 0}, 2000, {2000, 150, 200, 67}},
        {"zero leaves the targets as they are", split, 0, split},
        {"a negative figure too", split, -50, split},
        {"the energy itself is rounded", {}, 1999.5, {2000, 150, 200, 67}},
    };
    for (const Case& c : cases) EXPECT_EQ(MacroBalance::fromEnergy(c.current, c.energy), c.expected) << c.what;
}

TEST(MacroBalance, FromMacrosGivesTheirEnergy) {
    // 30.5 * 4 + 50 * 4 + 20.25 * 9 = 504.25 kcal; the energy is rounded to 504 while the grams
    // keep their fractions.
    EXPECT_EQ(MacroBalance::fromMacros({none, 30.5, 50, 20.25}), (MacroTargets{504, 30.5, 50, 20.25}));
    // With no macros there is nothing to sum, so the stated energy must survive instead of
    // becoming 0.
    const MacroTargets energyOnly{2200, none, none, none};
    EXPECT_EQ(MacroBalance::fromMacros(energyOnly), energyOnly);
    EXPECT_EQ((MacroTargets{none, none, 10, none}).macroEnergy(), 40.0);
    EXPECT_EQ(energyOnly.macroEnergy(), none);
}

TEST(PortionScaling, ScalesItemsWithEnergyToTheTargetInFiveGramSteps) {
    // Oats give 303.2 kcal and milk 115, so the factor is 600 / 418.2 = 1.435. Oats become 114.8 g
    // and milk 358.7 g, rounded to 115 and 360. The banana has no energy figure: it keeps its 120
    // g and counts neither in the factor nor in the 435.85 + 165.6 kcal achieved.
    const std::optional<ScaledDay> day = scaleDayToTarget(
        {{QStringLiteral("oats"), 80, 379}, {QStringLiteral("milk"), 250, 46}, {QStringLiteral("banana"), 120, none}},
        600);
    ASSERT_TRUE(day.has_value());
    EXPECT_EQ(day->grams,
              (QList<std::pair<QString, double>>{
                  {QStringLiteral("oats"), 115}, {QStringLiteral("milk"), 360}, {QStringLiteral("banana"), 120}}));
    EXPECT_NEAR(day->achievedKcal, 601.45, 1e-9);
    EXPECT_TRUE(day->isClose());
}

TEST(PortionScaling, RoundingAndTheSmallestPortion) {
    struct Case {
        const char* what;
        QList<ScalableItem> items;
        double target;
        QString key;
        double grams;
    };
    const QList<Case> cases{
        // 2 g at a factor of 1: 2 / 5 rounds to 0, raised to the smallest portion.
        {"smallest portion",
         {{QStringLiteral("a"), 2, 100}, {QStringLiteral("b"), 98, 100}},
         100,
         QStringLiteral("a"),
         5},
        // 112.5 / 5 is exactly 22.5, which rounds away from zero to 23.
        {"half away from zero", {{QStringLiteral("a"), 112.5, 100}}, 112.5, QStringLiteral("a"), 115},
        // A key given twice keeps the grams written last.
        {"repeated key",
         {{QStringLiteral("a"), 100, 100}, {QStringLiteral("a"), 50, 100}},
         300,
         QStringLiteral("a"),
         100},
    };
    // In the repeated key case both entries count towards the energy, so the factor is 300 / 150 =
    // 2; the grams come to 200 and then 100, and 100 stays.
    for (const Case& c : cases) {
        const std::optional<ScaledDay> day = scaleDayToTarget(c.items, c.target);
        ASSERT_TRUE(day.has_value()) << c.what;
        EXPECT_EQ(day->gramsOf(c.key), c.grams) << c.what;
    }
}

TEST(PortionScaling, NothingToScale) {
    const ScalableItem withEnergy{QStringLiteral("a"), 100, 100};
    EXPECT_EQ(scaleDayToTarget({}, 600), std::nullopt);
    EXPECT_EQ(scaleDayToTarget({withEnergy}, 0), std::nullopt);
    EXPECT_EQ(scaleDayToTarget({withEnergy}, -10), std::nullopt);
    // NaN is neither above nor below zero, so a test for target <= 0 alone would let it through.
    EXPECT_EQ(scaleDayToTarget({withEnergy}, std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(scaleDayToTarget({{QStringLiteral("a"), 100, none}}, 600), std::nullopt);
    EXPECT_EQ(scaleDayToTarget({{QStringLiteral("a"), 100, 0}}, 600), std::nullopt);
}

TEST(PortionScaling, ClosenessIsWithinTwentyFiveKcalInclusive) {
    EXPECT_TRUE((ScaledDay{{}, 625, 600}).isClose());
    EXPECT_TRUE((ScaledDay{{}, 575, 600}).isClose());
    EXPECT_FALSE((ScaledDay{{}, 625.01, 600}).isClose());
    // Comparisons with NaN are false, so an unknown result must not count as close.
    EXPECT_FALSE((ScaledDay{{}, std::nan(""), 600}).isClose());
}

TEST(PlanAverage, MeansOverTheDaysThatHaveEachFigure) {
    // The second day has no figures and lowers no mean: energy is (2000 + 1800) / 2 = 1900, while
    // the third figure comes from one day and stays 200.
    EXPECT_EQ(planAverageOf({{2000, 150, none, 70}, {none, none, none, none}, {1800, 130, 200, none}}),
              (PlanAverage{1900, 140, 200, 70}));
    EXPECT_EQ(planAverageOf({}), std::nullopt);
    EXPECT_EQ(planAverageOf({{none, none, none, none}}), std::nullopt);
    EXPECT_EQ(planAverageOf({{none, 20, none, none}}), (PlanAverage{none, 20, none, none}));
}

}  // namespace
}  // namespace tvl

namespace tvl {
namespace {

// Protein is the energy over 20, for the day and for its target, so 2100 kcal means 105 g. Offsets
// of 3 and more fall in the next year.
RollingDay dayOf(int offset, bool logged, double kcal, std::optional<double> target = std::nullopt) {
    return {QDateTime(QDate(2026, 12, 29).addDays(offset), QTime(0, 0)),
            logged,
            kcal,
            kcal / 20,
            kcal / 8,
            kcal / 30,
            target,
            target ? std::optional<double>(*target / 20) : std::nullopt};
}

TEST(RollingAverage, MeansOverLoggedDaysOnly) {
    // Seven days across the year end, three of them logged; the unlogged ones carry figures that must not count.
    QList<RollingDay> week;
    for (int i = 0; i < 7; ++i) week.append(dayOf(i, false, 0));
    week[1] = dayOf(1, true, 1800);
    week[3] = dayOf(3, true, 2100);
    week[6] = dayOf(6, true, 2400);
    // Counted by mistake, this day would pull the mean of 1800, 2100 and 2400 from 2100 down to
    // 1824.75.
    week[4] = dayOf(4, false, 999);  // a diary whose items were all deleted
    const RollingAverage avg = rollingAverageOf(week);
    EXPECT_EQ(avg.days, 7);
    EXPECT_EQ(avg.loggedDays, 3);
    EXPECT_DOUBLE_EQ(*avg.energyKcal, 2100);
    EXPECT_DOUBLE_EQ(*avg.proteinG, 105);
    EXPECT_EQ(avg.targetKcal, std::nullopt);
    EXPECT_EQ(avg.targetProteinG, std::nullopt);
}

TEST(RollingAverage, TakesTheTargetsOfTheLatestDayThatHasOneWhateverTheOrder) {
    QList<RollingDay> days{dayOf(0, true, 2000, 1800), dayOf(1, true, 2000, 2200), dayOf(2, true, 2000)};
    const RollingAverage oldestFirst = rollingAverageOf(days);
    // The result must depend on the dates and not on list order: day 2 is the latest but has no
    // target, so day 1 supplies 2200 kcal and 110 g both ways.
    std::reverse(days.begin(), days.end());
    const RollingAverage newestFirst = rollingAverageOf(days);
    EXPECT_EQ(oldestFirst.targetKcal, 2200.0);
    EXPECT_EQ(oldestFirst.targetProteinG, 110.0);
    EXPECT_EQ(newestFirst, oldestFirst);
}

TEST(RollingAverage, NothingLoggedOrNothingGiven) {
    EXPECT_EQ(rollingAverageOf({}), RollingAverage{});
    // This local hides the none constant above, hence the std::nullopt in the checks below.
    const RollingAverage none = rollingAverageOf({dayOf(0, false, 0), dayOf(1, false, 0)});
    EXPECT_EQ(none.days, 2);
    EXPECT_EQ(none.loggedDays, 0);
    EXPECT_EQ(none.energyKcal, std::nullopt);
    EXPECT_EQ(none.fatG, std::nullopt);
}

}  // namespace
}  // namespace tvl

namespace tvl {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

TEST(Fasting, KindsByKeyAndTheirEatingWindows) {
    // Keys are spelled with an underscore; 16:8 is not a key, and an unknown key means custom.
    const QList<std::pair<QString, FastKind>> keys{{QStringLiteral("36h"), FastKind::extended},
                                                   {QStringLiteral("16_8"), FastKind::sixteenEight},
                                                   {QStringLiteral("omad"), FastKind::omad},
                                                   {QString(), FastKind::custom},
                                                   {QStringLiteral("16:8"), FastKind::custom}};
    for (const auto& [key, kind] : keys) EXPECT_EQ(fastKindByKey(key), kind) << key.toStdString();
    EXPECT_EQ(fastKindInfo(FastKind::fullDay).eatingWindow(), std::nullopt);
    EXPECT_EQ(fastKindInfo(FastKind::extended).eatingWindow(), std::nullopt);
    EXPECT_EQ(fastKindInfo(FastKind::omad).eatingWindow(), seconds(hours(1)));
    EXPECT_EQ(fastKindInfo(FastKind::custom).eatingWindow(), seconds(hours(12)));
    EXPECT_EQ(fastKindText(FastKind::sixteenEight), QStringLiteral("FastKind.sixteenEight"));
    EXPECT_EQ(fastKinds().size(), 7);
}

TEST(Fasting, ProgressOfARunningFast) {
    struct Case {
        FastDuration elapsed;
        double fraction;
        FastDuration remaining;
        FastDuration overrun;
        bool reached;
    };
    // Sixteen hours are 57600 s, so one second short is 57599 / 57600. Past the goal the fraction
    // stays at 1 and the remaining time at zero, and the excess shows up as overrun.
    const FastDuration goal = hours(16);
    for (const Case& c : {Case{FastDuration(0), 0.0, hours(16), FastDuration(0), false},
                          Case{hours(8), 0.5, hours(8), FastDuration(0), false},
                          Case{hours(16) - seconds(1), 57599.0 / 57600.0, seconds(1), FastDuration(0), false},
                          Case{hours(16), 1.0, FastDuration(0), FastDuration(0), true},
                          Case{hours(17), 1.0, FastDuration(0), hours(1), true}}) {
        const FastProgress p{c.elapsed, goal};
        EXPECT_DOUBLE_EQ(p.fraction(), c.fraction);
        EXPECT_EQ(p.remaining(), c.remaining);
        EXPECT_EQ(p.overrun(), c.overrun);
        EXPECT_EQ(p.reachedGoal(), c.reached);
    }
    EXPECT_EQ((FastProgress{seconds(5), FastDuration(500)}).fraction(), 1.0);
    // The current time comes first and the start second; a start in the future gives zero instead
    // of a negative time.
    EXPECT_EQ(fastElapsed(1000, 5000), FastDuration(0));
    EXPECT_EQ(fastElapsed(5000, 1000), FastDuration(4000));
}

TEST(Fasting, SummaryFigures) {
    const FastingSummary empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.meanLength(), std::nullopt);
    EXPECT_EQ(empty.completionRate(), std::nullopt);
    // The total is 33 hours and a little over a second; halved and cut to whole seconds it is
    // 16:30:00. One of the two fasts counts as completed, hence the rate of 0.5.
    const FastingSummary two{1, 1, hours(16) + hours(17) + seconds(1) + FastDuration(600), hours(17), 1};
    EXPECT_FALSE(two.isEmpty());
    EXPECT_EQ(two.meanLength(), seconds(hours(16) + minutes(30)));
    EXPECT_EQ(two.completionRate(), 0.5);
}

}  // namespace
}  // namespace tvl
