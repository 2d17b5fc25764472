#pragma once

// The figures the Today cards write, worked out from values alone: the greeting, how long ago the last workout
// was and how long the open one has run, water amounts, the weekly balance, item counts, goal figures and which
// medications are due on a day. Pure: no widgets, no providers.

#include "domain/health/medication_schedule.h"
#include "domain/units/units.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace tvl {

// "Good morning, " for hours 0 to 11, "Good afternoon, " for 12 to 17, "Good evening, " for 18 to 23.
QString greetingPrefix(int hour);

// How long ago a workout started, in calendar days from the day it started to `today`: "today" (also for a start
// on a later day), "yesterday", "2 days ago" .. "13 days ago", then weeks rounded with halves away from zero:
// 14 to 17 days give "2 weeks ago", 18 days "3 weeks ago".
QString sessionAgeText(const QDateTime& startedAt, QDate today);

// How long an open workout has run, both parts truncated: "59 min" under an hour, else "1h 5m", "2h 0m". A start
// in the future counts as no time at all.
QString runningTimeText(qint64 elapsedMs);

// An amount of water stored in millilitres, rounded to whole millilitres first. Metric: "999 ml" below a litre,
// "2 L" for whole litres, else litres with one decimal ("1.3 L"). Otherwise US fluid ounces, rounded ("17 fl oz").
QString waterAmountText(double millilitres, UnitSystem system);

// The mean energy against the target: "+150 kcal vs target", "−100 kcal vs target" (U+2212). The sign follows the
// rounded difference, so a mean a fraction below the target reads "+0 kcal vs target".
QString weeklyBalanceText(double meanKcal, double targetKcal);

// "nothing logged", "1 item", "2 items".
QString itemCountText(qsizetype count);

// A goal's figures, each with one decimal and a trailing ".0" dropped: "72 / 70 kg", "72.5 / 70" without a unit.
QString goalFiguresText(double current, double target, const std::optional<QString>& unit);

// Whether the schedule has `day`'s weekday (bit 0 Monday .. bit 6 Sunday).
bool isDueOn(const MedicationSchedule& schedule, QDate day);
// The schedule's times of day in 24-hour form joined with ", " ("08:00, 20:00"), or "As needed" without times.
QString medicationTimesText(const MedicationSchedule& schedule);

}  // namespace tvl
