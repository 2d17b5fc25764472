/*
 * Judges one goal in stages, each of which can end the calculation. A goal marked achieved wins
 * outright, then missing figures stop the work, then the current value is tested against the
 * target, and only an unreached goal has its rate projected. Fields filled before a return stay
 * filled, so a goal without a verdict still carries its values and days to the date.
 */
#include "domain/coaching/goal_progress.h"

#include "domain/time/date_range.h"

#include <algorithm>
#include <cmath>

namespace tvl {

GoalStanding GoalProgress::measure(const GoalFigures& goal, QDate today) {
    GoalStanding out;
    out.title = goal.title;
    out.currentValue = goal.currentValue;
    out.targetValue = goal.targetValue;
    out.unit = goal.unit;
    if (goal.targetDate) out.daysToDate = daysBetween(today, goal.targetDate->date());

    if (goal.achieved) {
        out.pace = GoalPace::achieved;
        out.fraction = 1.0;
        return out;
    }
    if (!goal.startValue || !goal.currentValue || !goal.targetValue) {
        out.pace = GoalPace::unknown;
        out.explanation = QStringLiteral(
            "This goal has no starting and target value to measure against, so there is nothing to compute a "
            "position from.");
        return out;
    }
    const double start = *goal.startValue;
    const double current = *goal.currentValue;
    const double target = *goal.targetValue;
    const double span = target - start;
    // Works for goals in both directions: from 80 to 70 with 77 now, -3 / -10 gives 0.3. Moving
    // away from the target, say to 82, would give -0.2 and is held at 0. A zero span is not
    // divided by.
    const double fraction = span != 0 ? std::clamp((current - start) / span, 0.0, 1.0) : 1.0;
    out.ratePerWeek = goal.ratePerWeek;

    const bool reached = span == 0 || (span > 0 && current >= target) || (span < 0 && current <= target);
    if (reached) {
        out.pace = GoalPace::achieved;
        out.fraction = 1.0;
        return out;
    }
    out.fraction = fraction;

    if (goal.ratePerWeek && *goal.ratePerWeek != 0) {
        const double rate = *goal.ratePerWeek;
        const double remaining = target - current;
        // The target is not reached here, so the remainder is not zero; a rate of the other sign
        // can never close it.
        if ((remaining > 0) != (rate > 0)) {
            out.pace = GoalPace::wrongDirection;
            return out;
        }
        // Remainder and rate share a sign, so the quotient is positive: -4 kg at -0.5 a week is 8
        // weeks, 56 days. Part days round up.
        const double days = std::ceil(remaining / rate * 7.0);
        // A count of days: a rate too small to matter (or not a number) is held at a count a qint64 can carry.
        constexpr double kMostDays = 9.0e15;
        const qint64 daysAtRate =
            days < kMostDays ? std::max<qint64>(1, static_cast<qint64>(days)) : static_cast<qint64>(kMostDays);
        out.daysAtRate = daysAtRate;
        if (!out.daysToDate) {
            out.pace = GoalPace::unknown;
            out.explanation = QStringLiteral(
                "This goal has no target date, so there is no deadline to be ahead or behind of. The projection "
                "below is what the current rate points to.");
        } else {
            // Needing exactly the days that are left counts as on track; a date already passed is
            // negative and so always behind.
            out.pace = *out.daysToDate < daysAtRate ? GoalPace::behind : GoalPace::onTrack;
        }
        return out;
    }

    out.pace = GoalPace::unknown;
    out.explanation = goal.ratePerWeek
                          ? QStringLiteral("The recent readings are flat, so there is no rate to project from.")
                          : QStringLiteral("Not enough recent readings to fit a rate to.");
    return out;
}

}  // namespace tvl
