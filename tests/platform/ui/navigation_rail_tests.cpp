/*
 * Puts a NavigationRail into a real window and checks its selection, labels, geometry, ownership,
 * scrolling and keyboard handling. The fixture builds a fresh window with the rail at its left
 * edge, and the tests then change mode, items or text scale and read the result back from the
 * entry widgets. Selection, naming and tooltip checks work on the rail before it is shown. Checks
 * of geometry or focus need showAt() first, and a settle() after a later change, because Qt
 * applies layout changes through posted events.
 */
#include "platform/ui/navigation_rail.h"

#include "platform/ui/icon_button.h"
#include "support/widget_fixture.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tvl {
namespace {

// The expectations below rely on this order, from Today at 0 to Coaching at 4. Nutrition alone
// fills the last text, which gives the tooltip test an entry whose tooltip differs from its label.
QList<NavItem> fiveItems() {
    return {
        {icon(u"today_outlined"), icon(u"today"), QStringLiteral("Today"), {}},
        {icon(u"fitness_center"), {}, QStringLiteral("Training"), {}},
        {icon(u"restaurant"), {}, QStringLiteral("Nutrition"), QStringLiteral("Meals and foods")},
        {icon(u"insights"), {}, QStringLiteral("Progress"), {}},
        {icon(u"groups"), {}, QStringLiteral("Coaching"), {}},
    };
}

// The rail inside a window of a chosen height, the way a main window gives it the full height of its left edge.
class NavigationRailTest : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        applyTheme(true);
        // A layout built with the window as its parent becomes that window's layout. With no
        // margins the rail gets the full window height, which the checks for 900 and 220 pixels
        // rely on.
        auto* row = new QHBoxLayout(window_.get());
        row->setContentsMargins(0, 0, 0, 0);
        rail_ = new NavigationRail(window_.get());
        rail_->setItems(fiveItems());
        row->addWidget(rail_);
        // The stretch takes the width the rail leaves over, so rail_->width() can be compared with
        // the rail's own width constants instead of the 400 pixels of the window.
        row->addStretch();
    }

    // Can be called again on a shown window, as the tall rail test does after each mode change. A
    // failed ASSERT here returns from this helper alone; the calling test goes on.
    void showAt(int height) {
        ASSERT_TRUE(showWindow(400, height));
        settle();
    }

    static void settle() {
        // The null receiver delivers pending layout requests for all objects, so new sizes are in
        // place before the remaining events run. Geometry read without this step could still be
        // that of the previous layout.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }

    NavigationRail* rail_ = nullptr;
};

TEST_F(NavigationRailTest, UserPickEmitsEvenForTheSelectedEntryButSettingDoesNot) {
    showAt(600);
    // The spy is connected before the selection is set, so its zero count shows that
    // setSelectedIndex() stays silent while the index does change.
    QSignalSpy picked(rail_, &NavigationRail::selected);
    rail_->setSelectedIndex(1);
    EXPECT_EQ(rail_->selectedIndex(), 1);
    EXPECT_EQ(picked.size(), 0);

    QTest::mouseClick(rail_->itemWidget(3), Qt::LeftButton);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.at(0).at(0).toInt(), 3);
    EXPECT_EQ(rail_->selectedIndex(), 3);

    QTest::mouseClick(rail_->itemWidget(3), Qt::LeftButton);
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(picked.at(1).at(0).toInt(), 3);

    // A press that is dragged off the entry before release is no pick.
    QTest::mousePress(rail_->itemWidget(0), Qt::LeftButton);
    // The position is in the entry's own coordinates, so (-5, -5) lies above and to the left of
    // it. The count stays at the two earlier clicks and entry 3 stays selected.
    QTest::mouseRelease(rail_->itemWidget(0), Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_EQ(picked.size(), 2);
    EXPECT_EQ(rail_->selectedIndex(), 3);
}

TEST_F(NavigationRailTest, SelectionOutOfRangeAndAfterNewItems) {
    rail_->setSelectedIndex(4);
    // With five entries the valid indices are 0 to 4. Index 9 clears the selection to -1; it
    // neither keeps the earlier 4 nor clamps to the last entry.
    rail_->setSelectedIndex(9);
    EXPECT_EQ(rail_->selectedIndex(), -1);

    rail_->setSelectedIndex(2);
    rail_->setItems(fiveItems().mid(0, 4));
    EXPECT_EQ(rail_->selectedIndex(), 2) << "an index that still exists stays selected";
    // Two entries leave only indices 0 and 1, so the selected 2 is dropped to -1, where the four
    // entries before still contained it.
    rail_->setItems(fiveItems().mid(0, 2));
    EXPECT_EQ(rail_->selectedIndex(), -1);
    EXPECT_EQ(rail_->itemWidget(2), nullptr);
    EXPECT_EQ(rail_->itemWidget(-1), nullptr);
    EXPECT_EQ(rail_->findChildren<QWidget*>(QStringLiteral("railItem_2")).size(), 0)
        << "replaced entries must not be found by name while they wait for deletion";
}

