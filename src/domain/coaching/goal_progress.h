#pragma once

// Where one goal stands: how far it has come from its start towards its target, whether the recent rate of change
// reaches the target by its date, and how many days that rate needs. A pure calculation; "today" is an argument.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace tvl {

enum class GoalPace { onTrack, behind, wrongDirection, achieved, unknown };

struct GoalStanding {
    QString title;
    GoalPace pace = GoalPace::unknown;
    std::optional<double> currentValue;
    std::optional<double> targetValue;
    std::optional<QString> unit;
    // Share of the way from the start value to the target, 0 to 1.
    std::optional<double> fraction;
    // Change of the goal's value per week, in the goal's unit, as passed in.
    std::optional<double> ratePerWeek;
    // Local calendar days from today to the target date: 0 on the day, negative once it has passed.
    std::optional<qint64> daysToDate;
    // Whole days the rate needs to reach the target.
    std::optional<qint64> daysAtRate;
    // Why no pace or no deadline could be judged.
    std::optional<QString> explanation;

    bool operator==(const GoalStanding&) const = default;
};

// What the reports know of one open goal.
struct GoalFigures {
    bool achieved = false;
    std::optional<double> currentValue;
    std::optional<double> ratePerWeek;
    std::optional<double> startValue;
    std::optional<QDateTime> targetDate;  // local
    std::optional<double> targetValue;
    QString title;
    std::optional<QString> unit;
};

struct GoalProgress {
    static GoalStanding measure(const GoalFigures& goal, QDate today);
};

}  // namespace tvl
