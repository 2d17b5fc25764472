#include "platform/utf8_text.h"
#include "domain/training/warm_up.h"

#include <cmath>

namespace tvl {
namespace {

// Loads built from converted pounds never land exactly on a multiple of their step; comparisons allow this much.
constexpr double kToleranceKg = 1e-7;


WarmUpPlan noRamp(QString reason) { return WarmUpPlan{{}, 0, {std::move(reason)}}; }

// The heaviest whole number of steps not above `load`. A plain floor(load / step) misses by one step whenever the
// division lands a hair under a whole number, as 60 % of 225 lb in 5 lb steps does (26.999999999999996), and the
// ramp would skip the 135 lb every lifter expects.
double roundDownToStep(double load, double step) {
    double steps = std::floor(load / step);
    if ((steps + 1) * step <= load + kToleranceKg) steps += 1;
    return steps * step;
}

}  // namespace

WarmUpPlan WarmUp::forWorkingSet(const MeasurementDisplay& display, double barKg, double stepKg, double workingKg) {
    if (!(workingKg > 0)) return noRamp(u8text("A warm-up ramp needs a working load to ramp towards."));
    if (!(stepKg > 0)) {
        return noRamp(u8text("A warm-up ramp needs to know the smallest weight change your equipment can make, so "
                           "every set is one you can actually load."));
    }
    const bool hasBar = barKg > 0;
    const double lightest = hasBar ? barKg : stepKg;
    if (workingKg < 1.5 * lightest - kToleranceKg) {
        return noRamp(u8text("Your working load of ") + display.formatWithUnit(workingKg) +
                      u8text(" is close enough to ") +
                      (hasBar ? u8text("the empty bar") : u8text("the lightest weight you have")) +
                      u8text(" that a ramp would not add anything. Do a set or two at the working weight instead."));
    }

    struct Step {
        double percent;
        int reps;
    };
    static constexpr Step kSteps[] = {{0.4, 8}, {0.6, 5}, {0.75, 3}, {0.9, 1}};

    QList<WarmUpSet> sets;
    if (hasBar) sets.append(WarmUpSet{barKg, 10, 0});
    double previous = barKg;
    for (const Step& step : kSteps) {
        double load = roundDownToStep(workingKg * step.percent, stepKg);
        if (load < barKg) load = barKg;
        if (load <= previous + kToleranceKg || load >= workingKg - kToleranceKg) continue;
        sets.append(WarmUpSet{load, step.reps, step.percent});
        previous = load;
    }
    if (sets.size() <= (hasBar ? 1 : 0)) {
        return noRamp(u8text("Every step of the ramp rounded to either the bar or the working weight, so there is "
                           "nothing between them to warm up with."));
    }

    QStringList notes;
    notes.append(u8text("The steps \u2014 40%, 60%, 75% and 90% of your working weight, with the reps falling as the "
                      "load rises \u2014 are a common practice convention rather than a finding from a trial. There "
                      "is no strong evidence for one warm-up protocol over another."));
    notes.append(u8text("Every weight is rounded to ") + display.formatWithUnit(stepKg) +
                 u8text(", the smallest change you said your equipment can make, so each set is one you can actually "
                      "load."));
    if (hasBar)
        notes.append(u8text("The first set is the empty bar at ") + display.formatWithUnit(barKg) + u8text("."));
    notes.append(u8text("Rest is short between the light sets and closer to your working rest before the heaviest. A "
                      "ramp that leaves you tired has defeated itself."));
    return WarmUpPlan{sets, workingKg, notes};
}

}  // namespace tvl
