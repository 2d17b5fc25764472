#include "platform/ui/card.h"

#include "platform/ui/theme_host.h"

#include <QBoxLayout>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QPainter>

namespace tvl {

TvlCard::TvlCard(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("card"));
    setFrameShape(QFrame::NoFrame);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(padding_, padding_, padding_, padding_);
    layout_->setSpacing(8);
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void TvlCard::setPadding(int px) {
    padding_ = std::max(0, px);
    layout_->setContentsMargins(padding_, padding_, padding_, padding_);
}

void TvlCard::setClickable(bool clickable) {
    if (clickable_ == clickable) return;
    clickable_ = clickable;
    setFocusPolicy(clickable ? Qt::TabFocus : Qt::NoFocus);
    if (clickable) setCursor(Qt::PointingHandCursor);
    else unsetCursor();
    hovered_ = clickable && underMouse();
    pressed_ = false;
    update();
}

void TvlCard::paintEvent(QPaintEvent*) {
    const TvlPalette& p = tvlPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so the 1-px border lands on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(p.border, 1));
    painter.setBrush(p.surface);
    painter.drawRoundedRect(box, radius, radius);
    if (clickable_ && isEnabled() && (hovered_ || pressed_)) {
        QColor overlay = p.text;
        overlay.setAlphaF(pressed_ ? 0.10f : 0.05f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(overlay);
        painter.drawRoundedRect(box, radius, radius);
    }
    if (clickable_ && hasFocus()) {
        painter.setPen(QPen(p.accent, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius - 0.5, radius - 0.5);
    }
}

void TvlCard::enterEvent(QEnterEvent* event) {
    if (clickable_) {
        hovered_ = true;
        update();
    }
    QFrame::enterEvent(event);
}

void TvlCard::leaveEvent(QEvent* event) {
    if (hovered_ || pressed_) {
        hovered_ = false;
        pressed_ = false;
        update();
    }
    QFrame::leaveEvent(event);
}

void TvlCard::mousePressEvent(QMouseEvent* event) {
    if (!clickable_ || event->button() != Qt::LeftButton) return QFrame::mousePressEvent(event);
    pressed_ = true;
    update();
}

void TvlCard::mouseReleaseEvent(QMouseEvent* event) {
    if (!clickable_ || event->button() != Qt::LeftButton) return QFrame::mouseReleaseEvent(event);
    const bool wasPressed = pressed_;
    pressed_ = false;
    update();
    if (wasPressed && rect().contains(event->position().toPoint())) Q_EMIT clicked();
}

void TvlCard::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (clickable_ && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        if (!event->isAutoRepeat()) Q_EMIT clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}

void TvlCard::focusInEvent(QFocusEvent* event) {
    update();
    QFrame::focusInEvent(event);
}

void TvlCard::focusOutEvent(QFocusEvent* event) {
    update();
    QFrame::focusOutEvent(event);
}

}  // namespace tvl
