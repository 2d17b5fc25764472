/*
 * Drives the app's main frame through real widgets and checks what a user would see: which
 * destination is shown, which navigation carries it, where the focus goes and which overlays open.
 * The fixture puts a HomeShell into a bare window on top of an AppScope, and the tests then resize
 * it, click and press keys. Settings that must hold from the start are written before open(),
 * since the shell is built on the scope as it is then. Results that arrive through the event loop
 * are awaited with waitUntil, while resizeTo settles the layout before it returns. The plain test
 * at the top pins the width limits that the shell tests rely on.
 */
#include "app/navigation/adaptive_shell.h"
#include "app/navigation/destination_body.h"
#include "features/search/global_search.h"
#include "features/training/detail/exercise_detail_screen.h"
#include "features/training/gyms/gym_detail_screen.h"
#include "platform/ui/page_stack.h"
#include "support/insert_row.h"
#include "features/tools/tools_screen.h"
#include "support/app_fixture.h"
#include "support/widget_fixture.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/bottom_navigation_bar.h"
#include "platform/ui/breakpoint.h"
#include "platform/ui/focus_order.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/navigation_rail.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/section_label.h"
#include "platform/ui/ui_resources.h"
#include "tvl_enums.g.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using namespace test;

TEST(Breakpoints, WidthClassesAndInsets) {
    // The limits are tested from both sides: 599 is still compact with an inset of 16, while 600
    // is medium with 24. Expanded and large share the inset 32, so the step from 1439 to 1440
    // shows in the width class alone.
    const std::tuple<int, TvlBreakpoint, int> cases[] = {
        {0, TvlBreakpoint::compact, 16},     {599, TvlBreakpoint::compact, 16},  {600, TvlBreakpoint::medium, 24},
        {1023, TvlBreakpoint::medium, 24},   {1024, TvlBreakpoint::expanded, 32}, {1439, TvlBreakpoint::expanded, 32},
        {1440, TvlBreakpoint::large, 32},    {2560, TvlBreakpoint::large, 32},
    };
    for (const auto& [width, breakpoint, inset] : cases) {
        EXPECT_EQ(TvlBreakpoints::forWidth(width), breakpoint) << width;
        EXPECT_EQ(TvlBreakpoints::pageInset(breakpoint), inset) << width;
    }
}

