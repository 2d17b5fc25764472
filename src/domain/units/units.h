#pragma once

// The unit vocabulary of the program. Every quantity is stored in one canonical metric unit and converted only
// when it is entered or shown, so switching the unit system never changes a recorded value.

namespace tvl {

// Only `metric` is ever tested for: anything else is treated as US customary.
enum class UnitSystem { metric, usCustomary };

inline constexpr double kKilogramsPerPound = 0.45359237;
inline constexpr double kGramsPerOunce = 28.349523125;
inline constexpr double kCentimetresPerInch = 2.54;
inline constexpr double kCentimetresPerFoot = 30.48;
inline constexpr double kMillilitresPerFluidOunce = 29.5735295625;  // US fluid ounce
inline constexpr double kMetresPerMile = 1609.344;
inline constexpr double kMgPerDlPerMmolPerL = 18.0156;  // blood glucose

// The conversions below are written in one fixed order (multiply, then divide) so that the same conversion made
// in two places agrees to the last bit.

// An amount of mass, held in kilograms. Pounds of a stored mass are kg() / kKilogramsPerPound.
class Mass {
public:
    constexpr explicit Mass(double kilograms = 0) : kg_(kilograms) {}
    static constexpr Mass grams(double g) { return Mass(g / 1000); }
    static constexpr Mass lb(double pounds) { return Mass(pounds * kKilogramsPerPound); }
    static constexpr Mass ounces(double oz) { return Mass(oz * kGramsPerOunce / 1000); }

    constexpr double kg() const { return kg_; }
    constexpr double ounces() const { return kg_ * 1000 / kGramsPerOunce; }

    constexpr bool operator==(const Mass&) const = default;

private:
    double kg_;
};

// A height split into whole feet and the inches left over.
struct FeetInches {
    int feet = 0;
    double inches = 0;
    constexpr bool operator==(const FeetInches&) const = default;
};

// A length, held in centimetres.
class Length {
public:
    constexpr explicit Length(double centimetres = 0) : cm_(centimetres) {}
    static constexpr Length metres(double m) { return Length(m * 100); }
    static constexpr Length inches(double in) { return Length(in * kCentimetresPerInch); }
    static constexpr Length feetInches(double feet, double in) {
        return Length(feet * kCentimetresPerFoot + in * kCentimetresPerInch);
    }

    constexpr double cm() const { return cm_; }
    // Whole feet, rounded down: floor(cm / 2.54 / 12); 0 for NaN, clamped to the int range.
    int feetPart() const;
    // The inches after feetPart(), not rounded (180 cm gives 10.866...).
    double inchesPart() const;
    // For showing a height: the total inches rounded to one place (UnitRounding::toPlaces) and only then split,
    // so the inches stay below 12 after rounding: 182.8 cm is 6' 0.0", never 5' 12.0".
    FeetInches roundedFeetInches() const;

    constexpr bool operator==(const Length&) const = default;

private:
    double cm_;
};

// A volume, held in millilitres.
class Volume {
public:
    constexpr explicit Volume(double millilitres = 0) : ml_(millilitres) {}
    static constexpr Volume fluidOunces(double floz) { return Volume(floz * kMillilitresPerFluidOunce); }

    constexpr double ml() const { return ml_; }
    constexpr double fluidOunces() const { return ml_ / kMillilitresPerFluidOunce; }

    constexpr bool operator==(const Volume&) const = default;

private:
    double ml_;
};

// A distance, held in metres.
class Distance {
public:
    constexpr explicit Distance(double metres = 0) : metres_(metres) {}
    static constexpr Distance km(double kilometres) { return Distance(kilometres * 1000); }
    static constexpr Distance miles(double mi) { return Distance(mi * kMetresPerMile); }

    constexpr double metres() const { return metres_; }

    constexpr bool operator==(const Distance&) const = default;

private:
    double metres_;
};

struct UnitRounding {
    UnitRounding() = delete;

    // The load step in the display unit: 2.5 (kg) in metric, 5 (lb) otherwise. As a canonical mass the US step
    // is Mass::lb(5), 2.26796185 kg.
    static double defaultLoadIncrement(UnitSystem system);

    // One decimal place, rounded from the shortest round-trip text with halves away from zero (0.15 -> 0.2,
    // -2.25 -> -2.3). NaN and infinities come back unchanged. Used for heights in inches and centimetres.
    static double toPlaces(double value);
};

}  // namespace tvl
