#pragma once

// Setting, changing and removing the app lock: the dialogs in turn, the key derivation on a worker, and the writes
// to secure storage and the settings row in an order that never leaves a lock without its verifier. Failures end
// in a snack bar over the anchor; nothing reaches the caller but `done`.

#include "platform/reactive/provider_scope.h"

#include <functional>

class QWidget;

namespace tvl {

// The new passphrase twice, derive, store. With `askCurrent` the lock in place is checked first. `done` (when
// given) learns whether a new lock was stored.
void runSetLock(ProviderScope& scope, QWidget* anchor, bool askCurrent, std::function<void(bool)> done = {});

// Checks the current passphrase, then clears the switch and deletes the verifier.
void runRemoveLock(ProviderScope& scope, QWidget* anchor);

}  // namespace tvl