TEST_F(NavigationRailTest, EntriesAreNamedForTestsAndScreenReaders) {
    for (int i = 0; i < 5; ++i) {
        QWidget* entry = rail_->itemWidget(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->objectName(), QStringLiteral("railItem_%1").arg(i));
        EXPECT_EQ(entry->accessibleName(), fiveItems().at(i).label);
        // findChild() returns the first match in the whole tree below the rail, so getting this
        // very widget shows that the name leads to the current entry.
        EXPECT_EQ(rail_->findChild<QWidget*>(QStringLiteral("railItem_%1").arg(i)), entry);
    }
}

TEST_F(NavigationRailTest, CompactShowsOnlyTheSelectedLabelAndTooltipsTheOthers) {
    struct Case {
        bool extended;
        int selected;
        QList<bool> shown;
    };
    // Selected 1 in compact mode shows the second label alone, and -1 shows none. In extended mode
    // the selection makes no difference to the labels.
    const Case cases[] = {
        {false, 1, {false, true, false, false, false}},
        {false, -1, {false, false, false, false, false}},
        {true, 1, {true, true, true, true, true}},
        {true, -1, {true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        rail_->setExtended(c.extended);
        rail_->setSelectedIndex(c.selected);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(testing::Message() << "extended " << c.extended << " selected " << c.selected << " entry "
                                            << i);
            EXPECT_EQ(rail_->labelShown(i), c.shown.at(i));
        }
        // Index 5 is one past the last entry; the query answers false for it even in extended
        // mode, where the labels of all entries are shown.
        EXPECT_FALSE(rail_->labelShown(5));
    }

    rail_->setExtended(false);
    rail_->setSelectedIndex(0);
    EXPECT_EQ(rail_->itemWidget(0)->toolTip(), QString()) << "the shown label needs no tooltip";
    EXPECT_EQ(rail_->itemWidget(1)->toolTip(), QStringLiteral("Training"));
    EXPECT_EQ(rail_->itemWidget(2)->toolTip(), QStringLiteral("Meals and foods")) << "an explicit tooltip wins";
    // Moving the selection must refresh both entries involved: Today loses its visible label and
    // gains it as a tooltip, while Training shows its label and drops the tooltip.
    rail_->setSelectedIndex(1);
    EXPECT_EQ(rail_->itemWidget(0)->toolTip(), QStringLiteral("Today"));
    EXPECT_EQ(rail_->itemWidget(1)->toolTip(), QString());

    // An entry without a label shows none, whatever the mode.
    QList<NavItem> unnamed = fiveItems();
    unnamed[0].label.clear();
    rail_->setItems(unnamed);
    rail_->setSelectedIndex(0);
    EXPECT_FALSE(rail_->labelShown(0));
    rail_->setExtended(true);
    EXPECT_FALSE(rail_->labelShown(0));
}

TEST_F(NavigationRailTest, WidthAndEntryHeightFollowModeAndTextScale) {
    showAt(700);
    EXPECT_EQ(rail_->width(), NavigationRail::compactWidth);
    rail_->setExtended(true);
    // The new mode reaches the widget sizes through the layout, so the width is read only after
    // the posted events have run.
    settle();
    EXPECT_EQ(rail_->width(), NavigationRail::extendedWidth);
    EXPECT_EQ(rail_->itemWidget(0)->height(), 56);
    EXPECT_EQ(rail_->itemWidget(0)->width(), NavigationRail::extendedWidth);

    ThemeHost::instance().setTextScaleOverride(2.0);
    settle();
    EXPECT_GT(rail_->itemWidget(0)->height(), 56) << "entries hold text, so they grow with it";
    // The text scale is still 2.0 here, which shows that the compact width stays fixed while the
    // entry height follows the text.
    rail_->setExtended(false);
    settle();
    EXPECT_EQ(rail_->width(), NavigationRail::compactWidth);
}

TEST_F(NavigationRailTest, TallRailKeepsTheHeaderOnTopAndTheTrailingWidgetAtTheBottom) {
    auto* menu = new IconButton(icon(u"menu"), QStringLiteral("Menu"));
    auto* settings = new IconButton(icon(u"settings"), QStringLiteral("Settings"));
    // Both buttons are created without a parent; handing them to the rail passes on their
    // ownership, so the test must not delete them.
    rail_->setLeading(menu);
    rail_->setTrailing(settings);
    for (bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "extended" : "compact");
        rail_->setExtended(extended);
        showAt(900);
        EXPECT_EQ(rail_->height(), 900);
        // A scroll bar maximum of 0 means that the content fits, so the positions measured below
        // do not depend on a scroll offset.
        EXPECT_EQ(rail_->scrollArea()->verticalScrollBar()->maximum(), 0);
        const QRect trailing(settings->mapTo(rail_, QPoint(0, 0)), settings->size());
        // QRect::bottom() is the last pixel row inside the rectangle, hence the + 1. In a rail 900
        // high, a widget whose last row is 889 ends at 890 and leaves a gap of 10.
        EXPECT_EQ(rail_->height() - (trailing.bottom() + 1), NavigationRail::bottomGap);
        const QRect leading(menu->mapTo(rail_, QPoint(0, 0)), menu->size());
        const QRect first(rail_->itemWidget(0)->mapTo(rail_, QPoint(0, 0)), rail_->itemWidget(0)->size());
        EXPECT_LE(leading.bottom(), first.top());
        EXPECT_GE(leading.top(), 0);
    }
    EXPECT_EQ(rail_->leading(), menu);
    EXPECT_TRUE(rail_->isAncestorOf(menu)) << "the rail owns its header";
}