// Holds one scope and, once open() has run, one window with its shell. The helpers that use
// ASSERT_TRUE or FAIL return void because those macros return from the function they stand in.
class Shell : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can count on loaded
    // settings. write() needs them too, as it reads the current revision before it changes
    // anything.
    void SetUp() override {
        ASSERT_TRUE(initUiResources());
        ASSERT_TRUE(app.settingsLoaded());
    }
    // Deletes the window, and the shell as its child, while the scope they use is still alive.
    // Nothing happens if the test never called open().
    void TearDown() override { window.reset(); }

    // The shell sits in the window without a layout, so it is sized by hand here and again in
    // resizeTo(). The default width of 1440 gives the extended rail, which pickInRail() needs to
    // be on screen; tests of the bottom bar pass 500 or resize later.
    void open(int width = 1440, int height = 900) {
        window = std::make_unique<QWidget>();
        window->resize(width, height);
        shell = new HomeShell(app.scope(), window.get());
        shell->resize(window->size());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void resizeTo(int width) {
        window->resize(width, 800);
        shell->resize(window->size());
        // Delivers the pending layout requests of all widgets at once, so geometry and visibility
        // can be read straight after the call. Other posted work stays queued, and what depends on
        // it still has to be awaited.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // Writes a setting and waits until the scope has it and, when given, until `shown` holds on screen.
    template <class F>
    void write(F f, const std::function<bool()>& shown = {}) {
        // Read before f runs: the wait below looks for a larger revision, and a value read after
        // the write could already be the new one, which would leave the wait to time out.
        const qint64 before = app.scope().read(settingsProvider).value().revision;
        // A finished write says that the repository is done, not that the scope has the new value,
        // hence the second wait on the provider.
        await(f(app.settings()));
        ASSERT_TRUE(waitUntil([&] {
            const auto& s = app.scope().read(settingsProvider);
            return s.hasData() && s.value().revision > before;
        }));
        // An empty function counts as false, so calls made before open(), when there is no shell
        // to look at, simply leave `shown` out.
        if (shown) {
            ASSERT_TRUE(waitUntil(shown));
        }
    }
    // Asked of the shell on each call instead of being kept, so the helpers hold no pointer of
    // their own to a part of the frame.
    AdaptiveShell* adaptive() const { return shell->adaptiveShell(); }
    QString title() const { return adaptive()->appBar()->title(); }
    // Picks a destination the way a user would, by its label in the rail, and waits until the rail shows it picked.
    void pickInRail(const QString& label) {
        // Needs a window of at least 600, where the rail is visible and can be clicked.
        NavigationRail* rail = adaptive()->rail();
        for (int i = 0; i < rail->count(); ++i) {
            if (rail->items()[i].label == label) {
                click(rail->itemWidget(i));
                // The app bar is expected to carry the same words as the rail entry, so waiting
                // for the title too shows that the frame has followed and not just the mark in the
                // rail.
                ASSERT_TRUE(waitUntil([&] { return rail->selectedIndex() == i && title() == label; }))
                    << "shows " << title().toStdString();
                return;
            }
        }
        // Reached when the loop found no such label, for instance because the current experience
        // mode does not list the destination.
        FAIL() << "no rail entry " << label.toStdString();
    }
    // Clicks a row of the open More sheet and waits until the sheet has closed on `key`.
    void pickInMoreSheet(const QString& row, const QString& key) {
        const QList<ModalLayer*> layers = OverlayHost::of(window.get()).modalLayers();
        // Exactly one open layer is required: first() must not run on an empty list, and with two
        // layers the row could be looked for in the wrong one.
        ASSERT_EQ(layers.size(), 1);
        click(byText<ListTile>(layers.first(), row));
        // The destination and the closing of the sheet are awaited one after the other, so neither
        // has to be finished at the moment the other is.
        EXPECT_TRUE(waitUntil([&] { return shell->shownKey() == key; })) << shell->shownKey().toStdString();
        EXPECT_TRUE(waitUntil([&] { return OverlayHost::of(window.get()).modalLayers().isEmpty(); }));
    }
    // Collects the titles from every open modal layer in the order of the widget tree, and the
    // tests compare that order exactly. Another open dialog with list tiles would add its rows to
    // the result.
    QStringList moreSheetRows() const {
        QStringList out;
        for (const auto* layer : OverlayHost::of(window.get()).modalLayers()) {
            for (const auto* tile : layer->findChildren<ListTile*>()) out.append(tile->title());
        }
        return out;
    }

    // Declared before the window so that it is destroyed after it.
    AppScope app;
    std::unique_ptr<QWidget> window;
    // Owned by the window as its child; valid from open() until TearDown().
    HomeShell* shell = nullptr;
};

TEST_F(Shell, TheToolsDestinationShowsTheToolsList) {
    open();
    pickInRail(QStringLiteral("Tools"));
    // pickInRail() waits for the mark and the title, neither of which proves that the screen in
    // the body has been built, so that is awaited here.
    ASSERT_TRUE(waitUntil([&] { return shell->findChild<ToolsScreen*>() != nullptr; }));
    EXPECT_TRUE(shell->findChild<ToolsScreen*>()->isVisible());
}

TEST_F(Shell, TheWindowWidthPicksTheNavigation) {
    open();
    // Width, whether the rail is used, whether it is extended. The rail begins at 600 and its
    // extended form at 1024, the same limits as the medium and expanded classes.
    const std::tuple<int, bool, bool> cases[] = {
        {599, false, false}, {600, true, false}, {1023, true, false}, {1024, true, true}, {1440, true, true}};
    // One shell goes through the widths in turn, so each step after the first is a change made to
    // a live frame and not a fresh start.
    for (const auto& [width, rail, extended] : cases) {
        SCOPED_TRACE(width);
        resizeTo(width);
        EXPECT_EQ(adaptive()->usesRail(), rail);
        EXPECT_EQ(adaptive()->rail()->isVisible(), rail);
        // The rail and the bottom bar exclude each other: at 599 the bar shows alone, at 600 the
        // rail does.
        EXPECT_EQ(adaptive()->bottomBar()->isVisible(), !rail);
        if (rail) {
            EXPECT_EQ(adaptive()->rail()->isExtended(), extended);
            // The workspace's name heads the extended rail only.
            auto* workspace = adaptive()->findChild<QWidget*>(QStringLiteral("railWorkspace"));
            ASSERT_NE(workspace, nullptr);
            // isHidden() asks for the widget's own flag, whereas isVisible() would also depend on
            // its parents being shown.
            EXPECT_EQ(!workspace->isHidden(), extended);
        }
        // Crossing a width keeps the app bar's title and its search.
        EXPECT_EQ(title(), QStringLiteral("Today"));
        EXPECT_NE(adaptive()->appBar()->findChild<QToolButton*>(QStringLiteral("appBarSearch")), nullptr);
    }
}

// The rail keeps its form while a narrow window hides it, and takes the form of the width it shows at again.
TEST_F(Shell, ARailShownAgainTakesTheFormOfItsWidth) {
    open();
    // The order matters, since it is the way into a width that is tested. From 1440 to 500 and on
    // to 800, a rail that was hidden while extended has to come back compact; from 500 to 1100 it
    // has to come back extended.
    const std::pair<int, bool> cases[] = {{1440, true}, {500, true}, {800, false}, {500, false},
                                          {1100, true}, {500, true}, {1440, true}, {700, false}};
    for (const auto& [width, extended] : cases) {
        SCOPED_TRACE(width);
        resizeTo(width);
        // The rows at 500 are there to hide the rail. Their second value describes the form it
        // keeps meanwhile and is not checked.
        if (!adaptive()->usesRail()) continue;
        EXPECT_EQ(adaptive()->rail()->isExtended(), extended);
        // Checks the real width besides the flag: the minimum width equals compactWidth exactly
        // when the rail is not extended.
        EXPECT_EQ(adaptive()->rail()->minimumWidth() == NavigationRail::compactWidth, !extended);
        EXPECT_EQ(!adaptive()->findChild<QWidget*>(QStringLiteral("railWorkspace"))->isHidden(), extended);
    }
}

TEST_F(Shell, StartsAtTodayAndPicksDestinations) {
    open();
    EXPECT_EQ(shell->shownKey(), QStringLiteral("today"));
    EXPECT_EQ(title(), QStringLiteral("Today"));
    pickInRail(QStringLiteral("Reports"));
    EXPECT_EQ(shell->shownKey(), QStringLiteral("reports"));
    EXPECT_EQ(shell->location(), QStringLiteral("/reports"));
    EXPECT_EQ(title(), QStringLiteral("Reports"));

    // In a narrow window an overflow destination marks the More item.
    resizeTo(500);
    BottomNavigationBar* bar = adaptive()->bottomBar();
    // Four destinations and More make up the bar. Reports is not among the four, so the selection
    // falls on the last index, 4.
    ASSERT_EQ(bar->count(), 5);
    EXPECT_EQ(bar->items().last().label, QStringLiteral("More"));
    EXPECT_EQ(bar->items().last().tooltip, QStringLiteral("More sections"));
    EXPECT_EQ(bar->items()[2].label, QStringLiteral("Food"));
    EXPECT_EQ(bar->selectedIndex(), 4);
    QTest::mouseClick(bar->itemWidget(1), Qt::LeftButton);
    // Read without a wait: a pick in the bottom bar is expected to have taken effect when the
    // click returns.
    EXPECT_EQ(shell->shownKey(), QStringLiteral("train"));
    EXPECT_EQ(bar->selectedIndex(), 1);
}

TEST_F(Shell, ASearchHitOpensItsScreenOverTheShownPage) {
    installSearchHitOpeners();
    // The insert is awaited, so both records exist before the first search. Of the two, "push"
    // matches Push-up alone and "iron" matches Iron Den alone, both typed in lower case.
    await(app.db().run([](Connection& c) {
        insertRow(c, QStringLiteral("exercises"), QStringLiteral("Push-up"), {{QStringLiteral("uuid"), QStringLiteral("ex-push")}});
        insertRow(c, QStringLiteral("gyms"), QStringLiteral("Iron Den"), {{QStringLiteral("uuid"), QStringLiteral("gym-iron")}});
    }));
    open();
    // Enter in the field takes the first hit once the search has answered.
    const auto choose = [&](const QString& text) {
        auto* view = qobject_cast<GlobalSearchView*>(showGlobalSearch(shell, app.scope())->content());
        typeText(view->field(), text);
        view->searchNow();
        // Return has a hit to take only when the search is idle and rows are listed. If nothing is
        // found, the test fails here on the wait and not later on a key press without effect.
        ASSERT_TRUE(waitUntil([view] { return !view->isSearching() && !view->hitRows().isEmpty(); }));
        pressKey(view->field(), Qt::Key_Return);
    };
    // Looks the stack up again on each call, because the body changes with the destination. The
    // result is null where the body has no PageStack, and qobject_cast passes that null on, so a
    // wait just continues.
    const auto shownTop = [&]() -> QWidget* {
        auto* stack = adaptive()->body()->findChild<PageStack*>();
        return stack ? stack->top() : nullptr;
    };
    choose(QStringLiteral("push"));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ExerciseDetailScreen*>(shownTop()) != nullptr; }));
    EXPECT_TRUE(shownTop()->isVisible());
    // The record lies over Today; the hit does not switch the shell to the section the exercise
    // belongs to.
    EXPECT_EQ(shell->shownKey(), QStringLiteral("today"));
    // The snack bar is the fallback for sections without pages, tested further down, and must not
    // appear when the screen could be opened.
    EXPECT_EQ(OverlayHost::of(window.get()).currentSnackBar(), nullptr);
    // Escape goes back to where the search was opened from.
    pressKey(shownTop(), Qt::Key_Escape);
    // Both forms are ruled out because findChild() searches below a widget and does not consider
    // the widget itself. The leading shownTop() also demands that a page is left on the stack.
    EXPECT_TRUE(waitUntil([&] { return shownTop() && shownTop()->findChild<ExerciseDetailScreen*>() == nullptr &&
                                       qobject_cast<ExerciseDetailScreen*>(shownTop()) == nullptr; }));

    choose(QStringLiteral("iron"));
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<GymDetailScreen*>(shownTop()) != nullptr; }));

    // A section that keeps no pages cannot hold the screen: the search says where the record is found.
    pickInRail(QStringLiteral("Reports"));
    choose(QStringLiteral("push"));
    ASSERT_TRUE(waitUntil([&] { return OverlayHost::of(window.get()).currentSnackBar() != nullptr; }));
    // The lookup is itself the check: a byText() that throws for a missing label is reported as a
    // failed expectation.
    EXPECT_NO_THROW(byText<QLabel>(OverlayHost::of(window.get()).currentSnackBar(),
                                   QStringLiteral("Push-up — open it from Train, in the exercise library.")));
}

