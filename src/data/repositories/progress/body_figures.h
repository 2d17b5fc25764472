#pragma once

// The body figures of a profile from its stored details and latest readings: what the Progress header, the profile
// screen and the body calculators show.

#include "data/repositories/progress/progress_repository.h"
#include "domain/body/body_snapshot.h"

#include <QDate>
#include <QMap>

#include <optional>

namespace tvl {

// Built-in key -> the newest reading's value (canonical unit), for every track whose definition has a key and a
// reading; a later track with the same key replaces an earlier one.
QMap<QString, double> latestMeasurementsOf(const QList<MeasurementTrack>& tracks);

// The snapshot inputs of `profile` on `today`: age from the birth date, weight and body fat from the latest
// readings, height, sex, and the stored equation and activity level (Mifflin-St Jeor and moderate when the stored
// names are unknown). No profile gives the inputs of nobody: nothing known, sex unspecified.
BodySnapshotInputs bodySnapshotInputsOf(const std::optional<UserProfile>& profile,
                                        const QMap<QString, double>& latest, const QDate& today);

BiologicalSex biologicalSexOf(SexValue sex);

}  // namespace tvl
