#pragma once

// The texts of a finished workout's summary: its length, the personal records it set and what was done exercise
// by exercise. Pure: no widgets, no database.

#include "data/repositories/training/workout_repository.h"
#include "domain/units/measurement_display.h"

#include <QList>
#include <QString>

namespace tvl {

// The summary's length in whole minutes: the corrected length when there is one, else the elapsed time.
qint64 summaryMinutes(const SessionDetail& detail, qint64 nowMs);

// "heaviest set", "most reps", "most volume", "estimated 1RM".
QString recordKindLabel(RecordKind kind);
// The records panel's heading: "First time logged" when nothing was broken, else "1 personal record" or
// "3 personal records".
QString recordsHeading(const QList<NewRecord>& records);
// One broken record: "Bench press — most reps 12 (was 10)", "Squat — estimated 1RM 102.5 kg (was 100)".
QString brokenRecordText(const NewRecord& record, const MeasurementDisplay& mass);
// The exercises that set a record for the first time, each once in order of appearance, with the sentence after
// them; empty when every record was broken.
QString firstRecordsText(const QList<NewRecord>& records);

// The working sets of one exercise as one line ("80×5, 80×5, 12"), each set's figures joined by " · "; empty when
// it has no working set with a figure.
QString exerciseLineText(const SessionExercise& exercise, const MeasurementDisplay& mass,
                         const MeasurementDisplay& distance);

}  // namespace tvl
