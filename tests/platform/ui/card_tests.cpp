#include "platform/ui/card.h"

#include "support/widget_fixture.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using TvlCardTest = test::WidgetTest;

TEST_F(TvlCardTest, ContentSitsInsideThePadding) {
    TvlCard card;
    auto* content = new QLabel(QStringLiteral("Content"));
    card.contentLayout()->addWidget(content);
    card.resize(300, 120);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    EXPECT_EQ(card.padding(), 12);
    EXPECT_EQ(content->geometry().topLeft(), QPoint(12, 12));
    EXPECT_EQ(content->geometry().right() + 1, 300 - 12);
    card.setPadding(4);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(content->geometry().topLeft(), QPoint(4, 4));
}

TEST_F(TvlCardTest, PaintsSurfaceInsideABorderWithRoundCorners) {
    TvlCard card;
    card.resize(100, 60);
    // Rendered onto a clear image rather than grabbed, so what lies outside the rounded corners stays clear.
    QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    card.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const TvlPalette& p = tvlPalette();
    EXPECT_EQ(image.pixelColor(50, 30).rgb(), p.surface.rgb());
    EXPECT_EQ(image.pixelColor(50, 0).rgb(), p.border.rgb());
    EXPECT_EQ(image.pixelColor(0, 30).rgb(), p.border.rgb());
    EXPECT_LT(image.pixelColor(0, 0).alpha(), 40) << "the corner is cut off by the radius";
}

TEST_F(TvlCardTest, OnlyAClickableCardClicks) {
    TvlCard card;
    card.resize(200, 80);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    QSignalSpy clicked(&card, &TvlCard::clicked);
    QTest::mouseClick(&card, Qt::LeftButton);
    QTest::keyClick(&card, Qt::Key_Space);
    EXPECT_EQ(clicked.size(), 0);
    EXPECT_EQ(card.focusPolicy(), Qt::NoFocus);

    card.setClickable(true);
    EXPECT_TRUE(card.focusPolicy() & Qt::TabFocus);
    QTest::mouseClick(&card, Qt::LeftButton);
    QTest::keyClick(&card, Qt::Key_Return);
    QTest::keyClick(&card, Qt::Key_Space);
    EXPECT_EQ(clicked.size(), 3);

    // Released outside, the press is abandoned.
    QTest::mousePress(&card, Qt::LeftButton);
    QTest::mouseRelease(&card, Qt::LeftButton, {}, QPoint(250, 40));
    EXPECT_EQ(clicked.size(), 3);

    // A click on a plain label inside the card is a click on the card.
    auto* label = new QLabel(QStringLiteral("Inside"));
    card.contentLayout()->addWidget(label);
    QCoreApplication::processEvents();
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(clicked.size(), 4);
}

}  // namespace
}  // namespace tvl
