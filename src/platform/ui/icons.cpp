#include "platform/ui/icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstring>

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

void paintIcon(QPainter& painter, const QRectF& rect, TvlIcon glyph, const QColor& color, int pixelSize) {
    if (glyph.isNull()) return;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(iconFont(pixelSize));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, glyphText(glyph));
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
