#pragma once

// Turns a stored canonical value of one quantity kind into the text a screen shows, and an entered value back into
// the canonical unit, for one unit system.

#include "domain/units/units.h"

#include <QString>

#include <optional>

namespace tvl {

class MeasurementDisplay {
public:
    // quantityKind is a measurement definition's kind ("mass", "length", "distance" (canonical km),
    // "temperature" (°C), "glucose" (mmol/L), "percent", "heartRate", ...), matched exactly and case-sensitively;
    // canonicalUnit is the label of the stored unit ("kg"), shown unchanged in metric.
    MeasurementDisplay(QString quantityKind, QString canonicalUnit, UnitSystem system,
                       std::optional<int> decimalsOverride = std::nullopt);
    // Loads and body weights: kind "mass", unit "kg".
    static MeasurementDisplay forMass(UnitSystem system, std::optional<int> decimalsOverride = std::nullopt);

    const QString& quantityKind() const { return quantityKind_; }
    const QString& canonicalUnit() const { return canonicalUnit_; }
    UnitSystem system() const { return system_; }
    std::optional<int> decimalsOverride() const { return decimalsOverride_; }

    // canonicalUnit in metric; the kind's US label ("lb", "in", "mi", "°F", "mg/dL") otherwise, or canonicalUnit
    // for kinds that are not converted.
    QString unitLabel() const;
    // Canonical value -> display unit, and back (both the identity in metric and for unconverted kinds).
    double toDisplay(double canonical) const;
    double toCanonical(double display) const;
    // decimalsOverride when present, else the kind's: 1, 2 for distance, 0 for glucose in US customary and for
    // heartRate, bloodPressure, count and duration.
    int decimals() const;

    // The display value of a canonical value, without unit: "72", "72.3", "-0".
    QString format(double canonical) const;
    // format, a space and unitLabel, trimmed as a whole: "72 kg".
    QString formatWithUnit(double canonical) const;
    // A change between two canonical values ("+1.8 °F", "−1.3 kg", "0 kg"); temperature changes are converted
    // without the 32-degree offset. Not trimmed: with an empty label it ends in a space.
    QString formatDelta(double canonicalChange) const;
    // A value already in the display unit with decimals() places, trailing zeros and a bare point removed.
    QString trim(double display) const;

    bool operator==(const MeasurementDisplay&) const = default;

private:
    QString quantityKind_;
    QString canonicalUnit_;
    UnitSystem system_;
    std::optional<int> decimalsOverride_;
};

}  // namespace tvl
