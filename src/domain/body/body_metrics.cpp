/*
 * Derives body figures from measurements: BMI, resting energy by four equations, daily energy from
 * an activity level, and body fat from circumferences. Constant tables hold the names, labels,
 * bands and multipliers, and are indexed by the numeric value of the enumerators. The plain
 * formulas return an empty optional for input they cannot use. basalMetabolicRate selects among
 * the energy equations and wraps the number with its source and caveat, and allFormulas repeats
 * that for each listed equation. A resting rate obtained this way is what
 * totalDailyEnergyExpenditure then multiplies. The only state kept between calls is constant lists
 * and citations, built on first use.
 */
#include "domain/body/body_metrics.h"

#include <cmath>
#include <limits>

namespace tvl {

namespace {

// The coefficients in navyBodyFat are fitted to inches, so centimetre inputs are divided by this
// before the logarithms are taken.
constexpr double kCmPerInch = 2.54;

// rowOf finds a row by position, so kActivity must list the levels in the enum's numeric order,
// starting at zero. A row out of order would give one level another's multiplier and text.
struct ActivityRow {
    ActivityLevel level;
    // The key byName compares against and name returns. Keep it plain ASCII, since both treat it
    // as Latin-1; after a change, byName no longer recognises the former spelling.
    const char* name;
    double multiplier;
    const char* label;
    // Decoded as UTF-8 because the table's text has en dashes ("1–3 days"), which Latin-1 decoding
    // would turn into several wrong characters.
    const char* description;
};

// The usual practitioner multipliers of the resting rate.
constexpr ActivityRow kActivity[] = {
    {ActivityLevel::sedentary, "sedentary", 1.2, "Sedentary", "Little or no deliberate exercise; desk-based day."},
    {ActivityLevel::light, "light", 1.375, "Lightly active", "Light exercise or sport 1–3 days per week."},
    {ActivityLevel::moderate, "moderate", 1.55, "Moderately active", "Moderate exercise or sport 3–5 days per week."},
    {ActivityLevel::veryActive, "veryActive", 1.725, "Very active", "Hard exercise 6–7 days per week."},
    {ActivityLevel::extraActive, "extraActive", 1.9, "Extremely active",
     "Physically demanding job, or twice-daily training."},
};

// The two needs flags are only reported to callers. basalMetabolicRate does not consult them but
// relies on the equations returning nothing, so a flag must be kept in step with what its equation
// really requires.
struct FormulaRow {
    BmrFormula formula;
    const char* name;
    const char* label;
    bool needsBodyFat;
    bool needsSex;
    // Becomes the caveat attached to the estimate. It may hold non-ASCII characters such as "±"
    // and is therefore read as UTF-8.
    const char* note;
};

// Indexed by enumerator value as well, so the rows must follow the numeric order of BmrFormula.
constexpr FormulaRow kFormulas[] = {
    {BmrFormula::mifflinStJeor, "mifflinStJeor", "Mifflin-St Jeor", false, true,
     "Derived from a sample of healthy adults. Individual resting metabolic rate commonly differs from the "
     "prediction by roughly ±10%, and sometimes more."},
    {BmrFormula::revisedHarrisBenedict, "revisedHarrisBenedict", "Revised Harris-Benedict", false, true,
     "The 1984 revision of a 1919 equation. Tends to predict slightly higher than Mifflin-St Jeor in many adults."},
    {BmrFormula::katchMcArdle, "katchMcArdle", "Katch-McArdle", true, false,
     "Based on lean body mass, so its accuracy depends entirely on the accuracy of your body-fat figure. A rough "
     "body-fat estimate produces a rough result."},
    {BmrFormula::cunningham, "cunningham", "Cunningham", true, false,
     "Derived on a lean, athletic sample and tends to predict higher than other equations. Accuracy depends on "
     "your body-fat figure."},
};

// A band includes lower and excludes upper. Each row's upper equals the next row's lower, which
// leaves neither gap nor overlap: a BMI of exactly 25 fails 25 < 25 in the healthy row and falls
// into Overweight.
struct BmiRow {
    BmiCategory category;
    const char* label;
    double lower;
    double upper;
};

constexpr BmiRow kBmi[] = {
    {BmiCategory::underweight, "Underweight", 0, 18.5},
    {BmiCategory::healthyRange, "Healthy range", 18.5, 25},
    {BmiCategory::overweight, "Overweight", 25, 30},
    {BmiCategory::obeseClassI, "Obese class I", 30, 35},
    {BmiCategory::obeseClassII, "Obese class II", 35, 40},
    {BmiCategory::obeseClassIII, "Obese class III", 40, std::numeric_limits<double>::infinity()},
};

// The index is not range-checked, so the argument must be an enumerator that has a row. Adding an
// enumerator means adding its row in the matching place, here and for the two overloads below.
const ActivityRow& rowOf(ActivityLevel level) { return kActivity[static_cast<int>(level)]; }
const FormulaRow& rowOf(BmrFormula formula) { return kFormulas[static_cast<int>(formula)]; }
const BmiRow& rowOf(BmiCategory category) { return kBmi[static_cast<int>(category)]; }

// "Above zero" written so that NaN fails it.
bool positive(double v) { return v > 0.0; }

}  // namespace

// Built on the first call and returned by reference, valid for the rest of the program. The list
// is written out by hand, so a new level has to be added here as well as to the table.
const QList<ActivityLevel>& ActivityLevels::all() {
    static const QList<ActivityLevel> levels{ActivityLevel::sedentary, ActivityLevel::light, ActivityLevel::moderate,
                                             ActivityLevel::veryActive, ActivityLevel::extraActive};
    return levels;
}
QString ActivityLevels::name(ActivityLevel level) { return QString::fromLatin1(rowOf(level).name); }
double ActivityLevels::multiplier(ActivityLevel level) { return rowOf(level).multiplier; }
QString ActivityLevels::label(ActivityLevel level) { return QString::fromUtf8(rowOf(level).label); }
QString ActivityLevels::description(ActivityLevel level) { return QString::fromUtf8(rowOf(level).description); }
// Exact, case-sensitive match: "veryActive" is found, "VeryActive" is not. Absent and unknown
// names both give an empty result, so the caller cannot tell them apart.
std::optional<ActivityLevel> ActivityLevels::byName(const std::optional<QString>& name) {
    if (!name) return std::nullopt;
    for (const ActivityRow& row : kActivity) {
        if (*name == QLatin1String(row.name)) return row.level;
    }
    return std::nullopt;
}

// The order here is also the order of the results in allFormulas.
const QList<BmrFormula>& BmrFormulas::all() {
    static const QList<BmrFormula> formulas{BmrFormula::mifflinStJeor, BmrFormula::revisedHarrisBenedict,
                                            BmrFormula::katchMcArdle, BmrFormula::cunningham};
    return formulas;
}
QString BmrFormulas::name(BmrFormula formula) { return QString::fromLatin1(rowOf(formula).name); }
QString BmrFormulas::label(BmrFormula formula) { return QString::fromUtf8(rowOf(formula).label); }
bool BmrFormulas::needsBodyFat(BmrFormula formula) { return rowOf(formula).needsBodyFat; }
bool BmrFormulas::needsSex(BmrFormula formula) { return rowOf(formula).needsSex; }
std::optional<BmrFormula> BmrFormulas::byName(const std::optional<QString>& name) {
    if (!name) return std::nullopt;
    for (const FormulaRow& row : kFormulas) {
        if (*name == QLatin1String(row.name)) return row.formula;
    }
    return std::nullopt;
}

const QList<BmiCategory>& BmiCategories::all() {
    static const QList<BmiCategory> categories{BmiCategory::underweight,  BmiCategory::healthyRange,
                                               BmiCategory::overweight,   BmiCategory::obeseClassI,
                                               BmiCategory::obeseClassII, BmiCategory::obeseClassIII};
    return categories;
}
QString BmiCategories::label(BmiCategory category) { return QString::fromLatin1(rowOf(category).label); }
// The upper end of the last band is infinity, so code that prints or draws a band must handle an
// open end.
std::pair<double, double> BmiCategories::band(BmiCategory category) {
    return {rowOf(category).lower, rowOf(category).upper};
}
// Takes the first band that contains the value: 27.3 is not below 18.5 or 25, then fits 25 to 30
// and gives overweight.
BmiCategory BmiCategories::forBmi(double bmi) {
    for (const BmiRow& row : kBmi) {
        if (row.lower <= bmi && bmi < row.upper) return row.category;
    }
    // Finite values from 0 upwards have all been matched by a row. Positive infinity has not,
    // because the last upper bound is exclusive, and is given the top class here.
    return BmiCategory::obeseClassIII;
}

const SourceRef& BodySources::whoBmi2000() {
    // Initialised by position: after the publication come the DOI, the PubMed number and the link,
    // with nullopt where none is given. Dropping a nullopt would shift the later values into the
    // wrong fields.
    static const SourceRef s{
        QStringLiteral("who_obesity_2000"),
        QStringLiteral("Obesity: preventing and managing the global epidemic. Report of a WHO consultation"),
        QStringLiteral("World Health Organization"),
        2000,
        QStringLiteral("WHO Technical Report Series 894"),
        std::nullopt,
        std::nullopt,
        QStringLiteral("https://iris.who.int/handle/10665/42330"),
        QStringLiteral("Source of the adult BMI category thresholds. WHO describes BMI as a population screening "
                       "tool, not an individual diagnostic measure.")};
    return s;
}

const SourceRef& BodySources::mifflinStJeor1990() {
    static const SourceRef s{
        QStringLiteral("mifflin_st_jeor_1990"),
        QStringLiteral("A new predictive equation for resting energy expenditure in healthy individuals"),
        QStringLiteral("Mifflin MD, St Jeor ST, Hill LA, Scott BJ, Daugherty SA, Koh YO"),
        1990,
        QStringLiteral("American Journal of Clinical Nutrition, 51(2), 241-247"),
        QStringLiteral("10.1093/ajcn/51.2.241"),
        QStringLiteral("2305711"),
        std::nullopt,
        QStringLiteral("Derivation of the Mifflin-St Jeor resting energy expenditure equation in 498 healthy "
                       "adults.")};
    return s;
}

const SourceRef& BodySources::rozaShizgal1984() {
    static const SourceRef s{
        QStringLiteral("roza_shizgal_1984"),
        QStringLiteral("The Harris Benedict equation reevaluated: resting energy requirements and the body cell "
                       "mass"),
        QStringLiteral("Roza AM, Shizgal HM"),
        1984,
        QStringLiteral("American Journal of Clinical Nutrition, 40(1), 168-182"),
        QStringLiteral("10.1093/ajcn/40.1.168"),
        QStringLiteral("6741850"),
        std::nullopt,
        QStringLiteral("Source of the revised Harris-Benedict coefficients, refitted to the original 1919 data "
                       "together with later measurements.")};
    return s;
}

// Cited for both lean-mass equations, Katch-McArdle as well as Cunningham.
const SourceRef& BodySources::cunningham1980() {
    static const SourceRef s{
        QStringLiteral("cunningham_1980"),
        QStringLiteral("A reanalysis of the factors influencing basal metabolic rate in normal adults"),
        QStringLiteral("Cunningham JJ"),
        1980,
        QStringLiteral("American Journal of Clinical Nutrition, 33(11), 2372-2374"),
        QStringLiteral("10.1093/ajcn/33.11.2372"),
        QStringLiteral("7435418"),
        std::nullopt,
        QStringLiteral("Fat-free-mass based BMR equation. Basis of the lean-mass approach also popularised by "
                       "Katch-McArdle.")};
    return s;
}

const SourceRef& BodySources::navy1984() {
    static const SourceRef s{
        QStringLiteral("hodgdon_beckett_1984"),
        QStringLiteral("Prediction of percent body fat for U.S. Navy men and women from body circumferences and "
                       "height"),
        QStringLiteral("Hodgdon JA, Beckett MB"),
        1984,
        QStringLiteral("Naval Health Research Center, San Diego, CA. Technical Reports 84-11 and 84-29"),
        std::nullopt,
        std::nullopt,
        std::nullopt,
        QStringLiteral("Technical report, not a PubMed-indexed article — no PMID or DOI exists to verify against. "
                       "Widely adopted as the \"Navy method\". Circumference estimates carry substantial "
                       "individual error.")};
    return s;
}

// Height is converted to metres before squaring: 170 cm and 70 kg give 70 / 2.89, about 24.2.
// Zero, negative or NaN input gives no value, which also keeps the division away from zero.
std::optional<double> BodyMetrics::bmi(double heightCm, double weightKg) {
    if (!positive(heightCm) || !positive(weightKg)) return std::nullopt;
    const double m = heightCm / 100.0;
    return weightKg / (m * m);
}

std::optional<Estimated<double>> BodyMetrics::bmiEstimated(double heightCm, double weightKg) {
    const std::optional<double> value = bmi(heightCm, weightKg);
    if (!value) return std::nullopt;
    return Estimated<double>{
        *value, EvidenceStrength::appEstimate, {BodySources::whoBmi2000()},
        QStringLiteral("BMI is a screening metric for populations, not a diagnosis and not a measure of body fat. "
                       "It does not distinguish muscle from fat and can misclassify muscular or older "
                       "individuals."),
        QStringLiteral("Body Mass Index (kg/m²)")};
}

// For 80 kg, 180 cm and 30 years the base is 800 + 1125 - 150 = 1775, giving 1780 for male and
// 1614 for female. Age 0 is accepted. The result itself is not checked for being positive;
// basalMetabolicRate does that.
std::optional<double> BodyMetrics::mifflinStJeor(double weightKg, double heightCm, int ageYears, BiologicalSex sex) {
    if (sex == BiologicalSex::unspecified || !positive(weightKg) || !positive(heightCm) || ageYears < 0) {
        return std::nullopt;
    }
    const double base = 10.0 * weightKg + 6.25 * heightCm - 5.0 * ageYears;
    return sex == BiologicalSex::male ? base + 5.0 : base - 161.0;
}

// Unlike Mifflin-St Jeor, where sex changes only the constant, all coefficients differ by sex
// here. At 80 kg, 180 cm and 30 years the results are about 1853.6 for male and 1615.1 for female.
std::optional<double> BodyMetrics::revisedHarrisBenedict(double weightKg, double heightCm, int ageYears,
                                                         BiologicalSex sex) {
    if (sex == BiologicalSex::unspecified || !positive(weightKg) || !positive(heightCm) || ageYears < 0) {
        return std::nullopt;
    }
    if (sex == BiologicalSex::male) return 88.362 + 13.397 * weightKg + 4.799 * heightCm - 5.677 * ageYears;
    return 447.593 + 9.247 * weightKg + 3.098 * heightCm - 4.330 * ageYears;
}

std::optional<double> BodyMetrics::leanBodyMass(double weightKg, double bodyFatPercent) {
    // The range test is negated as a whole so that a NaN percentage fails it. 0 is accepted, while
    // 100 is refused because it would leave no lean mass; 80 kg at 20 percent gives 64 kg.
    if (!positive(weightKg) || !(bodyFatPercent >= 0.0 && bodyFatPercent < 100.0)) return std::nullopt;
    return weightKg * (1.0 - bodyFatPercent / 100.0);
}

// Takes lean mass, not body weight, so leanBodyMass has to run first: 64 kg gives 370 + 1382.4 =
// 1752.4.
std::optional<double> BodyMetrics::katchMcArdle(double leanMassKg) {
    if (!positive(leanMassKg)) return std::nullopt;
    return 370.0 + 21.6 * leanMassKg;
}

// Same input as Katch-McArdle with a higher base and slope, so it gives the larger figure for the
// same lean mass: 1908 at 64 kg.
std::optional<double> BodyMetrics::cunningham(double leanMassKg) {
    if (!positive(leanMassKg)) return std::nullopt;
    return 500.0 + 22.0 * leanMassKg;
}

std::optional<Estimated<double>> BodyMetrics::basalMetabolicRate(BmrFormula formula, double weightKg,
                                                                 double heightCm, int ageYears, BiologicalSex sex,
                                                                 std::optional<double> bodyFatPercent) {
    // Stays empty whenever the chosen equation cannot be computed; the single check after the
    // switch turns that into an empty result.
    std::optional<double> value;
    SourceRef source;
    switch (formula) {
    case BmrFormula::mifflinStJeor:
        value = mifflinStJeor(weightKg, heightCm, ageYears, sex);
        source = BodySources::mifflinStJeor1990();
        break;
    case BmrFormula::revisedHarrisBenedict:
        value = revisedHarrisBenedict(weightKg, heightCm, ageYears, sex);
        source = BodySources::rozaShizgal1984();
        break;
    case BmrFormula::katchMcArdle:
    case BmrFormula::cunningham: {
        source = BodySources::cunningham1980();
        // Leaving the switch here keeps value empty. The lean-mass equations use only weight and
        // body fat, so they still give a result when sex is unspecified or the height is unusable.
        if (!bodyFatPercent) break;
        const std::optional<double> lean = leanBodyMass(weightKg, *bodyFatPercent);
        if (!lean) break;
        value = formula == BmrFormula::katchMcArdle ? katchMcArdle(*lean) : cunningham(*lean);
        break;
    }
    }
    // Needed beyond the input checks: an infinite weight passes the above-zero test, and the age
    // term can outweigh the rest. Mifflin-St Jeor for a female of 10 kg, 50 cm and 100 years comes
    // to -248.5.
    if (!value || !std::isfinite(*value) || !positive(*value)) return std::nullopt;
    return Estimated<double>{*value, EvidenceStrength::appEstimate, {source},
                             QString::fromUtf8(rowOf(formula).note), BmrFormulas::label(formula)};
}

// Equations that cannot be computed are left out rather than reported, so the list can be empty.
// With valid ordinary measurements and a stated sex but no body fat, it holds the first two only.
QList<std::pair<BmrFormula, Estimated<double>>> BodyMetrics::allFormulas(double weightKg, double heightCm,
                                                                         int ageYears, BiologicalSex sex,
                                                                         std::optional<double> bodyFatPercent) {
    QList<std::pair<BmrFormula, Estimated<double>>> out;
    for (BmrFormula formula : BmrFormulas::all()) {
        if (auto e = basalMetabolicRate(formula, weightKg, heightCm, ageYears, sex, bodyFatPercent)) {
            out.append({formula, std::move(*e)});
        }
    }
    return out;
}

// Returns a plain estimate, not an optional, and does not check bmr, so the caller should pass a
// rate that was successfully computed. 1780 at the moderate level gives 1780 × 1.55 = 2759.
Estimated<double> BodyMetrics::totalDailyEnergyExpenditure(ActivityLevel level, double bmr) {
    const double multiplier = ActivityLevels::multiplier(level);
    return Estimated<double>{
        bmr * multiplier, EvidenceStrength::appEstimate, {BodySources::mifflinStJeor1990()},
        QStringLiteral("Activity multipliers are practitioner conventions rather than a measured value for you. Two "
                       "people at the same stated activity level can differ substantially. Treat this as a "
                       "starting point and adjust from your own logged intake and weight trend."),
        QStringLiteral("BMR × %1 (%2)").arg(ActivityLevels::label(level), QString::number(multiplier, 'g', 15))};
}

// The male equation ignores the hip measurement; the other one requires it and gives no result
// without it.
std::optional<Estimated<double>> BodyMetrics::navyBodyFat(BiologicalSex sex, double heightCm, double neckCm,
                                                          double waistCm, std::optional<double> hipCm) {
    if (sex == BiologicalSex::unspecified) return std::nullopt;
    // Converting before checking is harmless: dividing by a positive constant keeps the sign, and
    // NaN stays NaN, so the test below still catches bad input.
    const double height = heightCm / kCmPerInch;
    const double neck = neckCm / kCmPerInch;
    const double waist = waistCm / kCmPerInch;
    if (!positive(height) || !positive(neck) || !positive(waist)) return std::nullopt;
    double percent = 0;
    if (sex == BiologicalSex::male) {
        const double d = waist - neck;
        // The logarithm is defined only above zero, so the waist must exceed the neck. A 90 cm
        // waist, 40 cm neck and 180 cm height give d of about 19.69 inches and a result near 18.5
        // percent.
        if (!positive(d)) return std::nullopt;
        percent = 86.010 * std::log10(d) - 70.041 * std::log10(height) + 36.76;
    } else {
        if (!hipCm) return std::nullopt;
        const double hip = *hipCm / kCmPerInch;
        if (!positive(hip)) return std::nullopt;
        // Hip is added to waist before the neck is taken off. Waist 75, hip 100, neck 33 and
        // height 165 cm give d of about 55.9 inches and a result near 29.7 percent.
        const double d = waist + hip - neck;
        if (!positive(d)) return std::nullopt;
        percent = 163.205 * std::log10(d) - 97.684 * std::log10(height) - 78.387;
    }
    // Positive circumferences can still produce an impossible percentage: a male waist of 45 cm
    // with a 40 cm neck at 180 cm height comes out near -67. Such values are dropped, not clamped
    // to 0 or 100.
    if (!std::isfinite(percent) || !(percent > 0.0) || !(percent < 100.0)) return std::nullopt;
    return Estimated<double>{
        percent, EvidenceStrength::appEstimate, {BodySources::navy1984()},
        QStringLiteral("A circumference-based estimate, not a measurement of body composition. Individual error is "
                       "commonly several percentage points and depends heavily on consistent tape placement. "
                       "Measure the same way each time — the trend is far more informative than any single "
                       "figure."),
        QStringLiteral("Navy circumference method")};
}

}  // namespace tvl
