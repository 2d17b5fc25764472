#include "platform/ui/icons.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QTextLayout>

#include <algorithm>
#include <cstring>
#include <memory>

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

// One glyph laid out once per size: shaping a glyph of the icon font goes through its long ligature tables, and the
// same icons are painted again on every repaint of their window. Kept per thread, as layouts are not shared.
const QTextLayout& glyphLayout(TvlIcon glyph, int pixelSize) {
    thread_local QHash<quint64, std::shared_ptr<QTextLayout>> laidOut;
    const quint64 key = (quint64(glyph.codepoint) << 32) | quint32(pixelSize);
    std::shared_ptr<QTextLayout>& layout = laidOut[key];
    if (!layout) {
        layout = std::make_shared<QTextLayout>(glyphText(glyph), iconFont(pixelSize));
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setLineWidth(1e6);
        line.setPosition(QPointF(0, 0));
        layout->endLayout();
    }
    return *layout;
}

}  // namespace

void paintIcon(QPainter& painter, const QRectF& rect, TvlIcon glyph, const QColor& color, int pixelSize) {
    if (glyph.isNull()) return;
    const QTextLayout& layout = glyphLayout(glyph, pixelSize);
    const QTextLine line = layout.lineAt(0);
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color);
    // Centred in `rect` as centred text is: by the glyph's advance and the font's line height.
    const QPointF at(rect.x() + (rect.width() - line.horizontalAdvance()) / 2,
                     rect.y() + (rect.height() - line.height()) / 2);
    // Clipped to `rect` when larger than it, as text is.
    if (line.horizontalAdvance() > rect.width() || line.height() > rect.height()) {
        painter.setClipRect(rect, Qt::IntersectClip);
    }
    layout.draw(&painter, at);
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
