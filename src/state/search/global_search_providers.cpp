/*
 * Builds the search repository over the current database and decides from the stored workspace
 * mode whether clients belong in the results.
 */
#include "state/search/global_search_providers.h"

#include "state/database/database_providers.h"
#include "state/settings/settings_providers.h"

namespace tvl {

const Provider<std::shared_ptr<GlobalSearchRepository>> globalSearchRepositoryProvider(
    "globalSearchRepositoryProvider",
    [](Ref& ref) { return std::make_shared<GlobalSearchRepository>(ref.watch(databaseProvider)); });

bool searchIncludesClients(ProviderScope& scope) {
    const std::optional<WorkspaceMode> mode = scope.read(storedWorkspaceModeProvider);
    // An empty optional differs from any value, so no row gives true.
    return mode != WorkspaceMode::individual;
}

}  // namespace tvl
