/*
 * Paints a three-quarter arc whose start angle follows turn_, the value handed to the looping
 * animation. Showing, hiding and a change in the motion settings all lead to sync(), which passes
 * the current visibility to Motion, so the loop's state is decided in one place.
 */
#include "platform/ui/circular_progress.h"

#include "platform/ui/motion.h"
#include "platform/ui/theme_host.h"

#include <QPainter>
#include <QVariantAnimation>

namespace tvl {

void paintSpinner(QPainter& painter, const QRectF& box, const QColor& color, double turn, qreal stroke) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // The pen straddles the arc by half its width; a full stroke of inset keeps it inside the box.
    const qreal inset = stroke;
    // Angles are in sixteenths of a degree and grow counter-clockwise, so the minus sign turns the
    // ring clockwise: a turn of 0.25 gives -1440, a start at six o'clock.
    painter.drawArc(box.adjusted(inset, inset, -inset, -inset), static_cast<int>(-turn * 360 * 16), 270 * 16);
    painter.restore();
}

CircularProgress::CircularProgress(int size, QWidget* parent)
    : QWidget(parent), size_(size), loop_(Motion::loop(this, turnMs, turn_)) {
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("Working"));
    connect(&Motion::instance(), &Motion::changed, this, &CircularProgress::sync);
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
}

bool CircularProgress::isAnimating() const { return loop_->state() == QAbstractAnimation::Running; }

void CircularProgress::sync() { Motion::keepLooping(*loop_, isVisible()); }

void CircularProgress::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    sync();
}

void CircularProgress::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    sync();
}

void CircularProgress::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintSpinner(painter, QRectF(rect()), tvlPalette().accent, turn_);
}

}  // namespace tvl
