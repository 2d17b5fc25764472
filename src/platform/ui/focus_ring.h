#pragma once

// A clearly visible double outline around whichever control has the keyboard focus, drawn over everything in the
// window (dialogs and sheets included) while the user has asked for it.

#include <QPointer>
#include <QWidget>

#include <optional>

namespace tvl {

class FocusRing final : public QWidget {
    Q_OBJECT
public:
    // Covers `host` (the window's root widget) and stays above its other children.
    explicit FocusRing(QWidget* host);

    void setAlwaysShow(bool on);
    bool alwaysShow() const { return alwaysShow_; }
    // The focused control's box in the ring's coordinates, or none.
    std::optional<QRect> focusRect() const { return rect_; }
    // Whether the ring follows focus changes now.
    bool isListening() const { return listening_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onFocusChanged();
    void recompute();
    std::optional<QRect> computeRect() const;

    QPointer<QWidget> host_;
    bool alwaysShow_ = false;
    bool listening_ = false;
    std::optional<QRect> rect_;
    QMetaObject::Connection focusConnection_;
};

}  // namespace tvl
