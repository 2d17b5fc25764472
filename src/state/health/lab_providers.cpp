/*
 * Gives the lab screens live panels in two ways. The list depends on the primary profile and is
 * built again when that changes, while a single panel is looked up by its uuid alone and does not
 * consult the profile. Both read through one repository, which is replaced with the database.
 */
#include "state/health/lab_providers.h"

#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"

namespace tvl {

const Provider<std::shared_ptr<LabRepository>> labRepositoryProvider("labRepositoryProvider", [](Ref& ref) {
    return std::make_shared<LabRepository>(ref.watch(databaseProvider), randomUuids());
});

const StreamProvider<QList<LabPanelDetail>> labPanelsProvider("labPanelsProvider", [](Ref& ref) {
    const std::optional<QString> profile = ref.watch(primaryProfileUuidProvider);
    if (!profile) return Stream<QList<LabPanelDetail>>::just({});
    return Stream<QList<LabPanelDetail>>::from(ref.watch(labRepositoryProvider)->watchPanelDetails(*profile));
});

const ProviderFamily<QString, StreamProvider<std::optional<LabPanelDetail>>> labPanelProvider(
    [](const QString& panelUuid) {
        // The uuid is captured by value because the inner function runs later, and again at each
        // rebuild.
        return std::make_unique<StreamProvider<std::optional<LabPanelDetail>>>(
            "labPanelProvider", [panelUuid](Ref& ref) {
                return Stream<std::optional<LabPanelDetail>>::from(
                    ref.watch(labRepositoryProvider)->watchPanel(panelUuid));
            });
    });

}  // namespace tvl
