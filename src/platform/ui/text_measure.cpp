#include "platform/ui/text_measure.h"

#include <QPainter>
#include <QRectF>
#include <QTextOption>

namespace tvl {

bool ShapedLine::keeps(const QString& text) {
    return !text.isEmpty() && !text.back().isSpace() && !text.contains(QLatin1Char('\n')) &&
           !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\t')) && !text.contains(QChar(0x9c));
}

int ShapedLine::advance(const QFont& font, const QString& text) {
    if (!layout_ || text != text_ || font != font_) {
        text_ = text;
        font_ = font;
        // As drawText lays out unwrapped text: one line as wide as it needs, aligned left, left to right.
        layout_ = std::make_unique<QTextLayout>(text, font);
        QTextOption option(Qt::AlignLeft);
        option.setTextDirection(Qt::LeftToRight);
        layout_->setTextOption(option);
        layout_->setCacheEnabled(true);
        layout_->beginLayout();
        QTextLine line = layout_->createLine();
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        layout_->endLayout();
    }
    return qRound(layout_->lineAt(0).horizontalAdvance());
}

void ShapedLine::draw(QPainter& painter, const QRectF& box) const {
    if (!layout_ || painter.pen().style() == Qt::NoPen) return;
    const QTextLine line = layout_->lineAt(0);
    const qreal height = line.ascent() + line.descent();
    const qreal top = box.y() + (box.height() - height) / 2;
    // Clipped to the box when the line reaches past it, as drawText clips.
    const bool clip = !box.contains(QRectF(box.x(), top, line.naturalTextWidth(), height));
    if (clip) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
    }
    line.draw(&painter, QPointF(box.x(), top));
    if (clip) painter.restore();
}

}  // namespace tvl
