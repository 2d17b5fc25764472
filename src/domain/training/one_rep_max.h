#pragma once

// The heaviest load a person could lift once, estimated from a set of several repetitions by one of five
// published equations. Each estimate carries its equation's citation and a caveat, so a screen can show where the
// figure comes from.

#include "domain/evidence/evidence.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace tvl {

enum class OneRepMaxFormula { epley, brzycki, lombardi, oconner, wathen };

// Every formula in declaration order.
const QList<OneRepMaxFormula>& oneRepMaxFormulas();
// The member name a profile stores its preferred formula by ("oconner").
QString oneRepMaxFormulaName(OneRepMaxFormula formula);
// The formula whose member name is exactly `name`; none for any other text.
std::optional<OneRepMaxFormula> oneRepMaxFormulaByName(const QString& name);
// The formula's display name ("O'Conner").
QString oneRepMaxFormulaLabel(OneRepMaxFormula formula);
// Its character, shown beside its result in the calculator.
QString oneRepMaxFormulaDescription(OneRepMaxFormula formula);
// The one work the formula comes from; attached to every estimate it makes.
const SourceRef& oneRepMaxCitation(OneRepMaxFormula formula);

class OneRepMax {
public:
    // Sets of more than this many reps say too little about a single maximal effort to estimate one.
    static constexpr qint64 kMaxReps = 30;
    // Above this many reps the caveat warns that the prediction error grows.
    static constexpr qint64 kReliableReps = 12;

    // None when the load is not above zero (or not a number) or the reps are outside 1..30. One rep is the
    // tested maximum itself, whatever the formula. Otherwise the formula's estimate, unrounded, when it is
    // finite and above zero.
    static std::optional<Estimated<double>> estimate(qint64 reps, double loadKg,
                                                     OneRepMaxFormula formula = OneRepMaxFormula::epley);
    // The value of every formula that gives an estimate, keyed (and so ordered) by formula; empty when none does.
    static QMap<OneRepMaxFormula, double> allFormulas(qint64 reps, double loadKg);
};

}  // namespace tvl