TEST_F(Shell, EnterOnARailEntryShowsItsDestinationAndKeepsTheFocusOnIt) {
    open();
    NavigationRail* rail = adaptive()->rail();
    // Enter on an entry shows its destination and leaves the focus on the entry.
    int reports = -1;
    // Found by its label, since the position depends on which destinations the mode lists.
    for (int i = 0; i < rail->count(); ++i) {
        if (rail->items()[i].label == QStringLiteral("Reports")) reports = i;
    }
    ASSERT_GE(reports, 0);
    rail->itemWidget(reports)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(rail->itemWidget(reports), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shell->shownKey() == QStringLiteral("reports"); }));
    // Runs what the change of destination has posted, so that a late rebuild which would move the
    // focus has done so before the focus is read.
    QCoreApplication::sendPostedEvents();
    // The window's own focusWidget() is used because it answers even when the window is not the
    // active one on the desktop.
    EXPECT_EQ(window->focusWidget(), rail->itemWidget(reports));
}

TEST_F(Shell, TabReadsTheRailThenTheAppBarThenTheScreen) {
    open(1440, 800);
    pickInRail(QStringLiteral("Tools"));
    ASSERT_TRUE(waitUntil([&] { return shell->findChild<ToolsScreen*>() != nullptr; }));
    // Both layouts, Tab and Shift+Tab across each seam between two regions of the frame.
    for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide ? "rail" : "bottom bar");
        resizeTo(wide ? 1440 : 500);
        // The expected reading order is rail, app bar, screen in the wide layout and app bar,
        // screen, bottom bar in the narrow one. The casts give both branches of the conditional a
        // common type.
        QWidget* first = wide ? static_cast<QWidget*>(adaptive()->rail()) : adaptive()->appBar();
        QWidget* middle = wide ? static_cast<QWidget*>(adaptive()->appBar()) : adaptive()->body();
        QWidget* last = wide ? adaptive()->body() : static_cast<QWidget*>(adaptive()->bottomBar());
        // Walks the two seams between the three regions. The wait copies from and to into its
        // lambda by name because a C++17 lambda cannot capture structured bindings directly.
        for (const auto& [from, to] : {std::pair{first, middle}, std::pair{middle, last}}) {
            // A rebuilt app bar shows its new buttons from the event loop.
            ASSERT_TRUE(waitUntil(
                [&, from = from, to = to] { return !tabStops(*from).isEmpty() && !tabStops(*to).isEmpty(); }));
            // Taken after the wait and afresh for each seam, as a rebuild replaces the buttons in
            // the app bar.
            const QList<QWidget*> fromStops = tabStops(*from);
            const QList<QWidget*> toStops = tabStops(*to);
            fromStops.last()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(fromStops.last(), Qt::Key_Tab);
            EXPECT_EQ(window->focusWidget(), toStops.first());
            // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so the key is sent in
            // that form.
            QTest::keyClick(toStops.first(), Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(window->focusWidget(), fromStops.last());
        }
    }
}

