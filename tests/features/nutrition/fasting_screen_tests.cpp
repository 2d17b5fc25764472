// The fasting page: the start card's kinds and goal, the running card's countdown by the clock, ending and
// discarding, and the history.

#include "features/nutrition/fasting/fasting_screen.h"

#include "data/repositories/nutrition/fasting_repository.h"
#include "platform/ui/button.h"
#include "platform/ui/chips.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"
#include "state/nutrition/fasting_providers.h"

#include "diet_plan_fixture.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;
using test::await;
using test::byName;
using test::click;
using test::waitUntil;

// A tick the test gives, in place of the one-second timer.
struct Ticker {
    // Filled by the stream that SetUp() puts in place of the timer. A callback stays listed as
    // long as the ticker lives, because the stream hands back an empty subscription.
    QList<std::function<void(const QDateTime&)>> listeners;
    // The time passed on is the real one, yet the tests expect texts worked out from the manual
    // clock. The tick is thus only the signal to look again; the clock has to be set beforehand.
    void tick() {
        for (const auto& l : listeners) l(QDateTime::currentDateTime());
    }
};

// Runs the page on a clock and a tick that the test moves by hand, so a fast of many hours takes
// no real time. Tests that touch the page call open() first, which sets the screen and the profile
// the helpers use.
class FastingScreenTest : public test::DietPlanWindowTest {
protected:
    void SetUp() override {
        DietPlanWindowTest::SetUp();
        makeScope();
        // The override has to be in place before open() makes the screen, or the page could start
        // listening to the real timer. The lambdas hold the ticker by shared pointer, so it
        // outlives the fixture's own member if the scope is torn down later.
        scope_->override(fastTickProvider.overrideWith([ticker = ticker_](Ref&) {
            return Stream<QDateTime>{[ticker](QObject*, std::function<void(const QDateTime&)> onData,
                                              std::function<void(std::exception_ptr)>) {
                ticker->listeners.append(onData);
                return std::shared_ptr<void>();
            }};
        }));
    }
    // Makes the profile, then the screen, then shows the window. It throws where a test would
    // assert, because the fatal gtest assertions only work in functions that return void.
    FastingScreen* open(bool withProfile = true) {
        if (withProfile) profile_ = data_->profile();
        screen_ = new FastingScreen(*scope_);
        stack_->setBase(screen_);
        if (!show()) throw test::WidgetProblem(QStringLiteral("The window was never shown"));
        if (withProfile) {
            // Starting a fast without a profile does nothing, so a click made before the provider
            // knows the profile would be lost.
            EXPECT_TRUE(waitUntil([&] { return scope_->read(primaryProfileUuidProvider).has_value(); }));
        }
        return screen_;
    }
    // A fresh repository on the same database, which lets a test check or change what is stored
    // without going through the page.
    FastingRepository repo() { return FastingRepository(data_->temp().database()); }
    QString text(const QString& name) { return byName<QLabel>(screen_, name)->text(); }
    // Moves the clock to `elapsed` after the fast's start and lets the card see it.
    void at(qint64 startMs, std::chrono::milliseconds elapsed) {
        // The clock goes first: the tick makes the card read it, and the other way round the card
        // would show the previous time.
        clock_->setNowMs(startMs + elapsed.count());
        ticker_->tick();
    }

    std::shared_ptr<Ticker> ticker_ = std::make_shared<Ticker>();
    FastingScreen* screen_ = nullptr;
    QString profile_;
};

