/*
 * Runs GoalProgress::measure on hand-built figures with a fixed "today", so no result depends on
 * the clock. A table of cases covers the pace, the fraction covered, the days needed at the
 * current rate and the explanation text. The second test pins how days are counted across a clock
 * change.
 */
#include "domain/coaching/goal_progress.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

const QDate kToday(2026, 3, 14);

// These texts are compared in full with the explanation, so a wording change in the domain code
// has to be repeated here.
const QString kNoValues = QStringLiteral(
    "This goal has no starting and target value to measure against, so there is nothing to compute a position from.");
const QString kNoDeadline = QStringLiteral(
    "This goal has no target date, so there is no deadline to be ahead or behind of. The projection below is what the "
    "current rate points to.");
const QString kFlat = QStringLiteral("The recent readings are flat, so there is no rate to project from.");
const QString kNoRate = QStringLiteral("Not enough recent readings to fit a rate to.");

// Takes an offset from kToday, negative for a date already past, and gives local midnight of that
// day. An empty offset stands for a goal without a deadline.
std::optional<QDateTime> daysAhead(std::optional<int> days) {
    if (!days) return std::nullopt;
    return QDateTime(kToday.addDays(*days), QTime(0, 0));
}

// Days at the rate are the remaining distance divided by the weekly rate, times 7, rounded up: 5 /
// 0.3 × 7 = 116.7 gives 117. The fraction is held between 0 and 1, so a current value of 85 on the
// way from 80 to 70 gives 0.0 instead of -0.5, with 15 / 0.5 × 7 = 210 days left. Needing exactly
// as many days as remain is still on track. A start equal to the target counts as achieved, which
// leaves no zero distance to divide by.
TEST(GoalProgress, JudgesThePaceFromTheRateAndTheDeadline) {
    const struct {
        const char* name;
        bool achieved;
        std::optional<double> start, current, target, rate;
        std::optional<int> dateInDays;
        GoalPace pace;
        std::optional<double> fraction;
        std::optional<qint64> daysAtRate;
        std::optional<QString> explanation;
    } cases[] = {
        // Start 80, target 70, current 75, losing 0.5 a week: halfway, 70 days to go.
        {"behind with 60 days left", false, 80, 75, 70, -0.5, 60, GoalPace::behind, 0.5, 70, std::nullopt},
        {"on track with exactly 70 days", false, 80, 75, 70, -0.5, 70, GoalPace::onTrack, 0.5, 70, std::nullopt},
        {"on track with more days", false, 80, 75, 70, -0.5, 100, GoalPace::onTrack, 0.5, 70, std::nullopt},
        {"moving away from the target", false, 80, 75, 70, 0.2, 60, GoalPace::wrongDirection, 0.5, std::nullopt,
         std::nullopt},
        {"on the far side of the start", false, 80, 85, 70, -0.5, 300, GoalPace::onTrack, 0.0, 210, std::nullopt},
        {"beyond the target", false, 80, 69, 70, -0.5, 60, GoalPace::achieved, 1.0, std::nullopt, std::nullopt},
        {"start equals target", false, 70, 75, 70, -0.5, 60, GoalPace::achieved, 1.0, std::nullopt, std::nullopt},
        {"on the target date", false, 80, 75, 70, -0.5, 0, GoalPace::behind, 0.5, 70, std::nullopt},
        {"after the target date", false, 80, 75, 70, -0.5, -5, GoalPace::behind, 0.5, 70, std::nullopt},
        {"gaining towards a higher target", false, 60, 65, 70, 0.5, 70, GoalPace::onTrack, 0.5, 70, std::nullopt},
        {"a rate that needs part of a day rounds up", false, 80, 75, 70, -0.3, 200, GoalPace::onTrack, 0.5, 117,
         std::nullopt},
        {"no target date", false, 80, 75, 70, -0.5, std::nullopt, GoalPace::unknown, 0.5, 70, kNoDeadline},
        {"flat readings", false, 80, 75, 70, 0.0, 60, GoalPace::unknown, 0.5, std::nullopt, kFlat},
        {"no rate", false, 80, 75, 70, std::nullopt, 60, GoalPace::unknown, 0.5, std::nullopt, kNoRate},
        {"no start value", false, std::nullopt, 75, 70, -0.5, 60, GoalPace::unknown, std::nullopt, std::nullopt,
         kNoValues},
        {"no current value", false, 80, std::nullopt, 70, -0.5, 60, GoalPace::unknown, std::nullopt, std::nullopt,
         kNoValues},
        {"marked achieved", true, 80, 75, 70, -0.5, 60, GoalPace::achieved, 1.0, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        GoalFigures goal;
        goal.achieved = c.achieved;
        goal.startValue = c.start;
        goal.currentValue = c.current;
        goal.targetValue = c.target;
        goal.ratePerWeek = c.rate;
        goal.targetDate = daysAhead(c.dateInDays);
        goal.title = QStringLiteral("Weight");
        goal.unit = QStringLiteral("kg");
        const GoalStanding s = GoalProgress::measure(goal, kToday);
        EXPECT_EQ(s.pace, c.pace) << c.name;
        // The comparison is exact. It holds because 0, 0.5 and 1 have exact binary forms; a new
        // row with a fraction such as 0.3 may need a tolerance.
        EXPECT_EQ(s.fraction, c.fraction) << c.name;
        // Achieved goals and rates that are zero, missing or pointing away from the target have no
        // day count.
        EXPECT_EQ(s.daysAtRate, c.daysAtRate) << c.name;
        EXPECT_EQ(s.explanation, c.explanation) << c.name;
        // The days to the date are filled whenever there is a date, whatever else could be judged.
        EXPECT_EQ(s.daysToDate, c.dateInDays ? std::optional<qint64>(*c.dateInDays) : std::nullopt) << c.name;
        EXPECT_EQ(s.title, QStringLiteral("Weight")) << c.name;
        EXPECT_EQ(s.currentValue, c.current) << c.name;
        EXPECT_EQ(s.targetValue, c.target) << c.name;
        // The rate is passed through once the values can be measured, and left out when they cannot.
        const bool measured = !c.achieved && c.start && c.current && c.target;
        // A goal marked achieved drops its rate even though its values are present, while one
        // achieved by passing the target keeps it.
        EXPECT_EQ(s.ratePerWeek, measured ? c.rate : std::nullopt) << c.name;
    }
}

TEST(GoalProgress, CountsDaysToTheDateInLocalCalendarDays) {
    // 29 March 2026 is 23 hours long in the test time zone; the date is still 16 days away, not 15.
    GoalFigures goal;
    goal.startValue = 80;
    goal.currentValue = 75;
    goal.targetValue = 70;
    goal.ratePerWeek = -0.5;
    // From kToday's midnight to this one is 16 × 24 - 1 = 383 hours when the clocks go forward in
    // between. Whole 24-hour blocks would give 15, so the count has to come from the dates.
    goal.targetDate = QDateTime(QDate(2026, 3, 30), QTime(0, 0));
    EXPECT_EQ(GoalProgress::measure(goal, kToday).daysToDate, 16);
}

}  // namespace
}  // namespace tvl
