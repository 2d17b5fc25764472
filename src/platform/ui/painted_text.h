#pragma once

// A widget that paints its own text (a button, a chip) elides it when it is given less room than it asks for. It
// notes what it painted here, so a check of the shown window can find such a cut as it finds a cut label.

#include <QString>

class QWidget;

namespace tvl {

// Notes that `widget` painted its text `whole` as `shown`: the same text, or less of it. A note of what was painted,
// not part of the widget's state, so a const paint routine may make it.
void notePaintedText(const QWidget& widget, const QString& whole, const QString& shown);

// The whole text `widget` last painted cut; empty when it painted its text whole or paints none.
QString cutPaintedText(const QWidget& widget);

}  // namespace tvl
