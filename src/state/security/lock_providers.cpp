#include "state/security/lock_providers.h"

namespace tvl {

const Provider<std::shared_ptr<SecureStorage>> secureStorageProvider(
    "secureStorageProvider", [](Ref&) -> std::shared_ptr<SecureStorage> { return std::make_shared<KeychainSecureStorage>(); });

const Provider<std::shared_ptr<AppLock>> appLockProvider("appLockProvider", [](Ref& ref) {
    return std::make_shared<AppLock>(ref.watch(secureStorageProvider));
});

const Provider<std::shared_ptr<LockThrottle>> lockThrottleProvider("lockThrottleProvider", [](Ref& ref) {
    return std::make_shared<LockThrottle>(ref.watch(secureStorageProvider));
});

const NotifierProvider<LockState> lockedProvider("lockedProvider");

}  // namespace tvl