// The rail is one Tab stop among the frame's regions (its entries are reached with the arrows), and F6 or Ctrl+F6
// jumps from region to region and back to where the focus was, with Shift backwards.
TEST_F(Shell, TheRailIsOneTabStopAndF6MovesBetweenRegions) {
    open(1440, 800);
    pickInRail(QStringLiteral("Tools"));
    ASSERT_TRUE(waitUntil([&] { return shell->findChild<ToolsScreen*>() != nullptr; }));
    NavigationRail* rail = adaptive()->rail();
    // Counts just the stops that are rail entries. Other controls in the rail, such as a workspace
    // switch, may be stops of their own.
    int entryStops = 0;
    for (QWidget* stop : tabStops(*rail)) {
        for (int i = 0; i < rail->count(); ++i) entryStops += stop == rail->itemWidget(i) ? 1 : 0;
    }
    EXPECT_EQ(entryStops, 1) << "one stop for all the entries";
    // A rebuilt app bar shows its new buttons from the event loop.
    ASSERT_TRUE(waitUntil([&] {
        return !tabStops(*adaptive()->body()).isEmpty() && !tabStops(*adaptive()->appBar()).isEmpty();
    }));
    // Remembered because the last check wants the focus back on this very control, not merely
    // somewhere in the screen.
    QWidget* inScreen = tabStops(*adaptive()->body()).first();
    inScreen->setFocus(Qt::TabFocusReason);

    // isAncestorOf() is false for a widget and itself, so focus on a region's own frame would come
    // out as "elsewhere" and fail the step.
    const auto regionOf = [&](QWidget* w) -> QString {
        if (!w) return QStringLiteral("none");
        if (rail->isAncestorOf(w)) return QStringLiteral("rail");
        if (adaptive()->appBar()->isAncestorOf(w)) return QStringLiteral("app bar");
        if (adaptive()->body()->isAncestorOf(w)) return QStringLiteral("screen");
        return QStringLiteral("elsewhere");
    };
    // The steps build on each other, starting in the screen. F6 wraps from there to the rail, then
    // goes to the app bar; Ctrl+F6 goes on to the screen, and Shift+F6 steps back to the app bar.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* region;
    } steps[] = {
        {Qt::Key_F6, Qt::NoModifier, "rail"},
        {Qt::Key_F6, Qt::NoModifier, "app bar"},
        {Qt::Key_F6, Qt::ControlModifier, "screen"},
        {Qt::Key_F6, Qt::ShiftModifier, "app bar"},
    };
    for (const auto& step : steps) {
        // The key goes to whatever holds the focus now, as a real key press would, so each step
        // starts where the previous one ended.
        QWidget* from = window->focusWidget();
        QTest::keyClick(from, static_cast<Qt::Key>(step.key), step.modifiers);
        EXPECT_EQ(regionOf(window->focusWidget()), QString::fromLatin1(step.region))
            << "from " << from->metaObject()->className() << " " << from->objectName().toStdString() << " to "
            << window->focusWidget()->metaObject()->className() << " "
            << window->focusWidget()->objectName().toStdString();
    }
    // The last step left the focus in the app bar, so a single F6 leads back into the screen.
    QTest::keyClick(window->focusWidget(), Qt::Key_F6);
    EXPECT_EQ(window->focusWidget(), inScreen) << "back onto the control the focus left in the screen";
}

