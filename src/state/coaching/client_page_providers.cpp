/*
 * Defines the on/off choice and, for each client uuid, a stream provider over that client's health
 * entries.
 */
#include "state/coaching/client_page_providers.h"

#include "state/profile/profile_providers.h"

namespace tvl {

const NotifierProvider<ShowFormerClients> showFormerClientsProvider("showFormerClientsProvider");

const ProviderFamily<QString, StreamProvider<QList<HealthEntry>>> clientHealthEntriesProvider(
    [](const QString& clientUuid) {
        // The uuid is captured by value because the provider keeps the inner function after this
        // reference is gone.
        return std::make_unique<StreamProvider<QList<HealthEntry>>>(
            "clientHealthEntriesProvider", [clientUuid](Ref& ref) {
                return Stream<QList<HealthEntry>>::from(ref.watch(healthRepositoryProvider)->watchForClient(clientUuid));
            });
    });

}  // namespace tvl
