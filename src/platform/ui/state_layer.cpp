/*
 * Draws a rounded rectangle, filled or stroked, with the caller's painter, whose antialiasing and
 * opacity settings still apply.
 */
#include "platform/ui/state_layer.h"

#include <QPainter>

namespace tvl {

void paintStateLayer(QPainter& painter, const QRectF& rect, qreal radius, QColor color, double opacity) {
    // Replaces the alpha `color` came with; the two are not multiplied.
    color.setAlphaF(static_cast<float>(opacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(rect, radius, radius);
}

void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color) {
    // The stroke is centred on the edge, so it reaches 1 px outside `rect`.
    painter.setPen(QPen(color, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect, radius, radius);
}

}  // namespace tvl
