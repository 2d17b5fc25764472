#pragma once

// Icons are glyphs of the Material Icons font, named as in its code point map ("settings", "fitness_center").

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

namespace tvl {

// One glyph of the icon font; a code point of 0 is no icon.
struct TvlIcon {
    char32_t codepoint = 0;
    bool isNull() const { return codepoint == 0; }
    bool operator==(const TvlIcon&) const = default;
    static TvlIcon fromCodepoint(char32_t cp) { return TvlIcon{cp}; }
};

// The glyph named `name`. The font has one style only, so a name ending in "_outlined", "_rounded" or "_sharp"
// that the font lacks falls back to its base name. Unknown names give the null icon.
TvlIcon icon(QStringView name);

// The icon font at `pixelSize` (the font is registered by initUiResources()).
QFont iconFont(int pixelSize);
// Draws the glyph centred in `rect` at `pixelSize` in `color`.
void paintIcon(QPainter& painter, const QRectF& rect, TvlIcon glyph, const QColor& color, int pixelSize);
// The glyph drawn into a transparent square pixmap of `pixelSize` logical pixels at `devicePixelRatio`, for labels.
QPixmap iconPixmap(TvlIcon glyph, const QColor& color, int pixelSize, qreal devicePixelRatio = 1.0);
// The glyph as a QIcon of one colour, for standard buttons and menus.
QIcon qicon(TvlIcon glyph, const QColor& color, int pixelSize = 24);

namespace icons_detail {
struct IconEntry {
    const char* name;
    char32_t codepoint;
};
extern const IconEntry kIconEntries[];
extern const int kIconEntryCount;
}  // namespace icons_detail

}  // namespace tvl
