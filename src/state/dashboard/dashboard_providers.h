#pragma once

// The Today screen's layout for the primary profile.

#include "data/repositories/dashboard/dashboard_repository.h"
#include "platform/reactive/provider_scope.h"

#include <memory>

namespace tvl {

extern const Provider<std::shared_ptr<DashboardRepository>> dashboardRepositoryProvider;
// The primary profile's layout; the default while there is no primary profile.
extern const StreamProvider<DashboardLayout> dashboardLayoutProvider;

}  // namespace tvl
