#include "domain/units/units.h"

#include "platform/text/number_format.h"

#include <cmath>
#include <limits>

namespace tvl {
namespace {

int wholeFeet(double inches) {
    const double feet = std::floor(inches / 12);
    // Converting NaN or an out-of-range double to int is undefined; a real height never gets there, bad input might.
    if (std::isnan(feet)) return 0;
    if (feet <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    if (feet >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(feet);
}

}  // namespace

int Length::feetPart() const { return wholeFeet(cm_ / kCentimetresPerInch); }

double Length::inchesPart() const { return cm_ / kCentimetresPerInch - feetPart() * 12.0; }

FeetInches Length::roundedFeetInches() const {
    // Rounding only the remainder would turn 11.96 inches into 12.0 beside the same whole feet.
    const double totalInches = UnitRounding::toPlaces(cm_ / kCentimetresPerInch);
    const int feet = wholeFeet(totalInches);
    // The subtraction leaves binary noise (70.9 - 60 = 10.900000000000006); round it off again.
    return {feet, UnitRounding::toPlaces(totalInches - feet * 12.0)};
}

double UnitRounding::defaultLoadIncrement(UnitSystem system) { return system == UnitSystem::metric ? 2.5 : 5.0; }

double UnitRounding::toPlaces(double value) { return roundShortestHalfAwayFromZero(value, 1); }

}  // namespace tvl
