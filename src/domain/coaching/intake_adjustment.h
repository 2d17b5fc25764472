#pragma once

// A new daily energy target suggested from what was eaten and how body weight moved over a period, for the weekly
// rate of change the user chose; or the condition that keeps the records from supporting one, with its reason.
// A pure calculation that writes nothing.

#include "domain/progress/series.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tvl {

enum class IntakeGoal { lose, maintain, gain };
// "Lose weight", "Hold weight", "Gain weight".
QString intakeGoalLabel(IntakeGoal goal);

enum class AdjustmentBlocker { notEnoughDays, notEnoughWeighIns, notEnoughFoodDays, patchyLogging, noCurrentTarget };

struct IntakeAdjustment {
    double averageIntakeKcal = 0;
    double weightSlopeKgPerWeek = 0;
    double maintenanceKcal = 0;  // unrounded
    double currentTargetKcal = 0;
    double suggestedTargetKcal = 0;  // a whole number
    int days = 0;
    int weighIns = 0;
    int foodDays = 0;
    QStringList assumptions;

    // The suggestion is within 25 kcal of the current target, either way.
    bool isNoChange() const;
    bool operator==(const IntakeAdjustment&) const = default;
};

// Exactly one form: an adjustment alone, or a blocker with its reason.
struct AdjustmentResult {
    std::optional<IntakeAdjustment> adjustment;
    std::optional<AdjustmentBlocker> blocker;
    std::optional<QString> reason;
    bool operator==(const AdjustmentResult&) const = default;
};

struct IntakeAdjustments {
    // Kilocalories counted per kilogram of body-mass change, and the largest move of the target as a share of it.
    static constexpr double kKcalPerKg = 7700.0;
    static constexpr double kCapShare = 0.2;

    // `weights` in kilograms; `desiredRatePerWeek` in kilograms a week (negative to lose); `averageIntake` is the
    // logged energy over the food days, 0 when nothing was logged.
    static AdjustmentResult suggest(const MeasurementSeries& weights, std::optional<double> currentTarget,
                                    double desiredRatePerWeek, int foodDays, int days, double averageIntake);
};

}  // namespace tvl
