#include "platform/ui/painted_line.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace tvl {

PaintedLine::PaintedLine() = default;
PaintedLine::~PaintedLine() = default;

namespace {

// Whether drawText lays `text` out as one plain line, the form a kept layout draws.
bool isOnePlainLine(const QString& text) {
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar(0x9c) || c == QChar::LineSeparator) return false;
    }
    return !text.isEmpty() && !text.back().isSpace();
}

}  // namespace

const PaintedLine::Kept& PaintedLine::layOut(QPainter& painter, const QString& text) {
    const QFont& font = painter.font();
    if (kept_.layout && kept_.text == text && kept_.font == font) return kept_;
    kept_.text = text;
    kept_.font = font;
    // As drawText lays a line out: aligned to the left (it places the line itself), as wide as it runs, the line's
    // height its ascent and descent.
    kept_.layout = std::make_unique<QTextLayout>(text, font, painter.device());
    QTextOption option;
    option.setAlignment(Qt::AlignLeft);
    option.setTextDirection(Qt::LeftToRight);
    kept_.layout->setTextOption(option);
    kept_.layout->setCacheEnabled(true);
    kept_.layout->beginLayout();
    QTextLine line = kept_.layout->createLine();
    line.setLineWidth(0x01000000);
    const qreal leading = QFontMetricsF(font).leading();
    const qreal top = std::ceil(-leading + leading);
    line.setPosition(QPointF(0, top));
    kept_.layout->endLayout();
    kept_.height = top + line.ascent() + line.descent();
    kept_.width = line.naturalTextWidth();
    return kept_;
}

void PaintedLine::draw(QPainter& painter, const QRectF& rect, int flags, const QString& text) {
    if (!isOnePlainLine(text) || painter.layoutDirection() != Qt::LeftToRight ||
        (flags & ~(Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignTop | Qt::AlignBottom | Qt::AlignVCenter))) {
        painter.drawText(rect, flags, text);
        return;
    }
    if (painter.pen().style() == Qt::NoPen) return;
    const Kept& k = layOut(painter, text);
    qreal yoff = 0;
    if (flags & Qt::AlignBottom) {
        yoff = rect.height() - k.height;
    } else if (flags & Qt::AlignVCenter) {
        yoff = (rect.height() - k.height) / 2;
    }
    qreal xoff = 0;
    if (flags & Qt::AlignHCenter) xoff = (rect.width() - k.width) / 2;
    const QTextLine line = k.layout->lineAt(0);
    // drawText clips to the box a text does not fit in.
    const bool clip = !rect.contains(QRectF(rect.x() + xoff, rect.y() + yoff, k.width, k.height));
    if (clip) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    if (flags & Qt::AlignHCenter) xoff = (rect.width() - line.horizontalAdvance()) / 2;
    line.draw(&painter, QPointF(rect.x() + xoff, rect.y() + yoff));
    if (clip) painter.restore();
}

}  // namespace tvl
