#include "platform/utf8_text.h"
#include "domain/training/set_structure.h"

#include "platform/text/number_format.h"

#include <algorithm>
#include <cmath>

namespace tvl {
namespace {


// Reps land on whole numbers; halves go away from zero (std::lround), not to even.
int roundReps(double reps) { return static_cast<int>(std::lround(reps)); }

// The load of one set: a fraction of the top load, rounded to plates by itself so that rounding errors never add
// up from set to set.
std::optional<double> loadFor(const SetStructureRequest& request, double fraction) {
    if (!request.topLoadKg) return std::nullopt;
    const double load = *request.topLoadKg * fraction;
    if (request.plates) return request.plates->closestTo(load).totalKg;
    return load;
}

}  // namespace

QList<SetStructure> allSetStructures() {
    return {SetStructure::straight, SetStructure::pyramid, SetStructure::reversePyramid, SetStructure::dropSet,
            SetStructure::topBackoff};
}

QString setStructureLabel(SetStructure structure) {
    switch (structure) {
        case SetStructure::straight: return u8text("Straight sets");
        case SetStructure::pyramid: return u8text("Pyramid");
        case SetStructure::reversePyramid: return u8text("Reverse pyramid");
        case SetStructure::dropSet: return u8text("Drop set");
        case SetStructure::topBackoff: return u8text("Top set and back-offs");
    }
    return {};
}

QString setStructureDescription(SetStructure structure) {
    switch (structure) {
        case SetStructure::straight:
            return u8text("The same load and rep range every set. The default, and the one most programmes are built "
                        "from.");
        case SetStructure::pyramid:
            return u8text("Load rises and reps fall each set, working up to the heaviest set last.");
        case SetStructure::reversePyramid:
            return u8text("The heaviest set first, while you are freshest, then load comes off and reps go up.");
        case SetStructure::dropSet:
            return u8text("A working set taken to the prescribed reps, then the load cut and continued without rest.");
        case SetStructure::topBackoff: return u8text("One heavy set, then lighter sets for volume.");
    }
    return {};
}

QString SetPrescription::repsLabel() const {
    if (repsMin == repsMax) return QString::number(repsMin);
    return QString::number(repsMin) + QChar(u'\u2013') + QString::number(repsMax);
}

QString SetPrescription::toString() const {
    QString out = QStringLiteral("SetPrescription(") + QString::number(setNumber) + QStringLiteral(": ") + repsLabel();
    if (loadKg) out += QStringLiteral(" @ ") + formatFixed(*loadKg, 1) + QStringLiteral("kg");
    return out + QLatin1Char(')');
}

QList<SetPrescription> SetStructures::build(const SetStructureRequest& request) {
    const int n = request.sets;
    if (n < 1) return {};
    const int lo = std::max(request.repsMin, 1);
    const int hi = std::max(request.repsMax, lo);

    QList<SetPrescription> out;
    auto add = [&](int reps0, int reps1, double fraction, std::optional<QString> note = std::nullopt) {
        SetPrescription set;
        set.setNumber = static_cast<int>(out.size()) + 1;
        set.repsMin = reps0;
        set.repsMax = reps1;
        set.loadKg = loadFor(request, fraction);
        set.restSeconds = request.restSeconds;
        set.note = std::move(note);
        out.append(set);
        return &out.last();
    };
    // How far along the sets a 1-based set number is, 0 at the first and 1 at the last.
    auto progress = [n](int i, double single) {
        return n == 1 ? single : static_cast<double>(i - 1) / static_cast<double>(n - 1);
    };

    switch (request.structure) {
        case SetStructure::straight:
            for (int i = 1; i <= n; ++i) add(lo, hi, 1.0);
            break;
        case SetStructure::pyramid:
            for (int i = 1; i <= n; ++i) {
                const double t = progress(i, 1.0);
                const int reps = roundReps(hi - (hi - lo) * t);
                add(reps, reps, 0.75 + 0.25 * t);
            }
            break;
        case SetStructure::reversePyramid:
            for (int i = 1; i <= n; ++i) {
                const double t = progress(i, 0.0);
                const int reps = roundReps(lo + (hi - lo) * t);
                add(reps, reps, 0.75 + 0.25 * (1 - t));
            }
            break;
        case SetStructure::dropSet: {
            for (int i = 1; i <= n; ++i) add(lo, hi, 1.0);
            SetPrescription* drop = add(lo, hi, 0.75, u8text("Straight into the drop, no rest"));
            drop->restSeconds = 0;
            drop->isDrop = true;
            break;
        }
        case SetStructure::topBackoff:
            add(lo, lo, 1.0, u8text("Top set"));
            for (int i = 2; i <= n; ++i) add(lo, hi, 0.85, u8text("Back-off"));
            break;
    }
    return out;
}

QList<SetPrescription> SetStructures::warmUp(const std::optional<PlateRounding>& plates, double topLoadKg) {
    struct Step {
        double fraction;
        int reps;
    };
    static constexpr Step kSteps[] = {{0.5, 8}, {0.7, 5}, {0.85, 3}};

    QList<SetPrescription> out;
    for (const Step& step : kSteps) {
        double load = topLoadKg * step.fraction;
        if (plates) load = plates->closestTo(load).totalKg;
        // A warm-up as heavy as the top set is no warm-up; plate rounding makes that happen for light top loads.
        if (!(load < topLoadKg - kPlateToleranceKg)) continue;
        SetPrescription set;
        set.setNumber = static_cast<int>(out.size()) + 1;
        set.repsMin = step.reps;
        set.repsMax = step.reps;
        set.loadKg = load;
        set.restSeconds = 60;
        set.isWarmUp = true;
        out.append(set);
    }
    return out;
}

}  // namespace tvl
