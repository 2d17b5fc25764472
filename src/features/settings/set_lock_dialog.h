#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tvl {

// How storing the new lock went: none closes the dialog; a message is shown under the entries and the dialog stays
// open for another try.
using SetLockReply = std::function<void(const std::optional<QString>& error)>;

// Asks for a new PIN or passphrase twice, in a dialog over `anchor`'s window. Once both entries agree and have at
// least 4 characters, `submit` gets the text and a reply; until it replies the dialog's controls are disabled and it
// cannot be dismissed. A non-empty `notice` shows as the error from the start. `cancelled` runs when the dialog
// closes without a lock having been stored.
void openSetLockDialog(QWidget* anchor, const QString& notice, std::function<void(const QString&, SetLockReply)> submit,
                       std::function<void()> cancelled);

}  // namespace tvl
