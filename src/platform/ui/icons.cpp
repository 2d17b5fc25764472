#include "platform/ui/icons.h"

#include <QCoreApplication>
#include <QFile>
#include <QGlyphRun>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QRawFont>
#include <QResource>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <optional>

namespace tvl {

namespace {

TvlIcon lookup(const QByteArray& name) {
    const auto* begin = icons_detail::kIconEntries;
    const auto* end = begin + icons_detail::kIconEntryCount;
    const auto* it = std::lower_bound(begin, end, name, [](const icons_detail::IconEntry& e, const QByteArray& n) {
        return std::strcmp(e.name, n.constData()) < 0;
    });
    if (it != end && name == it->name) return TvlIcon{it->codepoint};
    return TvlIcon{};
}

QString glyphText(TvlIcon glyph) {
    const char32_t cp = glyph.codepoint;
    return QString::fromUcs4(&cp, 1);
}

// Paints the glyph at whatever size and state Qt asks for, so icons stay sharp on any screen.
class GlyphIconEngine final : public QIconEngine {
public:
    GlyphIconEngine(TvlIcon glyph, QColor color) : glyph_(glyph), color_(std::move(color)) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        QColor c = color_;
        if (mode == QIcon::Disabled) c.setAlphaF(0.38f);
        paintIcon(*painter, rect, glyph_, c, std::min(rect.width(), rect.height()));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    QIconEngine* clone() const override { return new GlyphIconEngine(glyph_, color_); }

private:
    TvlIcon glyph_;
    QColor color_;
};

}  // namespace

TvlIcon icon(QStringView name) {
    const QByteArray key = name.toUtf8();
    if (TvlIcon found = lookup(key); !found.isNull()) return found;
    for (const char* suffix : {"_outlined", "_rounded", "_sharp"}) {
        if (key.endsWith(suffix)) return lookup(key.left(key.size() - static_cast<qsizetype>(std::strlen(suffix))));
    }
    return TvlIcon{};
}

QFont iconFont(int pixelSize) {
    QFont f(QStringLiteral("Material Icons"));
    f.setPixelSize(std::max(1, pixelSize));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

namespace {

// A glyph of the icon font placed once per size. The font is read from the program's own resources, so no font
// matching stands in between (it may pick another installed copy, such as a compressed web font that would be
// unpacked at every start), and the codepoint maps straight to its glyph without going through the font's long
// ligature tables on every paint.
struct PlacedGlyph {
    QGlyphRun run;
    qreal advance = 0;
    qreal ascent = 0;
    qreal height = 0;
};

// None off the UI thread (fonts and glyph runs are not shared between threads) and where the packaged font is
// missing. The glyphs are kept for the life of the process, never torn down after the application object.
std::optional<PlacedGlyph> placedGlyph(TvlIcon glyph, int pixelSize) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return std::nullopt;
    struct Kept {
        QRawFont font;
        QHash<quint64, std::optional<PlacedGlyph>> placed;
    };
    static Kept* const kept = [] {
        auto* k = new Kept;
        const QString path = QStringLiteral(":/fonts/MaterialIcons-Regular.ttf");
        // The font hardly compresses, so the resource holds it as it is: it is used where it lies in the program
        // rather than copied out first.
        const QResource resource(path);
        QByteArray data;
        if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression) {
            data = QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size());
        } else if (QFile file(path); file.open(QIODevice::ReadOnly)) {
            data = file.readAll();
        }
        if (!data.isEmpty()) k->font = QRawFont(data, 1, QFont::PreferNoHinting);
        return k;
    }();
    const quint64 key = (quint64(glyph.codepoint) << 32) | quint32(pixelSize);
    auto it = kept->placed.find(key);
    if (it == kept->placed.end()) {
        std::optional<PlacedGlyph> out;
        if (kept->font.isValid()) {
            QRawFont font = kept->font;
            font.setPixelSize(std::max(1, pixelSize));
            const QList<quint32> indexes = font.glyphIndexesForString(glyphText(glyph));
            if (indexes.size() == 1 && indexes.front() != 0) {
                PlacedGlyph p;
                p.run.setRawFont(font);
                p.run.setGlyphIndexes(indexes);
                p.run.setPositions({QPointF(0, 0)});
                p.advance = font.advancesForGlyphIndexes(indexes).value(0).x();
                p.ascent = font.ascent();
                p.height = font.ascent() + font.descent();
                out = std::move(p);
            }
        }
        it = kept->placed.insert(key, std::move(out));
    }
    return *it;
}

}  // namespace

void paintIcon(QPainter& painter, const QRectF& rect, TvlIcon glyph, const QColor& color, int pixelSize) {
    if (glyph.isNull()) return;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color);
    if (const std::optional<PlacedGlyph> placed = placedGlyph(glyph, pixelSize)) {
        // Centred in `rect` as centred text is: by the glyph's advance and the font's line height, and clipped to
        // `rect` when larger than it.
        if (placed->advance > rect.width() || placed->height > rect.height()) {
            painter.setClipRect(rect, Qt::IntersectClip);
        }
        painter.drawGlyphRun(QPointF(rect.x() + (rect.width() - placed->advance) / 2,
                                     rect.y() + (rect.height() - placed->height) / 2 + placed->ascent),
                             placed->run);
    } else {
        // Off the UI thread, or without the packaged font: whatever the system calls the icon font.
        painter.setFont(iconFont(pixelSize));
        painter.drawText(rect, Qt::AlignCenter, glyphText(glyph));
    }
    painter.restore();
}

QPixmap iconPixmap(TvlIcon glyph, const QColor& color, int pixelSize, qreal devicePixelRatio) {
    QPixmap pm(QSize(pixelSize, pixelSize) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paintIcon(p, QRectF(0, 0, pixelSize, pixelSize), glyph, color, pixelSize);
    return pm;
}

QIcon qicon(TvlIcon glyph, const QColor& color, int pixelSize) {
    Q_UNUSED(pixelSize);
    return QIcon(new GlyphIconEngine(glyph, color));
}

}  // namespace tvl