TEST_F(Shell, TheMoreSheetListsTheOverflowAndSettingsOnce) {
    open(500, 800);
    click(adaptive()->bottomBar()->itemWidget(4));
    ASSERT_TRUE(waitUntil([&] { return !OverlayHost::of(window.get()).modalLayers().isEmpty(); }));
    // Comparing the whole list also catches a second Settings row or a change of order.
    EXPECT_EQ(moreSheetRows(), (QStringList{"Tools", "Reports", "Knowledge", "Settings"}));
    pickInMoreSheet(QStringLiteral("Reports"), QStringLiteral("reports"));
}

TEST_F(Shell, TheCoachWorkspaceStartsAtItsDashboardAndSettingsLeadHome) {
    // Written before open(), so the shell is built in the coach workspace and does not have to
    // switch to it.
    write([](SettingsRepository& r) { return r.setWorkspaceMode(WorkspaceMode::coach); });
    open(500, 800);
    EXPECT_EQ(shell->shownKey(), QStringLiteral("coach_dashboard"));
    EXPECT_EQ(title(), QStringLiteral("Dashboard"));
    // The coach sheet ends with the fixed Settings row.
    adaptive()->showMoreSheet();
    ASSERT_TRUE(waitUntil([&] { return !OverlayHost::of(window.get()).modalLayers().isEmpty(); }));
    EXPECT_EQ(moreSheetRows(), (QStringList{"Services & Plans", "Leads", "Documents & Forms", "Inventory", "Settings"}));
    pickInMoreSheet(QStringLiteral("Settings"), QStringLiteral("settings"));
    // The Settings row does more than open a destination: it also takes the active workspace from
    // coach back to individual.
    EXPECT_EQ(app.scope().read(activeWorkspaceProvider), Workspace::individual);
    EXPECT_EQ(title(), QStringLiteral("Settings"));
}

