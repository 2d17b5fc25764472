#pragma once

// Tab stops by region: a layer or container that keeps Tab inside itself (a dialog) lists the stops it holds and
// moves the focus through them itself.

#include <QList>

class QWidget;

namespace tvl {

// The controls inside `root` that Tab stops at (enabled, shown, taking focus by Tab), in focus-chain order.
QList<QWidget*> tabStops(const QWidget& root);

// Moves the focus one Tab stop on (or back) through `regions` read one after another, wrapping at the ends.
// False when the focused control is in none of them, so the caller can leave Tab to Qt.
bool moveFocusThrough(const QList<QWidget*>& regions, bool next);

}  // namespace tvl
