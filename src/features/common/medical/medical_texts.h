#pragma once

// The texts of the medical record, kept apart from its widgets: dates in the English forms it uses and an entry's
// details line.

#include "data/repositories/health/health_repository.h"

#include <QDate>
#include <QString>

#include <optional>

namespace tvl {

// "March 2021".
QString monthAndYear(const QDate& date);
// "2021-03-07".
QString isoDay(const QDate& date);
// What the details line of an entry's row says, in order: that it is no longer current, since when, the dose, the
// times of day and, when there are times and not every day is ticked, the days. Joined by " · "; empty when nothing
// applies.
QString entryDetailsLine(const HealthEntry& entry, const std::optional<MedicationSchedule>& schedule);

}  // namespace tvl