TEST_F(Shell, SwitchingWorkspacesLandsOnTheFirstDestination) {
    write([](SettingsRepository& r) { return r.setWorkspaceMode(WorkspaceMode::both); });
    open();
    pickInRail(QStringLiteral("Progress"));
    // Kept for the whole test: the same label has to change its text when the workspace switches,
    // unlike the app bar's button, which is looked up again.
    auto* header = adaptive()->findChild<SectionLabel*>(QStringLiteral("railWorkspace"));
    EXPECT_EQ(header->text(), QStringLiteral("INDIVIDUAL"));
    // The app bar's actions are made anew when the shell rebuilds; the one to click is the switch on screen.
    QToolButton* appBarSwitch = nullptr;
    auto shownSwitch = [&] {
        // Cleared first so that the button of an earlier lookup cannot pass for the current one.
        appBarSwitch = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            // Several buttons can bear this name while a replaced one awaits deletion; the visible
            // one is taken.
            for (QToolButton* b : adaptive()->findChildren<QToolButton*>(QStringLiteral("appBarSwitch"))) {
                if (b->isVisible()) appBarSwitch = b;
            }
            return appBarSwitch != nullptr;
        }));
    };
    shownSwitch();
    // The expectation inside the lambda reports a failed wait but does not stop the test, so the
    // pointer is checked here before it is used.
    ASSERT_NE(appBarSwitch, nullptr);
    EXPECT_EQ(appBarSwitch->toolTip(), QStringLiteral("Switch to coaching"));
    EXPECT_EQ(adaptive()->findChild<QToolButton*>(QStringLiteral("railSwitch"))->toolTip(),
              QStringLiteral("Switch to coaching workspace"));
    click(appBarSwitch);
    ASSERT_TRUE(waitUntil([&] { return shell->shownKey() == QStringLiteral("coach_dashboard"); }));
    EXPECT_EQ(header->text(), QStringLiteral("COACH"));
    shownSwitch();
    ASSERT_NE(appBarSwitch, nullptr);
    EXPECT_EQ(appBarSwitch->toolTip(), QStringLiteral("Switch to your own training"));
    click(appBarSwitch);
    // The way back ends at Today, although the individual workspace was left at Progress.
    EXPECT_TRUE(waitUntil([&] { return shell->shownKey() == QStringLiteral("today"); }));

    // A compact rail shows only the mark and the switch.
    resizeTo(800);
    EXPECT_FALSE(header->isVisible());
    EXPECT_TRUE(adaptive()->findChild<QToolButton*>(QStringLiteral("railSwitch"))->isVisible());
}

