/*
 * Checks that icon names resolve to glyphs, that the embedded fonts draw those glyphs, and that
 * the theme host applies themes and text scales. The first tests look icons up by name; the
 * drawing tests first register the fonts through initUiResources and then inspect rendered pixels.
 * ThemeHost is one shared instance, so the last test sets its own starting theme and clears its
 * scale override at the end.
 */
#include "platform/ui/icons.h"
#include "platform/ui/theme_host.h"
#include "platform/ui/ui_resources.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace tvl {
namespace {

TEST(Icons, NamesMapToGlyphsAndStyledNamesFallBack) {
    const std::pair<const char*, char32_t> cases[] = {
        {"settings", icon(u"settings").codepoint}, {"settings_outlined", icon(u"settings").codepoint},
        {"fitness_center_rounded", icon(u"fitness_center").codepoint}, {"keyboard_control", 0xE5D3},
        {"badge_outlined", 0xEA67}, {"mark_email_unread_outlined", 0xF18A},
    };
    for (const auto& [name, cp] : cases) {
        EXPECT_EQ(icon(QString::fromLatin1(name)).codepoint, cp) << name;
        // Two failed lookups would compare equal above, so the glyph must also be non-null.
        EXPECT_FALSE(icon(QString::fromLatin1(name)).isNull()) << name;
    }
    EXPECT_TRUE(icon(u"no_such_icon").isNull());
    // A style suffix with no name in front of it must not resolve to a glyph.
    EXPECT_TRUE(icon(u"_outlined").isNull());
    EXPECT_TRUE(icon(u"").isNull());
}

TEST(Icons, TheEmbeddedFontsAreRegisteredAndDrawTheGlyph) {
    ASSERT_TRUE(initUiResources());
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Inter")));
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Material Icons")));
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintIcon(painter, QRectF(0, 0, 32, 32), icon(u"settings"), Qt::red, 24);
    painter.end();
    int painted = 0;
    for (int y = 0; y < 32; ++y) {
        // Counts each of the 32 x 32 = 1024 pixels that is not fully transparent, faint
        // antialiased edges included.
        for (int x = 0; x < 32; ++x) painted += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    EXPECT_GT(painted, 60);   // a glyph, not an empty box
    EXPECT_LT(painted, 800);  // and not a filled square
}

TEST(Icons, AGlyphIsPaintedWhereCentredTextPutsIt) {
    ASSERT_TRUE(initUiResources());
    struct Case {
        const char16_t* name;
        QRectF rect;
        int pixelSize;
    };
    // The rectangles vary the origin, including a fractional one, and the size; all fit the 100 x
    // 100 image, the largest ending at 98.
    const Case cases[] = {
        {u"settings", {0, 0, 32, 32}, 24},       {u"tune", {3, 5, 40, 28}, 18},
        {u"fitness_center", {0.5, 1.25, 24, 24}, 20}, {u"bolt", {2, 2, 96, 96}, 72},
        {u"settings", {0, 0, 20, 20}, 24},       // larger than its box
    };
    // Renders one case on a fresh transparent image, either through paintIcon or as centred text
    // in the icon font, which serves as the reference.
    const auto painted = [](const Case& c, bool reference) {
        QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        if (reference) {
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.setFont(iconFont(c.pixelSize));
            painter.setPen(Qt::darkGreen);
            const char32_t cp = icon(c.name).codepoint;
            painter.drawText(c.rect, Qt::AlignCenter, QString::fromUcs4(&cp, 1));
        } else {
            paintIcon(painter, c.rect, icon(c.name), Qt::darkGreen, c.pixelSize);
        }
        return image;
    };
    for (const Case& c : cases) {
        // Twice: the second time from the kept layout.
        for (int round = 0; round < 2; ++round) {
            // The images must match pixel for pixel, with no tolerance.
            EXPECT_EQ(painted(c, false), painted(c, true)) << QString::fromUtf16(c.name).toStdString();
        }
    }
}

TEST(ThemeHostTest, AppliesOnceClampsTheTextScaleAndAnnouncesChanges) {
    ThemeHost& host = ThemeHost::instance();
    const TvlTheme dark = TvlTheme::fromPalette(buildPalette(TvlThemes::byId(std::nullopt), true));
    // Puts the shared host into a known state before the spy listens, so the counts do not depend
    // on earlier tests.
    host.apply(dark, false);
    QSignalSpy changed(&host, &ThemeHost::changed);
    host.apply(dark, false);
    EXPECT_EQ(changed.count(), 0);
    const TvlTheme light = TvlTheme::fromPalette(buildPalette(TvlThemes::byId(std::nullopt), false));
    host.apply(light, false);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(host.palette(), light.palette());

    // Overrides are held between 0.8 and 2.0: 2.5 becomes 2.0 and 0.2 becomes 0.8, while no
    // override reads as 1.0 here.
    const std::pair<std::optional<double>, double> scales[] = {
        {1.3, 1.3}, {2.5, 2.0}, {0.2, 0.8}, {std::nullopt, 1.0}};
    for (const auto& [given, applied] : scales) {
        host.setTextScaleOverride(given);
        EXPECT_DOUBLE_EQ(host.textScale(), applied);
    }
    host.setTextScaleOverride(1.5);
    EXPECT_EQ(host.font(host.text().titleLarge).pixelSize(), 30);
    EXPECT_EQ(QApplication::font().pixelSize(), 21);  // bodyMedium 14 x 1.5
    // The override would otherwise stay on the shared host for later tests.
    host.setTextScaleOverride(std::nullopt);
}

}  // namespace
}  // namespace tvl
