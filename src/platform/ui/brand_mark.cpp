#include "platform/ui/brand_mark.h"

#include "platform/ui/icons.h"
#include "platform/ui/theme_host.h"

#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace tvl {

namespace {

// A packaged mark through the built-in PNG reader alone. Left to detect the format, the image reader first asks every
// installed image plugin whether it can read the file, which loads all of them and their libraries during start-up.
// Each mark is decoded once: the splash, the window icon and the rail all show them while the program starts. Kept
// for the life of the process, never torn down after the application object.
QPixmap packagedMark(const QString& resource) {
    static auto* const decoded = new QHash<QString, QPixmap>();
    auto it = decoded->find(resource);
    if (it == decoded->end()) {
        QImageReader reader(resource, QByteArrayLiteral("png"));
        reader.setAutoDetectImageFormat(false);
        it = decoded->insert(resource, QPixmap::fromImage(reader.read()));
    }
    return *it;
}

class BrandMarkView final : public QWidget {
public:
    BrandMarkView(const QString& resource, int side, int fallbackPx, QWidget* parent)
        : QWidget(parent), image_(packagedMark(resource)), fallbackPx_(fallbackPx) {
        setFixedSize(side, side);
        setObjectName(QStringLiteral("brandMark"));
        setFocusPolicy(Qt::NoFocus);
        connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
    }
    bool loaded() const { return !image_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!image_.isNull()) {
            p.drawPixmap(rect(), image_);
        } else {
            paintIcon(p, rect(), icon(QStringLiteral("bolt")), tvlPalette().accent, fallbackPx_);
        }
    }

private:
    QPixmap image_;
    int fallbackPx_;
};

// Every size the window system may ask for, each scaled from the smallest packaged mark that holds it.
QIcon makeBrandIcon() {
    static const int packaged[] = {48, 64, 256};
    QList<QPixmap> marks;
    for (const int side : packaged) {
        const QPixmap mark = packagedMark(QStringLiteral(":/assets/brand/tvl_mark_%1.png").arg(side));
        if (!mark.isNull()) marks.append(mark);
    }
    QIcon out;
    if (marks.isEmpty()) return out;
    for (const int side : kBrandIconSizes) {
        // The smallest packaged mark at least this large; the largest one when none is.
        QPixmap source = marks.back();
        for (const QPixmap& m : marks) {
            if (m.width() >= side) {
                source = m;
                break;
            }
        }
        out.addPixmap(source.width() == side
                          ? source
                          : source.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    return out;
}

}  // namespace

QWidget* createBrandMark(const QString& resource, int side, int fallbackPx, QWidget* parent) {
    return new BrandMarkView(resource, side, fallbackPx, parent);
}

QIcon brandIcon() {
    // Made once: the application and its window both take it while the program starts.
    static auto* const made = new QIcon(makeBrandIcon());
    return *made;
}

}  // namespace tvl
