#pragma once

// The app lock's state: the verifier's store, the lock itself and whether the program is locked now.

#include "data/security/app_lock.h"
#include "data/security/lock_throttle.h"
#include "platform/reactive/provider_scope.h"
#include "platform/secure_storage/secure_storage.h"

#include <memory>

namespace tvl {

// True while the program is locked. Starts unlocked; the gate locks explicitly.
class LockState final : public Notifier<bool> {
public:
    bool build(Ref&) override { return false; }
    void lock() { setState(true); }
    void unlock() { setState(false); }
};

// The store of the verifier: the platform services' secure storage (the system keychain in the program). Tests
// override the services, or this provider alone.
extern const Provider<std::shared_ptr<SecureStorage>> secureStorageProvider;
extern const Provider<std::shared_ptr<AppLock>> appLockProvider;
// The slow-down after wrong tries, over the same store and clockProvider's wall clock; tests give it a clock of
// their own.
extern const Provider<std::shared_ptr<LockThrottle>> lockThrottleProvider;
extern const NotifierProvider<LockState> lockedProvider;

}  // namespace tvl
