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

}  // namespace
}  // namespace tvl
