#include "platform/ui/brand_mark.h"

#include "platform/ui/icons.h"
#include "platform/ui/theme_host.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QMutex>
#include <QThreadPool>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWindow>
#include <QWidget>

#include <utility>

namespace tvl {

namespace {

// A packaged mark through the built-in PNG reader alone. Left to detect the format, the image reader first asks every
// installed image plugin whether it can read the file, which loads all of them and their libraries during start-up.
// An image, unlike a pixmap, may be decoded on any thread.
QImage readPackagedMark(const QString& resource) {
    QImageReader reader(resource, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The packaged marks decoded so far, by resource, ready to paint (premultiplied). The icon's worker fills it as it
// reads the marks, soon after start, so the splash, the onboarding and the rail usually find theirs decoded instead
// of decoding it on the UI thread in their first frame. Kept for the life of the process, never torn down after the
// application object.
struct DecodedMarks {
    QMutex mutex;
    QHash<QString, QImage> images;
};

DecodedMarks& decodedMarks() {
    static auto* const marks = new DecodedMarks();
    return *marks;
}

// The mark decoded once, on whichever thread asks first.
QImage packagedMark(const QString& resource) {
    DecodedMarks& marks = decodedMarks();
    {
        QMutexLocker lock(&marks.mutex);
        if (const auto it = marks.images.constFind(resource); it != marks.images.constEnd()) return *it;
    }
    QImage image = readPackagedMark(resource);
    if (!image.isNull()) image.convertTo(QImage::Format_ARGB32_Premultiplied);
    QMutexLocker lock(&marks.mutex);
    // Two threads may have decoded it at once: the first one kept is the one every view shares.
    auto it = marks.images.constFind(resource);
    if (it == marks.images.constEnd()) it = marks.images.insert(resource, std::move(image));
    return *it;
}

// The mark is looked up when it is first painted: a splash that a fast start replaces before the window shows never
// asks for its picture.
class BrandMarkView final : public QWidget {
public:
    BrandMarkView(const QString& resource, int side, int fallbackPx, QWidget* parent)
        : QWidget(parent), resource_(resource), fallbackPx_(fallbackPx) {
        setFixedSize(side, side);
        setObjectName(QStringLiteral("brandMark"));
        setFocusPolicy(Qt::NoFocus);
        connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!decoded_) {
            image_ = QPixmap::fromImage(packagedMark(resource_));
            decoded_ = true;
        }
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!image_.isNull()) {
            p.drawPixmap(rect(), image_);
        } else {
            paintIcon(p, rect(), icon(QStringLiteral("bolt")), tvlPalette().accent, fallbackPx_);
        }
    }

private:
    QString resource_;
    QPixmap image_;
    bool decoded_ = false;
    int fallbackPx_;
};

// Every size the window system may ask for, each scaled from the smallest packaged mark that holds it.
QList<QImage> brandIconImages() {
    static const int packaged[] = {48, 64, 256};
    QList<QImage> marks;
    for (const int side : packaged) {
        QImage mark = packagedMark(QStringLiteral(":/assets/brand/tvl_mark_%1.png").arg(side));
        if (!mark.isNull()) marks.append(std::move(mark));
    }
    QList<QImage> out;
    if (marks.isEmpty()) return out;
    for (const int side : kBrandIconSizes) {
        // The smallest packaged mark at least this large; the largest one when none is.
        QImage source = marks.back();
        for (const QImage& m : marks) {
            if (m.width() >= side) {
                source = m;
                break;
            }
        }
        out.append(source.width() == side ? source
                                          : source.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    return out;
}

// Each image becomes its pixmap in place, without a second copy of its pixels.
QIcon iconOf(QList<QImage> images) {
    QIcon out;
    for (QImage& image : images) out.addPixmap(QPixmap::fromImage(std::move(image)));
    return out;
}

}  // namespace

QWidget* createBrandMark(const QString& resource, int side, int fallbackPx, QWidget* parent) {
    return new BrandMarkView(resource, side, fallbackPx, parent);
}

namespace {

// Where a made icon waits while a window's first frame is on its way. Giving the window system every size of the
// icon converts and sends each image, about as much work as laying out a screen, and the frame does not show the icon.
// Lives on the UI thread for the life of the process.
class BrandIconGate final : public QObject {
public:
    static BrandIconGate& instance() {
        static auto* const gate = new BrandIconGate();
        return *gate;
    }

    void hold(QWidget* window) {
        window_ = window;
        if (!held_) QCoreApplication::instance()->installEventFilter(this);
        held_ = true;
    }

    void made(QIcon icon) {
        if (held_) {
            pending_ = std::move(icon);
            return;
        }
        QApplication::setWindowIcon(icon);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The window paints its first frame as it handles its first exposure; the icon follows from a later turn.
        // A window gone before it was ever shown holds nothing back either.
        const bool shown = event->type() == QEvent::Expose && window_ && watched == window_->windowHandle() &&
                           window_->windowHandle()->isExposed();
        if (shown || !window_) release();
        return false;
    }

private:
    void release() {
        QCoreApplication::instance()->removeEventFilter(this);
        held_ = false;
        window_ = nullptr;
        if (pending_.isNull()) return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!pending_.isNull()) made(std::exchange(pending_, QIcon()));
            },
            Qt::QueuedConnection);
    }

    bool held_ = false;
    QPointer<QWidget> window_;
    QIcon pending_;  // made while held; none when null
};

}  // namespace

void applyBrandIconWhenMade() {
    QThreadPool::globalInstance()->start([] {
        QList<QImage> images = brandIconImages();
        if (images.isEmpty()) return;
        // The application object outlives the pool's jobs: it waits for them as it ends.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [images = std::move(images)]() mutable { BrandIconGate::instance().made(iconOf(std::move(images))); },
            Qt::QueuedConnection);
    });
}

void holdBrandIconUntilShown(QWidget* window) {
    BrandIconGate::instance().hold(window);
}

}  // namespace tvl
