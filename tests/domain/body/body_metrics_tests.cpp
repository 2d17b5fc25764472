#include "domain/body/body_metrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tvl {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInch = 2.54;

struct NavyCase {
    const char* name;
    BiologicalSex sex;
    double heightCm, neckCm, waistCm;
    std::optional<double> hipCm;
    std::optional<double> expected;  // to two decimals; none when there is no estimate
};

TEST(NavyBodyFat, WorkedCasesAndMissingInputs) {
    const NavyCase cases[] = {
        {"man, metric", BiologicalSex::male, 180, 38, 85, std::nullopt, 16.15},
        {"woman, metric", BiologicalSex::female, 165, 32, 75, 100.0, 30.24},
        // Tape readings in inches, converted to centimetres as the screens do before calling.
        {"man, inches 70/15/34", BiologicalSex::male, 70 * kInch, 15 * kInch, 34 * kInch, std::nullopt, 17.51},
        {"woman, inches 64/13/30/40", BiologicalSex::female, 64 * kInch, 13 * kInch, 30 * kInch, 40 * kInch, 31.75},
        {"a man's hip is ignored", BiologicalSex::male, 180, 38, 85, 300.0, 16.15},
        {"waist equal to neck", BiologicalSex::male, 180, 40, 40, std::nullopt, std::nullopt},
        {"waist below neck", BiologicalSex::male, 180, 45, 40, std::nullopt, std::nullopt},
        {"woman without a hip", BiologicalSex::female, 165, 32, 75, std::nullopt, std::nullopt},
        {"woman with a zero hip", BiologicalSex::female, 165, 32, 75, 0.0, std::nullopt},
        {"sex unspecified", BiologicalSex::unspecified, 180, 38, 85, 100.0, std::nullopt},
        {"no height", BiologicalSex::male, 0, 38, 85, std::nullopt, std::nullopt},
        {"negative neck", BiologicalSex::male, 180, -38, 85, std::nullopt, std::nullopt},
        {"height not a number", BiologicalSex::male, kNan, 38, 85, std::nullopt, std::nullopt},
        // A huge waist for a very tall man drives the equation to 100 % or more; a tiny difference below 0.
        {"result of 100 or more", BiologicalSex::male, 100, 30, 2000, std::nullopt, std::nullopt},
        {"result of 0 or below", BiologicalSex::male, 250, 40, 41, std::nullopt, std::nullopt},
    };
    for (const NavyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto e = BodyMetrics::navyBodyFat(c.sex, c.heightCm, c.neckCm, c.waistCm, c.hipCm);
        ASSERT_EQ(e.has_value(), c.expected.has_value());
        if (!e) continue;
        EXPECT_NEAR(e->value, *c.expected, 0.005);
        EXPECT_GT(e->value, 0.0);
        EXPECT_LT(e->value, 100.0);
    }
}

TEST(NavyBodyFat, CarriesTheReportAndItsCaveat) {
    const auto e = BodyMetrics::navyBodyFat(BiologicalSex::male, 180, 38, 85);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->strength, EvidenceStrength::appEstimate);
    EXPECT_EQ(e->label, QStringLiteral("Navy circumference method"));
    ASSERT_EQ(e->sources.size(), 1);
    EXPECT_EQ(e->sources[0].year, 1984);
    EXPECT_FALSE(e->sources[0].doi);
    EXPECT_FALSE(e->sources[0].pmid);
    EXPECT_TRUE(e->note.startsWith(QStringLiteral("A circumference-based estimate")));
}

TEST(Bmi, ValueAndBandsWithTheirEdges) {
    EXPECT_NEAR(*BodyMetrics::bmi(175, 70), 22.857142857, 1e-6);
    EXPECT_EQ(BmiCategories::forBmi(*BodyMetrics::bmi(175, 70)), BmiCategory::healthyRange);
    struct {
        double bmi;
        BmiCategory category;
    } const bands[] = {{0, BmiCategory::underweight},     {18.49, BmiCategory::underweight},
                       {18.5, BmiCategory::healthyRange}, {24.99, BmiCategory::healthyRange},
                       {25.0, BmiCategory::overweight},   {30.0, BmiCategory::obeseClassI},
                       {35.0, BmiCategory::obeseClassII}, {40.0, BmiCategory::obeseClassIII},
                       {90.0, BmiCategory::obeseClassIII}, {-1.0, BmiCategory::obeseClassIII},
                       {kNan, BmiCategory::obeseClassIII}};
    for (const auto& b : bands) EXPECT_EQ(BmiCategories::forBmi(b.bmi), b.category) << b.bmi;
    EXPECT_EQ(BmiCategories::label(BmiCategory::obeseClassII), QStringLiteral("Obese class II"));

    using Pair = std::pair<double, double>;
    for (auto [h, w] : {Pair{0.0, 70.0}, Pair{175.0, 0.0}, Pair{-175.0, 70.0}, Pair{175.0, kNan}}) {
        EXPECT_FALSE(BodyMetrics::bmi(h, w)) << h << " " << w;
        EXPECT_FALSE(BodyMetrics::bmiEstimated(h, w)) << h << " " << w;
    }
    const auto e = BodyMetrics::bmiEstimated(175, 70);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->label, QStringLiteral("Body Mass Index (kg/m²)"));
    ASSERT_EQ(e->sources.size(), 1);
    EXPECT_EQ(e->sources[0].year, 2000);
}

