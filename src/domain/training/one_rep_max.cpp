/*
 * Predicts a one-rep maximum from the repetitions and load of a set, using one of five equations.
 * OneRepMax::estimate refuses unusable input, returns a single as it stands, and otherwise takes
 * the number from formulaValue and the label and citation from a table built on first use. That
 * table is indexed by the numeric value of the formula, so its order and the enum's must agree.
 * allFormulas runs the same estimate for each listed formula, so both apply the same limits.
 */
#include "domain/training/one_rep_max.h"

#include <cmath>

namespace tvl {

namespace {

// The texts stay UTF-8 literals and become QStrings on request, while the citation is built once
// so that oneRepMaxCitation can return a reference to it.
struct FormulaInfo {
    const char* label;
    const char* description;
    SourceRef citation;
};

SourceRef citation(const char* key, const char* title, const char* authors, int year, const char* publication,
                   const char* note) {
    SourceRef s;
    s.key = QString::fromUtf8(key);
    s.title = QString::fromUtf8(title);
    s.authors = QString::fromUtf8(authors);
    s.year = year;
    s.publication = QString::fromUtf8(publication);
    s.note = QString::fromUtf8(note);
    return s;
}

const QList<FormulaInfo>& formulaInfo() {
    // A row out of place would give a formula another one's label, description and citation
    // without any error. Being static, the list outlives the references handed out from it.
    static const QList<FormulaInfo> info = {
        {"Epley",
         "Linear and widely used. Agrees closely with Brzycki around 10 reps and predicts higher above that.",
         citation("epley_1985", "Poundage chart. In: Boyd Epley Workout", "Epley B", 1985,
                  "Body Enterprises, Lincoln, NE", "Practitioner publication. No PMID or DOI exists.")},
        {"Brzycki",
         "Tends to predict lower than Epley at high rep counts. Breaks down as reps approach 37 and is unusable at "
         "or beyond it.",
         citation("brzycki_1993", "Strength testing: predicting a one-rep max from reps-to-fatigue", "Brzycki M",
                  1993, "Journal of Physical Education, Recreation & Dance, 64(1), 88-90",
                  "Not PubMed-indexed. No PMID.")},
        {"Lombardi", "Power-law form. Conservative at high rep counts.",
         citation("lombardi_1989", "Beginning Weight Training: The Safe and Effective Way", "Lombardi VP", 1989,
                  "Wm. C. Brown Publishers, Dubuque, IA", "Textbook. No PMID or DOI exists.")},
        {"O'Conner", "Simple linear form. The most conservative of this set.",
         citation("oconner_1989", "Weight Training Today", "O'Conner B, Simmons J, O'Shea P", 1989,
                  "West Publishing, St. Paul, MN", "Textbook. No PMID or DOI exists.")},
        {"Wathen", "Exponential form. Often predicts highest of this set in the 5\u201312 rep range.",
         citation("wathen_1994", "Load assignment, in: Essentials of Strength Training and Conditioning",
                  "Wathen D", 1994, "Human Kinetics, Champaign, IL", "Book chapter. No PMID or DOI exists.")},
    };
    return info;
}

const FormulaInfo& info(OneRepMaxFormula formula) { return formulaInfo().at(static_cast<int>(formula)); }

// `w` is the load and `r` the repetitions; the result is in the unit of the load. For 100 at 10
// repetitions: Epley 133.3, Brzycki 133.3, Lombardi 125.9, O'Conner 125.0, Wathen 134.7.
double formulaValue(OneRepMaxFormula formula, double w, double r) {
    switch (formula) {
        case OneRepMaxFormula::epley:
            return w * (1.0 + r / 30.0);
        case OneRepMaxFormula::brzycki:
            // The divisor reaches zero at 37 repetitions and is negative beyond, giving an
            // infinite or negative value; the check in OneRepMax::estimate turns either into no
            // estimate.
            return w * 36.0 / (37.0 - r);
        case OneRepMaxFormula::lombardi:
            return w * std::pow(r, 0.1);
        case OneRepMaxFormula::oconner:
            return w * (1.0 + 0.025 * r);
        case OneRepMaxFormula::wathen:
            return 100.0 * w / (48.8 + 53.8 * std::exp(-0.075 * r));
    }
    // Only for a value outside the enum; the finite check in OneRepMax::estimate rejects it.
    return std::nan("");
}

}  // namespace

const QList<OneRepMaxFormula>& oneRepMaxFormulas() {
    // Both the lookup by name and allFormulas walk this list, so a formula left out here is found
    // by neither.
    static const QList<OneRepMaxFormula> all = {OneRepMaxFormula::epley, OneRepMaxFormula::brzycki,
                                                OneRepMaxFormula::lombardi, OneRepMaxFormula::oconner,
                                                OneRepMaxFormula::wathen};
    return all;
}

// oneRepMaxFormulaByName compares against these spellings, so changing one makes the old spelling
// unknown.
QString oneRepMaxFormulaName(OneRepMaxFormula formula) {
    switch (formula) {
        case OneRepMaxFormula::epley:
            return QStringLiteral("epley");
        case OneRepMaxFormula::brzycki:
            return QStringLiteral("brzycki");
        case OneRepMaxFormula::lombardi:
            return QStringLiteral("lombardi");
        case OneRepMaxFormula::oconner:
            return QStringLiteral("oconner");
        case OneRepMaxFormula::wathen:
            return QStringLiteral("wathen");
    }
    return {};
}

std::optional<OneRepMaxFormula> oneRepMaxFormulaByName(const QString& name) {
    for (OneRepMaxFormula formula : oneRepMaxFormulas()) {
        // The match is exact and case-sensitive: "epley" is found, the label "Epley" is not.
        if (oneRepMaxFormulaName(formula) == name) return formula;
    }
    return std::nullopt;
}

QString oneRepMaxFormulaLabel(OneRepMaxFormula formula) { return QString::fromUtf8(info(formula).label); }

QString oneRepMaxFormulaDescription(OneRepMaxFormula formula) {
    return QString::fromUtf8(info(formula).description);
}

const SourceRef& oneRepMaxCitation(OneRepMaxFormula formula) { return info(formula).citation; }

std::optional<Estimated<double>> OneRepMax::estimate(qint64 reps, double loadKg, OneRepMaxFormula formula) {
    // Written so that a NaN load fails the test too.
    if (!(loadKg > 0.0) || reps < 1 || reps > kMaxReps) return std::nullopt;
    // A single skips the equations because some of them raise it: Epley would turn 100 into 103.3
    // and O'Conner into 102.5. It is marked as entered by the user and gets no source, since no
    // equation was used.
    if (reps == 1) {
        Estimated<double> single;
        single.value = loadKg;
        single.strength = EvidenceStrength::userEntered;
        single.note = QStringLiteral("A completed single is your tested maximum, not a prediction.");
        single.label = QStringLiteral("Tested single");
        return single;
    }
    const double value = formulaValue(formula, loadKg, static_cast<double>(reps));
    // A huge load can also overflow to infinity; such a result is dropped here instead of being
    // shown.
    if (!std::isfinite(value) || !(value > 0.0)) return std::nullopt;
    Estimated<double> out;
    out.value = value;
    out.strength = EvidenceStrength::appEstimate;
    out.sources = {oneRepMaxCitation(formula)};
    // A set of exactly kReliableReps still gets the milder note; the warning starts one repetition
    // above.
    if (reps <= kReliableReps) {
        out.note = QStringLiteral(
            "Predicted from a submaximal set, not a tested maximum. Different equations can disagree by several "
            "percent.");
    } else {
        out.note = QStringLiteral("Predicted from a set of ") + QString::number(reps) +
                   QStringLiteral(" repetitions. Prediction error grows substantially above ") +
                   QString::number(kReliableReps) +
                   QStringLiteral(" reps \u2014 treat this as a rough indicator only.");
    }
    // Reads, for example, "Epley (from 5 reps)".
    out.label = oneRepMaxFormulaLabel(formula) + QStringLiteral(" (from ") + QString::number(reps) +
                QStringLiteral(" reps)");
    return out;
}

// A refused estimate leaves its formula out of the map, so look a key up before relying on it; a
// load of zero gives an empty map. For a single, each formula holds the load itself.
QMap<OneRepMaxFormula, double> OneRepMax::allFormulas(qint64 reps, double loadKg) {
    QMap<OneRepMaxFormula, double> out;
    for (OneRepMaxFormula formula : oneRepMaxFormulas()) {
        if (const auto e = estimate(reps, loadKg, formula)) out.insert(formula, e->value);
    }
    return out;
}

}  // namespace tvl
