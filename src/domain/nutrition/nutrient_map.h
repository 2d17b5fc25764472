#pragma once

// Nutrient figures as they travel between the diary, recipes and plans: a map from a nutrient key to an amount.
// Energy is in kcal, the macros in grams; every other key passes through unchanged.

#include <QMap>
#include <QString>

#include <optional>

namespace tvl {

using NutrientMap = QMap<QString, double>;

namespace nutrient {
inline const QString energyKcal = QStringLiteral("energy_kcal");
inline const QString protein = QStringLiteral("protein");
inline const QString carbohydrate = QStringLiteral("carbohydrate");
inline const QString fat = QStringLiteral("fat");
}  // namespace nutrient

// The amount under `key`, none when the map lacks it.
inline std::optional<double> nutrientAt(const NutrientMap& map, const QString& key) {
    const auto it = map.constFind(key);
    if (it == map.constEnd()) return std::nullopt;
    return *it;
}

// Adds every amount of `add` into `into`; a key `into` lacks starts at 0.
inline void addNutrients(NutrientMap& into, const NutrientMap& add) {
    for (auto it = add.constBegin(); it != add.constEnd(); ++it) into[it.key()] += it.value();
}

// Every amount multiplied by `factor`.
inline NutrientMap scaledNutrients(const NutrientMap& map, double factor) {
    NutrientMap out;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) out.insert(it.key(), it.value() * factor);
    return out;
}

// Sets `key` to `amount` when there is one.
inline void putNutrient(NutrientMap& map, const QString& key, const std::optional<double>& amount) {
    if (amount) map.insert(key, *amount);
}

}  // namespace tvl
