#pragma once

// The mean energy and macros of a diet plan's days.

#include <QList>

#include <optional>

namespace tvl {

struct PlanDayFigures {
    std::optional<double> energyKcal;
    std::optional<double> proteinG;
    std::optional<double> carbG;
    std::optional<double> fatG;
    bool operator==(const PlanDayFigures&) const = default;
};

// Each figure is the mean over the days that have it; none when no day has it.
struct PlanAverage {
    std::optional<double> energyKcal;
    std::optional<double> proteinG;
    std::optional<double> carbG;
    std::optional<double> fatG;
    bool operator==(const PlanAverage&) const = default;
};

// None for an empty list or one whose days have no figure at all.
std::optional<PlanAverage> planAverageOf(const QList<PlanDayFigures>& days);

}  // namespace tvl
