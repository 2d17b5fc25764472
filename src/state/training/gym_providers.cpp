/*
 * Follows the gyms, their summaries and one gym's detail as repository streams, and loads coverage
 * and the equipment catalogue as single reads. Coverage is tied to the detail stream, which makes
 * it follow equipment changes although it is no stream itself.
 */
#include "state/training/gym_providers.h"

#include "state/training/training_providers.h"

namespace tvl {

const StreamProvider<QList<Gym>> gymsProvider("gymsProvider", [](Ref& ref) {
    return Stream<QList<Gym>>::from(ref.watch(gymRepositoryProvider)->watchGyms());
});

const StreamProvider<QList<GymSummary>> gymSummariesProvider("gymSummariesProvider", [](Ref& ref) {
    return Stream<QList<GymSummary>>::from(ref.watch(gymRepositoryProvider)->watchGymSummaries());
});

const ProviderFamily<QString, StreamProvider<std::optional<GymDetail>>> gymDetailProvider([](const QString& gymUuid) {
    return std::make_unique<StreamProvider<std::optional<GymDetail>>>("gymDetailProvider", [gymUuid](Ref& ref) {
        return Stream<std::optional<GymDetail>>::from(ref.watch(gymRepositoryProvider)->watchDetail(gymUuid));
    });
});

const ProviderFamily<QString, FutureProvider<GymCoverage>> gymCoverageProvider([](const QString& gymUuid) {
    return std::make_unique<FutureProvider<GymCoverage>>("gymCoverageProvider", [gymUuid](Ref& ref) {
        // The value is dropped; the watch is there so that new detail loads the coverage again.
        // Without it the coverage would stay as first read.
        ref.watch(gymDetailProvider(gymUuid));
        return ref.watch(gymRepositoryProvider)->coverage(gymUuid);
    });
});

// Depends on the repository alone, so it is read again only when that is replaced.
const FutureProvider<QList<EquipmentType>> equipmentCatalogueProvider("equipmentCatalogueProvider", [](Ref& ref) {
    return ref.watch(gymRepositoryProvider)->equipmentCatalogue();
});

}  // namespace tvl
