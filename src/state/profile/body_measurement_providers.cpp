/*
 * Feeds the primary profile's measurement tracks into a map of latest readings. The tracks restart
 * when the profile's uuid or the repository changes, and the map is worked out again from the new
 * track value.
 */
#include "state/profile/body_measurement_providers.h"

#include "data/repositories/body_figures.h"
#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"

namespace tvl {

const Provider<std::shared_ptr<ProgressRepository>> measurementRepositoryProvider(
    "measurementRepositoryProvider",
    [](Ref& ref) { return std::make_shared<ProgressRepository>(ref.watch(databaseProvider), randomUuids()); });

const StreamProvider<QList<MeasurementTrack>> measurementTracksProvider("measurementTracksProvider", [](Ref& ref) {
    const std::optional<QString> uuid = ref.watch(primaryProfileUuidProvider);
    // The empty list is sent as data, so without a profile the tracks do not stay in the loading
    // state.
    if (!uuid) return Stream<QList<MeasurementTrack>>::just({});
    const QDate today = ref.read(clockProvider)->today();
    // The range has no start, so a reading counts however old it is.
    return Stream<QList<MeasurementTrack>>::from(
        ref.watch(measurementRepositoryProvider)->watchTracks(*uuid, DateRange(std::nullopt, today)));
});

const Provider<QMap<QString, double>> latestMeasurementsProvider("latestMeasurementsProvider", [](Ref& ref) {
    const AsyncValue<QList<MeasurementTrack>>& tracks = ref.watch(measurementTracksProvider);
    if (!tracks.hasData()) return QMap<QString, double>();
    return latestMeasurementsOf(tracks.value());
});

}  // namespace tvl
