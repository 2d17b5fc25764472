#pragma once

// Laboratory panels of the primary profile, for the lab screens.

#include "data/repositories/health/lab_repository.h"
#include "platform/reactive/provider_scope.h"

#include <memory>

namespace tvl {

extern const Provider<std::shared_ptr<LabRepository>> labRepositoryProvider;
// The primary profile's live panels, latest sample first, each with its live results; one empty list while there is
// no primary profile.
extern const StreamProvider<QList<LabPanelDetail>> labPanelsProvider;
// One panel with its live results, by panel uuid.
extern const ProviderFamily<QString, StreamProvider<std::optional<LabPanelDetail>>> labPanelProvider;

}  // namespace tvl
