#pragma once

// A measure of one text in one font, taken again only when the text or the font differs from the last one it was
// taken for. A widget that layouts ask for its size on every pass shapes its label once rather than on every pass.

#include <QFont>
#include <QString>
#include <QTextLayout>

#include <memory>

class QPainter;
class QRectF;

namespace tvl {

class TextMeasure {
public:
    using Measure = int (*)(const QFont& font, const QString& text);
    explicit TextMeasure(Measure measure) : measure_(measure) {}

    int of(const QFont& font, const QString& text) const {
        if (!valid_ || text != text_ || font != font_) {
            value_ = measure_(font, text);
            text_ = text;
            font_ = font;
            valid_ = true;
        }
        return value_;
    }

private:
    Measure measure_;
    mutable QString text_;
    mutable QFont font_;
    mutable int value_ = 0;
    mutable bool valid_ = false;
};

// One line of text in one font, shaped once: its advance as QFontMetrics::horizontalAdvance gives it, and the line
// drawn as QPainter::drawText draws it aligned left and centred vertically in a box, from the same glyphs. A widget
// that measures its label to decide how to paint it, and paints it on every repaint, shapes it once instead of twice
// for the first paint and once for each later one. Shaped again when the text or the font differs.
class ShapedLine {
public:
    // Whether `text` is laid out here as drawText lays it out: not where it treats a character its own way (line
    // feeds, carriage returns, tabs, length variants), nor with a space at the end, which the advance counts and a
    // line does not.
    static bool keeps(const QString& text);

    // The advance of `text` in `font` (the painter's font, for draw), which keeps() must allow.
    int advance(const QFont& font, const QString& text);

    // Draws the text last measured in `box` with the painter's pen, on a painter laid out left to right.
    void draw(QPainter& painter, const QRectF& box) const;

private:
    QString text_;
    QFont font_;
    std::unique_ptr<QTextLayout> layout_;
};

}  // namespace tvl
