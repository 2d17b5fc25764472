#include "platform/ui/theme_host.h"

#include "platform/ui/motion.h"

#include <QApplication>
#include <QToolTip>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tvl {


ThemeHost& ThemeHost::instance() {
    static ThemeHost* host = new ThemeHost();  // lives as long as the process, like the application palette
    return *host;
}

void ThemeHost::apply(const TvlTheme& theme, bool animate) {
    const std::optional<TvlTheme>& heading = target_ ? target_ : theme_;
    if (heading && *heading == theme) {
        if (!animate) settle();  // asked for at once: a blend heading there ends now
        return;
    }
    if (animate && Motion::enabled() && aWindowShows()) {
        // From the look shown now, which is part of the way to another theme when a blend is under way.
        blendFrom_ = palette();
        target_ = theme;
        if (!blend_) {
            blend_ = new QVariantAnimation(this);
            connect(blend_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
                if (!target_) return;
                const double t = value.toDouble();
                if (t <= 0.0) return;  // the look shown already
                // The blend ends on its last step, not on finished(), which stopping the animation emits too.
                if (t >= 1.0) {
                    settle();
                    return;
                }
                theme_ = TvlTheme::fromPalette(blendFrom_.lerp(target_->palette(), t));
                push();
            });
            // Motion turned off in the middle of a blend: the new look shows at once, like every other transition.
            connect(&Motion::instance(), &Motion::changed, this, [this](bool on) {
                if (!on) settle();
            });
        }
        Motion::animate(*blend_, 0.0, 1.0, animationMs);
        return;
    }
    target_.reset();
    if (blend_) blend_->stop();
    theme_ = theme;
    push();
}

bool ThemeHost::aWindowShows() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* w) {
        return w->isVisible() && !w->size().isEmpty() && !w->inherits("QMenu");
    });
}

void ThemeHost::settle() {
    if (!target_) return;
    theme_ = std::exchange(target_, std::nullopt);
    if (blend_) blend_->stop();
    push();
}

void ThemeHost::setTextScaleOverride(std::optional<double> scale) {
    const double next = scale ? std::clamp(*scale, minTextScale, maxTextScale) : 1.0;
    if (std::abs(next - textScale_) < 1e-9) return;
    textScale_ = next;
    push();
}

const TvlPalette& ThemeHost::palette() const { return theme_ ? theme_->palette() : fallbackPalette(); }

const TvlTextTheme& ThemeHost::text() const {
    static const TvlTextTheme fallback =
        TvlTypography::textTheme(fallbackPalette().text, fallbackPalette().textMuted);
    return theme_ ? theme_->textTheme() : fallback;
}

const TvlColorScheme& ThemeHost::colorScheme() const {
    static const TvlColorScheme fallback = TvlTheme::fromPalette(fallbackPalette()).colorScheme();
    return theme_ ? theme_->colorScheme() : fallback;
}

int ThemeHost::scaled(double px) const { return static_cast<int>(std::lround(px * textScale_)); }

void ThemeHost::push() {
    Q_EMIT aboutToChange();
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app) {
        const TvlTheme& t = theme_ ? *theme_ : TvlTheme::fromPalette(fallbackPalette());
        // A theme of another colour leaves the font as it is: setting it anyway would lay out every widget again.
        const QFont base = t.textTheme().bodyMedium.font(textScale_);
        if (QApplication::font() != base) QApplication::setFont(base);
        const QPalette palette = t.qtPalette();
        QApplication::setPalette(palette);
        QToolTip::setPalette(palette);
    }
    Q_EMIT changed();
}

}  // namespace tvl
