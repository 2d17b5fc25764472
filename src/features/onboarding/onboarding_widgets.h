#pragma once

// Pieces the onboarding screen and its steps share. Their fonts and colours are taken once, when a step is built.

#include "platform/ui/theme_host.h"

#include <QString>

class QHBoxLayout;
class QLabel;

namespace tvl {

inline const ThemeHost& theme() { return ThemeHost::instance(); }

// A word-wrapped plain-text label in `style` and `colour`, named `name` when one is given.
QLabel* textLabel(const QString& text, const TvlTextStyle& style, const QColor& colour, QWidget* parent,
                  const QString& name = {});

// An icon beside a wrapped small-body text, the icon at the top of the text.
QHBoxLayout* iconTextRow(const QString& glyph, const QColor& glyphColour, int glyphPx, const QString& text,
                         const QColor& textColour, QWidget* parent);

}  // namespace tvl
