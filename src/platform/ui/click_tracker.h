#pragma once

// The mouse and keyboard side of the kit's buttons: plain widgets that act as one button (a card, a list row, a
// navigation entry) and the QAbstractButtons that paint themselves.

#include <QObject>

#include <functional>

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace tvl {

// Watches the events of `widget` and turns them into a click: a left press released inside the widget, or Enter,
// Return or Space while it has the focus. It keeps the hover and press state the widget paints with and repaints
// the widget when that or its focus changes, so the widget needs no event handlers of its own. A disabled widget
// ignores presses and keys, as Qt's own buttons do.
class ClickTracker final : public QObject {
public:
    ClickTracker(QWidget* widget, std::function<void()> onClick);

    bool isHovered() const { return hovered_; }
    bool isPressed() const { return pressed_; }

    // While inactive the widget is no button: its events pass through untouched and it is neither hovered nor
    // pressed.
    void setActive(bool active);
    bool isActive() const { return active_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool takesInput() const;
    void setState(bool hovered, bool pressed);

    QWidget* widget_;
    std::function<void()> onClick_;
    bool active_ = true;
    bool hovered_ = false;
    bool pressed_ = false;
};

// Enter and Return click `button` as Space does. True when `event` was such a press and the button was clicked;
// an auto-repeated one is left to the button's own handling.
bool clickOnReturn(QAbstractButton& button, QKeyEvent* event);

}  // namespace tvl
