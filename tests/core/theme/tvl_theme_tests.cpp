/*
 * Checks how a finished palette becomes a theme, and which parts of that theme ignore it. Most
 * tests follow one path: a spec is looked up by id, built into a palette for one brightness and
 * wrapped by the theme, whose colour scheme, text theme and Qt palette are compared with the
 * palette's own fields. The type scale is tested apart from this with two marker colours, and the
 * fallback palette against literal values. The tests share no state, so they can run in any order.
 */
#include "core/theme/tvl_theme.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

// An unknown id resolves to graphite instead of failing, so a misspelt id here would quietly test
// graphite.
TvlPalette paletteOf(const char* id, bool dark, bool highContrast = false) {
    return buildPalette(TvlThemes::byId(QString::fromLatin1(id)), dark, {highContrast, ChartPalette::standard});
}

TEST(TvlTheme, BrightnessFollowsThePaletteAndThePaletteRidesAlong) {
    for (bool dark : {true, false}) {
        const TvlPalette p = paletteOf("graphite", dark);
        const TvlTheme t = TvlTheme::fromPalette(p);
        EXPECT_EQ(t.isDark(), dark);
        EXPECT_EQ(t.colorScheme().dark, dark);
        EXPECT_EQ(t.palette(), p);
        EXPECT_EQ(t.colorScheme().primary, p.accent);
        EXPECT_EQ(t.colorScheme().onSurfaceVariant, p.textMuted);
        EXPECT_EQ(t.textTheme().bodyMedium.color, p.text);
        EXPECT_EQ(t.textTheme().bodySmall.color, p.textMuted);
        EXPECT_EQ(t.qtPalette().color(QPalette::Window), p.background);
        EXPECT_EQ(t.qtPalette().color(QPalette::Highlight), p.accent);
    }
}

TEST(TvlTheme, PrimaryContainerBlendsTheAccentOverTheSurface) {
    // Each channel is top x opacity + base x (1 - opacity), rounded: 255 x 0.22 = 56.1 gives 56.
    EXPECT_EQ(blendOver(QColor(255, 0, 0), 0.22, QColor(0, 0, 0)), QColor(56, 0, 0));
    EXPECT_EQ(blendOver(QColor(200, 100, 0), 0.5, QColor(0, 100, 200)), QColor(100, 100, 100));
    const TvlPalette dark = paletteOf("graphite", true);
    EXPECT_EQ(TvlTheme::fromPalette(dark).colorScheme().primaryContainer, blendOver(dark.accent, 0.22, dark.surface));
    const TvlPalette light = paletteOf("graphite", false);
    EXPECT_EQ(TvlTheme::fromPalette(light).colorScheme().primaryContainer,
              blendOver(light.accent, 0.14, light.surface));
    // The container is a solid colour already mixed with the surface, not a translucent accent, so
    // it looks the same whatever is painted beneath it.
    EXPECT_EQ(TvlTheme::fromPalette(light).colorScheme().primaryContainer.alpha(), 255);
}

TEST(TvlTheme, FixedSchemeEntriesDoNotFollowTheThemeSpec) {
    for (bool dark : {true, false}) {
        const TvlColorScheme a = TvlTheme::fromPalette(paletteOf("graphite", dark)).colorScheme();
        // Both the spec and the contrast setting differ from a. The unequal primaries prove that
        // the two palettes really differ; without that check the equalities below would show
        // nothing.
        const TvlColorScheme b = TvlTheme::fromPalette(paletteOf("ocean", dark, true)).colorScheme();
        EXPECT_NE(a.primary, b.primary);
        EXPECT_EQ(a.secondary, b.secondary);
        EXPECT_EQ(a.outlineVariant, b.outlineVariant);
        EXPECT_EQ(a.inverseSurface, b.inverseSurface);
        EXPECT_EQ(a.inversePrimary, b.inversePrimary);
        EXPECT_EQ(a.errorContainer, b.errorContainer);
    }
    const TvlColorScheme d = TvlTheme::fromPalette(paletteOf("graphite", true)).colorScheme();
    const TvlColorScheme l = TvlTheme::fromPalette(paletteOf("graphite", false)).colorScheme();
    // Each row holds the dark colour, the light colour, then their expected values in the same
    // order. fromRgb ignores the alpha byte, so six digits are enough for an opaque colour.
    const std::tuple<QColor, QColor, QRgb, QRgb> fixed[] = {
        {d.secondary, l.secondary, 0xC2C7CE, 0xC2C7CE},
        {d.onSecondary, l.onSecondary, 0x0A0B0D, 0x12151A},
        {d.errorContainer, l.errorContainer, 0x3A1416, 0xFFE3E3},
        {d.onErrorContainer, l.onErrorContainer, 0xE8E8E8, 0x4A0709},
        {d.outlineVariant, l.outlineVariant, 0x2B303A, 0xDCE0E6},
        {d.inverseSurface, l.inverseSurface, 0xFFFFFF, 0x14161A},
        {d.onInverseSurface, l.onInverseSurface, 0x12151A, 0xF3F5F8},
        {d.inversePrimary, l.inversePrimary, 0xD40E13, 0xFC2023},
        {d.onError, l.onError, 0x0A0B0D, 0xFFFFFF},
    };
    for (const auto& [dark, light, dv, lv] : fixed) {
        EXPECT_EQ(dark, QColor::fromRgb(dv)) << dark.name().toStdString();
        EXPECT_EQ(light, QColor::fromRgb(lv)) << light.name().toStdString();
    }
}