TEST_F(NavigationRailTest, ShortRailScrollsAsAWholeWithoutAHorizontalBar) {
    auto* settings = new IconButton(icon(u"settings"), QStringLiteral("Settings"));
    rail_->setLeading(new IconButton(icon(u"menu"), QStringLiteral("Menu")));
    rail_->setTrailing(settings);
    showAt(220);
    QScrollArea* scroll = rail_->scrollArea();
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(rail_->height(), 220);

    // Scrolled to the end, the trailing widget comes into view at the bottom, below the last entry.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    settle();
    // mapTo() takes the scrolled position of the content into account, so this is where the button
    // appears in the rail now, not its place in the full content.
    const QRect trailing(settings->mapTo(rail_, QPoint(0, 0)), settings->size());
    EXPECT_EQ(rail_->height() - (trailing.bottom() + 1), NavigationRail::bottomGap);
    QWidget* last = rail_->itemWidget(4);
    // The point at y = height() is the first row below the last entry. It must lie strictly above
    // the trailing widget, so at least one row separates them.
    EXPECT_LT(last->mapTo(rail_, QPoint(0, last->height())).y(), trailing.top());
}

TEST_F(NavigationRailTest, ReplacingTheHeaderDeletesTheOldOne) {
    QPointer<QWidget> first = new QWidget;
    rail_->setLeading(first);
    QPointer<QWidget> second = new QWidget;
    rail_->setLeading(second);
    // Deferred deletions wait for the event loop, which does not run here, so they are delivered
    // by type. A QPointer turns null once its widget is destroyed, which makes the deletion
    // visible.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(second.isNull());
    // No trailing widget was set before, so this also covers clearing an empty place. For the
    // header, null removes and deletes the current widget.
    rail_->setTrailing(nullptr);
    EXPECT_EQ(rail_->trailing(), nullptr);
    rail_->setLeading(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
}

TEST_F(NavigationRailTest, KeyboardMovesBetweenEntriesAndPicks) {
    showAt(220);  // short, so moving down has to scroll
    // Qt gives a widget the keyboard focus only in the active window, so the focus checks would
    // fail without this wait.
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    rail_->setSelectedIndex(0);
    QSignalSpy picked(rail_, &NavigationRail::selected);
    EXPECT_TRUE(rail_->itemWidget(0)->focusPolicy() & Qt::TabFocus);
    rail_->itemWidget(0)->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), rail_->itemWidget(0));

    struct Step {
        Qt::Key key;
        int focused;
    };
    // Each step starts where the one before left the focus. Up on entry 0 and Down on entry 4 stay
    // put, so the focus does not wrap around, and the last step leaves it on entry 1 for the picks
    // below.
    const Step steps[] = {{Qt::Key_Up, 0},   {Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_End, 4},
                          {Qt::Key_Down, 4}, {Qt::Key_Up, 3},   {Qt::Key_Home, 0}, {Qt::Key_Down, 1}};
    for (const Step& s : steps) {
        QTest::keyClick(QApplication::focusWidget(), s.key);
        EXPECT_EQ(QApplication::focusWidget(), rail_->itemWidget(s.focused)) << "after key " << s.key;
    }
    EXPECT_EQ(picked.size(), 0) << "moving the focus picks nothing";
    EXPECT_EQ(rail_->selectedIndex(), 0);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(rail_->selectedIndex(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(rail_->selectedIndex(), 2);
    // Return picked 1 and Space picked 2, so Enter picks an entry that is already selected. It
    // still emits, which makes three signals, the last one carrying 2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    ASSERT_EQ(picked.size(), 3);
    EXPECT_EQ(picked.at(2).at(0).toInt(), 2);

    // Walking to the last entry of a short rail scrolls it into view.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QWidget* last = rail_->itemWidget(4);
    // In viewport coordinates an entry that is scrolled away lies outside the viewport's
    // rectangle. Requiring the whole entry inside it rules out one that is only partly visible.
    const QRect inViewport(last->mapTo(rail_->scrollArea()->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(rail_->scrollArea()->viewport()->rect().contains(inViewport));
}

// The entries are one Tab stop: Tab comes to the selected entry and goes on past the others, the arrows move
// between them, and Tab back returns to the entry the arrows left the focus on.
TEST_F(NavigationRailTest, TheEntriesAreOneTabStopAndTheArrowsMoveInThem) {
    auto* menu = new IconButton(icon(u"menu"), QStringLiteral("Menu"));
    rail_->setLeading(menu);
    auto* settings = new IconButton(icon(u"settings"), QStringLiteral("Settings"));
    rail_->setTrailing(settings);
    rail_->setSelectedIndex(2);
    showAt(700);
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    // The walk starts on the header, which comes before the entries in the Tab order, so the next
    // Tab shows which entry receives the focus from outside.
    menu->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), rail_->itemWidget(2)) << "Tab comes to the selected entry";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), rail_->itemWidget(3)) << "Down moves within the rail";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), settings) << "the next Tab leaves the entries";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), rail_->itemWidget(3)) << "back onto the entry the arrows left";
    // The single stop moves with the arrows: Backtab has just landed on entry 3, so that entry
    // holds the Tab policy and the selected entry 2 no longer does.
    int stops = 0;
    for (int i = 0; i < rail_->count(); ++i) {
        if (rail_->itemWidget(i)->focusPolicy() & Qt::TabFocus) ++stops;
    }
    EXPECT_EQ(stops, 1);
}

