#include "platform/ui/focus_ring.h"

#include "platform/ui/theme_host.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace tvl {

FocusRing::FocusRing(QWidget* host) : QWidget(host), host_(host) {
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(host->rect());
    host->installEventFilter(this);
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
    raise();
}

void FocusRing::setAlwaysShow(bool on) {
    if (on == alwaysShow_) return;
    alwaysShow_ = on;
    if (on) {
        focusConnection_ = connect(qApp, &QApplication::focusChanged, this, &FocusRing::onFocusChanged);
        listening_ = true;
        onFocusChanged();
    } else {
        disconnect(focusConnection_);
        listening_ = false;
        rect_.reset();
        update();
    }
}

void FocusRing::onFocusChanged() {
    // The focused control's place is only final once the pending layout has run.
    QTimer::singleShot(0, this, &FocusRing::recompute);
}

void FocusRing::recompute() {
    if (!alwaysShow_ || !isVisible()) return;
    const std::optional<QRect> next = computeRect();
    if (next == rect_) return;
    rect_ = next;
    update();
}

std::optional<QRect> FocusRing::computeRect() const {
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !host_ || focused == host_ || focused->isWindow()) return std::nullopt;
    if (focused->window() != window() || !focused->isVisible()) return std::nullopt;
    if (focused->width() <= 0 || focused->height() <= 0) return std::nullopt;
    const QPoint topLeft = focused->mapTo(window(), QPoint(0, 0)) - mapTo(window(), QPoint(0, 0));
    const QRect r(topLeft, focused->size());
    const bool overlaps = r.right() + 1 > 0 && width() > r.left() && r.bottom() + 1 > 0 && height() > r.top();
    if (!overlaps) return std::nullopt;
    return r;
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_) {
        switch (event->type()) {
            case QEvent::Resize:
                setGeometry(host_->rect());
                break;
            case QEvent::ChildAdded:
                // A dialog, sheet or new page was added to the window: stay above it.
                QTimer::singleShot(0, this, [this] { raise(); });
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
    if (!alwaysShow_ || !rect_) return;
    const TvlPalette& p = tvlPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(*rect_).adjusted(-3, -3, 3, 3);
    // The 2-wide accent outline, its stroke centred 1 inside the grown box; then the 1-wide surface line within.
    painter.setPen(QPen(p.accent, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outer.adjusted(1, 1, -1, -1), 6, 6);
    painter.setPen(QPen(p.surface, 1));
    painter.drawRoundedRect(outer.adjusted(2.5, 2.5, -2.5, -2.5), 4, 4);
}

}  // namespace tvl
