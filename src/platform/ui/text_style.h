#pragma once

// Text styles on standard labels, for the kit's widgets and the screens that lay out QLabels rather than painting
// their text.

#include "core/theme/tvl_themes.h"
#include "core/theme/tvl_typography.h"

#include <QColor>
#include <QLabel>
#include <QPointer>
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

// A QLabel that shapes its plain text once and measures and paints it from that: layouts ask a label for its sizes
// (a wrapped one at many widths) while a screen is built, and a label paints on every repaint of its window, and
// QLabel shapes the whole text again for each answer and each paint. It looks and measures exactly as a QLabel;
// other content (rich or selectable text, a frame, a shortcut mark, tabs) is left to QLabel.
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
    // Layouts ask a wrapped label for its height at the same few widths many times while a screen is built; the last
    // answers stand for as long as what they were measured on does.
    struct Measured {
        int width = -1;
        int height = 0;
    };
    // What the kept measures were taken on: they stand while the label is the same in all of it.
    struct MeasureKey {
        bool self = false;  // whether the label measures itself
        QString text;
        QFont font;
        QMargins margins;
        int margin = 0;
        int indent = -1;
        bool wrap = false;
        Qt::Alignment alignment;
        QSize minimumSize;
        int maximumWidth = -1;
        Qt::TextInteractionFlags flags;
        Qt::TextFormat format = Qt::AutoText;
        int frame = 0;
        QPointer<QWidget> buddy;
        bool operator==(const MeasureKey&) const = default;
    };
    MeasureKey measureKey() const;
    // Forgets every measure when what they were taken on has changed.
    void checkMeasure() const;
    // Whether the label measures and paints its text itself: plain text (as set, or as QLabel reads the text), not
    // selectable, without a frame, a caption's shortcut mark, tabs, carriage returns or length variants, not
    // justified. Selectable or rich text is drawn by QLabel's text control, a frame by the frame, the mark by QLabel;
    // the others QLabel lays out its own way.
    bool drawsItself() const;
    Qt::LayoutDirection textDirection() const;
    // The label's size for a box `width` wide (-1: the width it prefers), as QLabel works it out.
    QSize sizeForWidth(int width) const;
    // The text's bounding size when its lines are at most `lineWidth` wide, as QFontMetrics::boundingRect gives it.
    // Each breaking of the lines answers for every width that breaks the text into the same lines: up to any wider
    // width where no line was broken but at a line feed, and down to the widest line plus the furthest a glyph can
    // reach past its advance, where each line still fits and no further word could.
    QSize textSize(int lineWidth) const;

    // The label's text shaped for its font and direction, made the first time it is needed after either changed
    // (or after an unwrapped label not shown let it go).
    // Every measure and every paint breaks these glyphs into lines again, which costs a small part of shaping them.
    // The layout stays open (beginLayout() without endLayout()): beginning it again would throw the glyphs away.
    QTextLayout& shapedText() const;
    // Forgets the shaped text and its measures when the text, the font or the direction changed.
    void checkShaped() const;
    // How the shaped text's lines are broken: at which width, whether words wrap, their alignment, and whether the
    // lines are placed by their heights rounded up (as the label paints them) or exact (as it measures them).
    struct Lines {
        int width = -1;
        QTextOption::WrapMode wrap = QTextOption::WordWrap;
        Qt::Alignment align = Qt::AlignLeft;
        bool wholeLineHeights = false;
        bool operator==(const Lines&) const = default;
    };
    struct Broken {
        qreal height = 0;      // from the first line's top to the last one's bottom
        qreal widest = 0;      // the widest line's advance
        bool broken = false;   // whether a line was broken other than at a line feed
    };
    // Breaks the shaped text into lines as `lines` says, each on a whole pixel with the font's leading between them,
    // as QLabel places them.
    Broken breakLines(const Lines& lines) const;
    mutable std::unique_ptr<QTextLayout> shaped_;
    mutable QString shapedText_;
    mutable QFont shapedFont_;
    mutable Qt::LayoutDirection shapedDirection_ = Qt::LeftToRight;
    mutable std::optional<Lines> lines_;  // how the lines are broken now; none since the text was shaped
    // What the paint's breaking of the lines gave (while lines_ are the paint's) and the width the lines take.
    Broken painted_;
    qreal paintedWidth_ = 0;

    struct LaidOut {
        int from = 0;  // the narrowest and widest line widths that break the text as it was measured
        int to = -1;
        QSize size;
    };
    mutable std::array<LaidOut, 6> laidOut_{};
    mutable std::size_t nextLaidOut_ = 0;
    mutable std::optional<QSize> measuredHint_;
    mutable std::optional<QSize> measuredMinimum_;
    mutable MeasureKey measured_;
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
