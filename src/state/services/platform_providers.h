#pragma once

// The program's one clock and its one set of platform services. The start-up uses the system's; tests override
// both (a ManualClock, ScriptedPlatformServices) before anything reads them.

#include "platform/clock/clock.h"
#include "platform/reactive/provider_scope.h"
#include "platform/services/platform_services.h"

#include <memory>

namespace tvl {

extern const Provider<std::shared_ptr<const Clock>> clockProvider;
extern const Provider<std::shared_ptr<PlatformServices>> platformServicesProvider;

}  // namespace tvl