struct BmrCase {
    const char* name;
    BmrFormula formula;
    double kg, cm;
    int age;
    BiologicalSex sex;
    std::optional<double> bodyFat;
    std::optional<double> expected;
};

TEST(BasalMetabolicRate, TheFourEquations) {
    using F = BmrFormula;
    const BiologicalSex m = BiologicalSex::male, f = BiologicalSex::female, u = BiologicalSex::unspecified;
    const BmrCase cases[] = {
        {"Mifflin man", F::mifflinStJeor, 80, 180, 30, m, std::nullopt, 1780},
        {"Mifflin woman", F::mifflinStJeor, 60, 165, 30, f, std::nullopt, 1320.25},
        {"Mifflin age 0", F::mifflinStJeor, 80, 180, 0, m, std::nullopt, 1930},
        {"Mifflin age -1", F::mifflinStJeor, 80, 180, -1, m, std::nullopt, std::nullopt},
        {"Mifflin no sex", F::mifflinStJeor, 80, 180, 30, u, std::nullopt, std::nullopt},
        {"Mifflin no weight", F::mifflinStJeor, 0, 180, 30, m, std::nullopt, std::nullopt},
        {"Harris-Benedict man", F::revisedHarrisBenedict, 80, 180, 30, m, std::nullopt, 1853.632},
        {"Harris-Benedict woman", F::revisedHarrisBenedict, 60, 165, 30, f, std::nullopt, 1383.683},
        {"Harris-Benedict age -1", F::revisedHarrisBenedict, 80, 180, -1, m, std::nullopt, std::nullopt},
        {"Harris-Benedict no sex", F::revisedHarrisBenedict, 80, 180, 30, u, std::nullopt, std::nullopt},
        {"Katch-McArdle", F::katchMcArdle, 80, 180, 30, u, 20.0, 1752.4},
        {"Cunningham", F::cunningham, 80, 180, 30, u, 20.0, 1908},
        {"Katch-McArdle ignores age", F::katchMcArdle, 80, 180, -5, m, 20.0, 1752.4},
        {"Katch-McArdle without body fat", F::katchMcArdle, 80, 180, 30, m, std::nullopt, std::nullopt},
        {"Cunningham body fat 100", F::cunningham, 80, 180, 30, m, 100.0, std::nullopt},
        {"Cunningham body fat -1", F::cunningham, 80, 180, 30, m, -1.0, std::nullopt},
        {"Katch-McArdle body fat NaN", F::katchMcArdle, 80, 180, 30, m, kNan, std::nullopt},
        // A tiny body that drives Mifflin below zero gives nothing rather than a negative rate.
        {"Mifflin not above zero", F::mifflinStJeor, 1, 10, 90, f, std::nullopt, std::nullopt},
    };
    for (const BmrCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto e = BodyMetrics::basalMetabolicRate(c.formula, c.kg, c.cm, c.age, c.sex, c.bodyFat);
        ASSERT_EQ(e.has_value(), c.expected.has_value());
        if (!e) continue;
        EXPECT_NEAR(e->value, *c.expected, 1e-6);
        EXPECT_EQ(e->label, BmrFormulas::label(c.formula));
        EXPECT_EQ(e->strength, EvidenceStrength::appEstimate);
        EXPECT_EQ(e->sources.size(), 1);
        EXPECT_FALSE(e->note.isEmpty());
    }
}

