/*
 * Converts in both directions between an energy target and gram targets, returning new targets and
 * leaving the input as it was. Both directions start from macroEnergy(), whose empty result means
 * that no macro is set, as distinct from macros that add up to 0.
 */
#include "domain/nutrition/macro_balance.h"

#include <cmath>

namespace tvl {

namespace {

double whole(double v) { return std::round(v); }  // std::round takes halves away from zero

}  // namespace

std::optional<double> MacroTargets::macroEnergy() const {
    if (!proteinG && !carbG && !fatG) return std::nullopt;
    return MacroBalance::kcalPerGramProtein * proteinG.value_or(0) + MacroBalance::kcalPerGramCarb * carbG.value_or(0) +
           MacroBalance::kcalPerGramFat * fatG.value_or(0);
}

MacroTargets MacroBalance::fromEnergy(const MacroTargets& current, double energyKcal) {
    if (energyKcal <= 0) return current;
    const std::optional<double> macros = current.macroEnergy();
    MacroTargets out;
    out.energyKcal = whole(energyKcal);
    // Macros that are all 0 also take the default split below, as there is no ratio to scale.
    if (macros && *macros > 0) {
        // Macros worth 1650 kcal (100, 200 and 50 g) and a target of 3300 give a factor of 2.
        const double factor = energyKcal / *macros;
        const auto scaled = [factor](const std::optional<double>& g) -> std::optional<double> {
            // A macro that was not set stays unset rather than becoming 0.
            if (!g) return std::nullopt;
            return whole(factor * *g);
        };
        out.proteinG = scaled(current.proteinG);
        out.carbG = scaled(current.carbG);
        out.fatG = scaled(current.fatG);
        return out;
    }
    // For 2000 kcal the split is 150, 200 and 67 g. Rounding each alone means the grams give 2003
    // kcal, not exactly the target.
    out.proteinG = whole(defaultProteinShare * energyKcal / kcalPerGramProtein);
    out.carbG = whole(energyKcal * defaultCarbShare / kcalPerGramCarb);
    out.fatG = whole(defaultFatShare * energyKcal / kcalPerGramFat);
    return out;
}

MacroTargets MacroBalance::fromMacros(const MacroTargets& current) {
    const std::optional<double> macros = current.macroEnergy();
    if (!macros) return current;
    MacroTargets out = current;
    out.energyKcal = whole(*macros);
    return out;
}

}  // namespace tvl
