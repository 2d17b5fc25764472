#pragma once

// How the kit's self-painted controls show hover, press and the keyboard focus. Both leave the painter's pen and
// brush changed.

#include <QColor>
#include <QRectF>

class QPainter;

namespace tvl {

// `color` at `opacity` over the rounded `rect`: the tint of a hovered or pressed control.
void paintStateLayer(QPainter& painter, const QRectF& rect, qreal radius, QColor color, double opacity);

// The 2-px ring of a focused control along the rounded `rect`.
void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color);

}  // namespace tvl
