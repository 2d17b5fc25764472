/*
 * Turns the primary profile into a live dashboard layout: the layout provider watches the
 * profile's uuid and then the repository's stream for it, so another profile or a reopened
 * database builds the stream again.
 */
#include "state/dashboard/dashboard_providers.h"

#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"

namespace tvl {

const Provider<std::shared_ptr<DashboardRepository>> dashboardRepositoryProvider(
    "dashboardRepositoryProvider",
    [](Ref& ref) { return std::make_shared<DashboardRepository>(ref.watch(databaseProvider), randomUuids()); });

const StreamProvider<DashboardLayout> dashboardLayoutProvider("dashboardLayoutProvider", [](Ref& ref) {
    const std::optional<QString> profile = ref.watch(primaryProfileUuidProvider);
    // Emits one value, so the screen does not wait for a profile.
    if (!profile) return Stream<DashboardLayout>::just(defaultDashboardLayout());
    return Stream<DashboardLayout>::from(ref.watch(dashboardRepositoryProvider)->watchLayout(*profile));
});

}  // namespace tvl
