#include "platform/ui/theme_host.h"

#include "platform/ui/motion.h"

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace tvl {

namespace {

// An image whose pixels lie in memory of their own, which Linux is asked to map in large pages: a window-sized
// picture in fresh memory otherwise takes a page fault for every 4 KiB it first touches, which on a virtual machine
// adds up to more than a frame's time for one copy of the window. Elsewhere, an ordinary image.
QImage imageInLargePages(QSize size, QImage::Format format) {
#ifdef Q_OS_LINUX
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const qsizetype bytesPerLine = (qsizetype(size.width()) * depth + 31) / 32 * 4;
    const size_t bytes = size_t(bytesPerLine) * size_t(size.height());
    constexpr size_t kLargePage = size_t(2) << 20;
    struct Mapping {
        void* start;
        size_t length;
    };
    // One large page more than needed, so that the pixels can start on a large page's boundary.
    const size_t length = (bytes + kLargePage - 1) / kLargePage * kLargePage + kLargePage;
    void* start = bytes > 0 ? mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                            : MAP_FAILED;
    if (start != MAP_FAILED) {
        const auto base = reinterpret_cast<quintptr>(start);
        const quintptr aligned = (base + kLargePage - 1) / kLargePage * kLargePage;
        (void)madvise(reinterpret_cast<void*>(aligned), length - (aligned - base), MADV_HUGEPAGE);
        return QImage(
            reinterpret_cast<uchar*>(aligned), size.width(), size.height(), bytesPerLine, format,
            [](void* info) {
                auto* mapping = static_cast<Mapping*>(info);
                munmap(mapping->start, mapping->length);
                delete mapping;
            },
            new Mapping{start, length});
    }
#endif
    return QImage(size, format);
}

// The window as it shows now. Where its backing store keeps what was last painted as an image (as the raster window
// systems do) that is copied, which costs a copy of the pixels; otherwise every widget paints itself again into a
// new picture, which costs a whole repaint of the window in the middle of the theme change.
QPixmap pictureOf(QWidget* window) {
    const QWindow* handle = window->windowHandle();
    if (QBackingStore* store = window->backingStore(); store && handle && handle->isExposed()) {
        // What is waiting to be painted is painted first, so the picture is the window as it stands.
        QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
        const QPaintDevice* device = store->paintDevice();
        if (device && device->devType() == QInternal::Image) {
            const auto* shown = static_cast<const QImage*>(device);
            const qreal ratio = shown->devicePixelRatio();
            const QRect area(QPoint(0, 0), (QSizeF(window->size()) * ratio).toSize());
            if (QRect(QPoint(0, 0), shown->size()).contains(area) && !area.isEmpty()) {
                QImage picture = imageInLargePages(area.size(), shown->format());
                if (!picture.isNull()) {
                    const size_t rowBytes = size_t(area.width()) * size_t(shown->depth() / 8);
                    for (int y = 0; y < area.height(); ++y) {
                        std::memcpy(picture.scanLine(y), shown->constScanLine(y), rowBytes);
                    }
                    picture.setDevicePixelRatio(ratio);
                    return QPixmap::fromImage(std::move(picture));
                }
            }
        }
    }
    return window->grab();
}

// A picture of the window as it looked before the change, laid over it and faded out. It paints the picture at the
// fading opacity itself: an opacity effect would render it into a new window-sized buffer for every frame.
class CrossFade final : public QWidget {
public:
    explicit CrossFade(QWidget* window) : QWidget(window), snapshot_(pictureOf(window)) {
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
