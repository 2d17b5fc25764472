#pragma once

// The values each kind of figure can plausibly take, in its canonical unit, kept here once so that every screen
// that takes such a figure refuses the same ones. A figure outside its range is a slip of the keyboard (9999 for
// 99.9, a weight typed in the wrong unit, 99,999 servings), so the screens refuse it where it is typed, with the
// reason beside the field, rather than storing it and basing totals and estimates on it.

#include <QString>

#include <optional>

namespace tvl {

struct PlausibleRange {
    double min;
    double max;
    constexpr bool contains(double value) const { return value >= min && value <= max; }
};

// --- the body ---------------------------------------------------------------------------------------------------
// Standing height in centimetres: from the shortest to the tallest adults on record, with room on both sides.
inline constexpr PlausibleRange kHeightCmRange{50.0, 272.0};
// Body weight in kilograms: from a small child to the heaviest people on record.
inline constexpr PlausibleRange kBodyMassKgRange{10.0, 650.0};
// An adult's body weight in kilograms, for the equations made for adults (BMI, resting energy, body fat).
inline constexpr PlausibleRange kAdultBodyMassKgRange{20.0, 650.0};
// A circumference of the body (neck, arm, waist, hips) in centimetres.
inline constexpr PlausibleRange kBodyCircumferenceCmRange{5.0, 300.0};
// A share of the body, such as body fat or blood oxygen, in per cent.
inline constexpr PlausibleRange kBodyPercentRange{1.0, 100.0};

// The range of a measurement of `quantityKind` ("mass", "length", "percent"), or none for kinds without one.
inline std::optional<PlausibleRange> measurementRange(const QString& quantityKind) {
    if (quantityKind == QLatin1String("mass")) return kBodyMassKgRange;
    if (quantityKind == QLatin1String("length")) return kBodyCircumferenceCmRange;
    if (quantityKind == QLatin1String("percent")) return kBodyPercentRange;
    return std::nullopt;
}

// --- food and drink (per entry of the diary) ----------------------------------------------------------------------
// Servings of one food in one entry.
inline constexpr PlausibleRange kServingsRange{0.0, 100.0};
// Grams of one food in one entry: a large pot of stew.
inline constexpr PlausibleRange kEntryGramsRange{0.0, 10000.0};
// Energy in kcal and each macro in grams of one quick entry.
inline constexpr PlausibleRange kEntryEnergyKcalRange{0.0, 10000.0};
inline constexpr PlausibleRange kEntryMacroGramsRange{0.0, 1000.0};
// Millilitres of one drink, and of a day's water goal.
inline constexpr PlausibleRange kDrinkMlRange{0.0, 5000.0};
inline constexpr PlausibleRange kWaterGoalMlRange{0.0, 20000.0};

// --- daily targets ------------------------------------------------------------------------------------------------
// Energy in kcal and each macro in grams for a whole day.
inline constexpr PlausibleRange kDailyEnergyKcalRange{0.0, 20000.0};
inline constexpr PlausibleRange kDailyMacroGramsRange{0.0, 2000.0};

}  // namespace tvl
