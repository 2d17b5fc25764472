/*
 * Checks a caption label whose bold, letter-spaced font follows the text scale and whose colour
 * follows its tone, both read back from the shown widget.
 */
#include "platform/ui/section_label.h"

#include "support/widget_fixture.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace tvl {
namespace {

using SectionLabelTest = test::WidgetTest;

TEST_F(SectionLabelTest, KeepsItsSpacedBoldSmallFontUnderTheApplicationStyleSheet) {
    SectionLabel label(QStringLiteral("TODAY"));
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    EXPECT_EQ(label.text(), QStringLiteral("TODAY")) << "the caller's capitals are shown as given";
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.font().pixelSize(), 11);
    EXPECT_EQ(label.font().weight(), QFont::Bold);
    // The tolerance is needed because QFont keeps letter spacing in fixed point, so 1.4 does not
    // come back exactly.
    EXPECT_NEAR(label.font().letterSpacing(), 1.4, 0.02);
    EXPECT_EQ(label.font().family(), TvlTypography::fontFamily);

    // The label already on screen must take up the new scale: 11 pixels become 22 and the spacing
    // doubles with them.
    ThemeHost::instance().setTextScaleOverride(2.0);
    EXPECT_EQ(label.font().pixelSize(), 22);
    EXPECT_NEAR(label.font().letterSpacing(), 2.8, 0.02);
}

TEST_F(SectionLabelTest, ToneSetsTheTextColour) {
    const TvlPalette& p = tvlPalette();
    const std::pair<SectionLabel::Tone, QColor> cases[] = {
        {SectionLabel::Tone::accent, p.accent},
        {SectionLabel::Tone::text, p.text},
        {SectionLabel::Tone::subtle, p.textSubtle},
        {SectionLabel::Tone::muted, p.textMuted},
    };
    SectionLabel label(QStringLiteral("GOALS"));
    // The default is muted and the cases begin with accent, so the first setTone is already a
    // change.
    EXPECT_EQ(label.tone(), SectionLabel::Tone::muted);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    for (const auto& [tone, colour] : cases) {
        label.setTone(tone);
        // Polishing comes before the palette is read, since the style can set colours at that
        // point.
        label.ensurePolished();
        EXPECT_EQ(label.palette().color(QPalette::WindowText).rgb(), colour.rgb());
    }
}

}  // namespace
}  // namespace tvl
