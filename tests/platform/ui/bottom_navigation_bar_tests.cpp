/*
 * Checks a bottom navigation bar in a real window of 400 by 300, in the light theme. The fixture
 * lays the bar out at the lower edge with four items; the tests then reach the items by index and
 * drive them by mouse, keyboard or direct calls. Selecting by call is silent while picking by user
 * input emits a signal, and moving the focus is separate from picking. The later tests raise the
 * shared text scale and compare sizes with those at normal scale.
 */
#include "platform/ui/bottom_navigation_bar.h"
#include "platform/ui/nav_entry.h"

#include "support/widget_fixture.h"

#include <QApplication>
#include <QBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tvl {
namespace {

// The entries differ on purpose: only the first has a second icon, only the second has its own
// tooltip, and the third has a label too long for a quarter of the width.
QList<NavItem> fourItems() {
    return {
        {icon(u"today_outlined"), icon(u"today"), QStringLiteral("Today"), {}},
        {icon(u"fitness_center"), {}, QStringLiteral("Training"), QStringLiteral("Workouts and plans")},
        {icon(u"restaurant"), {}, QStringLiteral("A much longer label than the others"), {}},
        {icon(u"insights"), {}, QStringLiteral("Progress"), {}},
    };
}

class BottomNavigationBarTest : public test::WindowTest {
protected:
    // The base set-up runs first because window_ is used right after it. Without margins the bar
    // spans the full 400 pixels, which the tests rely on for items of 100 each.
    void SetUp() override {
        test::WindowTest::SetUp();
        applyTheme(false);
        auto* column = new QVBoxLayout(window_.get());
        column->setContentsMargins(0, 0, 0, 0);
        // The stretch takes the spare height above, so the bar keeps its own height at the bottom.
        column->addStretch();
        bar_ = new BottomNavigationBar(window_.get());
        bar_->setItems(fourItems());
        column->addWidget(bar_);
        ASSERT_TRUE(showWindow(400, 300));
        QCoreApplication::processEvents();
    }

