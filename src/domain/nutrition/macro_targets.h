#pragma once

// Daily targets of energy and the three macronutrients, each optional, and the energy the macros add up to by the
// general Atwater factors (4 kcal a gram of protein and of carbohydrate, 9 of fat).

#include <optional>

namespace tvl {

struct MacroTargets {
    static constexpr double kKcalPerGramProtein = 4;
    static constexpr double kKcalPerGramCarbohydrate = 4;
    static constexpr double kKcalPerGramFat = 9;

    std::optional<double> energyKcal;
    std::optional<double> proteinG;
    std::optional<double> carbohydrateG;
    std::optional<double> fatG;

    // 4 × protein + 4 × carbohydrate + 9 × fat, a macro that is not set counting as 0; none when none is set.
    std::optional<double> macroEnergy() const {
        if (!proteinG && !carbohydrateG && !fatG) return std::nullopt;
        return kKcalPerGramProtein * proteinG.value_or(0) + kKcalPerGramCarbohydrate * carbohydrateG.value_or(0) +
               kKcalPerGramFat * fatG.value_or(0);
    }

    friend bool operator==(const MacroTargets&, const MacroTargets&) = default;
};

}  // namespace tvl
