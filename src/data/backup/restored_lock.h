#pragma once

// A backup carries the settings row with the app-lock switch and its parameters, but never the lock's verifier,
// which stays in the secure storage of the computer it was set on. A restored database whose lock is on while this
// computer holds no verifier could never be unlocked; nor could one whose parameters (with their salt) are those of
// an older lock while the verifier here is that of the lock set since. Either is switched off, and the caller says
// so and offers to set a new one.

#include "data/database/tvl_database.h"
#include "platform/secure_storage/secure_storage.h"

#include <QFuture>

#include <memory>

namespace tvl {

// True when the lock was on without a verifier here that fits it (AppLock::fits) and has been switched off (its parameters cleared); false when
// there was nothing to do. A store that cannot be read fails the future and changes nothing.
QFuture<bool> releaseOrphanedLock(std::shared_ptr<TvlDatabase> db, std::shared_ptr<SecureStorage> storage);

}  // namespace tvl
