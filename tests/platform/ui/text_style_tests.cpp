#include "platform/ui/text_style.h"

#include "platform/ui/labels.h"
#include "support/widget_fixture.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using TextStyleTest = test::WidgetTest;

// The colour the label draws its text in once it is polished.
QColor shownColour(QLabel& label) {
    label.ensurePolished();
    return label.palette().color(QPalette::WindowText);
}

TEST_F(TextStyleTest, AFollowingLabelTakesTheThemeOfTheMoment) {
    QLabel label(QStringLiteral("Calories"));
    followTextStyle(label, &TvlTextTheme::titleMedium, &TvlPalette::textMuted);
    for (bool dark : {false, true}) {
        applyTheme(dark);
        EXPECT_EQ(shownColour(label), tvlPalette().textMuted) << dark;
        EXPECT_EQ(label.font(), ThemeHost::instance().font(tvlText().titleMedium)) << dark;
    }
    ThemeHost::instance().setTextScaleOverride(1.5);
    EXPECT_EQ(label.font(), ThemeHost::instance().font(tvlText().titleMedium));

    // Following again replaces the roles rather than adding a second follower that would win on the next change.
    followTextStyle(label, &TvlTextTheme::bodySmall, &TvlPalette::danger);
    applyTheme(false);
    EXPECT_EQ(shownColour(label), tvlPalette().danger);
    EXPECT_EQ(label.font(), ThemeHost::instance().font(tvlText().bodySmall));
    applyTheme(true);
}

TEST_F(TextStyleTest, ADisabledLabelTakesItsOwnColourWhenOneIsNamed) {
    QWidget parent;
    auto* plain = new QLabel(QStringLiteral("Plain"), &parent);
    auto* named = new QLabel(QStringLiteral("Named"), &parent);
    followTextStyle(*plain, &TvlTextTheme::bodyMedium, &TvlPalette::text);
    followTextStyle(*named, &TvlTextTheme::bodyMedium, &TvlPalette::text, &TvlPalette::textSubtle);
    parent.setEnabled(false);
    named->ensurePolished();
    EXPECT_EQ(shownColour(*plain), tvlPalette().text);
    EXPECT_EQ(plain->palette().color(QPalette::Disabled, QPalette::WindowText), tvlPalette().text);
    EXPECT_EQ(named->palette().color(QPalette::Disabled, QPalette::WindowText), tvlPalette().textSubtle);
}

TEST_F(TextStyleTest, AFollowingGlyphIsPaintedAgainInTheNewColour) {
    QLabel* glyph = glyphLabel(QStringLiteral("shield"), &TvlPalette::accent, 24, nullptr);
    std::unique_ptr<QLabel> owner(glyph);
    const QImage dark = glyph->pixmap().toImage();
    applyTheme(false);
    const QImage light = glyph->pixmap().toImage();
    EXPECT_NE(dark, light);
    applyTheme(true);
    EXPECT_EQ(glyph->pixmap().toImage(), dark);
}

TEST_F(TextStyleTest, TextWidthHoldsTheTextWithoutEliding) {
    const QString texts[] = {QStringLiteral("Save"), QStringLiteral("Skip for now"),
                             QStringLiteral("Optional \u2014 used for age-based estimates"), QStringLiteral("iiiiiii"),
                             QStringLiteral("WWWWWWW")};
    for (double scale : {1.0, 1.1, 1.3, 2.0}) {
        ThemeHost::instance().setTextScaleOverride(scale);
        for (const TvlTextStyle* style : {&tvlText().labelLarge, &tvlText().bodyMedium, &tvlText().titleSmall}) {
            const QFont font = ThemeHost::instance().font(*style);
            for (const QString& text : texts) {
                EXPECT_EQ(QFontMetrics(font).elidedText(text, Qt::ElideRight, textWidth(font, text)), text)
                    << text.toStdString() << " at " << scale;
            }
        }
    }
}

}  // namespace
}  // namespace tvl
