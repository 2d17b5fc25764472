/*
 * Drives the tools list by clicks and keys, as a user would, and checks which page ends up on top
 * of its page stack. A test opens a tool through its card or by its index in toolEntries(), looks
 * at it through top(), and returns with back(), which also sees the closed page deleted. The
 * fixture's scope outlives the pages, so state held in the scope survives a closed page while
 * state held by a page goes with it. The last test saves pictures of the list and the tools in
 * each theme and size.
 */
#include "features/tools/interval_timer_screen.h"
#include "features/tools/stopwatch_screen.h"
#include "features/tools/tool_fixture.h"
#include "features/tools/tools_screen.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/page_stack.h"
#include "state/training/workout_controller.h"
#include "support/screen_check.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QToolButton>

namespace tvl::test {
namespace {

class ToolsScreenTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        // This has to be in extra_ before open() runs, because open() applies the list to the new
        // scope before it builds the screen.
        extra_.append(restTimerProvider.overrideWith(
            [] { return std::make_unique<RestTimerNotifier>(std::chrono::hours(1)); }));
        screen_ = open<ToolsScreen>();
    }
    QWidget* top() const { return screen_->pages()->top(); }
    // Back to the list; the page that closes is gone once the event loop has deleted it.
    void back() {
        click(byName<QToolButton>(top(), QStringLiteral("appBarBack")));
        // Deferred deletions are posted events, and the test has to deliver them itself here.
        // Without this call a QPointer to the closed page would still be set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Owned by window_, through the layout that open() adds it to.
    ToolsScreen* screen_ = nullptr;
};

TEST_F(ToolsScreenTest, ListsTheToolsInOrderAndOpensEach) {
    // Both lists are matched to toolEntries() by index, so a tool that is added or moved needs the
    // same change in each of them.
    const QStringList titles = {"Interval timer", "Rest timer",       "Stopwatch",        "Plate calculator",
                                "Warm-up sets",   "Macro calculator", "One-rep max",      "Body calculators",
                                "Pace and speed", "Unit converter"};
    const QStringList pages = {"intervalTimerScreen",   "restTimerScreen",       "stopwatchScreen",
                               "plateCalculatorScreen", "warmUpScreen",          "macroCalculatorScreen",
                               "oneRepMaxScreen",       "bodyCalculatorsScreen", "paceCalculatorScreen",
                               "unitConverterScreen"};
    // Fatal, because the loop below indexes toolEntries() by the length of titles.
    ASSERT_EQ(toolEntries().size(), titles.size());
    for (int i = 0; i < titles.size(); ++i) {
        SCOPED_TRACE(titles[i].toStdString());
        const ToolEntry& entry = toolEntries()[i];
        EXPECT_EQ(entry.title, titles[i]);
        auto* card = byName<TvlCard>(screen_, entry.name);
        EXPECT_EQ(byName<QLabel>(card, entry.name + QStringLiteral("Title"))->text(), titles[i]);
        click(card);
        // The list is the base of the stack and is not counted: depth 1 means one open tool, depth
        // 0 the list alone.
        ASSERT_EQ(screen_->pages()->depth(), 1);
        EXPECT_EQ(top()->objectName(), pages[i]);
        EXPECT_EQ(byName<AppBar>(top(), QStringLiteral("appBar"))->title(), titles[i]);
        back();
        EXPECT_EQ(screen_->pages()->depth(), 0);
    }
}

TEST_F(ToolsScreenTest, EnterOpensAToolAndEscapeGoesBack) {
    auto* card = byName<TvlCard>(screen_, QStringLiteral("toolPlates"));
    card->setFocus(Qt::TabFocusReason);
    pressKey(card, Qt::Key_Return);
    ASSERT_EQ(screen_->pages()->depth(), 1);
    // A calculator opens with its first field ready for typing.
    EXPECT_EQ(QApplication::focusWidget(), edit(QStringLiteral("plateTarget")));
    // The key goes to the focused field and not to the page, so this also covers Escape getting
    // out of a text field.
    pressKey(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(screen_->pages()->depth(), 0);
}

TEST_F(ToolsScreenTest, TimersStopWithTheirPagesWhileTheRestTimerCarriesOn) {
    // Indexes follow the order of toolEntries(): 2 is the stopwatch, 1 the rest timer.
    screen_->openTool(2);
    // A QPointer clears itself when its object is destroyed, which is how the test sees after
    // back() that the page is gone.
    QPointer<StopwatchScreen> stopwatch = qobject_cast<StopwatchScreen*>(top());
    ASSERT_TRUE(stopwatch);
    click(byName<TvlButton>(stopwatch, QStringLiteral("stopwatchMain")));
    EXPECT_TRUE(stopwatch->ticking());
    back();
    EXPECT_TRUE(stopwatch.isNull());

    screen_->openTool(1);
    click(byName<TvlButton>(top(), QStringLiteral("restPreset_60")));
    back();
    // The rest timer's state sits in a notifier held by the scope, so it can still be read there
    // after its page has closed.
    EXPECT_TRUE(scope_->notifier(restTimerProvider).ticking());
    screen_->openTool(1);
    // The clock has not been moved since the preset was chosen, so the reopened page should show
    // the full 60 seconds, as 1:00.
    ASSERT_TRUE(waitUntil([&] { return byName<QLabel>(top(), QStringLiteral("restTime"))->text() == "1:00"; }));
}

// Pictures of every tool, wide and narrow, dark and light, for a person to look at: build/screenshots/tools.
TEST_F(ToolsScreenTest, Screenshots) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots/tools");
    ASSERT_TRUE(QDir().mkpath(dir));
    const struct {
        int w, h;
    } sizes[] = {{1440, 900}, {500, 800}};
    for (bool dark : {true, false}) {
        applyTheme(dark);
        for (const auto& size : sizes) {
            window_->resize(size.w, size.h);
            const QString suffix = QStringLiteral("_%1x%2_%3").arg(size.w).arg(size.h).arg(dark ? "dark" : "light");
            ASSERT_TRUE(waitUntil([&] { return window_->width() == size.w; }));
            test::saveCheckedScreenshot(*window_, dir + QStringLiteral("/tools_list") + suffix + QStringLiteral(".png"));
            for (int i = 0; i < toolEntries().size(); ++i) {
                screen_->openTool(i);
                QWidget* page = top();
                // A state worth looking at: the timers running, the calculators with what they open with.
                if (auto* interval = qobject_cast<IntervalTimerScreen*>(page)) {
                    click(byName<TvlButton>(page, QStringLiteral("intervalMain")));
                    // The clock moves only by hand, so the test adds 14 seconds and then calls
                    // tick() itself to have the page take them in.
                    advance(14000);
                    interval->tick();
                }
                if (qobject_cast<StopwatchScreen*>(page)) {
                    click(byName<TvlButton>(page, QStringLiteral("stopwatchMain")));
                    for (int lap = 0; lap < 3; ++lap) {
                        // The steps are 9.0, 10.3 and 11.6 seconds, so the laps in the picture
                        // differ from each other.
                        advance(9000 + lap * 1300);
                        click(byName<TvlButton>(page, QStringLiteral("stopwatchLap")));
                    }
                }
                if (page->objectName() == QStringLiteral("restTimerScreen"))
                    click(byName<TvlButton>(page, QStringLiteral("restPreset_90")));
                if (page->objectName() == QStringLiteral("warmUpScreen"))
                    typeText(byName<QLineEdit>(page, QStringLiteral("warmUpWorkingEdit")), QStringLiteral("100"));
                if (page->objectName() == QStringLiteral("macroCalculatorScreen"))
                    typeText(byName<QLineEdit>(page, QStringLiteral("macroCaloriesEdit")), QStringLiteral("2000"));
                // Let wrapped texts settle: each layout pass can ask for another once a height follows a width.
                for (int pass = 0; pass < 4; ++pass) {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                    QCoreApplication::processEvents();
                }
                const QString file = dir + QLatin1Char('/') + page->objectName() + suffix + QStringLiteral(".png");
                test::saveCheckedScreenshot(*window_, file);
                back();
                // Stops the run if the page stayed open, since the next tool would otherwise open
                // on top of it.
                ASSERT_EQ(screen_->pages()->depth(), 0);
            }
        }
    }
}

}  // namespace
}  // namespace tvl::test
