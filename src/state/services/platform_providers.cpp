/*
 * Creates the system clock and the system's platform services, the base on which other providers
 * build by watching these two.
 */
#include "state/services/platform_providers.h"

namespace tvl {

const Provider<std::shared_ptr<const Clock>> clockProvider("clockProvider", [](Ref&) { return systemClock(); });

const Provider<std::shared_ptr<PlatformServices>> platformServicesProvider(
    "platformServicesProvider",
    [](Ref&) -> std::shared_ptr<PlatformServices> { return std::make_shared<SystemPlatformServices>(); });

}  // namespace tvl