TEST_F(Shell, WithoutCoachingThereIsNoSwitch) {
    open();
    EXPECT_EQ(adaptive()->findChild<QToolButton*>(QStringLiteral("appBarSwitch")), nullptr);
    // The two places differ: the rail keeps its switch and hides it, while the app bar has no such
    // button at all.
    EXPECT_FALSE(adaptive()->findChild<QToolButton*>(QStringLiteral("railSwitch"))->isVisible());
    const auto actions = adaptive()->appBar()->actionButtons();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions.first()->toolTip(), QStringLiteral("Search  (Ctrl+K)"));
}

TEST_F(Shell, ADestinationTheModeNoLongerListsStaysOnScreen) {
    // The advanced mode lists Gyms & Equipment in the rail, which pickInRail() needs.
    write([](SettingsRepository& r) { return r.setExperienceMode(QStringLiteral("advanced")); });
    open();
    pickInRail(QStringLiteral("Gyms & Equipment"));
    EXPECT_EQ(shell->shownKey(), QStringLiteral("gym"));
    // Kept to compare the pointer later, which tells a screen that stayed from an equal one built
    // anew.
    QWidget* screen = adaptive()->body();
    // The lite mode lists five destinations: the rail has caught up once it shows them.
    write([](SettingsRepository& r) { return r.setExperienceMode(QStringLiteral("lite")); },
          [&] { return adaptive()->rail()->count() == 5; });
    EXPECT_EQ(shell->shownKey(), QStringLiteral("gym"));
    EXPECT_EQ(adaptive()->body(), screen);  // the same screen, not rebuilt
    EXPECT_EQ(adaptive()->rail()->count(), 5);
    // The gym has no entry among the five, and the rail then marks index 0. The narrow bar below
    // marks More, index 4, instead.
    EXPECT_EQ(adaptive()->rail()->selectedIndex(), 0);
    resizeTo(500);
    EXPECT_EQ(adaptive()->bottomBar()->selectedIndex(), 4);
}

}  // namespace
}  // namespace tvl