// With large text the extended rail widens for its longest label, up to its limit, and a label longer than that
// takes a second line in a taller entry rather than being cut.
TEST_F(NavigationRailTest, LargeTextWidensTheExtendedRailOrWrapsItsLabels) {
    rail_->setItems({
        {icon(u"today"), {}, QStringLiteral("Today"), {}},
        {icon(u"storefront"), {}, QStringLiteral("Gyms & Equipment"), {}},
        {icon(u"forum"), {}, QStringLiteral("Coach Feedback"), {}},
    });
    rail_->setExtended(true);
    showAt(800);
    EXPECT_EQ(rail_->width(), NavigationRail::extendedWidth) << "normal text fits the usual width";
    ThemeHost::instance().setTextScaleOverride(2.0);
    settle();
    EXPECT_GT(rail_->width(), NavigationRail::extendedWidth);
    EXPECT_LE(rail_->width(), NavigationRail::maxExtendedWidth);
    // The short label Today gives the height of a one-line entry at double text size, the measure
    // for telling wrapped entries from unwrapped ones.
    const int oneLine = rail_->itemWidget(0)->height();
    EXPECT_EQ(rail_->itemWidget(1)->height(), oneLine) << "a wider rail holds the label on one line";
    QList<NavItem> longer = rail_->items();
    longer.append({icon(u"inventory"), {}, QStringLiteral("Documents, Forms and Signed Agreements"), {}});
    rail_->setItems(longer);
    settle();
    EXPECT_EQ(rail_->width(), NavigationRail::maxExtendedWidth);
    EXPECT_GT(rail_->itemWidget(3)->height(), oneLine) << "a label longer than the widest rail takes two lines";
    // Dropping the long label and the text scale together must bring the rail back to its usual
    // width; the widening is not kept.
    rail_->setItems(longer.mid(0, 3));
    ThemeHost::instance().setTextScaleOverride(std::nullopt);
    settle();
    EXPECT_EQ(rail_->width(), NavigationRail::extendedWidth);
}

}  // namespace
}  // namespace tvl
