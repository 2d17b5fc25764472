/*
 * Paints a rounded track holding either a fill or a sweeping segment. A new value, showing, hiding
 * and a motion change each go through syncAnimation, which decides from the value and the
 * visibility whether the loop should run. paintEvent then draws from value_, or from phase_ when
 * there is no value.
 */
#include "platform/ui/progress_bar.h"

#include "platform/ui/motion.h"
#include "platform/ui/theme_host.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tvl {

LinearProgress::LinearProgress(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("linearProgress"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(tr("Progress"));
    sweep_ = Motion::loop(this, sweepMs, phase_);
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
    connect(&Motion::instance(), &Motion::changed, this, [this] {
        syncAnimation();
        update();
    });
}

void LinearProgress::setValue(std::optional<double> fraction) {
    // NaN is replaced before the comparison below: it never equals itself, so a repeated NaN would
    // count as a change each time.
    if (fraction) fraction = std::isnan(*fraction) ? 0.0 : std::clamp(*fraction, 0.0, 1.0);
    if (fraction == value_) return;
    value_ = fraction;
    setAccessibleDescription(value_ ? QStringLiteral("%1%").arg(std::lround(*value_ * 100)) : QString());
    syncAnimation();
    update();
}

bool LinearProgress::isAnimating() const { return sweep_->state() == QAbstractAnimation::Running; }

QSize LinearProgress::sizeHint() const { return {160, 3}; }

QSize LinearProgress::minimumSizeHint() const { return {16, 2}; }

void LinearProgress::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    syncAnimation();
}

void LinearProgress::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    syncAnimation();
}

void LinearProgress::syncAnimation() { Motion::keepLooping(*sweep_, isIndeterminate() && isVisible()); }

void LinearProgress::paintEvent(QPaintEvent*) {
    const TvlPalette& p = tvlPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(rect());
    const qreal r = track.height() / 2.0;
    QPainterPath clip;
    clip.addRoundedRect(track, r, r);
    // The clip cuts the segment to the track's rounded ends while it enters and leaves.
    painter.setClipPath(clip);
    painter.fillRect(track, p.surfaceSunken);
    painter.setBrush(p.accent);
    if (value_) {
        if (*value_ > 0) painter.drawRoundedRect(QRectF(0, 0, track.width() * *value_, track.height()), r, r);
        return;
    }
    // The segment is 40% of the track; it enters at the left and leaves at the right once per loop, easing in
    // and out so the sweep reads as motion rather than a jump back. Without motion it stands in the middle.
    const qreal seg = track.width() * 0.4;
    const double phase = Motion::enabled() ? phase_ : 0.5;
    // Half a cosine turns phase 0..1 into 0..1 with slow ends. On a track 160 wide the segment is
    // 64: phase 0 puts its left edge at -64, just outside, phase 0.5 at 48, the middle, and phase
    // 1 at 160, just past the end.
    const qreal eased = 0.5 - 0.5 * std::cos(phase * std::numbers::pi);
    const qreal left = -seg + eased * (track.width() + seg);
    painter.drawRoundedRect(QRectF(left, 0, seg, track.height()), r, r);
}

}  // namespace tvl
