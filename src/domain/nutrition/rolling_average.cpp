/*
 * Takes the means over the logged days and the targets from the newest day that carries one. The
 * two parts are independent: a day that is not logged adds nothing to the means but can still
 * supply the targets.
 */
#include "domain/nutrition/rolling_average.h"

#include <algorithm>

namespace tvl {

RollingAverage rollingAverageOf(const QList<RollingDay>& days) {
    RollingAverage out;
    if (days.isEmpty()) return out;
    out.days = int(days.size());

    double kcal = 0, protein = 0, carb = 0, fat = 0;
    for (const RollingDay& d : days) {
        if (!d.logged) continue;
        ++out.loggedDays;
        kcal += d.energyKcal;
        protein += d.proteinG;
        carb += d.carbG;
        fat += d.fatG;
    }
    if (out.loggedDays > 0) {
        out.energyKcal = kcal / out.loggedDays;
        out.proteinG = protein / out.loggedDays;
        out.carbG = carb / out.loggedDays;
        out.fatG = fat / out.loggedDays;
    }

    QList<RollingDay> byDate = days;
    std::stable_sort(byDate.begin(), byDate.end(),
                     [](const RollingDay& a, const RollingDay& b) { return a.date < b.date; });
    // Used when no day has a target, leaving both results empty. The list is not empty here
    // because of the early return.
    const RollingDay* target = &byDate.last();
    for (auto it = byDate.crbegin(); it != byDate.crend(); ++it) {
        // Both targets come from the same day: if the newest match has only a protein target, an
        // older energy target is not used. Among equal dates the later list entry wins, thanks to
        // the stable sort.
        if (it->targetKcal || it->targetProteinG) {
            target = &*it;
            break;
        }
    }
    out.targetKcal = target->targetKcal;
    out.targetProteinG = target->targetProteinG;
    return out;
}

}  // namespace tvl
