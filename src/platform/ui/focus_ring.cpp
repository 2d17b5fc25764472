#include "platform/ui/focus_ring.h"

#include "platform/ui/theme_host.h"

#include <QAbstractScrollArea>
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
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] { update(outlineArea()); });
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
        track(nullptr);
        const QRect old = outlineArea();
        rect_.reset();
        update(old);
    }
}

void FocusRing::onFocusChanged() {
    track(QApplication::focusWidget());
    scheduleRecompute();
}

void FocusRing::track(QWidget* focused) {
    for (const QPointer<QWidget>& w : tracked_) {
        if (w && w != host_) w->removeEventFilter(this);
    }
    tracked_.clear();
    for (QWidget* w = focused; w && w != host_ && !w->isWindow(); w = w->parentWidget()) {
        w->installEventFilter(this);
        tracked_.append(w);
    }
}

void FocusRing::scheduleRecompute() {
    // The focused control's place is only final once the pending layout has run; many moves in one turn of the
    // event loop (a scroll moves every row) are one recompute.
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        pending_ = false;
        recompute();
    });
}

void FocusRing::recompute() {
    if (!alwaysShow_ || !isVisible()) return;
    QRect clip;
    const std::optional<QRect> next = computeRect(&clip);
    if (next == rect_ && clip == clip_) return;
    const QRect old = outlineArea();
    rect_ = next;
    clip_ = clip;
    // The ring covers the whole window and is see-through: only where the outline was and now is needs painting,
    // rather than the window under it.
    update(QRegion(old) | outlineArea());
}

QRect FocusRing::outlineArea() const {
    if (!rect_) return {};
    // One more pixel for the antialiased edge.
    const int grow = kOutset + 1;
    return rect_->adjusted(-grow, -grow, grow, grow) & clip_;
}

std::optional<QRect> FocusRing::computeRect(QRect* clip) const {
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !host_ || focused == host_ || focused->isWindow()) return std::nullopt;
    if (focused->window() != window() || !focused->isVisible()) return std::nullopt;
    if (focused->width() <= 0 || focused->height() <= 0) return std::nullopt;
    const auto onRing = [this](const QWidget* w) {
        return QRect(w->mapTo(window(), QPoint(0, 0)) - mapTo(window(), QPoint(0, 0)), w->size());
    };
    const QRect r = onRing(focused);
    // Scrolled views cut what they show; the outline is cut the same way, and gone once the control is out of view.
    QRect visible = rect();
    for (const QWidget* w = focused->parentWidget(); w && w != host_; w = w->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
        if (area && area->viewport() == w) visible &= onRing(w);
    }
    if (!visible.intersects(r)) return std::nullopt;
    *clip = visible;
    return r;
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched != host_ && alwaysShow_) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::LayoutRequest: scheduleRecompute(); break;
            default: break;
        }
    }
    if (watched == host_) {
        switch (event->type()) {
            case QEvent::Resize:
                setGeometry(host_->rect());
                scheduleRecompute();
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
    painter.setClipRect(clip_);
    const QRectF outer = QRectF(*rect_).adjusted(-kOutset, -kOutset, kOutset, kOutset);
    // The 2-wide accent outline, its stroke centred 1 inside the grown box; then the 1-wide surface line within.
    painter.setPen(QPen(p.accent, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outer.adjusted(1, 1, -1, -1), 6, 6);
    painter.setPen(QPen(p.surface, 1));
    painter.drawRoundedRect(outer.adjusted(2.5, 2.5, -2.5, -2.5), 4, 4);
}

}  // namespace tvl
