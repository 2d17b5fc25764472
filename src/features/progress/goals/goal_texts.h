#pragma once

// What the goal screens say about a goal: its values in the user's units, how far along it is, when it is due,
// and how reached goals are listed on the trophy page. Plain functions over the goal row, the unit system and
// today's date, so the cards and the page only lay them out.

#include "domain/units/measurement_display.h"
#include "profile_tables.g.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace tvl {

// The display a goal's stored unit is shown through: "kg"/"lb" as mass, "cm"/"in" as length, "km"/"mi" as
// distance, "°C"/"°F" as temperature, "%" as percent, any other text as a count in that text, none without a unit.
std::optional<MeasurementDisplay> goalDisplayFor(const std::optional<QString>& unit, UnitSystem system);
// A stored value as the card shows it: "187.4 lb", "12 reps"; without a display one decimal, a trailing ".0"
// dropped.
QString goalValueText(double value, const std::optional<QString>& unit, UnitSystem system);
// One decimal with a trailing ".0" dropped: "82.5", "80", "-3".
QString oneDecimalText(double value);

// How far from start to target the current value has come, 0 to 1; none when a value is missing. A goal whose
// start equals its target is 1 when achieved and 0 otherwise.
std::optional<double> goalProgress(const UserGoal& goal);

// The colour a due label is drawn in.
enum class DueTone { success, warning, muted };

// "done", "3d over", "due today", "12d left", "2 months left"; none without a target date. Days are local
// calendar days from `today` to the target date's local day.
std::optional<QString> dueLabel(const UserGoal& goal, QDate today);
DueTone dueTone(const UserGoal& goal, QDate today);

// The accessibility text of a card's progress bar: "Waist, 50 per cent" or "Waist, progress unknown".
QString progressAccessibleText(const QString& title, std::optional<double> fraction);

// One year of reached goals on the trophy page, or the goals whose achievement has no date (`year` none).
struct TrophyGroup {
    std::optional<int> year;
    QList<UserGoal> goals;
    bool operator==(const TrophyGroup&) const = default;
};

// The achieved goals of `goals`, latest achievement first, grouped by the local year of the achievement: latest
// year first, the goals without a date last.
QList<TrophyGroup> trophyGroups(const QList<UserGoal>& goals);
// "One goal reached." or "3 goals reached.".
QString trophyCountText(qsizetype count);
// The year, or "Date not recorded".
QString trophyGroupHeading(const TrophyGroup& group);
// "reached 16 h · on 3 March 2026 · 1 days after setting it": the target as stored (not converted), the long
// date of the achievement, and the whole local days since the goal was set when there are any.
QString trophyDetail(const UserGoal& goal);

// "3 March 2026".
QString longDayText(QDate date);

}  // namespace tvl
