#include "platform/ui/theme_host.h"

#include "platform/ui/motion.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

// A picture of the window as it looked before the change, laid over it and faded out.
void crossFade(QWidget* window) {
    auto* snapshot = new QLabel(window);
    snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
    snapshot->setObjectName(QStringLiteral("themeCrossFade"));
    snapshot->setPixmap(window->grab());
    snapshot->setGeometry(window->rect());
    auto* effect = new QGraphicsOpacityEffect(snapshot);
    effect->setOpacity(1.0);
    snapshot->setGraphicsEffect(effect);
    snapshot->show();
    snapshot->raise();
    auto* fade = new QPropertyAnimation(effect, "opacity", snapshot);
    fade->setDuration(ThemeHost::animationMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    QObject::connect(fade, &QPropertyAnimation::finished, snapshot, &QObject::deleteLater);
    fade->start();
}

}  // namespace

ThemeHost& ThemeHost::instance() {
    static ThemeHost* host = new ThemeHost();  // lives as long as the process, like the application palette
    return *host;
}

void ThemeHost::apply(const TvlTheme& theme, bool animate) {
    if (theme_ && *theme_ == theme) return;
    theme_ = theme;
    push(animate);
}

void ThemeHost::setTextScaleOverride(std::optional<double> scale) {
    const double next = scale ? std::clamp(*scale, minTextScale, maxTextScale) : 1.0;
    if (std::abs(next - textScale_) < 1e-9) return;
    textScale_ = next;
    push(false);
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

void ThemeHost::push(bool animate) {
    Q_EMIT aboutToChange();
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app) {
        if (animate && Motion::enabled()) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && !w->size().isEmpty() && w->isWindow() && !w->inherits("QMenu")) crossFade(w);
            }
        }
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
