#include "domain/nutrition/plan_average.h"

namespace tvl {

namespace {

std::optional<double> meanOf(const QList<PlanDayFigures>& days, std::optional<double> PlanDayFigures::*figure) {
    double sum = 0;
    int count = 0;
    for (const PlanDayFigures& day : days) {
        if (const std::optional<double>& v = day.*figure) {
            sum += *v;
            ++count;
        }
    }
    if (count == 0) return std::nullopt;
    return sum / count;
}

}  // namespace

std::optional<PlanAverage> planAverageOf(const QList<PlanDayFigures>& days) {
    // A day without any figure counts in no mean; one with some figures counts in the means of those it has.
    bool anyFigure = false;
    for (const PlanDayFigures& d : days) anyFigure = anyFigure || d.energyKcal || d.proteinG || d.carbG || d.fatG;
    if (!anyFigure) return std::nullopt;
    return PlanAverage{meanOf(days, &PlanDayFigures::energyKcal), meanOf(days, &PlanDayFigures::proteinG),
                       meanOf(days, &PlanDayFigures::carbG), meanOf(days, &PlanDayFigures::fatG)};
}

}  // namespace tvl
