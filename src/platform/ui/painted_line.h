#pragma once

// One line of text that a widget paints itself (a navigation entry's label, a button's), laid out once and drawn from
// that layout on every paint until the text, the font or the direction changes: QPainter::drawText shapes the text
// anew each time, and such a widget is painted whole on every layout of its window.

#include <QFont>
#include <QString>
#include <QTextLayout>

#include <memory>

class QPainter;
class QRectF;

namespace tvl {

class PaintedLine {
public:
    PaintedLine();
    ~PaintedLine();
    PaintedLine(const PaintedLine&) = delete;
    PaintedLine& operator=(const PaintedLine&) = delete;

    // Draws `text` in `rect` exactly as painter.drawText(rect, flags, text) does, in the painter's font and pen.
    // `flags` are alignment flags; text on more than one line, with tabs or with space at its end, right-aligned or
    // right-to-left text is handed to drawText as it is.
    void draw(QPainter& painter, const QRectF& rect, int flags, const QString& text);

private:
    struct Kept {
        QString text;
        QFont font;
        std::unique_ptr<QTextLayout> layout;
        qreal width = 0;
        qreal height = 0;
    };
    // The layout of `text` in the painter's font, made when the kept one is of another text or font.
    const Kept& layOut(QPainter& painter, const QString& text);
    Kept kept_;
};

}  // namespace tvl
