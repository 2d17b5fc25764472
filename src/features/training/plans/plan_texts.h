#pragma once

// The short texts the plan list and the plan editor show about a plan, a day and a planned exercise. Plain
// functions of their input, so the screens and their tests share one source of each wording.

#include "data/repositories/training/plan_repository.h"
#include "domain/units/measurement_display.h"

#include <QList>
#include <QString>

namespace tvl {

// "1 set", "3 sets".
QString countedWord(int count, const QString& word);
// "3 training days, 4 rest": the word rest never takes a plural.
QString trainingDaysSummary(int trainingDays, int restDays);
// The plan card's second line for a loaded detail: "No days yet" or trainingDaysSummary.
QString planDaysLine(const PlanDetail& detail);
// ... for a plan of `days` days, `trainingDays` of them training days.
QString planDaysLine(int days, int trainingDays);
// "Rest" for a rest day, else "12 working sets".
QString dayWorkingSetsText(const PlannedDay& day);
// "2 warm-ups + 4 × 8 @ 60 kg", "8–10 · 8–10 · 6", "no sets prescribed"; loads in `load`'s unit.
QString prescriptionSummary(const QList<WorkoutSetPrescription>& prescriptions, const MeasurementDisplay& load);
// The label over a group of two or more exercises, from the first one's group kind: "SUPERSET — 2 exercises, no
// rest between them", "CIRCUIT — 3 exercises", "GIANT SET — 4 exercises" or "GROUPED".
QString groupBlockLabel(const QList<PlannedExercise>& group);
// The delete question's text: the name in double quotes, how many days go with it, and that logged sessions stay.
QString deletePlanMessage(const QString& planName, int liveDays);
// What an empty plan says in place of its days.
QString noDaysHint();

}  // namespace tvl
