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
    // The focused control's box in the ring's coordinates, or none (also while it is scrolled out of sight).
    std::optional<QRect> focusRect() const { return rect_; }
    // The part of the ring's area it may draw in: the visible part of the scrolled view the control sits in, so
    // the outline never lies over the content around that view.
    QRect clipRect() const { return clip_; }
    // Whether the ring follows focus changes now.
    bool isListening() const { return listening_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onFocusChanged();
    // Follows the focused control and every widget between it and the host, so a scroll, a move or a layout
    // change under it moves the outline along.
    void track(QWidget* focused);
    void scheduleRecompute();
    void recompute();
    std::optional<QRect> computeRect(QRect* clip) const;
    // Where the outline is painted now (empty when there is none).
    QRect outlineArea() const;

    // How far the outline lies outside the control's box.
    static constexpr int kOutset = 3;

    QPointer<QWidget> host_;
    bool alwaysShow_ = false;
    bool listening_ = false;
    std::optional<QRect> rect_;
    QRect clip_;
    QList<QPointer<QWidget>> tracked_;
    bool pending_ = false;
    QMetaObject::Connection focusConnection_;
};

}  // namespace tvl
