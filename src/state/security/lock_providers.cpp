/*
 * Builds the app lock and its throttle over one shared secure storage, and holds the locked flag
 * apart from both. Overriding the storage provider therefore redirects the two together.
 */
#include "state/security/lock_providers.h"

#include "state/services/platform_providers.h"

namespace tvl {

const Provider<std::shared_ptr<SecureStorage>> secureStorageProvider(
    "secureStorageProvider", [](Ref& ref) { return ref.watch(platformServicesProvider)->secureStorage(); });

const Provider<std::shared_ptr<AppLock>> appLockProvider("appLockProvider", [](Ref& ref) {
    return std::make_shared<AppLock>(ref.watch(secureStorageProvider));
});

const Provider<std::shared_ptr<LockThrottle>> lockThrottleProvider("lockThrottleProvider", [](Ref& ref) {
    // The lambda owns a share of the clock, so the throttle can ask for the time long after this
    // function has returned.
    return std::make_shared<LockThrottle>(ref.watch(secureStorageProvider),
                                          [clock = ref.watch(clockProvider)] { return clock->nowMs(); });
});

const NotifierProvider<LockState> lockedProvider("lockedProvider");

}  // namespace tvl
