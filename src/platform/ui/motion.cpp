/*
 * Keeps one process-wide flag that says whether animations run, and starts the kit's transitions,
 * loops and fades according to it. One-shot transitions pass their length through duration(),
 * which turns it into 0 while the flag is off. Loops are built stopped, and keepLooping() starts
 * or stops them. Flipping the flag only emits changed(), so the owner of a loop has to call
 * keepLooping() again on that signal.
 */
#include "platform/ui/motion.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVariantAnimation>
#include <QWidget>

namespace tvl {

Motion& Motion::instance() {
    static Motion* motion = new Motion();  // lives as long as the process, like the theme host
    return *motion;
}

bool Motion::enabled() { return instance().enabled_; }

void Motion::setEnabled(bool on) {
    Motion& m = instance();
    if (m.enabled_ == on) return;
    // Stored before the signal goes out, so a slot that calls enabled() or keepLooping() already
    // sees the new state.
    m.enabled_ = on;
    Q_EMIT m.changed(on);
}

int Motion::duration(int ms) { return enabled() ? ms : 0; }

void Motion::animate(QVariantAnimation& animation, double from, double to, int ms) {
    // start() does nothing on a running animation, so without this stop a retarget would carry on
    // from the old current time.
    animation.stop();
    animation.setStartValue(from);
    animation.setEndValue(to);
    // A zero-length animation finishes inside start(), after one valueChanged with the end value.
    animation.setDuration(duration(ms));
    animation.start();
}

QVariantAnimation* Motion::loop(QWidget* owner, int ms, double& value) {
    auto* animation = new QVariantAnimation(owner);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(ms);
    animation->setLoopCount(-1);
    // `value` is captured by reference and must live as long as the animation, which a member of
    // `owner` does.
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner, [owner, &value](const QVariant& v) {
        value = v.toDouble();
        owner->update();
    });
    return animation;
}

void Motion::keepLooping(QVariantAnimation& loop, bool wanted) {
    const bool run = wanted && enabled();
    if (run && loop.state() != QAbstractAnimation::Running) {
        loop.start();
    } else if (!run && loop.state() != QAbstractAnimation::Stopped) {
        loop.stop();
        // stop() leaves the current time where it was; going back to 0 emits valueChanged, which
        // resets the stored value and repaints the owner.
        loop.setCurrentTime(0);
    }
}

void Motion::fadeIn(QWidget* widget, int ms) {
    if (!enabled() || !widget) return;
    auto* effect = new QGraphicsOpacityEffect(widget);
    // Transparent before it is installed, so that no paint shows the widget opaque ahead of the
    // first step.
    effect->setOpacity(0.0);
    widget->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", widget);
    fade->setDuration(ms);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // The effect renders the widget off screen on every paint; it goes once the fade is over.
    QPointer<QWidget> target(widget);
    QObject::connect(fade, &QPropertyAnimation::finished, widget, [target] {
        if (target) target->setGraphicsEffect(nullptr);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace tvl
