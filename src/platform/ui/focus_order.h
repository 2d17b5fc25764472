#pragma once

// Tab stops by region: a layer or container that keeps Tab inside itself (a dialog) lists the stops it holds and
// moves the focus through them itself.

#include <QList>

class QWidget;

namespace tvl {

// Puts the controls inside `root` that take the focus by Tab in the order its layouts place them, one run where the
// first of them stands in the chain now. A container that keeps its parts and makes new ones among them needs it:
// Qt puts a widget made later at the end of its window's chain, wherever it is laid out.
void orderTabStopsAsLaidOut(QWidget& root);

// The controls inside `root` that Tab stops at (enabled, shown, taking focus by Tab), in focus-chain order.
QList<QWidget*> tabStops(const QWidget& root);

// Moves the focus one Tab stop on (or back) through `regions` read one after another, wrapping at the ends.
// False when the focused control is in none of them, so the caller can leave Tab to Qt.
bool moveFocusThrough(const QList<QWidget*>& regions, bool next);

// F6 and Ctrl+F6: moves the focus to the next (or previous) of `regions` that is shown and has a stop, wrapping at
// the ends, onto the stop it last left there or else its first one. From outside every region it goes to the first
// (or last). False when no region has a stop.
bool moveFocusToRegion(const QList<QWidget*>& regions, bool next);

}  // namespace tvl
