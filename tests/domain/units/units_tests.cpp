/*
 * Checks conversion in Mass, Length, Volume and Distance, and the rounding in UnitRounding. Named
 * constructors turn an entered unit into the one the type works in, and getters turn it back.
 * Heights also split into feet and inches, either unrounded or with the total rounded to a tenth
 * first, and the checks of the second way lean on the one-decimal rounding that the last test pins
 * down.
 */
#include "platform/text/number_format.h"
#include "domain/units/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tvl {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Units, ConstructorsAndGettersConvertWithTheExactFactors) {
    const std::tuple<const char*, double, double> cases[] = {
        {"1500 g", Mass::grams(1500).kg(), 1.5},
        {"100 lb", Mass::lb(100).kg(), 45.359237},
        {"5 lb", Mass::lb(5).kg(), 2.26796185},
        {"1 oz", Mass::ounces(1).kg(), 0.028349523125},
        {"1 kg in oz", Mass(1).ounces(), 35.27396194958041},
        {"1.8 m", Length::metres(1.8).cm(), 180},
        {"10 in", Length::inches(10).cm(), 25.4},
        {"5 ft 11 in", Length::feetInches(5, 11).cm(), 180.34},
        {"8 fl oz", Volume::fluidOunces(8).ml(), 236.5882365},
        {"500 ml in fl oz", Volume(500).fluidOunces(), 16.9070113509215},
        {"5 km", Distance::km(5).metres(), 5000},
        {"1 mi", Distance::miles(1).metres(), 1609.344},
    };
    for (const auto& [what, actual, expected] : cases) {
        EXPECT_NEAR(actual, expected, 1e-9) << what;
    }
    // Entering pounds and showing them again gives back the number entered.
    EXPECT_DOUBLE_EQ(Mass::lb(187.5).kg() / kKilogramsPerPound, 187.5);
    // EXPECT_DOUBLE_EQ allows a few units in the last place, as multiplying and then dividing by a
    // factor may not restore every bit.
    EXPECT_DOUBLE_EQ(Mass::ounces(3.5).ounces(), 3.5);
    EXPECT_DOUBLE_EQ(Volume::fluidOunces(12).fluidOunces(), 12);
}

TEST(Units, HeightSplitsIntoWholeFeetAndUnroundedInches) {
    EXPECT_EQ(Length(180).feetPart(), 5);
    EXPECT_NEAR(Length(180).inchesPart(), 10.866141732283465, 1e-12);
    EXPECT_EQ(UnitRounding::toPlaces(Length(180).inchesPart()), 10.9);
    EXPECT_EQ(Length(152.4).feetPart(), 5);
    EXPECT_EQ(Length(30).feetPart(), 0);
    // Feet are floored, not cut towards zero: -10 cm is about -3.9 in, which lies in foot -1.
    EXPECT_EQ(Length(-10).feetPart(), -1);
    // Bad input must not reach an undefined double-to-int conversion.
    EXPECT_EQ(Length(kNaN).feetPart(), 0);
    // Values beyond the int range stop at its ends.
    EXPECT_EQ(Length(kInf).feetPart(), std::numeric_limits<int>::max());
    EXPECT_EQ(Length(-1e300).feetPart(), std::numeric_limits<int>::min());
}

TEST(Units, RoundedFeetAndInchesRoundTheTotalBeforeSplitting) {
    const std::tuple<double, int, double> cases[] = {
        {180, 5, 10.9},
        {182.8, 6, 0.0},    // 71.97 in: rounding only the remainder would show 5' 12.0"
        {182.88, 6, 0.0},   // exactly 72 in, whatever the division leaves in the last bit
        {182.75, 5, 11.9},  // 71.949 in
        {152.4, 5, 0.0},
        {30.4, 1, 0.0},  // 11.97 in
        {30, 0, 11.8},
        {0, 0, 0.0},
        {Length::feetInches(5, 11).cm(), 5, 11.0},
    };
    for (const auto& [cm, feet, inches] : cases) {
        EXPECT_EQ(Length(cm).roundedFeetInches(), (FeetInches{feet, inches})) << cm;
    }
    // Over every height a person can have, shown to a tenth of an inch, the inches stay below 12 and the parts
    // add up to the rounded total.
    for (int tenths = 0; tenths <= 30000; ++tenths) {
        // The counter is in tenths of a millimetre, so the loop covers 0 to 300 cm in steps of
        // 0.01 cm.
        const Length height(tenths / 100.0);
        const FeetInches parts = height.roundedFeetInches();
        ASSERT_GE(parts.inches, 0.0) << height.cm();
        ASSERT_LT(parts.inches, 12.0) << height.cm();
        ASSERT_LE(parts.inches, 11.9) << height.cm();
        ASSERT_NEAR(parts.feet * 12 + parts.inches, UnitRounding::toPlaces(height.cm() / 2.54), 1e-9) << height.cm();
        // The inches must already be rounded, or printing them to one decimal could still turn
        // 11.96 into 12.0.
        ASSERT_EQ(formatFixed(parts.inches, 1), formatFixed(UnitRounding::toPlaces(parts.inches), 1));
    }
}

TEST(Units, LoadIncrementIsTwoAndAHalfKilogramsOrFivePounds) {
    EXPECT_EQ(UnitRounding::defaultLoadIncrement(UnitSystem::metric), 2.5);
    EXPECT_EQ(UnitRounding::defaultLoadIncrement(UnitSystem::usCustomary), 5.0);
    EXPECT_NEAR(Mass::lb(UnitRounding::defaultLoadIncrement(UnitSystem::usCustomary)).kg(), 2.26796185, 1e-12);
}

// Rounding works on the shortest decimal text, not on the binary value: 0.15 is stored slightly
// below 0.15, and rounding that would give 0.1 where the text gives 0.2. Halves go away from zero,
// so -2.25 gives -2.3.
TEST(Units, ToPlacesRoundsTheShortestTextToOneDecimal) {
    const std::pair<double, double> cases[] = {
        {0.15, 0.2}, {-2.25, -2.3}, {2.25, 2.3}, {0.04, 0.0}, {72.96, 73.0}, {10.866141732283467, 10.9},
        {175.25, 175.3}, {-0.05, -0.1}, {1e300, 1e300},
    };
    for (const auto& [value, rounded] : cases) {
        EXPECT_EQ(UnitRounding::toPlaces(value), rounded) << value;
    }
    // NaN equals nothing, itself included, so it needs isnan.
    EXPECT_TRUE(std::isnan(UnitRounding::toPlaces(kNaN)));
    EXPECT_EQ(UnitRounding::toPlaces(kInf), kInf);
    EXPECT_EQ(UnitRounding::toPlaces(-kInf), -kInf);
}

}  // namespace
}  // namespace tvl
