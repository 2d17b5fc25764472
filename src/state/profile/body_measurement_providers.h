#pragma once

// The primary profile's measurement tracks and its latest readings, for the screens that start from what was
// last measured (the body calculators).

#include "data/repositories/progress_repository.h"
#include "platform/reactive/provider_scope.h"

#include <QMap>

#include <memory>

namespace tvl {

extern const Provider<std::shared_ptr<ProgressRepository>> measurementRepositoryProvider;
// The switched-on tracks of the primary profile with every reading; an empty list without a profile.
extern const StreamProvider<QList<MeasurementTrack>> measurementTracksProvider;
// Built-in key -> the latest reading in its canonical unit ("weight" in kilograms, "body_fat" in per cent,
// "neck", "waist" and "hips" in centimetres); empty while the tracks load and when they failed to load.
extern const Provider<QMap<QString, double>> latestMeasurementsProvider;

}  // namespace tvl
