#pragma once

// Text styles on standard labels, for the kit's widgets and the screens that lay out QLabels rather than painting
// their text.

#include "core/theme/tvl_themes.h"
#include "core/theme/tvl_typography.h"

#include <QColor>
#include <QLabel>
#include <QTextLayout>

#include <array>
#include <cstddef>
#include <memory>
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

    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A label paints on every repaint of its window: the text is laid out once for its box and font, and drawn from
    // that layout until either changes, rather than shaped again for each paint.
    void layOutText(const QRect& box, Qt::Alignment align, Qt::LayoutDirection direction);
    std::unique_ptr<QTextLayout> painted_;
    QString paintedText_;
    QFont paintedFont_;
    int paintedWidth_ = -1;
    Qt::Alignment paintedAlign_;
    Qt::LayoutDirection paintedDirection_ = Qt::LeftToRight;
    bool paintedWrap_ = false;
    qreal paintedHeight_ = 0;
    qreal paintedWidthUsed_ = 0;

    // Layouts ask a wrapped label for its height at the same few widths many times while a screen is built, and each
    // answer lays the whole text out again; the last answers stand for as long as what they were measured on does.
    struct Measured {
        int width = -1;
        int height = 0;
    };
    bool sameMeasure() const;
    mutable QString measuredText_;
    mutable QFont measuredFont_;
    mutable QMargins measuredMargins_;
    mutable int measuredMargin_ = 0;
    mutable int measuredIndent_ = -1;
    mutable bool measuredWrap_ = false;
    mutable std::array<Measured, 4> heights_{};
    mutable std::size_t nextHeight_ = 0;
};

}  // namespace tvl
