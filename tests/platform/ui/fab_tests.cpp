/*
 * Tests the extended floating button alone and on a page: its clicks, the size it asks for, and
 * its place in the page's lower right corner. The placement test is one sequence on a single page,
 * where each step builds on the one before and floatInCorner() must come first.
 */
#include "platform/ui/fab.h"

#include "support/widget_fixture.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using ExtendedFabTest = test::WidgetTest;

TEST_F(ExtendedFabTest, ClicksByMouseEnterAndSpace) {
    ExtendedFab fab(icon(u"add"), QStringLiteral("Add meal"));
    fab.resize(fab.sizeHint());
    fab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fab));
    QSignalSpy clicked(&fab, &QAbstractButton::clicked);
    QTest::mouseClick(&fab, Qt::LeftButton);
    QTest::keyClick(&fab, Qt::Key_Return);
    QTest::keyClick(&fab, Qt::Key_Enter);
    QTest::keyClick(&fab, Qt::Key_Space);
    // One click from the mouse and one from each of the three keys.
    EXPECT_EQ(clicked.size(), 4);
    EXPECT_EQ(fab.accessibleName(), QStringLiteral("Add meal"));
}

TEST_F(ExtendedFabTest, SizeFollowsLabelAndIcon) {
    ExtendedFab short_(icon(u"add"), QStringLiteral("Add"));
    ExtendedFab long_(icon(u"add"), QStringLiteral("Add a new meal"));
    ExtendedFab bare({}, QStringLiteral("Add"));
    EXPECT_EQ(short_.sizeHint().height(), ExtendedFab::baseHeight);
    EXPECT_GT(long_.sizeHint().width(), short_.sizeHint().width());
    EXPECT_LT(bare.sizeHint().width(), short_.sizeHint().width());
}

TEST_F(ExtendedFabTest, AFloatingButtonKeepsToItsPagesCornerAboveEverythingAddedLater) {
    QWidget page;
    page.resize(600, 400);
    auto* fab = new ExtendedFab(icon(u"add"), QStringLiteral("New plan"), &page);
    fab->floatInCorner();
    // Worked out afresh at each call, from the page's size and the button's hint of that moment.
    // On the 600 wide page the button must end ExtendedFab::margin pixels before x = 600.
    const auto expected = [&] {
        const QSize hint = fab->sizeHint();
        return QRect(QPoint(page.width() - hint.width() - ExtendedFab::margin,
                            page.height() - hint.height() - ExtendedFab::margin),
                     hint);
    };
    // The page has not been shown yet, so the placing cannot wait for a show.
    EXPECT_EQ(fab->geometry(), expected()) << "placed at once";
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.resize(420, 800);
    EXPECT_EQ(fab->geometry(), expected()) << "after a resize";
    // A longer label makes the button wider; it stays in the corner.
    fab->setText(QStringLiteral("New plan from a template"));
    fab->updateGeometry();
    // The page has no layout, so updateGeometry() posts it a LayoutRequest; sending it here makes
    // the button move before the check.
    QCoreApplication::sendPostedEvents(&page, QEvent::LayoutRequest);
    EXPECT_EQ(fab->geometry(), expected()) << "after its size changed";
    // Content added to the page after the button stays under it.
    auto* later = new QWidget(&page);
    // A new child is stacked above its older siblings and this one covers the whole page, so
    // childAt() finds the button only if it was raised again.
    later->setGeometry(page.rect());
    later->show();
    EXPECT_EQ(page.childAt(fab->geometry().center()), fab);
    EXPECT_EQ(fab->roomTaken(), fab->sizeHint().height() + ExtendedFab::margin);
}

}  // namespace
}  // namespace tvl
