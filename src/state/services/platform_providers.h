#pragma once

// The program's one clock. The start-up uses the system's; tests override it with a ManualClock before anything
// reads it.

#include "platform/clock/clock.h"
#include "platform/reactive/provider_scope.h"

#include <memory>

namespace tvl {

extern const Provider<std::shared_ptr<const Clock>> clockProvider;

}  // namespace tvl
