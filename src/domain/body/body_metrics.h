#pragma once

// The body equations: body mass index and its bands, four equations for the basal metabolic rate, lean body mass,
// the daily energy expenditure from an activity multiplier and the US Navy circumference body-fat estimate.
// Every function that lacks a usable input gives none rather than a guess; the figures meant for display come as
// Estimated values that carry the equation's name, its sources and a caveat.
//
// Units: kilograms, centimetres, whole years, per cent, kcal per day.

#include "domain/evidence/evidence.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace tvl {

enum class BiologicalSex { male, female, unspecified };

enum class ActivityLevel { sedentary, light, moderate, veryActive, extraActive };

struct ActivityLevels final {
    ActivityLevels() = delete;
    static const QList<ActivityLevel>& all();
    static QString name(ActivityLevel level);  // the stored member name: "veryActive"
    static double multiplier(ActivityLevel level);
    static QString label(ActivityLevel level);
    static QString description(ActivityLevel level);
    // The member whose name is exactly `name` (case matters); none for any other text.
    static std::optional<ActivityLevel> byName(const std::optional<QString>& name);
};

enum class BmrFormula { mifflinStJeor, revisedHarrisBenedict, katchMcArdle, cunningham };

struct BmrFormulas final {
    BmrFormulas() = delete;
    static const QList<BmrFormula>& all();
    static QString name(BmrFormula formula);
    static QString label(BmrFormula formula);
    static bool needsBodyFat(BmrFormula formula);
    static bool needsSex(BmrFormula formula);
    static std::optional<BmrFormula> byName(const std::optional<QString>& name);
};

enum class BmiCategory { underweight, healthyRange, overweight, obeseClassI, obeseClassII, obeseClassIII };

struct BmiCategories final {
    BmiCategories() = delete;
    static const QList<BmiCategory>& all();
    static QString label(BmiCategory category);
    // The half-open band [lower, upper) of the category; the last band has no upper end (infinity).
    static std::pair<double, double> band(BmiCategory category);
    // The first band holding `bmi`; obeseClassIII for a value no band holds (negative or not a number).
    static BmiCategory forBmi(double bmi);
};

// The literature the body equations rest on.
struct BodySources final {
    BodySources() = delete;
    static const SourceRef& whoBmi2000();
    static const SourceRef& mifflinStJeor1990();
    static const SourceRef& rozaShizgal1984();
    static const SourceRef& cunningham1980();
    static const SourceRef& navy1984();
};

struct BodyMetrics final {
    BodyMetrics() = delete;

    static std::optional<double> bmi(double heightCm, double weightKg);
    static std::optional<Estimated<double>> bmiEstimated(double heightCm, double weightKg);

    static std::optional<double> mifflinStJeor(double weightKg, double heightCm, int ageYears, BiologicalSex sex);
    static std::optional<double> revisedHarrisBenedict(double weightKg, double heightCm, int ageYears,
                                                       BiologicalSex sex);
    static std::optional<double> leanBodyMass(double weightKg, double bodyFatPercent);
    static std::optional<double> katchMcArdle(double leanMassKg);
    static std::optional<double> cunningham(double leanMassKg);

    static std::optional<Estimated<double>> basalMetabolicRate(BmrFormula formula, double weightKg, double heightCm,
                                                               int ageYears, BiologicalSex sex,
                                                               std::optional<double> bodyFatPercent = std::nullopt);
    // Every equation that gives a result, in the order of BmrFormula.
    static QList<std::pair<BmrFormula, Estimated<double>>> allFormulas(
        double weightKg, double heightCm, int ageYears, BiologicalSex sex,
        std::optional<double> bodyFatPercent = std::nullopt);

    // BMR × the level's multiplier; the BMR is taken as given.
    static Estimated<double> totalDailyEnergyExpenditure(ActivityLevel level, double bmr);

    // The US Navy circumference estimate of body fat in per cent (unrounded); the hip is used for women only.
    static std::optional<Estimated<double>> navyBodyFat(BiologicalSex sex, double heightCm, double neckCm,
                                                        double waistCm, std::optional<double> hipCm = std::nullopt);
};

}  // namespace tvl
