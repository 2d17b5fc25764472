#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tvl {

// Asks for the current PIN or passphrase in a dialog over `anchor`'s window, titled `title` with `message` above
// the entry. Enter confirms. `done` gets the typed text (empty included), or none when the dialog was cancelled.
void openConfirmLockDialog(QWidget* anchor, const QString& title, const QString& message,
                           std::function<void(std::optional<QString>)> done);

}  // namespace tvl