    // Owned by the window as its child; the fixture does not delete it.
    BottomNavigationBar* bar_ = nullptr;
};

TEST_F(BottomNavigationBarTest, ItemsShareTheWidthEquallyAndAreNamed) {
    EXPECT_EQ(bar_->count(), 4);
    EXPECT_EQ(bar_->height(), 68);
    EXPECT_EQ(bar_->width(), 400);
    for (int i = 0; i < 4; ++i) {
        QWidget* item = bar_->itemWidget(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item, bar_->findChild<QWidget*>(QStringLiteral("bottomItem_%1").arg(i)));
        EXPECT_EQ(item->width(), 100) << "the long label must not widen its item";
        EXPECT_EQ(item->x(), 100 * i);
        EXPECT_EQ(item->height(), 68);
        EXPECT_EQ(item->accessibleName(), fourItems().at(i).label);
    }
    // Four items have the indexes 0 to 3, so 4 is the first one out of range and gives null.
    EXPECT_EQ(bar_->itemWidget(4), nullptr);
}

TEST_F(BottomNavigationBarTest, TooltipIsTheItemsOwnOrItsLabel) {
    EXPECT_EQ(bar_->itemWidget(0)->toolTip(), QStringLiteral("Today"));
    EXPECT_EQ(bar_->itemWidget(1)->toolTip(), QStringLiteral("Workouts and plans"));
    bar_->setSelectedIndex(0);
    EXPECT_EQ(bar_->itemWidget(0)->toolTip(), QStringLiteral("Today")) << "labels always show; the tooltip stays";
}

TEST_F(BottomNavigationBarTest, ClickPicksAndEmitsAlsoForTheSelectedItem) {
    QSignalSpy picked(bar_, &BottomNavigationBar::selected);
    bar_->setSelectedIndex(2);
    EXPECT_EQ(bar_->selectedIndex(), 2);
    // Setting the index from code changes the selection without a signal.
    EXPECT_EQ(picked.size(), 0);
    QTest::mouseClick(bar_->itemWidget(1), Qt::LeftButton);
    // The second click lands on the item that is already selected and still emits, hence two
    // signals, both with index 1.
    QTest::mouseClick(bar_->itemWidget(1), Qt::LeftButton);
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(picked.at(0).at(0).toInt(), 1);
    EXPECT_EQ(picked.at(1).at(0).toInt(), 1);
    EXPECT_EQ(bar_->selectedIndex(), 1);

    bar_->setSelectedIndex(7);
    // An index beyond the last item clears the selection instead of being clamped to the nearest
    // one.
    EXPECT_EQ(bar_->selectedIndex(), -1);
    bar_->setSelectedIndex(3);
    // Index 3 was valid among four items but not among the two left, so replacing the items drops
    // the selection too.
    bar_->setItems(fourItems().mid(0, 2));
    EXPECT_EQ(bar_->selectedIndex(), -1);
    EXPECT_EQ(bar_->count(), 2);
    EXPECT_EQ(bar_->findChild<QWidget*>(QStringLiteral("bottomItem_3")), nullptr);
}

TEST_F(BottomNavigationBarTest, ArrowsMoveFocusAndEnterOrSpacePick) {
    window_->activateWindow();
    // Keyboard focus exists only in an active window; without this wait focusWidget() could be
    // null in the calls below.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    QSignalSpy picked(bar_, &BottomNavigationBar::selected);
    bar_->itemWidget(0)->setFocus(Qt::TabFocusReason);
    // Left on the first item stays there, so the focus does not wrap round. Each key is sent to
    // whichever widget has the focus at that moment, as the arrows move it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), bar_->itemWidget(0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), bar_->itemWidget(2));
    EXPECT_EQ(picked.size(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(bar_->selectedIndex(), 2);
    // From item 2 the first press reaches item 3 and the second has nowhere further to go, so
    // Return picks 3.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(bar_->selectedIndex(), 3);
    // One signal from Space and one from Return; the arrow presses add none.
    EXPECT_EQ(picked.size(), 2);
}

TEST_F(BottomNavigationBarTest, HeightGrowsWithTheTextScale) {
    ThemeHost::instance().setTextScaleOverride(2.0);
    EXPECT_GT(bar_->height(), 68);
    EXPECT_EQ(bar_->height(), BottomNavigationBar::barHeight());
    ThemeHost::instance().setTextScaleOverride(std::nullopt);
    EXPECT_EQ(bar_->height(), 68);
}

// Large text makes the icons larger too, with a pill around them that holds them and the bar's height for both.
TEST_F(BottomNavigationBarTest, IconsAndTheirPillGrowWithTheTextScale) {
    // The cast relies on the bar building its items as NavEntry, and is needed because pillRect()
    // is not part of QWidget.
    const auto* entry = static_cast<NavEntry*>(bar_->itemWidget(0));
    EXPECT_EQ(NavEntry::iconSize(), NavEntry::iconPx);
    const QRectF normal = entry->pillRect();
    ThemeHost::instance().setTextScaleOverride(2.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(NavEntry::iconSize(), 2 * NavEntry::iconPx);
    const QRectF large = entry->pillRect();
    // At double scale the icon grows from iconPx to twice that. The pill grows by just this
    // difference, so the space above and below the icon is not scaled.
    EXPECT_EQ(large.height() - normal.height(), NavEntry::iconPx);
    EXPECT_GE(large.width(), NavEntry::iconSize() + 16);
    EXPECT_LE(large.bottom(), entry->height());
    EXPECT_GE(bar_->height(), large.height() + 2 * 8);
}

// A label that large text leaves no room under its icon is set smaller, but never below the normal size.
TEST_F(BottomNavigationBarTest, ALabelWithoutRoomAtLargeTextIsSetSmallerDownToTheNormalSize) {
    const QString label = QStringLiteral("Nutrition");
    // A room of 1000 pixels is far more than this word needs, so the result is the size before any
    // fitting.
    const int normal = NavEntry::labelFont(label, 1000).pixelSize();
    ThemeHost::instance().setTextScaleOverride(2.0);
    const int large = NavEntry::labelFont(label, 1000).pixelSize();
    EXPECT_EQ(large, 2 * normal) << "with room, the label keeps the large size";
    // Three quarters of the width needed at double size: a label 120 wide gets a room of 90. The
    // fitting size is then about one and a half times the normal one, between the two limits
    // checked below.
    const int room = QFontMetrics(NavEntry::labelFont(label, 1000)).horizontalAdvance(label) * 3 / 4;
    const QFont fitted = NavEntry::labelFont(label, room);
    EXPECT_LT(fitted.pixelSize(), large);
    EXPECT_GE(fitted.pixelSize(), normal);
    // Two pixels are allowed on top, as the font size is a whole number of pixels and text width
    // does not follow it exactly.
    EXPECT_LE(QFontMetrics(fitted).horizontalAdvance(label), room + 2);
    EXPECT_EQ(NavEntry::labelFont(label, 4).pixelSize(), normal) << "it is cut rather than set below the normal size";
}

}  // namespace
}  // namespace tvl
