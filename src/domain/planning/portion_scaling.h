#pragma once

// Resizing the portions of one day so that its energy comes near a daily target, in steps of 5 g.

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace tvl {

struct ScalableItem {
    QString key;
    double grams = 0;
    std::optional<double> kcalPer100g;

    std::optional<double> kcal() const;
    bool operator==(const ScalableItem&) const = default;
};

struct ScaledDay {
    static constexpr double closeKcal = 25;

    // The scaled grams by key, in the order the keys were first written; a key that occurs twice keeps its last.
    QList<std::pair<QString, double>> grams;
    double achievedKcal = 0;
    double targetKcal = 0;

    std::optional<double> gramsOf(const QString& key) const;
    // Within 25 kcal of the target, inclusive.
    bool isClose() const;
    bool operator==(const ScaledDay&) const = default;
};

inline constexpr double kPortionStepGrams = 5;
inline constexpr double kSmallestPortionGrams = 5;

// Every item with energy is scaled by the same factor and rounded to a 5 g step (at least 5 g); items without
// energy keep their grams and do not count. None for an empty list, a target of 0 or less, or items without
// energy.
std::optional<ScaledDay> scaleDayToTarget(const QList<ScalableItem>& items, double targetKcal);

}  // namespace tvl
