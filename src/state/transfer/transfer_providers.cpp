/*
 * Makes the profile transfer repository from the watched database and a source of random uuids, as
 * one shared object.
 */
#include "state/transfer/transfer_providers.h"

#include "state/database/database_providers.h"

namespace tvl {

const Provider<std::shared_ptr<ProfileTransferRepository>> profileTransferRepositoryProvider(
    "profileTransferRepositoryProvider", [](Ref& ref) {
        return std::make_shared<ProfileTransferRepository>(ref.watch(databaseProvider), randomUuids());
    });

}  // namespace tvl
