#pragma once

#include "tvl_enums.g.h"

#include <QString>

#include <optional>

namespace tvl {

// One food as a list shows it. The figures are the stored amounts (per 100 g), null when the food has no such
// nutrient.
struct FoodSummary {
    QString uuid;  // the food's row, or a library food identifier (LibraryFoodId)
    QString name;
    VerificationLevel verification = VerificationLevel::unknown;
    std::optional<double> energyKcal;
    std::optional<double> proteinG;
    std::optional<double> carbG;
    std::optional<double> fatG;
    bool operator==(const FoodSummary&) const = default;
};

}  // namespace tvl
