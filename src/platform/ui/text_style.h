#pragma once

// Text styles on standard labels, for the kit's widgets and the screens that lay out QLabels rather than painting
// their text.

#include "core/theme/tvl_themes.h"
#include "core/theme/tvl_typography.h"

#include <QColor>
#include <QLabel>

#include <optional>

namespace tvl {

// A style of the applied text theme and a colour of the applied palette, named rather than taken as values so a
// label can look them up again after the theme changed.
using TextStyleRole = TvlTextStyle TvlTextTheme::*;
using ColorRole = QColor TvlPalette::*;

// Gives `label` the font of `style` at the current text scale and the colour `color` (its palette's window text),
// once. A disabled label keeps `color` unless `disabledColor` names another.
void applyTextStyle(QLabel& label, const TvlTextStyle& style, const QColor& color,
                    const std::optional<QColor>& disabledColor = std::nullopt);

// The same from the applied theme, now and again after every ThemeHost::changed for as long as the label lives.
// Calling it again on the same label replaces the roles it follows.
void followTextStyle(QLabel& label, TextStyleRole style, ColorRole color,
                     std::optional<ColorRole> disabledColor = std::nullopt);

// The width a box needs to show `text` in `font` on one line without eliding it. Text advances are fractional; a box
// sized to the rounded advance would elide its own label.
int textWidth(const QFont& font, const QString& text);

// A word-wrapped plain-text label in one text style and palette role of the applied theme, restyled whenever the
// theme changes; textSubtle while disabled.
class StyledLabel final : public QLabel {
public:
    using Style = TextStyleRole;
    using Role = ColorRole;
    StyledLabel(const QString& text, Style style, Role color, QWidget* parent = nullptr);
};

}  // namespace tvl
