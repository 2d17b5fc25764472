#include "platform/ui/focus_visibility.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace tvl {

namespace {

// Watches every event of the application before its receiver sees it, so a control repainting on its own focus
// event already finds the answer changed.
class FocusVisibility final : public QObject {
public:
    static FocusVisibility* instance() {
        static FocusVisibility* watcher = [] () -> FocusVisibility* {
            if (!QCoreApplication::instance()) return nullptr;
            auto* w = new FocusVisibility(QCoreApplication::instance());  // lives as long as the application
            QCoreApplication::instance()->installEventFilter(w);
            return w;
        }();
        return watcher;
    }

    bool shows(const QWidget& widget) const { return shown_ == &widget && widget.hasFocus(); }
    bool showedLast(const QWidget& widget) const { return shown_ == &widget; }
    bool lastWasKeyboard() const { return keyboard_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress: onKey(watched); break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::TouchBegin: keyboard_ = false; break;
            case QEvent::FocusIn:
                if (watched->isWidgetType()) onFocusIn(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event));
                break;
            default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    using QObject::QObject;

    void onKey(QObject* receiver) {
        keyboard_ = true;
        QWidget* focused = QApplication::focusWidget();
        // A key sent straight to a window's focused control while the window is not the active one.
        if (!focused && receiver->isWidgetType()) {
            auto* w = static_cast<QWidget*>(receiver);
            if (w->window()->focusWidget() == w) focused = w;
        }
        if (focused && shown_ != focused) {
            QPointer<QWidget> before = shown_;
            shown_ = focused;
            if (before) before->update();
            focused->update();
        }
    }

    void onFocusIn(QWidget* widget, const QFocusEvent* event) {
        bool show = false;
        switch (event->reason()) {
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
            case Qt::ShortcutFocusReason: show = true; break;
            case Qt::MouseFocusReason: show = false; break;
            // The window coming back or a popup closing returns the focus as it was shown before.
            case Qt::ActiveWindowFocusReason:
            case Qt::PopupFocusReason: show = shown_ == widget || (!shown_ && keyboard_); break;
            default: show = keyboard_; break;
        }
        shown_ = show ? widget : nullptr;
    }

    QPointer<QWidget> shown_;
    bool keyboard_ = false;
};

}  // namespace

void watchFocusVisibility() { FocusVisibility::instance(); }

bool showsFocus(const QWidget& widget) {
    const FocusVisibility* watcher = FocusVisibility::instance();
    return watcher ? watcher->shows(widget) : widget.hasFocus();
}

bool showedFocusLast(const QWidget& widget) {
    const FocusVisibility* watcher = FocusVisibility::instance();
    return watcher ? watcher->showedLast(widget) : true;
}

bool lastInputWasKeyboard() {
    const FocusVisibility* watcher = FocusVisibility::instance();
    return watcher && watcher->lastWasKeyboard();
}

}  // namespace tvl
