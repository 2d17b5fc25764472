/*
 * Stores two colour callbacks and calls them inside the paint event, so setLook swaps the
 * callbacks and the width, then schedules a repaint.
 */
#include "features/onboarding/tint_box.h"

#include <QPainter>

namespace tvl {

TintBox::TintBox(std::function<QColor()> fill, std::function<QColor()> border, int borderWidth, int radius,
                 QWidget* parent)
    : QWidget(parent), fill_(std::move(fill)), border_(std::move(border)), width_(borderWidth), radius_(radius) {}

void TintBox::setLook(std::function<QColor()> fill, std::function<QColor()> border, int width) {
    fill_ = std::move(fill);
    border_ = std::move(border);
    width_ = width;
    update();
}

void TintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half its width is taken off each side to keep the outline
    // inside the widget: a width of 3 insets by 1.5.
    const qreal inset = width_ / 2.0;
    p.setPen(width_ > 0 ? QPen(border_(), width_) : Qt::NoPen);
    p.setBrush(fill_());
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius_, radius_);
}

}  // namespace tvl
