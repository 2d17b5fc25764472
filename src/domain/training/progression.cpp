#include "domain/training/progression.h"

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

QString num(qint64 n) { return QString::number(n); }

// How often the bottom of the range was missed, counting the last performance: "once", "twice in a row",
// "3 times in a row".
QString missesInARow(qint64 misses) {
    if (misses <= 1) return QStringLiteral("once");
    if (misses == 2) return QStringLiteral("twice in a row");
    return num(misses) + QStringLiteral(" times in a row");
}

}  // namespace

ProgressionSuggestion ProgressionSuggestion::noHistory() {
    ProgressionSuggestion s;
    s.action = ProgressionAction::none;
    s.message = QStringLiteral("No previous performance to progress from.");
    return s;
}

double Progression::defaultLoadStepKg(UnitSystem system) {
    return system == UnitSystem::metric ? UnitRounding::defaultLoadIncrement(system)
                                        : Mass::lb(UnitRounding::defaultLoadIncrement(system)).kg();
}

double Progression::roundToStep(double value, double step) {
    if (!(step > 0)) return value;
    return std::round(value / step) * step;  // std::round takes halves away from zero
}

QString Progression::schemeNote(ProgressionScheme scheme) {
    switch (scheme) {
        case ProgressionScheme::none:
        case ProgressionScheme::linearLoad:
        case ProgressionScheme::doubleProgression:
        case ProgressionScheme::volumeProgression: return QString();
        case ProgressionScheme::percentageOfMax:
        case ProgressionScheme::rpeRegulated:
        case ProgressionScheme::topSetBackoff:
        case ProgressionScheme::custom: break;
    }
    return QStringLiteral(
        " (This exercise is set to a scheme this version does not work out, so the suggestion below is double "
        "progression.)");
}

ProgressionSuggestion Progression::repsOnly(const QList<PerformedSet>& done) {
    qint64 low = done.first().reps;
    for (const PerformedSet& s : done) low = std::min(low, s.reps);
    ProgressionSuggestion out;
    out.lastReps = low;
    if (low < kRepRangeTop) {
        out.action = ProgressionAction::increaseReps;
        out.message = QStringLiteral("Bodyweight movement \u2014 add a rep.");
        out.reps = low + 1;
    } else {
        out.action = ProgressionAction::hold;
        out.message = QStringLiteral(
            "Topped the rep range at bodyweight. Progress by adding load, slowing the tempo, or moving to a harder "
            "variation.");
        out.reps = low;
    }
    return out;
}

ProgressionSuggestion Progression::next(int priorMisses, int missesBeforeDeload, ProgressionScheme scheme,
                                        const QList<PerformedSet>& last, const MeasurementDisplay& mass,
                                        double deloadFraction, double loadStepKg) {
    QList<PerformedSet> done;
    for (const PerformedSet& s : last) {
        if (s.completed) done.append(s);
    }
    if (done.isEmpty()) return ProgressionSuggestion::noHistory();

    std::optional<double> topLoad;
    qint64 low = done.first().reps;
    for (const PerformedSet& s : done) {
        low = std::min(low, s.reps);
        if (s.loadKg && (!topLoad || *s.loadKg > *topLoad)) topLoad = s.loadKg;
    }
    if (!topLoad) return repsOnly(done);

    const double top = *topLoad;
    const double step = loadStepKg;
    const QString note = schemeNote(scheme);
    const QString increment = mass.formatWithUnit(step);

    ProgressionSuggestion out;
    out.lastLoadKg = top;
    out.lastReps = low;

    if (scheme == ProgressionScheme::linearLoad && low >= kRepRangeBottom) {
        out.action = ProgressionAction::increaseLoad;
        out.message = QStringLiteral("Met the target of ") + num(kRepRangeBottom) +
                      QStringLiteral(" on every set. Adding ") + increment + QStringLiteral(".") + note;
        out.loadKg = roundToStep(top + step, step);
        out.reps = kRepRangeBottom;
        return out;
    }
    if (scheme == ProgressionScheme::volumeProgression && low >= kRepRangeTop) {
        const qint64 sets = done.size();
        out.action = ProgressionAction::addSet;
        out.message = QStringLiteral("Hit ") + num(kRepRangeTop) + QStringLiteral(" reps on all ") + num(sets) +
                      QStringLiteral(" sets. Same weight, one more set.") + note;
        out.loadKg = top;
        out.reps = kRepRangeTop;
        out.sets = sets + 1;
        return out;
    }
    if (low < kRepRangeBottom) {
        out.reps = kRepRangeBottom;
        if (priorMisses + 1 < missesBeforeDeload) {
            out.action = ProgressionAction::hold;
            out.message = QStringLiteral("Came up short of ") + num(low) +
                          QStringLiteral(" reps against a target of ") + num(kRepRangeBottom) +
                          QStringLiteral(". Repeating the same weight before changing anything.") + note;
            out.loadKg = top;
            return out;
        }
        const double fraction = std::clamp(deloadFraction, 0.0, 1.0);
        const double lighter = roundToStep(top * (1 - fraction), step);
        out.action = ProgressionAction::deload;
        out.message = QStringLiteral("Missed the bottom of the range ") + missesInARow(priorMisses + 1) +
                      QStringLiteral(". Dropping to ") +
                      mass.formatWithUnit(lighter) + QStringLiteral(" to rebuild, rather than grinding.") + note;
        out.loadKg = lighter;
        return out;
    }
    if (low < kRepRangeTop) {
        out.action = ProgressionAction::increaseReps;
        out.message = QStringLiteral("Inside the ") + num(kRepRangeBottom) + QStringLiteral("\u2013") +
                      num(kRepRangeTop) + QStringLiteral(" range. Same weight, one more rep before the load goes up.") +
                      note;
        out.loadKg = top;
        out.reps = low + 1;
        return out;
    }
    out.action = ProgressionAction::increaseLoad;
    out.message = QStringLiteral("Hit ") + num(kRepRangeTop) + QStringLiteral(" reps on every set. Adding ") +
                  increment + QStringLiteral(" and starting again at ") + num(kRepRangeBottom) + QStringLiteral(".") +
                  note;
    out.loadKg = roundToStep(top + step, step);
    out.reps = kRepRangeBottom;
    return out;
}

}  // namespace tvl
