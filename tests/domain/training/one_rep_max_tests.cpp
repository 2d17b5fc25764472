/*
 * Checks the one-rep-max estimate for a set of given repetitions and load under five formulas.
 * Each estimate carries its value together with a label, a note, an evidence strength and its
 * sources, and the tests show how these change with the rep count. A single repetition is reported
 * as a tested maximum, 2 to 30 go through the chosen formula, and unusable input gives no
 * estimate. The last tests pin the formulas' order, texts, citations and name lookup.
 */
#include "domain/training/one_rep_max.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tvl {
namespace {

using F = OneRepMaxFormula;

// The expected figures are written to three decimals and so are off by up to 0.0005, which this
// tolerance covers.
constexpr double kOneRepMaxNear = 1e-3;

// Note for predictions from up to 12 reps; from 13 on a stronger warning replaces it.
const QString kSubmaximal = QStringLiteral(
    "Predicted from a submaximal set, not a tested maximum. Different equations can disagree by several percent.");

struct FormulaCase {
    qint64 reps;
    F formula;
    double expected;
};

// With a load of 100 the expected values read as percentages of it. Epley at 5 reps is 100 * (1 +
// 5 / 30) = 116.667. Brzycki is 100 * 36 / (37 - reps): 112.5 at 5 reps, but 514.286 at 30, where
// the divisor is down to 7.
TEST(OneRepMax, EachFormulaAtSeveralRepCounts) {
    const FormulaCase cases[] = {
        {5, F::epley, 116.667},   {5, F::brzycki, 112.5},   {5, F::lombardi, 117.462},
        {5, F::oconner, 112.5},   {5, F::wathen, 116.583},  {10, F::epley, 133.333},
        {10, F::brzycki, 133.333}, {10, F::oconner, 125.0}, {30, F::epley, 200.0},
        {30, F::brzycki, 514.286}, {2, F::lombardi, 107.177},
    };
    for (const FormulaCase& c : cases) {
        const auto e = OneRepMax::estimate(c.reps, 100, c.formula);
        ASSERT_TRUE(e) << oneRepMaxFormulaLabel(c.formula).toStdString() << " x" << c.reps;
        EXPECT_NEAR(e->value, c.expected, kOneRepMaxNear)
            << oneRepMaxFormulaLabel(c.formula).toStdString() << " x" << c.reps;
        EXPECT_EQ(e->strength, EvidenceStrength::appEstimate);
        EXPECT_EQ(e->sources, QList<SourceRef>{oneRepMaxCitation(c.formula)});
    }
}

TEST(OneRepMax, ValuesAreNotRounded) {
    // Compared with the bare formula to within a few floating-point steps, so a result rounded for
    // display, such as 116.67, would fail. Rounding is left to the caller.
    EXPECT_DOUBLE_EQ(OneRepMax::estimate(5, 100)->value, 100.0 * (1.0 + 5.0 / 30.0));
    EXPECT_DOUBLE_EQ(OneRepMax::estimate(5, 100, F::lombardi)->value, 100.0 * std::pow(5.0, 0.1));
}

TEST(OneRepMax, TheDefaultFormulaIsEpley) {
    EXPECT_EQ(OneRepMax::estimate(8, 80), OneRepMax::estimate(8, 80, F::epley));
}

TEST(OneRepMax, NotesAndLabelsFollowTheRepCount) {
    const auto five = OneRepMax::estimate(5, 100);
    EXPECT_EQ(five->label, QStringLiteral("Epley (from 5 reps)"));
    EXPECT_EQ(five->note, kSubmaximal);
    // 12 is the last count with the ordinary note; 13 below is the first with the warning.
    EXPECT_EQ(OneRepMax::estimate(12, 100, F::oconner)->note, kSubmaximal);
    EXPECT_EQ(OneRepMax::estimate(12, 100, F::oconner)->label, QStringLiteral("O'Conner (from 12 reps)"));

    const auto thirteen = OneRepMax::estimate(13, 100, F::wathen);
    EXPECT_EQ(thirteen->note, QStringLiteral("Predicted from a set of 13 repetitions. Prediction error grows "
                                             "substantially above 12 reps \u2014 treat this as a rough indicator "
                                             "only."));
    EXPECT_EQ(thirteen->label, QStringLiteral("Wathen (from 13 reps)"));
}

TEST(OneRepMax, ASingleIsTheTestedMaximumForEveryFormula) {
    // Singles must bypass the formulas: Epley at 1 rep would give 100 * (1 + 1 / 30) = 103.333 and
    // overstate a lift that was actually done. As nothing is predicted, there is no source to cite
    // either.
    for (F f : oneRepMaxFormulas()) {
        const auto e = OneRepMax::estimate(1, 100, f);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->value, 100.0);
        EXPECT_EQ(e->strength, EvidenceStrength::userEntered);
        EXPECT_TRUE(e->sources.isEmpty());
        EXPECT_EQ(e->note, QStringLiteral("A completed single is your tested maximum, not a prediction."));
        EXPECT_EQ(e->label, QStringLiteral("Tested single"));
    }
    const auto all = OneRepMax::allFormulas(1, 100);
    // Without the size check the loop below would pass on an empty map.
    EXPECT_EQ(all.size(), 5);
    for (double v : all) EXPECT_EQ(v, 100.0);
}

