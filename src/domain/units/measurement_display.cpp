#include "domain/units/measurement_display.h"

#include "platform/text/number_format.h"

#include <utility>

namespace tvl {
namespace {

enum class Kind { mass, length, distance, temperature, glucose, percent, whole, other };

Kind kindOf(const QString& name) {
    if (name == QLatin1String("mass")) return Kind::mass;
    if (name == QLatin1String("length")) return Kind::length;
    if (name == QLatin1String("distance")) return Kind::distance;
    if (name == QLatin1String("temperature")) return Kind::temperature;
    if (name == QLatin1String("glucose")) return Kind::glucose;
    if (name == QLatin1String("percent")) return Kind::percent;
    if (name == QLatin1String("heartRate") || name == QLatin1String("bloodPressure") ||
        name == QLatin1String("count") || name == QLatin1String("duration")) {
        return Kind::whole;
    }
    return Kind::other;
}

}  // namespace

MeasurementDisplay::MeasurementDisplay(QString quantityKind, QString canonicalUnit, UnitSystem system,
                                       std::optional<int> decimalsOverride)
    : quantityKind_(std::move(quantityKind)),
      canonicalUnit_(std::move(canonicalUnit)),
      system_(system),
      decimalsOverride_(decimalsOverride) {}

MeasurementDisplay MeasurementDisplay::forMass(UnitSystem system, std::optional<int> decimalsOverride) {
    return MeasurementDisplay(QStringLiteral("mass"), QStringLiteral("kg"), system, decimalsOverride);
}

QString MeasurementDisplay::unitLabel() const {
    if (system_ == UnitSystem::metric) return canonicalUnit_;
    switch (kindOf(quantityKind_)) {
        case Kind::mass: return QStringLiteral("lb");
        case Kind::length: return QStringLiteral("in");
        case Kind::distance: return QStringLiteral("mi");
        case Kind::temperature: return QStringLiteral("°F");
        case Kind::glucose: return QStringLiteral("mg/dL");
        case Kind::percent:
        case Kind::whole:
        case Kind::other: break;
    }
    return canonicalUnit_;
}

double MeasurementDisplay::toDisplay(double v) const {
    if (system_ == UnitSystem::metric) return v;
    switch (kindOf(quantityKind_)) {
        case Kind::mass: return v / kKilogramsPerPound;
        case Kind::length: return v / kCentimetresPerInch;
        case Kind::distance: return (v * 1000) / kMetresPerMile;
        case Kind::temperature: return v * 9 / 5 + 32;
        case Kind::glucose: return v * kMgPerDlPerMmolPerL;
        case Kind::percent:
        case Kind::whole:
        case Kind::other: break;
    }
    return v;
}

double MeasurementDisplay::toCanonical(double x) const {
    if (system_ == UnitSystem::metric) return x;
    switch (kindOf(quantityKind_)) {
        case Kind::mass: return x * kKilogramsPerPound;
        case Kind::length: return x * kCentimetresPerInch;
        case Kind::distance: return (x * kMetresPerMile) / 1000;
        case Kind::temperature: return (x - 32) * 5 / 9;
        case Kind::glucose: return x / kMgPerDlPerMmolPerL;
        case Kind::percent:
        case Kind::whole:
        case Kind::other: break;
    }
    return x;
}

int MeasurementDisplay::decimals() const {
    if (decimalsOverride_) return *decimalsOverride_;
    switch (kindOf(quantityKind_)) {
        case Kind::distance: return 2;
        case Kind::glucose: return system_ == UnitSystem::metric ? 1 : 0;
        case Kind::whole: return 0;
        case Kind::mass:
        case Kind::length:
        case Kind::temperature:
        case Kind::percent:
        case Kind::other: break;
    }
    return 1;
}

QString MeasurementDisplay::format(double canonical) const { return trim(toDisplay(canonical)); }

QString MeasurementDisplay::formatWithUnit(double canonical) const {
    return (format(canonical) + QLatin1Char(' ') + unitLabel()).trimmed();
}

QString MeasurementDisplay::formatDelta(double canonicalChange) const {
    // A difference has no offset to carry over, so it is scaled, never shifted.
    double change = canonicalChange;
    if (system_ != UnitSystem::metric) {
        switch (kindOf(quantityKind_)) {
            case Kind::mass: change = canonicalChange / kKilogramsPerPound; break;
            case Kind::length: change = canonicalChange / kCentimetresPerInch; break;
            case Kind::distance: change = canonicalChange * 1000 / kMetresPerMile; break;
            case Kind::glucose: change = canonicalChange * kMgPerDlPerMmolPerL; break;
            case Kind::temperature: change = canonicalChange * 9 / 5; break;
            case Kind::percent:
            case Kind::whole:
            case Kind::other: break;
        }
    }
    return formatSignedChange(change, decimals()) + QLatin1Char(' ') + unitLabel();
}

QString MeasurementDisplay::trim(double display) const { return formatTrimmed(display, decimals()); }

}  // namespace tvl
