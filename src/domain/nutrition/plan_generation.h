#pragma once

// Building the days of a diet plan from candidate recipes and foods so that each meal slot gets its share of a
// daily energy target: one portion per slot, candidates taken in turn from a rotation the caller moves on.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace tvl {

struct PlanCandidate {
    QString uuid;
    bool isRecipe = false;    // a recipe's unit is one serving, a food's 100 g
    double kcalPerUnit = 0;
    double gramsPerUnit = 0;
    QStringList slots;        // the slot keys it is meant for; empty for any slot
    bool operator==(const PlanCandidate&) const = default;
};

// Shares of the day's energy by slot key, in insertion order.
struct MealSplit {
    QList<std::pair<QString, double>> shares;

    // Every key (once) with 1 ÷ the number of keys.
    static MealSplit even(const QStringList& keys);
    double total() const;
    // Each share over the total; empty when the total is not above zero.
    QList<std::pair<QString, double>> normalised() const;
};

struct PlannedPortion {
    PlanCandidate candidate;
    double quantity = 0;  // units: hundreds of grams of a food, servings of a recipe
    QString slotKey;
    bool operator==(const PlannedPortion&) const = default;
};

struct GeneratedDay {
    QList<PlannedPortion> portions;  // in slot order
    bool operator==(const GeneratedDay&) const = default;
};

enum class PlanRefusal { noTarget, belowGenerationFloor, noCandidates, noSlots };

// "PlanRefusal." followed by the member name.
QString planRefusalText(PlanRefusal refusal);

struct PlanGenerationResult {
    QList<GeneratedDay> days;
    std::optional<PlanRefusal> refusal;
    QStringList notNear;  // slot keys whose portion stayed more than 25 % off their share, once each, sorted

    bool isRefused() const { return refusal.has_value(); }
    bool operator==(const PlanGenerationResult&) const = default;
};

class PlanGenerator {
public:
    static constexpr double generationFloorKcal = 800;
    static constexpr double foodStep = 0.1;
    static constexpr double foodCap = 10;
    static constexpr double recipeStep = 0.25;
    static constexpr double recipeCap = 4;
    static constexpr double nearFraction = 0.25;

    // A target that is missing, not above zero or not a finite number is refused as no target.
    static PlanGenerationResult generate(const QList<PlanCandidate>& candidates, int days,
                                         std::optional<double> targetKcal, qint64 rotation, const MealSplit& split);
};

}  // namespace tvl
