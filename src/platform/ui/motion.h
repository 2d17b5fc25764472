#pragma once

// The one switch for the kit's animations. While it is off (the user asked for reduced motion) every transition
// jumps to its end at once and nothing loops: sheets appear in place, scrims and state layers change in one step,
// the theme changes in one step and busy indicators stand still. The composition root sets it from the
// stored setting; the kit only reads it.

#include <QObject>

class QVariantAnimation;
class QWidget;

namespace tvl {

class Motion final : public QObject {
    Q_OBJECT
public:
    static Motion& instance();

    static bool enabled();
    static void setEnabled(bool on);
    // `ms` while motion is on, 0 while it is off.
    static int duration(int ms);
    // Runs `animation` from `from` to `to` over duration(ms), replacing whatever it was doing. With motion off the
    // end value is delivered at once (valueChanged and finished are emitted before this returns).
    static void animate(QVariantAnimation& animation, double from, double to, int ms);
    // Fades the shown `widget` in from transparent over `ms`; with motion off it is simply shown as it is.
    static void fadeIn(QWidget* widget, int ms);
    // A value going from 0 to 1 every `ms`, again and again, stored in `value` with a repaint of `owner` at each
    // step. It runs only when keepLooping() says so.
    static QVariantAnimation* loop(QWidget* owner, int ms, double& value);
    // Runs `loop` while `wanted` and motion is on; otherwise stops it with its value back at 0.
    static void keepLooping(QVariantAnimation& loop, bool wanted);

Q_SIGNALS:
    // After the switch changed; looping animations stop or start again on it.
    void changed(bool enabled);

private:
    Motion() = default;
    bool enabled_ = true;
};

}  // namespace tvl
