/*
 * Fills the meal slots of each day with one portion sized towards the slot's share of the daily
 * energy. Inputs are checked first, then the shares are normalised and a running count picks a
 * candidate for each slot in turn. The outcome is either a list of days with the slots that missed
 * their share, or a refusal without days.
 */
#include "domain/nutrition/plan_generation.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

// Halves away from zero, as every rounding to whole steps in the program.
double roundAway(double x) { return std::round(x); }

// Candidates that name the slot take precedence; the ones for any slot serve only when none names
// it. The result is empty when neither sort exists.
QList<PlanCandidate> optionsFor(const QList<PlanCandidate>& usable, const QString& slot) {
    QList<PlanCandidate> meant;
    QList<PlanCandidate> any;
    for (const PlanCandidate& c : usable) {
        if (c.slots.contains(slot)) meant.append(c);
        if (c.slots.isEmpty()) any.append(c);
    }
    return meant.isEmpty() ? any : meant;
}

}  // namespace

MealSplit MealSplit::even(const QStringList& keys) {
    QStringList unique;
    for (const QString& k : keys) {
        // Repeats go before the division, so "a", "b", "a" gives two shares of 0.5 and the total
        // stays 1.
        if (!unique.contains(k)) unique.append(k);
    }
    MealSplit split;
    for (const QString& k : unique) split.shares.append({k, 1.0 / double(unique.size())});
    return split;
}

double MealSplit::total() const {
    double sum = 0;
    for (const auto& [key, share] : shares) sum += share;
    return sum;
}

QList<std::pair<QString, double>> MealSplit::normalised() const {
    const double t = total();
    // Written as a negation so that a NaN total is caught as well. Shares of 1 and 3 become 0.25
    // and 0.75.
    if (!(t > 0)) return {};
    QList<std::pair<QString, double>> out;
    for (const auto& [key, share] : shares) out.append({key, share / t});
    return out;
}

QString planRefusalText(PlanRefusal refusal) {
    switch (refusal) {
        case PlanRefusal::noTarget: return QStringLiteral("PlanRefusal.noTarget");
        case PlanRefusal::belowGenerationFloor: return QStringLiteral("PlanRefusal.belowGenerationFloor");
        case PlanRefusal::noCandidates: return QStringLiteral("PlanRefusal.noCandidates");
        case PlanRefusal::noSlots: return QStringLiteral("PlanRefusal.noSlots");
    }
    return {};
}

PlanGenerationResult PlanGenerator::generate(const QList<PlanCandidate>& candidates, int days,
                                             std::optional<double> targetKcal, qint64 rotation,
                                             const MealSplit& split) {
    PlanGenerationResult result;
    const auto refuse = [&result](PlanRefusal why) {
        result.refusal = why;
        return result;
    };
    if (!targetKcal || !(*targetKcal > 0) || !std::isfinite(*targetKcal)) return refuse(PlanRefusal::noTarget);
    if (*targetKcal < generationFloorKcal) return refuse(PlanRefusal::belowGenerationFloor);
    QList<PlanCandidate> usable;
    for (const PlanCandidate& c : candidates) {
        // The quantity is found by dividing by this figure, so it must be above zero.
        if (c.kcalPerUnit > 0) usable.append(c);
    }
    if (usable.isEmpty()) return refuse(PlanRefusal::noCandidates);
    const QList<std::pair<QString, double>> shares = split.normalised();
    if (shares.isEmpty()) return refuse(PlanRefusal::noSlots);

    // Runs on across days without a reset, so the next day continues the turn. It advances only
    // when a portion is placed.
    qint64 r = rotation;
    QSet<QString> noted;
    bool anyPortion = false;
    for (int d = 0; d < days; ++d) {
        GeneratedDay day;
        for (const auto& [slot, share] : shares) {
            const double slotTarget = *targetKcal * share;
            if (!(slotTarget > 0)) continue;
            const QList<PlanCandidate> options = optionsFor(usable, slot);
            if (options.isEmpty()) {
                noted.insert(slot);
                continue;
            }
            // The absolute value of the running count picks, so a negative rotation walks forward from its size.
            const qint64 n = options.size();
            // In C++ the remainder takes the sign of r, so it is negated after the division: with
            // 3 options, -4 gives index 1. Negating r itself would overflow for the smallest
            // qint64.
            const PlanCandidate& pick = options.at(((r < 0 ? -(r % n) : r % n)));
            ++r;
            const double step = pick.isRecipe ? recipeStep : foodStep;
            const double cap = pick.isRecipe ? recipeCap : foodCap;
            // Rounds to whole steps: 600 kcal from a recipe of 450 per serving is 1.33 servings,
            // or 5.33 steps, so 5 steps or 1.25 servings.
            double quantity = roundAway(slotTarget / pick.kcalPerUnit / step) * step;
            quantity = std::clamp(quantity, 0.0, cap);
            // A target under half a step rounds to 0, and a portion must not be empty: 100 kcal
            // from a 900 kcal serving still gives 0.25, or 225 kcal, and the slot is noted.
            if (quantity < step) quantity = step;
            day.portions.append({pick, quantity, slot});
            anyPortion = true;
            // Strictly more than the fraction, so a portion exactly 25 % off is not noted. One
            // such day is enough to note the slot for the whole plan.
            if (std::abs(pick.kcalPerUnit * quantity - slotTarget) / slotTarget > nearFraction) noted.insert(slot);
        }
        result.days.append(day);
    }
    if (!anyPortion) {
        // The loop has added a day even where no slot was filled; these go so that a refusal
        // carries no days. Zero or negative `days` also ends here.
        result.days.clear();
        return refuse(PlanRefusal::noCandidates);
    }
    result.notNear = QStringList(noted.begin(), noted.end());
    // QSet has no defined order, so sorting makes equal plans compare equal.
    std::sort(result.notNear.begin(), result.notNear.end());
    return result;
}

}  // namespace tvl
