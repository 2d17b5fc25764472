/*
 * Spreads one palette over the forms the rest of the program reads. fromPalette copies the
 * palette, builds the text theme from its two text colours and fills the colour scheme, while
 * qtPalette works out a fresh QPalette from the stored palette on each call and does not read the
 * scheme. The fallback palette is a fixed set of literals, built once and independent of the theme
 * specs.
 */
#include "core/theme/tvl_theme.h"

#include <cmath>

namespace tvl {

namespace {

// fromRgb ignores the alpha bits and makes the colour opaque, so six digits are enough here.
QColor hex(QRgb v) { return QColor::fromRgb(v); }

}  // namespace

// Mixes each channel separately and rounds: 200 at opacity 0.14 over 255 is 28 + 219.3, which
// gives 247. The alpha of both colours is ignored. The opacity must lie in 0 to 1, because nothing
// clamps the result and QColor becomes invalid when a channel leaves 0 to 255.
QColor blendOver(const QColor& color, double opacity, const QColor& base) {
    auto mix = [opacity](int a, int b) { return static_cast<int>(std::lround(a * opacity + b * (1.0 - opacity))); };
    return QColor(mix(color.red(), base.red()), mix(color.green(), base.green()), mix(color.blue(), base.blue()));
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// Everything stored here has to follow from the palette alone. Equality compares just the
// palettes, so a value taken from elsewhere would let two different themes compare equal.
TvlTheme TvlTheme::fromPalette(const TvlPalette& p) {
    TvlTheme t;
    t.palette_ = p;
    t.text_ = TvlTypography::textTheme(p.text, p.textMuted);
    const bool d = p.isDark;
    TvlColorScheme& s = t.scheme_;
    s.dark = d;
    s.primary = p.accent;
    s.onPrimary = p.onAccent;
    // The tint is mixed into the surface up front, which keeps the container opaque: 22% accent on
    // a dark theme, 14% on a light one.
    s.primaryContainer = blendOver(p.accent, d ? 0.22 : 0.14, p.surface);
    s.onPrimaryContainer = p.text;
    s.secondary = hex(0xC2C7CE);
    s.onSecondary = hex(d ? 0x0A0B0D : 0x12151A);
    s.secondaryContainer = p.surfaceSunken;
    s.onSecondaryContainer = p.text;
    s.tertiary = p.info;
    s.onTertiary = d ? hex(0x0A0B0D) : QColor(Qt::white);
    s.error = p.danger;
    s.onError = d ? hex(0x0A0B0D) : QColor(Qt::white);
    s.errorContainer = hex(d ? 0x3A1416 : 0xFFE3E3);
    s.onErrorContainer = hex(d ? 0xE8E8E8 : 0x4A0709);
    s.surface = p.surface;
    s.onSurface = p.text;
    s.onSurfaceVariant = p.textMuted;
    // On a light theme the lowest and the low container are both the background; only a dark theme
    // has a deeper step below it.
    s.surfaceContainerLowest = d ? hex(0x06070A) : p.background;
    s.surfaceContainerLow = p.background;
    s.surfaceContainer = p.surface;
    s.surfaceContainerHigh = p.surfaceRaised;
    s.surfaceContainerHighest = p.surfaceRaised;
    s.outline = p.border;
    s.outlineVariant = hex(d ? 0x2B303A : 0xDCE0E6);
    s.shadow = Qt::black;
    s.scrim = Qt::black;
    s.inverseSurface = d ? QColor(Qt::white) : hex(0x14161A);
    s.onInverseSurface = hex(d ? 0x12151A : 0xF3F5F8);
    s.inversePrimary = hex(d ? 0xD40E13 : 0xFC2023);
    return t;
}

QPalette TvlTheme::qtPalette() const {
    const TvlPalette& p = palette_;
    QPalette q;
    // Disabled is left out of this loop because its colours differ and are set role by role below.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        q.setColor(g, QPalette::Window, p.background);
        q.setColor(g, QPalette::WindowText, p.text);
        q.setColor(g, QPalette::Base, p.surfaceSunken);
        q.setColor(g, QPalette::AlternateBase, p.surface);
        q.setColor(g, QPalette::Text, p.text);
        q.setColor(g, QPalette::PlaceholderText, p.textSubtle);
        q.setColor(g, QPalette::Button, p.surface);
        q.setColor(g, QPalette::ButtonText, p.text);
        q.setColor(g, QPalette::BrightText, p.onAccent);
        q.setColor(g, QPalette::Highlight, p.accent);
        q.setColor(g, QPalette::HighlightedText, p.onAccent);
        q.setColor(g, QPalette::ToolTipBase, isDark() ? QColor(Qt::white) : hex(0x1C1F25));
        q.setColor(g, QPalette::ToolTipText, hex(isDark() ? 0x12151A : 0xF3F5F8));
        q.setColor(g, QPalette::Link, p.accent);
        q.setColor(g, QPalette::LinkVisited, p.accentStrong);
        q.setColor(g, QPalette::Light, p.borderStrong);
        q.setColor(g, QPalette::Midlight, p.border);
        q.setColor(g, QPalette::Mid, p.border);
        q.setColor(g, QPalette::Dark, p.surfaceSunken);
        q.setColor(g, QPalette::Shadow, Qt::black);
    }
    // Disabled controls lose the accent: the highlight drops to the border colour and the text on
    // it to the subtle one.
    q.setColor(QPalette::Disabled, QPalette::Window, p.background);
    q.setColor(QPalette::Disabled, QPalette::Base, p.surfaceSunken);
    q.setColor(QPalette::Disabled, QPalette::Button, p.border);
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        q.setColor(QPalette::Disabled, r, p.textSubtle);
    }
    q.setColor(QPalette::Disabled, QPalette::Highlight, p.border);
    q.setColor(QPalette::Disabled, QPalette::HighlightedText, p.textSubtle);
    return q;
}

const TvlPalette& fallbackPalette() {
    // The static is initialised by the first call, so the returned reference stays valid and later
    // calls cost nothing.
    static const TvlPalette palette = [] {
        TvlPalette p;
        p.isDark = true;
        p.background = hex(0x0A0B0D);
        p.surface = hex(0x14161A);
        p.surfaceRaised = hex(0x1C1F25);
        p.surfaceSunken = hex(0x06070A);
        p.border = hex(0x2B303A);
        p.borderStrong = hex(0x3C424E);
        p.text = hex(0xF3F5F8);
        p.textMuted = hex(0xAEB6C2);
        p.textSubtle = hex(0x7B8492);
        p.accent = hex(0xFC2023);
        p.accentStrong = hex(0xFF5457);
        p.onAccent = hex(0x0A0B0D);
        p.success = hex(0x3DDC97);
        p.warning = hex(0xF5B84A);
        p.danger = hex(0xFF5457);
        p.info = hex(0x5AA9FF);
        // The accent leads the series, as it does in a built palette with the standard chart
        // choice.
        for (QRgb v : {0xFC2023u, 0x5AA9FFu, 0xF5B84Au, 0x3DDC97u, 0xBA85D6u, 0x54D6E0u, 0xFF8FB1u, 0xC2C7CEu}) {
            p.series.append(hex(v));
        }
        for (QRgb v : {0x262B33u, 0x4A4034u, 0x8A5F2Eu, 0xCE7A2Cu, 0xE84A2Bu, 0xFC2023u}) p.heat.append(hex(v));
        return p;
    }();
    return palette;
}

}  // namespace tvl
