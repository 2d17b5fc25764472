#include "platform/ui/theme_host.h"

#include "platform/ui/motion.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

// A picture of the window as it looked before the change, laid over it and faded out. It paints the picture at the
// fading opacity itself: an opacity effect would render it into a new window-sized buffer for every frame.
class CrossFade final : public QWidget {
public:
    explicit CrossFade(QWidget* window) : QWidget(window), snapshot_(window->grab()) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("themeCrossFade"));
        setGeometry(window->rect());
        auto* fade = new QVariantAnimation(this);
        fade->setDuration(ThemeHost::animationMs);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            opacity_ = value.toDouble();
            update();
        });
        connect(fade, &QVariantAnimation::finished, this, &QObject::deleteLater);
        show();
        raise();
        fade->start();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setOpacity(opacity_);
        const QRect area = event->rect();
        const qreal ratio = snapshot_.devicePixelRatio();
        painter.drawPixmap(area, snapshot_,
                           QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio));
    }

private:
    QPixmap snapshot_;
    double opacity_ = 1.0;
};

}  // namespace

ThemeHost& ThemeHost::instance() {
    static ThemeHost* host = new ThemeHost();  // lives as long as the process, like the application palette
    return *host;
}

void ThemeHost::apply(const TvlTheme& theme, bool animate) {
    if (theme_ && *theme_ == theme) return;
    // The picture of the old look is taken while every widget still paints in it: the kit's own widgets paint from
    // the theme held here, so it is replaced only after.
    if (animate && Motion::enabled() && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && !w->size().isEmpty() && w->isWindow() && !w->inherits("QMenu")) new CrossFade(w);
        }
    }
    theme_ = theme;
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
