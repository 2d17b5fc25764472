#pragma once

#include "data/repositories/search/global_search_repository.h"
#include "platform/reactive/provider_scope.h"

#include <memory>

namespace tvl {

extern const Provider<std::shared_ptr<GlobalSearchRepository>> globalSearchRepositoryProvider;

// Whether a search includes coaching clients: everywhere but in the individual workspace mode (a settings row that
// has not loaded yet counts as not individual).
bool searchIncludesClients(ProviderScope& scope);

}  // namespace tvl