TEST_F(FastingScreenTest, TheStartCardOffersEveryKindAndExplainsItsWindow) {
    open();
    // The window is what the fast leaves of a day: 16 h leaves 8 h, and 23 h leaves 1 h. Fasts of
    // 24 h or 36 h leave none, so the sentence is hidden for them.
    const struct {
        const char* key;
        const char* goal;
        const char* window;  // empty: no sentence
    } cases[] = {
        {"16_8", "16 h", "16:8 means 16 h fasting and a 8 h eating window."},
        {"omad", "23 h", "One meal a day means 23 h fasting and a 1 h eating window."},
        {"24h", "24 h", ""},
        {"36h", "36 h", ""},
        {"custom", "12 h", "Custom means 12 h fasting and a 12 h eating window."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        click(byName<TvlChip>(screen_, QStringLiteral("kind_") + QLatin1String(c.key)));
        EXPECT_EQ(text(QStringLiteral("goalText")), QLatin1String(c.goal));
        QLabel* window = byName<QLabel>(screen_, QStringLiteral("eatingWindow"));
        EXPECT_EQ(window->isVisible(), *c.window != 0);
        if (*c.window) {
            EXPECT_EQ(window->text(), QLatin1String(c.window));
        }
    }
}

TEST_F(FastingScreenTest, TheGoalStepsByAnHourBetweenFourAndSeventyTwo) {
    open();
    auto* less = byName<IconButton>(screen_, QStringLiteral("goalLess"));
    auto* more = byName<IconButton>(screen_, QStringLiteral("goalMore"));
    // The page opens at 16 h, so one step gives 17 h, and leaving the kind's own goal turns the
    // choice to custom.
    click(more);
    EXPECT_EQ(text(QStringLiteral("goalText")), QStringLiteral("17 h"));
    EXPECT_TRUE(byName<TvlChip>(screen_, QStringLiteral("kind_custom"))->isChecked());
    // The sentence speaks of the custom kind's own 12 hours, not of the goal.
    EXPECT_EQ(text(QStringLiteral("eatingWindow")), QStringLiteral("Custom means 12 h fasting and a 12 h eating window."));
    // 17 h less 13 steps is 4 h, the lowest goal, where the button for less switches off.
    for (int i = 0; i < 13; ++i) click(less);
    EXPECT_EQ(text(QStringLiteral("goalText")), QStringLiteral("4 h"));
    EXPECT_FALSE(less->isEnabled());
    click(byName<TvlChip>(screen_, QStringLiteral("kind_36h")));
    // Choosing the kind sets the goal to 36 h, and 36 steps more reach exactly 72 h, the highest
    // goal.
    for (int i = 0; i < 36; ++i) click(more);
    EXPECT_EQ(text(QStringLiteral("goalText")), QStringLiteral("72 h"));
    EXPECT_FALSE(more->isEnabled());
    EXPECT_TRUE(less->isEnabled());
}

TEST_F(FastingScreenTest, StartShowsTheRunningCardAndItCountsByTheClock) {
    open();
    click(byName<TvlButton>(screen_, QStringLiteral("startFast")));
    ASSERT_TRUE(waitUntil([&] { return screen_->findChild<QWidget*>(QStringLiteral("fastRunningCard")) != nullptr; }));
    const std::optional<FastingSession> fast = await(repo().active(profile_));
    ASSERT_TRUE(fast.has_value());
    // The goal is stored in seconds: 16 h is 57,600.
    EXPECT_EQ(fast->goalSeconds, 16 * 3600);
    EXPECT_EQ(text(QStringLiteral("fastKind")), QStringLiteral("16:8 fast"));
    // Before the goal the clock shows what is left: after 15 h 44 min that is 16:00, in minutes
    // and seconds, and after 14 h 55 min it is 1:05:00. Past the goal it shows the whole time
    // fasted, 16:10:00, and the overrun of 10 min moves to the line of times.
    const struct {
        std::chrono::milliseconds elapsed;
        const char* clock;
        const char* caption;
        const char* timesEnd;
    } cases[] = {
        {hours(16) - minutes(16), "16:00", "left of 16 h", ""},
        {hours(14) + minutes(55), "1:05:00", "left of 16 h", ""},
        {hours(16) + minutes(10), "16:10:00", "Goal reached. Still counting.", " · 10 min past it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clock);
        at(fast->startedAt, c.elapsed);
        ASSERT_TRUE(waitUntil([&] { return text(QStringLiteral("fastClock")) == QLatin1String(c.clock); }));
        EXPECT_EQ(text(QStringLiteral("fastCaption")), QLatin1String(c.caption));
        const QString times = text(QStringLiteral("fastTimes"));
        EXPECT_TRUE(times.startsWith(QStringLiteral("Started "))) << times.toStdString();
        if (*c.timesEnd) {
            // Read as UTF-8 because of the middle dot, which takes two bytes; read as Latin-1 it
            // would become two wrong characters and the comparison would fail.
            EXPECT_TRUE(times.endsWith(QString::fromUtf8(c.timesEnd))) << times.toStdString();
            EXPECT_TRUE(times.contains(QStringLiteral(" · goal was "))) << times.toStdString();
        } else {
            EXPECT_TRUE(times.contains(QStringLiteral(" · goal at "))) << times.toStdString();
            EXPECT_FALSE(times.contains(QStringLiteral("past it")));
        }
    }
}

TEST_F(FastingScreenTest, EndingShortOfTheGoalSaysSoAndTheHistoryMarksIt) {
    open();
    // Started through the repository because the returned session gives the exact start that at()
    // counts from.
    const FastingSession fast = await(repo().start(hours(16), FastKind::sixteenEight, profile_));
    // The running card is shown from the event loop once it is made.
    ASSERT_TRUE(waitUntil([&] {
        const QWidget* end = screen_->findChild<QWidget*>(QStringLiteral("endFast"));
        return end && end->isVisible();
    }));
    // One second short is the closest case to the goal, and it shows that the message does not
    // round 15 h 59 min 59 s up to 16 h.
    at(fast.startedAt, hours(16) - seconds(1));
    click(byName<TvlButton>(screen_, QStringLiteral("endFast")));
    ASSERT_TRUE(waitUntil([&] { return snack().has_value(); }));
    EXPECT_EQ(*snack(), QStringLiteral("Fasted 15 h 59 min 59 s, short of the goal. Kept in your history either way."));
    ASSERT_TRUE(waitUntil([&] { return screen_->findChild<QWidget*>(QStringLiteral("fastStartCard")) != nullptr; }));
    ASSERT_TRUE(waitUntil([&] { return screen_->historyList()->model()->rowCount() == 1; }));
    const QModelIndex finished = screen_->historyList()->model()->index(0, 0);
    const QString detail = finished.data(RowDelegate::supportingRole).toString();
    EXPECT_TRUE(detail.startsWith(QStringLiteral("16:8 · ")));
    EXPECT_TRUE(detail.endsWith(QStringLiteral(" · ended early")));
    EXPECT_EQ(finished.data(RowDelegate::headlineRole).toString(), QStringLiteral("15 h 59 min 59 s"));
}

// These texts come from static functions given hand-made sessions, so no page is opened.
TEST_F(FastingScreenTest, EndedMessagesAndHistoryDetails) {
    FastingSession reached{};
    reached.kind = QStringLiteral("omad");
    reached.startedAt = ManualClock::kDefaultStartMs;
    reached.endedAt = reached.startedAt + 23 * 3600 * 1000;
    reached.reachedGoal = true;
    EXPECT_EQ(FastingScreen::endedMessage(reached),
              QStringLiteral("Fasted 23 h. Goal reached, and kept in your achievements."));
    EXPECT_EQ(FastingScreen::historyDetail(reached), QStringLiteral("One meal a day · 14 Mar 2026"));
    // A kind the page does not know is named Custom, and a session without an end counts as 0 s
    // long instead of failing.
    FastingSession odd = reached;
    odd.kind = QStringLiteral("no-such-kind");
    odd.reachedGoal = false;
    odd.endedAt = std::nullopt;
    EXPECT_EQ(FastingScreen::endedMessage(odd),
              QStringLiteral("Fasted 0 s, short of the goal. Kept in your history either way."));
    EXPECT_EQ(FastingScreen::historyDetail(odd), QStringLiteral("Custom · 14 Mar 2026 · ended early"));
}

TEST_F(FastingScreenTest, DiscardingAsksAndThenLeavesNoTrace) {
    open();
    await(repo().start(hours(16), FastKind::sixteenEight, profile_));
    ASSERT_TRUE(waitUntil([&] {
        const QWidget* discard = screen_->findChild<QWidget*>(QStringLiteral("discardFast"));
        return discard && discard->isVisible();
    }));
    services_->answerConfirmation(false);
    click(byName<TvlButton>(screen_, QStringLiteral("discardFast")));
    ASSERT_EQ(services_->confirmations().size(), 1);
    EXPECT_EQ(services_->confirmations().front().title, QStringLiteral("Discard this fast?"));
    EXPECT_EQ(services_->confirmations().front().confirmLabel, QStringLiteral("Discard"));
    EXPECT_EQ(services_->confirmations().front().cancelLabel, QStringLiteral("Keep it"));
    EXPECT_TRUE(await(repo().active(profile_)).has_value());
    services_->answerConfirmation(true);
    click(byName<TvlButton>(screen_, QStringLiteral("discardFast")));
    ASSERT_TRUE(waitUntil([&] { return screen_->findChild<QWidget*>(QStringLiteral("fastStartCard")) != nullptr; }));
    EXPECT_FALSE(await(repo().active(profile_)).has_value());
    // The discarded fast must not turn up among the finished ones either.
    EXPECT_EQ(text(QStringLiteral("noFasts")), QStringLiteral("No finished fasts yet."));
}

TEST_F(FastingScreenTest, WithoutAProfileStartDoesNothing) {
    open(false);
    click(byName<TvlButton>(screen_, QStringLiteral("startFast")));
    EXPECT_TRUE(waitUntil([&] { return byName<TvlButton>(screen_, QStringLiteral("startFast"))->isEnabled(); }));
    // Counts the rows of the whole table, because without a profile there is nobody to ask the
    // repository about.
    EXPECT_EQ(test::await(data_->temp().db().run([](Connection& c) {
                  return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM fasting_sessions")).toInteger();
              })),
              0);
    EXPECT_EQ(text(QStringLiteral("noFasts")), QStringLiteral("No finished fasts yet."));
}

}  // namespace
}  // namespace tvl