TEST(TvlTypography, TheTypeScale) {
    const QColor main(1, 2, 3), muted(4, 5, 6);
    const TvlTextTheme t = TvlTypography::textTheme(main, muted);
    struct Case {
        // Points into t above, which has to outlive the table.
        const TvlTextStyle* style;
        double size;
        int weight;
        // nullopt stands for a style that sets no letter spacing, which is not the same as a
        // spacing of 0.
        std::optional<double> spacing;
        double height;
        QColor colour;
    };
    const Case cases[] = {
        {&t.displayLarge, 57, 700, -1.2, 1.06, main}, {&t.headlineSmall, 24, 600, -0.3, 1.24, main},
        {&t.titleSmall, 14, 600, std::nullopt, 1.36, main}, {&t.bodyMedium, 14, 400, std::nullopt, 1.55, main},
        {&t.bodySmall, 13, 400, std::nullopt, 1.5, muted},  {&t.labelSmall, 11, 600, 0.4, 1.3, main},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.style->size, c.size);
        EXPECT_EQ(c.style->weight, c.weight);
        EXPECT_EQ(c.style->letterSpacing, c.spacing);
        EXPECT_EQ(c.style->height, c.height);
        EXPECT_EQ(c.style->color, c.colour);
    }
    const TvlTextStyle section = TvlTypography::sectionLabel(Qt::red);
    EXPECT_EQ(section.size, 11);
    EXPECT_EQ(section.weight, 700);
    EXPECT_EQ(section.letterSpacing, 1.4);
    EXPECT_EQ(TvlTypography::unit(Qt::red).weight, 500);

    const QFont f = t.titleLarge.font(1.5);
    EXPECT_EQ(f.family(), QStringLiteral("Inter"));
    EXPECT_EQ(f.pixelSize(), 30);
    EXPECT_EQ(f.weight(), QFont::DemiBold);
    EXPECT_NEAR(f.letterSpacing(), -0.3, 0.01);  // Qt keeps spacing in 1/64 px steps
    EXPECT_EQ(t.bodyMedium.lineHeight(1.0), 22);  // 14 x 1.55 = 21.7, rounded up
}

TEST(TvlTheme, FallbackPaletteIsTheFixedGraphiteDarkLook) {
    // These are values of their own, not what buildPalette gives for dark graphite: the border is
    // 0x2B303A here but 0x2C2F35 there.
    const TvlPalette& p = fallbackPalette();
    EXPECT_TRUE(p.isDark);
    EXPECT_EQ(p.background, QColor::fromRgb(0x0A0B0D));
    EXPECT_EQ(p.border, QColor::fromRgb(0x2B303A));
    EXPECT_EQ(p.text, QColor::fromRgb(0xF3F5F8));
    EXPECT_EQ(p.accent, QColor::fromRgb(0xFC2023));
    ASSERT_EQ(p.series.size(), 8);
    EXPECT_EQ(p.series.last(), QColor::fromRgb(0xC2C7CE));
    EXPECT_EQ(p.heat.size(), 6);
}

}  // namespace
}  // namespace tvl
