#pragma once

// The type scale. Sizes are logical pixels; a text scale (the user's override, or 1) multiplies every size when a
// style is turned into a font, so the whole program grows and shrinks together.

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace tvl {

struct TvlTextStyle {
    double size = 14;
    int weight = 400;                     // 100..900, as in CSS
    std::optional<double> letterSpacing;  // logical pixels; none leaves the font's own spacing
    double height = 1.4;                  // line height as a multiple of the size
    QColor color;

    // The Inter font of this style at `textScale` times its size.
    QFont font(double textScale = 1.0) const;
    // The line height in logical pixels at `textScale`, rounded up.
    int lineHeight(double textScale = 1.0) const;
    TvlTextStyle withColor(const QColor& c) const {
        TvlTextStyle s = *this;
        s.color = c;
        return s;
    }
    bool operator==(const TvlTextStyle&) const = default;
};

struct TvlTextTheme {
    TvlTextStyle displayLarge, displayMedium, displaySmall;
    TvlTextStyle headlineLarge, headlineMedium, headlineSmall;
    TvlTextStyle titleLarge, titleMedium, titleSmall;
    TvlTextStyle bodyLarge, bodyMedium, bodySmall;
    TvlTextStyle labelLarge, labelMedium, labelSmall;
    bool operator==(const TvlTextTheme&) const = default;
};

struct TvlTypography final {
    TvlTypography() = delete;
    static inline const QString fontFamily = QStringLiteral("Inter");

    // The fifteen styles, main text in `main` and bodySmall in `muted`.
    static TvlTextTheme textTheme(const QColor& main, const QColor& muted);
    // Small capitals heading above a group; the caller writes the text in capitals.
    static TvlTextStyle sectionLabel(const QColor& color);
    // The unit written after a large figure.
    static TvlTextStyle unit(const QColor& color);
};

}  // namespace tvl
