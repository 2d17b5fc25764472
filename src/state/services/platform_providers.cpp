#include "state/services/platform_providers.h"

namespace tvl {

const Provider<std::shared_ptr<const Clock>> clockProvider("clockProvider", [](Ref&) { return systemClock(); });

}  // namespace tvl
