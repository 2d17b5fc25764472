#include "domain/planning/portion_scaling.h"

#include <cmath>

namespace tvl {

std::optional<double> ScalableItem::kcal() const {
    if (!kcalPer100g) return std::nullopt;
    return grams * *kcalPer100g / 100;
}

std::optional<double> ScaledDay::gramsOf(const QString& key) const {
    for (const auto& [k, g] : grams) {
        if (k == key) return g;
    }
    return std::nullopt;
}

bool ScaledDay::isClose() const { return std::abs(achievedKcal - targetKcal) <= closeKcal; }

std::optional<ScaledDay> scaleDayToTarget(const QList<ScalableItem>& items, double targetKcal) {
    if (items.isEmpty() || !(targetKcal > 0)) return std::nullopt;
    double current = 0;
    for (const ScalableItem& item : items) current += item.kcal().value_or(0);
    if (!(current > 0)) return std::nullopt;
    const double factor = targetKcal / current;

    ScaledDay day;
    day.targetKcal = targetKcal;
    const auto put = [&day](const QString& key, double grams) {
        for (auto& [k, g] : day.grams) {
            if (k == key) {
                g = grams;
                return;
            }
        }
        day.grams.append({key, grams});
    };
    for (const ScalableItem& item : items) {
        if (!item.kcalPer100g) {
            put(item.key, item.grams);
            continue;
        }
        const double stepped = std::round(item.grams * factor / kPortionStepGrams) * kPortionStepGrams;
        put(item.key, stepped < kSmallestPortionGrams ? kSmallestPortionGrams : stepped);
    }
    for (const ScalableItem& item : items) {
        if (item.kcalPer100g) day.achievedKcal += *day.gramsOf(item.key) * *item.kcalPer100g / 100;
    }
    return day;
}

}  // namespace tvl
