#include "domain/body/body_snapshot.h"

namespace tvl {

BodySnapshot bodySnapshotOf(const BodySnapshotInputs& in) {
    BodySnapshot out;
    out.formula = in.formula;
    out.activity = in.activity;
    QStringList missing;
    if (!in.weightKg) missing.append(QStringLiteral("a body weight reading"));
    if (!in.heightCm) missing.append(QStringLiteral("your height"));
    if (in.weightKg && in.heightCm) out.bmi = BodyMetrics::bmiEstimated(*in.heightCm, *in.weightKg);

    const QString label = BmrFormulas::label(in.formula);
    if (BmrFormulas::needsSex(in.formula) && in.sex == BiologicalSex::unspecified) {
        missing.append(QStringLiteral("a sex for the ") + label + QStringLiteral(" equation"));
    }
    if (BmrFormulas::needsBodyFat(in.formula) && !in.bodyFatPercent) {
        missing.append(QStringLiteral("a body-fat percentage for the ") + label + QStringLiteral(" equation"));
    }
    // Katch-McArdle alone does without the age; Cunningham, though lean-mass based too, asks for it.
    const bool ageless = in.formula == BmrFormula::katchMcArdle;
    if (!in.ageYears && !ageless) missing.append(QStringLiteral("your date of birth"));

    if (in.weightKg && in.heightCm && (in.ageYears || ageless)) {
        out.bmr = BodyMetrics::basalMetabolicRate(in.formula, *in.weightKg, *in.heightCm, in.ageYears.value_or(0),
                                                  in.sex, in.bodyFatPercent);
    }
    if (out.bmr) out.tdee = BodyMetrics::totalDailyEnergyExpenditure(in.activity, out.bmr->value);
    if (!out.bmi || !out.bmr) out.missing = missing;
    return out;
}

}  // namespace tvl
