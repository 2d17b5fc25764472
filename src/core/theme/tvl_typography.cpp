/*
 * Holds the program's type scale and turns a style into a QFont or a line height. Sizes are pixels
 * at text scale 1; font and lineHeight apply the scale when called, so the stored styles do not
 * depend on it.
 */
#include "core/theme/tvl_typography.h"

#include <cmath>

namespace tvl {

namespace {

QFont::Weight toQtWeight(int weight) {
    // QFont::Weight uses the CSS numbers directly since Qt 6.
    return static_cast<QFont::Weight>(std::clamp(weight, 100, 900));
}

TvlTextStyle style(double size, int weight, std::optional<double> spacing, double height, const QColor& color) {
    return TvlTextStyle{size, weight, spacing, height, color};
}

}  // namespace

QFont TvlTextStyle::font(double textScale) const {
    QFont f(TvlTypography::fontFamily);
    // Size 13 at scale 1.25 is 16.25 and becomes 16. Qt rejects a pixel size of zero or less,
    // hence the minimum of 1.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(size * textScale))));
    f.setWeight(toQtWeight(weight));
    // Spacing grows with the text to keep its proportions.
    if (letterSpacing) f.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing * textScale);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

int TvlTextStyle::lineHeight(double textScale) const {
    // Rounds up so that a line is not cut: 14 * 1.55 = 21.7 gives 22. The tiny subtraction stops a
    // product that floating point leaves just above a whole number from gaining a pixel.
    return static_cast<int>(std::ceil(size * height * textScale - 1e-9));
}

TvlTextTheme TvlTypography::textTheme(const QColor& main, const QColor& muted) {
    const std::optional<double> none;
    TvlTextTheme t;
    t.displayLarge = style(57, 700, -1.2, 1.06, main);
    t.displayMedium = style(45, 700, -0.9, 1.08, main);
    t.displaySmall = style(36, 700, -0.6, 1.12, main);
    t.headlineLarge = style(32, 700, -0.5, 1.18, main);
    t.headlineMedium = style(28, 600, -0.4, 1.2, main);
    t.headlineSmall = style(24, 600, -0.3, 1.24, main);
    t.titleLarge = style(20, 600, -0.2, 1.28, main);
    t.titleMedium = style(16, 600, -0.1, 1.32, main);
    t.titleSmall = style(14, 600, none, 1.36, main);
    t.bodyLarge = style(16, 400, none, 1.55, main);
    t.bodyMedium = style(14, 400, none, 1.55, main);
    // The one style here that takes the muted colour.
    t.bodySmall = style(13, 400, none, 1.5, muted);
    t.labelLarge = style(14, 600, 0.1, 1.28, main);
    t.labelMedium = style(12, 600, 0.2, 1.3, main);
    t.labelSmall = style(11, 600, 0.4, 1.3, main);
    return t;
}

TvlTextStyle TvlTypography::sectionLabel(const QColor& color) { return style(11, 700, 1.4, 1.3, color); }

TvlTextStyle TvlTypography::unit(const QColor& color) { return style(13, 500, 0.2, 1.2, color); }

}  // namespace tvl
