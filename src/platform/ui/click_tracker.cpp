#include "platform/ui/click_tracker.h"

#include "platform/ui/focus_visibility.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace tvl {

ClickTracker::ClickTracker(QWidget* widget, std::function<void()> onClick)
    : QObject(widget), widget_(widget), onClick_(std::move(onClick)) {
    widget_->installEventFilter(this);
}

void ClickTracker::setActive(bool active) {
    active_ = active;
    setState(active && widget_->underMouse(), false);
}

bool ClickTracker::takesInput() const { return active_ && widget_->isEnabled(); }

void ClickTracker::setState(bool hovered, bool pressed) {
    hovered_ = hovered;
    pressed_ = pressed;
    widget_->update();
}

bool ClickTracker::eventFilter(QObject* watched, QEvent* event) {
    if (watched != widget_) return false;
    switch (event->type()) {
        case QEvent::Enter:
            if (active_) setState(true, pressed_);
            break;
        case QEvent::Leave:
            if (hovered_ || pressed_) setState(false, false);
            break;
        // The controls show their focus only as the ring, so a change of focus repaints only when the ring comes or
        // goes, and the event goes no further (a widget repaints itself whole on every change of focus): the focus
        // a window hands its first control as it is activated shows none and repaints nothing. A ring that appears
        // later, on a key press, is repainted by the focus watcher, which has seen the event already.
        case QEvent::FocusIn:
            if (showsFocus(*widget_)) widget_->update();
            return true;
        case QEvent::FocusOut:
            if (showedFocusLast(*widget_)) widget_->update();
            return true;
        // The second press of a double click arrives as a double click; it presses like the first.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (!takesInput() || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
            setState(hovered_, true);
            return true;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (!takesInput() || mouse->button() != Qt::LeftButton) break;
            const bool wasPressed = pressed_;
            setState(hovered_, false);
            if (wasPressed && widget_->rect().contains(mouse->position().toPoint())) onClick_();
            return true;
        }
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            const int k = key->key();
            if (!takesInput() || (k != Qt::Key_Return && k != Qt::Key_Enter && k != Qt::Key_Space)) break;
            if (!key->isAutoRepeat()) onClick_();
            return true;
        }
        default: break;
    }
    return false;
}

bool clickOnReturn(QAbstractButton& button, QKeyEvent* event) {
    if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) || event->isAutoRepeat()) return false;
    button.click();
    event->accept();
    return true;
}

}  // namespace tvl
