#pragma once

// The texts of the Train page and the start flow, worked out from rows alone: how long ago the open workout
// started, how a finished workout is listed, what the plans and library cards say and how a plan day reads.
// Pure: no widgets, no database.

#include "data/repositories/training/plan_repository.h"
#include "training_tables.g.h"

#include <QList>
#include <QString>

#include <optional>

namespace tvl {

// "a moment ago" under a minute (also for a start in the future), "1 minute ago", "59 minutes ago", then whole
// hours: "1 hour ago", "2 hours ago".
QString startedAgoText(qint64 elapsedMs);

// The length a finished workout is listed with, in whole minutes: the corrected length when the user gave one,
// otherwise from its start to its end (to its start while it has none).
qint64 historyMinutes(const WorkoutSession& session);
// "5 Mar 2025": the local day of `ms` without a leading zero, the English month and the year.
QString historyDateText(qint64 ms);
// A finished workout's title (its name, or its start date without one) and its line under it ("5 Mar 2025 · 45 min").
QString historyTitle(const WorkoutSession& session);
QString historySubtitle(const WorkoutSession& session);

// "Write out the days you train and the sets on each" without plans, else "2 plans, 1 active".
QString plansCardSubtitle(const QList<WorkoutPlan>& plans);
// "Searchable by what you call them" while the count is not known, else "873 movements, searchable by ...".
QString libraryCardSubtitle(std::optional<qint64> count);

// "3 exercises · 10 working sets", singular for one of either.
QString planDaySubtitle(const PlannedDay& day);
// The days of a plan one can train on: every day that is not a rest day, in the plan's order.
QList<PlannedDay> trainingDaysOf(const PlanDetail& detail);
// The plans as the start sheet lists them: active ones first, then by lower-cased name (plain character order).
QList<WorkoutPlan> plansForStartSheet(QList<WorkoutPlan> plans);

}  // namespace tvl
