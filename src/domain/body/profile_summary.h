#pragma once

// The one-line description of a profile that the settings screen shows under the name.

#include "domain/units/units.h"

#include <QDate>
#include <QString>

#include <optional>

namespace tvl {

enum class StatedSex { male, female, unspecified };

struct ProfileFacts {
    std::optional<double> heightCm;
    std::optional<QDate> birthDate;
    StatedSex sex = StatedSex::unspecified;
    UnitSystem units = UnitSystem::metric;
    int activeHealthEntries = 0;
};

// Whole years from `birth` to `today`; someone born on 29 February has a birthday on 1 March in common years.
int ageInYears(const QDate& birth, const QDate& today);

// Height (in the profile's units), age, sex and the number of active medical entries, joined by " · ", leaving out
// what is not known: "180.0 cm · 26 years · Male · 1 medical entry".
QString profileSummary(const ProfileFacts& facts, const QDate& today);

}  // namespace tvl
