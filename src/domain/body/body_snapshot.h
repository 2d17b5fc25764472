#pragma once

// BMI, BMR and daily energy expenditure of one person at once, with what is still missing for the figures that
// cannot be worked out yet, phrased for the user.

#include "domain/body/body_metrics.h"

#include <QStringList>

#include <optional>

namespace tvl {

struct BodySnapshot {
    std::optional<Estimated<double>> bmi;
    std::optional<Estimated<double>> bmr;
    std::optional<Estimated<double>> tdee;
    QStringList missing;  // empty whenever BMI and BMR are both known
    BmrFormula formula = BmrFormula::mifflinStJeor;
    ActivityLevel activity = ActivityLevel::moderate;

    bool operator==(const BodySnapshot&) const = default;
};

struct BodySnapshotInputs {
    ActivityLevel activity = ActivityLevel::moderate;
    std::optional<int> ageYears;
    std::optional<double> bodyFatPercent;
    BmrFormula formula = BmrFormula::mifflinStJeor;
    std::optional<double> heightCm;
    BiologicalSex sex = BiologicalSex::unspecified;
    std::optional<double> weightKg;
};

BodySnapshot bodySnapshotOf(const BodySnapshotInputs& inputs);

}  // namespace tvl
