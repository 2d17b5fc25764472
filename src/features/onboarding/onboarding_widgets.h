#pragma once

// Pieces the onboarding screen and its steps share. Their fonts and colours follow the theme.

#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"

#include <QString>

class QHBoxLayout;
class QLabel;

namespace tvl {

inline const ThemeHost& theme() { return ThemeHost::instance(); }

// An icon beside a wrapped small-body text, the icon at the top of the text.
QHBoxLayout* iconTextRow(const QString& glyph, ColorRole glyphColour, int glyphPx, const QString& text,
                         ColorRole textColour, QWidget* parent);

}  // namespace tvl
