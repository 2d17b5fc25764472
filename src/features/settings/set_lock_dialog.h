#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tvl {

// Asks for a new PIN or passphrase twice, in a dialog over `anchor`'s window. `done` gets the text once both
// entries agree and have at least 4 characters, or none when the dialog was cancelled.
void openSetLockDialog(QWidget* anchor, std::function<void(std::optional<QString>)> done);

}  // namespace tvl