TEST(OneRepMax, NoEstimateOutsideTheUsableInputs) {
    struct Case {
        qint64 reps;
        double load;
    };
    // 31 is just past the upper limit of 30. A single with zero load is refused too, so the load
    // test applies before the shortcut for singles. NaN compares false with everything, so a test
    // for "zero or less" alone would let it through.
    const Case cases[] = {
        {31, 100}, {0, 100}, {-1, 100}, {5, 0}, {5, -20}, {5, std::numeric_limits<double>::quiet_NaN()},
        {1, 0},    {1000000000000, 100},
    };
    for (const Case& c : cases) {
        for (F f : oneRepMaxFormulas()) {
            EXPECT_FALSE(OneRepMax::estimate(c.reps, c.load, f)) << c.reps << " x " << c.load;
        }
        // Bad input empties the whole map; no formula is left in it with a placeholder value.
        EXPECT_TRUE(OneRepMax::allFormulas(c.reps, c.load).isEmpty()) << c.reps << " x " << c.load;
    }
}

TEST(OneRepMax, NonFiniteResultGivesNoEstimate) {
    // An infinite load passes the "above zero" test but makes no usable figure.
    EXPECT_FALSE(OneRepMax::estimate(5, std::numeric_limits<double>::infinity()));
}

TEST(OneRepMax, AllFormulasHoldsEveryFormulaInOrder) {
    const QMap<F, double> all = OneRepMax::allFormulas(5, 100);
    // QMap sorts by key, so this holds only while the enum's values rise in the same order as
    // oneRepMaxFormulas().
    EXPECT_EQ(all.keys(), oneRepMaxFormulas());
    EXPECT_NEAR(all.value(F::wathen), 116.583, kOneRepMaxNear);
    EXPECT_NEAR(all.value(F::brzycki), 112.5, kOneRepMaxNear);
}

TEST(OneRepMax, FormulaTextsAndCitations) {
    EXPECT_EQ(oneRepMaxFormulas(), (QList<F>{F::epley, F::brzycki, F::lombardi, F::oconner, F::wathen}));
    const char* labels[] = {"Epley", "Brzycki", "Lombardi", "O'Conner", "Wathen"};
    const char* keys[] = {"epley_1985", "brzycki_1993", "lombardi_1989", "oconner_1989", "wathen_1994"};
    const int years[] = {1985, 1993, 1989, 1989, 1994};
    for (F f : oneRepMaxFormulas()) {
        // The enum value indexes the tables above, which must therefore follow the enum's order
        // from 0. A formula inserted in the middle shifts every later row.
        const int i = static_cast<int>(f);
        EXPECT_EQ(oneRepMaxFormulaLabel(f), QString::fromUtf8(labels[i]));
        const SourceRef& s = oneRepMaxCitation(f);
        EXPECT_EQ(s.key, QString::fromUtf8(keys[i]));
        EXPECT_EQ(s.year, years[i]);
        EXPECT_FALSE(s.authors.isEmpty());
        EXPECT_FALSE(s.doi);
        EXPECT_FALSE(s.pmid);
    }
    EXPECT_EQ(oneRepMaxFormulaDescription(F::wathen),
              QStringLiteral("Exponential form. Often predicts highest of this set in the 5\u201312 rep range."));
    EXPECT_EQ(oneRepMaxCitation(F::brzycki).publication,
              QStringLiteral("Journal of Physical Education, Recreation & Dance, 64(1), 88-90"));
    EXPECT_EQ(oneRepMaxCitation(F::brzycki).note, QStringLiteral("Not PubMed-indexed. No PMID."));
}

TEST(OneRepMax, FormulasAreStoredByTheirMemberNames) {
    const char* names[] = {"epley", "brzycki", "lombardi", "oconner", "wathen"};
    for (F f : oneRepMaxFormulas()) {
        const QString name = QString::fromUtf8(names[static_cast<int>(f)]);
        EXPECT_EQ(oneRepMaxFormulaName(f), name);
        // Name and formula must convert both ways without loss. The names differ from the labels:
        // "oconner" against "O'Conner".
        EXPECT_EQ(oneRepMaxFormulaByName(name), f);
    }
    // Names are matched exactly: a label or another spelling is no formula.
    for (const char* other : {"Epley", "O'Conner", "", " epley"}) {
        EXPECT_FALSE(oneRepMaxFormulaByName(QString::fromUtf8(other))) << other;
    }
}

}  // namespace
}  // namespace tvl