TEST(BasalMetabolicRate, EachEquationCitesItsOwnPaper) {
    const auto pmidOf = [](BmrFormula f) {
        return BodyMetrics::basalMetabolicRate(f, 80, 180, 30, BiologicalSex::male, 20.0)->sources[0].pmid;
    };
    EXPECT_EQ(pmidOf(BmrFormula::mifflinStJeor), QStringLiteral("2305711"));
    EXPECT_EQ(pmidOf(BmrFormula::revisedHarrisBenedict), QStringLiteral("6741850"));
    EXPECT_EQ(pmidOf(BmrFormula::katchMcArdle), QStringLiteral("7435418"));
    EXPECT_EQ(pmidOf(BmrFormula::cunningham), QStringLiteral("7435418"));
}

TEST(BasalMetabolicRate, AllFormulasHoldsOnlyThoseThatGiveAResult) {
    const auto keys = [](const QList<std::pair<BmrFormula, Estimated<double>>>& all) {
        QList<BmrFormula> out;
        for (const auto& [f, e] : all) out.append(f);
        return out;
    };
    EXPECT_EQ(keys(BodyMetrics::allFormulas(80, 180, 30, BiologicalSex::male, 20.0)), BmrFormulas::all());
    EXPECT_EQ(keys(BodyMetrics::allFormulas(80, 180, 30, BiologicalSex::unspecified, 20.0)),
              (QList<BmrFormula>{BmrFormula::katchMcArdle, BmrFormula::cunningham}));
    EXPECT_EQ(keys(BodyMetrics::allFormulas(80, 180, 30, BiologicalSex::female)),
              (QList<BmrFormula>{BmrFormula::mifflinStJeor, BmrFormula::revisedHarrisBenedict}));
    EXPECT_TRUE(BodyMetrics::allFormulas(80, 180, 30, BiologicalSex::unspecified).isEmpty());
}

TEST(LeanBodyMass, WeightTimesLeanShare) {
    EXPECT_NEAR(*BodyMetrics::leanBodyMass(80, 20), 64.0, 1e-9);
    EXPECT_NEAR(*BodyMetrics::leanBodyMass(80, 0), 80.0, 1e-9);
    using Pair = std::pair<double, double>;
    for (auto [kg, fat] : {Pair{80.0, 100.0}, Pair{80.0, -0.1}, Pair{0.0, 20.0}, Pair{80.0, kNan}}) {
        EXPECT_FALSE(BodyMetrics::leanBodyMass(kg, fat)) << kg << " " << fat;
    }
    EXPECT_FALSE(BodyMetrics::katchMcArdle(0));
    EXPECT_FALSE(BodyMetrics::cunningham(-3));
}

TEST(DailyEnergyExpenditure, MultipliersAndLabels) {
    struct {
        ActivityLevel level;
        double tdeeOf1780;
        const char* label;
    } const cases[] = {
        {ActivityLevel::sedentary, 2136, "BMR × Sedentary (1.2)"},
        {ActivityLevel::light, 2447.5, "BMR × Lightly active (1.375)"},
        {ActivityLevel::moderate, 2759, "BMR × Moderately active (1.55)"},
        {ActivityLevel::veryActive, 3070.5, "BMR × Very active (1.725)"},
        {ActivityLevel::extraActive, 3382, "BMR × Extremely active (1.9)"},
    };
    for (const auto& c : cases) {
        const Estimated<double> e = BodyMetrics::totalDailyEnergyExpenditure(c.level, 1780);
        EXPECT_NEAR(e.value, c.tdeeOf1780, 1e-9) << c.label;
        EXPECT_EQ(e.label, QString::fromUtf8(c.label));
        EXPECT_EQ(e.sources, QList<SourceRef>{BodySources::mifflinStJeor1990()});
    }
}

TEST(StoredNames, ReadBackExactlyAndNothingElse) {
    for (ActivityLevel l : ActivityLevels::all()) EXPECT_EQ(ActivityLevels::byName(ActivityLevels::name(l)), l);
    for (BmrFormula f : BmrFormulas::all()) EXPECT_EQ(BmrFormulas::byName(BmrFormulas::name(f)), f);
    EXPECT_EQ(ActivityLevels::byName(QStringLiteral("veryActive")), ActivityLevel::veryActive);
    EXPECT_EQ(BmrFormulas::byName(QStringLiteral("katchMcArdle")), BmrFormula::katchMcArdle);
    for (const char* other : {"VeryActive", "moderate ", "", "Moderately active"}) {
        EXPECT_FALSE(ActivityLevels::byName(QString::fromLatin1(other))) << other;
        EXPECT_FALSE(BmrFormulas::byName(QString::fromLatin1(other))) << other;
    }
    EXPECT_FALSE(ActivityLevels::byName(std::nullopt));
    EXPECT_FALSE(BmrFormulas::byName(std::nullopt));
}

}  // namespace
}  // namespace tvl
