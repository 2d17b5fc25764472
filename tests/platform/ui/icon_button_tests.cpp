#include "platform/ui/icon_button.h"

#include "support/widget_fixture.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using IconButtonTest = test::WidgetTest;

TEST_F(IconButtonTest, TooltipNamesTheButtonForScreenReaders) {
    IconButton button(icon(u"search"), QStringLiteral("Search"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Search"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Search"));
    button.setToolTip(QStringLiteral("Find a food"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Find a food"));
    EXPECT_EQ(button.glyph(), icon(u"search"));
}

TEST_F(IconButtonTest, IsAtLeastFortyEightSquareEvenWhenAskedSmaller) {
    IconButton button(icon(u"add"), QStringLiteral("Add"));
    EXPECT_EQ(button.sizeHint(), QSize(48, 48));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    button.resize(20, 20);
    EXPECT_GE(button.width(), 48);
    EXPECT_GE(button.height(), 48);
}

TEST_F(IconButtonTest, ToneChoosesThePaletteColour) {
    const TvlPalette& p = tvlPalette();
    const std::pair<IconButton::Tone, QColor> cases[] = {
        {IconButton::Tone::muted, p.textMuted},
        {IconButton::Tone::accent, p.accent},
        {IconButton::Tone::text, p.text},
        {IconButton::Tone::danger, p.danger},
    };
    IconButton button(icon(u"favorite"), QStringLiteral("Like"));
    EXPECT_EQ(button.tone(), IconButton::Tone::muted);
    for (const auto& [tone, colour] : cases) {
        button.setTone(tone);
        EXPECT_EQ(button.glyphColor(), colour);
    }
    button.setEnabled(false);
    EXPECT_LT(button.glyphColor().alphaF(), 0.5);
}

TEST_F(IconButtonTest, PaintsTheGlyphInItsTone) {
    IconButton button(icon(u"stop"), QStringLiteral("Stop"));  // a filled square, so its centre is solid
    button.setTone(IconButton::Tone::accent);
    button.resize(48, 48);
    const QImage image = button.grab().toImage();
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2).rgb(), tvlPalette().accent.rgb());
}

TEST_F(IconButtonTest, ClicksByMouseEnterAndSpace) {
    IconButton button(icon(u"add"), QStringLiteral("Add"));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::keyClick(&button, Qt::Key_Return);
    QTest::keyClick(&button, Qt::Key_Enter);
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(clicked.size(), 4);
    EXPECT_TRUE(button.focusPolicy() & Qt::TabFocus);
}

}  // namespace
}  // namespace tvl
