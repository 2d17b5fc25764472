#pragma once

// What the diet plan pages borrow from the rest of the nutrition area, handed in by whoever opens them: the food
// picker that "Add food" opens. The application wires in the diary's food picker; tests script one.

#include "features/nutrition/food_pick.h"
#include "tvl_enums.g.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tvl {

// Opens the food picker for a meal slot over `page` and answers once: the pick, or none when it was closed.
using FoodPickerHook =
    std::function<void(QWidget* page, MealSlot slot, std::function<void(std::optional<FoodPick>)> done)>;

struct DietPlanHooks {
    FoodPickerHook pickFood;
};

}  // namespace tvl
