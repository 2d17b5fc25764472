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

// A QLabel that measures and paints plain text without laying it out again for every question: layouts ask a
// wrapped label for its sizes at many widths while a screen is built, and a label paints on every repaint of its
// window. It looks and measures exactly as a QLabel; other content (rich or selectable text, a frame, a shortcut
// mark) is left to QLabel.
class TextLabel : public QLabel {
public:
    explicit TextLabel(QWidget* parent = nullptr) : QLabel(parent) {}
    explicit TextLabel(const QString& text, QWidget* parent = nullptr) : QLabel(text, parent) {}

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A label paints on every repaint of its window: the text is laid out once for its box and font, and drawn from
    // that layout until either changes, rather than shaped again for each paint. The layouts for the last two boxes
    // are kept: a window that switches between a wide and a narrow layout and back paints each label at the box it
    // had before, without shaping its text again.
    struct Painted {
        std::unique_ptr<QTextLayout> layout;
        QString text;
        QFont font;
        int width = -1;
        Qt::Alignment align;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool wrap = false;
        qreal height = 0;
        qreal widthUsed = 0;
    };
    // The layout for `box`, made when neither kept one was made for it and what the label shows now.
    const Painted& layOutText(const QRect& box, Qt::Alignment align, Qt::LayoutDirection direction);
    std::array<Painted, 2> painted_;  // the one painted last first

    // Layouts ask a wrapped label for its height at the same few widths many times while a screen is built, and each
    // answer lays the whole text out again; the last answers stand for as long as what they were measured on does.
    struct Measured {
        int width = -1;
        int height = 0;
    };
    // Whether the kept measures were taken on what the label is now (`self`: whether it measures itself).
    bool sameMeasure(bool self) const;
    // Forgets every measure when what they were taken on has changed.
    void checkMeasure() const;
    // Whether the label paints its text itself: plain text, not selectable, without a frame or a caption's shortcut
    // mark. Selectable or rich text is drawn by QLabel's text control, a frame by the frame, the mark by QLabel.
    bool isPlainText() const;
    // Whether the sizes come from measureLayout_: plain, wrapped text without tabs, carriage returns or a buddy,
    // which QLabel measures by laying out the whole text again at each width it is asked about (and at three or four
    // widths for its size hints). Other labels are measured by QLabel.
    bool measuresItself() const;
    Qt::LayoutDirection textDirection() const;
    // The label's size for a box `width` wide (-1: the width it prefers), as QLabel works it out.
    QSize sizeForWidth(int width) const;
    // The text's bounding size when its lines are at most `lineWidth` wide, as QFontMetrics::boundingRect gives it.
    // Shaping the text is most of what a label costs: it is shaped once (see layOutMeasure), and each layout answers
    // for every width that breaks the text into the same lines: up to any wider width where no line was broken but
    // at a line feed, and down to the widest line plus the furthest a glyph can reach past its advance, where each
    // line still fits and no further word could.
    QSize textSize(int lineWidth) const;
    // The text laid out in lines at most `lineWidth` wide: its bounding size, the widest line's advance, and whether
    // a line was broken other than at a line feed. The first call after the text or the font changed shapes it; the
    // later ones break the same glyphs into lines again.
    QSize layOutMeasure(int lineWidth, qreal* widest, bool* broken) const;
    mutable std::unique_ptr<QTextLayout> measureLayout_;
    struct LaidOut {
        int from = 0;  // the narrowest and widest line widths that break the text as it was measured
        int to = -1;
        QSize size;
    };
    mutable QString shapedText_;
    mutable QFont shapedFont_;
    mutable std::array<LaidOut, 6> laidOut_{};
    mutable std::size_t nextLaidOut_ = 0;
    mutable std::optional<QSize> measuredHint_;
    mutable std::optional<QSize> measuredMinimum_;
    mutable QString measuredText_;
    mutable QFont measuredFont_;
    mutable QMargins measuredMargins_;
    mutable int measuredMargin_ = 0;
    mutable int measuredIndent_ = -1;
    mutable bool measuredWrap_ = false;
    mutable bool measuredSelf_ = false;
    mutable Qt::Alignment measuredAlignment_;
    mutable QSize measuredMinimumSize_;
    mutable int measuredMaximumWidth_ = -1;
    mutable std::array<Measured, 4> heights_{};
    mutable std::size_t nextHeight_ = 0;
};

// A word-wrapped plain-text label in one text style and palette role of the applied theme, restyled whenever the
// theme changes; textSubtle while disabled.
class StyledLabel final : public TextLabel {
public:
    using Style = TextStyleRole;
    using Role = ColorRole;
    // The one label of text a screen makes: plain text, word-wrapped, in a style and colour of the applied theme that
    // it follows when the theme changes, dimmed when disabled; named `name` for tests when one is given.
    StyledLabel(const QString& text, Style style, Role color, QWidget* parent = nullptr, const QString& name = {});
};

}  // namespace tvl
