#pragma once

// The arithmetic between a daily energy target and its macronutrients: 4 kcal per gram of protein and of
// carbohydrate, 9 per gram of fat.

#include <optional>

namespace tvl {

struct MacroTargets {
    std::optional<double> energyKcal;
    std::optional<double> proteinG;
    std::optional<double> carbG;
    std::optional<double> fatG;

    // The energy of the macros (a missing one counts as 0); none when all three are missing.
    std::optional<double> macroEnergy() const;
    bool operator==(const MacroTargets&) const = default;
};

class MacroBalance {
public:
    MacroBalance() = delete;

    static constexpr double kcalPerGramProtein = 4;
    static constexpr double kcalPerGramCarb = 4;
    static constexpr double kcalPerGramFat = 9;
    // The split of energy used when the current targets have no macros to scale.
    static constexpr double defaultProteinShare = 0.3;
    static constexpr double defaultCarbShare = 0.4;
    static constexpr double defaultFatShare = 0.3;

    // New targets for `energyKcal`: the present macros scaled in proportion, or the default split when there is
    // nothing to scale. Whole numbers, halves away from zero. A figure of 0 or less leaves the targets unchanged.
    static MacroTargets fromEnergy(const MacroTargets& current, double energyKcal);
    // The targets with the energy their macros give (rounded); unchanged when they have no macros.
    static MacroTargets fromMacros(const MacroTargets& current);
};

}  // namespace tvl
