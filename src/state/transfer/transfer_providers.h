#pragma once

// The profile package builder and import over the live database; built again whenever the database provider is.

#include "data/repositories/transfer/profile_transfer_repository.h"
#include "platform/reactive/provider_scope.h"

#include <memory>

namespace tvl {

extern const Provider<std::shared_ptr<ProfileTransferRepository>> profileTransferRepositoryProvider;

}  // namespace tvl
