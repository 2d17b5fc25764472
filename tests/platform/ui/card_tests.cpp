#include "platform/ui/card.h"

#include "support/widget_fixture.h"

#include <QBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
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

// Where a card lands in the pictures below: away from the corner, as a card sits in a window.
const QPoint kCardAt(7, 5);

// The panel as one antialiased rounded rectangle paints it, over `background`.
QImage plainPanel(QSize size, const QColor& border, const QColor& background) {
    QImage image(size + QSize(12, 12), QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    painter.translate(kCardAt);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 1));
    painter.setBrush(tvlPalette().surface);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5), TvlCard::radius,
                            TvlCard::radius);
    return image;
}

TEST_F(TvlCardTest, PaintsItsPanelPixelForPixelAsOneRoundedRectangle) {
    const TvlPalette& p = tvlPalette();
    const QColor background = p.background;
    struct Case {
        QSize size;
        bool accent;
        bool warning;
    };
    // Too short or narrow for straight sides, just tall enough, the shapes screens use, and each border colour.
    const Case cases[] = {{{40, 20}, false, false},  {{23, 60}, false, false},   {{100, 24}, false, false},
                          {{100, 25}, false, false}, {{880, 93}, false, false},  {{450, 122}, false, false},
                          {{37, 301}, false, false}, {{300, 120}, true, false},  {{300, 120}, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height() << " accent " << c.accent
                                        << " warning " << c.warning);
        TvlCard card;
        card.setPadding(0);  // lets the card be smaller than its padding
        card.setAccentBorder(c.accent);
        card.setWarningBorder(c.warning);
        card.resize(c.size);
        ASSERT_EQ(card.size(), c.size);
        QImage image(c.size + QSize(12, 12), QImage::Format_ARGB32_Premultiplied);
        image.fill(background);
        card.render(&image, kCardAt, QRegion(), QWidget::DrawChildren);
        const QColor border = c.warning ? p.warning : c.accent ? p.accent : p.border;
        EXPECT_EQ(image, plainPanel(c.size, border, background));
    }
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
