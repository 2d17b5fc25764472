#pragma once

// Setting, changing and removing the app lock: the dialogs in turn, the key derivation on a worker, and the writes
// to secure storage and the settings row in an order that never leaves a lock without its verifier. Failures end
// in the set-lock dialog's error text or a snack bar over the anchor; nothing reaches the caller but `done`.

#include "platform/reactive/provider_scope.h"

#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace tvl {

// The new passphrase twice, derive, store. With `askCurrent` the lock in place is checked first. `done` (when
// given) learns whether a new lock was stored.
void runSetLock(ProviderScope& scope, QWidget* anchor, bool askCurrent, std::function<void(bool)> done = {});

// Checks the current passphrase, then clears the switch and deletes the verifier and the count of wrong tries.
void runRemoveLock(ProviderScope& scope, QWidget* anchor);

// Why a passphrase could not be checked, for a failed read of the verifier: secure storage missing or out of
// reach, or refusing the read. Either way the passphrase was neither right nor wrong.
QString cannotCheckText(std::exception_ptr error);

}  // namespace tvl
