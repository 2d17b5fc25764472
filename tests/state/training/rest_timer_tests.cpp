#include "state/training/rest_timer.h"
#include "state/training/workout_controller.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

namespace tvl {

// Readable failures; internal linkage, found by argument-dependent lookup.
[[maybe_unused]] static std::ostream& operator<<(std::ostream& os, const RestTimerState& s) {
    return os << "(" << s.remaining.count() << " ms, " << s.total.count() << " ms, " << (s.running ? "on" : "off")
              << ")";
}

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

RestTimerState at(milliseconds remaining, milliseconds total, bool running = true) {
    return RestTimerState{remaining, total, running};
}

// The countdown is driven tick by tick, as the periodic timer would, without waiting real seconds.
class RestTimer : public ::testing::Test {
protected:
    ProviderScope scope;
    RestTimerNotifier& timer = scope.notifier(restTimerProvider);
    const RestTimerState& state() { return scope.read(restTimerProvider); }
};

TEST_F(RestTimer, StartsIdle) {
    EXPECT_EQ(state(), RestTimerState{});
    EXPECT_TRUE(state().idle());
    EXPECT_FALSE(state().finished());
    EXPECT_EQ(state().progress(), 0.0);
    EXPECT_FALSE(timer.ticking());
}

TEST_F(RestTimer, CountsDownOneSecondPerTickAndStopsAtZero) {
    timer.start(3s);
    EXPECT_EQ(state(), at(3s, 3s));  // the full length shows until the first tick
    EXPECT_TRUE(timer.ticking());
    timer.tick();
    EXPECT_EQ(state(), at(2s, 3s));
    timer.tick();
    EXPECT_EQ(state(), at(1s, 3s));
    EXPECT_FALSE(state().finished());
    timer.tick();
    EXPECT_EQ(state(), at(0s, 3s));
    EXPECT_TRUE(state().finished());
    EXPECT_FALSE(state().idle());
    EXPECT_FALSE(timer.ticking());  // reaching zero ends the periodic timer

    timer.tick();  // a late tick changes nothing
    EXPECT_EQ(state(), at(0s, 3s));
}

TEST_F(RestTimer, ARestOfOneSecondOrLessFinishesOnTheFirstTick) {
    for (milliseconds length : {1000ms, 500ms, 0ms}) {
        SCOPED_TRACE(length.count());
        timer.start(length);
        timer.tick();
        EXPECT_EQ(state(), at(0s, length));
        EXPECT_TRUE(state().finished());
        EXPECT_FALSE(timer.ticking());
    }
}

TEST_F(RestTimer, StartingAgainReplacesTheRest) {
    timer.start(90s);
    timer.tick();
    timer.start(60s);
    EXPECT_EQ(state(), at(60s, 60s));  // the new length, not the sum
    EXPECT_TRUE(timer.ticking());
    timer.tick();
    EXPECT_EQ(state(), at(59s, 60s));
}

TEST_F(RestTimer, StopReturnsToIdleFromEveryState) {
    timer.stop();
    EXPECT_EQ(state(), RestTimerState{});

    timer.start(90s);
    timer.tick();
    timer.stop();
    EXPECT_EQ(state(), RestTimerState{});
    EXPECT_FALSE(timer.ticking());

    timer.start(1s);
    timer.tick();
    timer.stop();
    EXPECT_EQ(state(), RestTimerState{});
}

TEST_F(RestTimer, AddingThirtySeconds) {
    timer.add();  // idle: nothing to add to
    EXPECT_EQ(state(), RestTimerState{});
    EXPECT_FALSE(timer.ticking());

    timer.start(90s);
    timer.tick();
    timer.add();
    EXPECT_EQ(state(), at(119s, 120s));
    EXPECT_TRUE(timer.ticking());
}

TEST_F(RestTimer, AFinishedRestThatGetsMoreTimeRunsAgain) {
    timer.start(2s);
    timer.tick();
    timer.tick();
    ASSERT_TRUE(state().finished());
    ASSERT_FALSE(timer.ticking());

    timer.add();
    EXPECT_EQ(state(), at(30s, 32s));
    EXPECT_FALSE(state().finished());
    EXPECT_TRUE(timer.ticking());
    timer.tick();
    EXPECT_EQ(state(), at(29s, 32s));
}

TEST_F(RestTimer, ProgressIsTheShareOfWholeSecondsGone) {
    struct Case {
        RestTimerState state;
        double expected;
    };
    const Case cases[] = {
        {RestTimerState{}, 0.0},   {at(90s, 90s), 0.0},     {at(45s, 90s), 0.5},
        {at(0s, 90s), 1.0},        {at(500ms, 900ms), 0.0},  // a rest under one second shows no progress
        {at(1500ms, 2500ms), 0.5},                           // whole seconds: 1 of 2 left
        {at(120s, 90s), 0.0},                                // clamped
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.state.progress(), c.expected) << c.state;
    }
}

TEST(RestTimerClock, ThePeriodicTimerDrivesTheCountdownAndNotifiesWatchers) {
    // A fast period, so the wiring is seen without waiting real seconds; each tick still takes one second off.
    const NotifierProvider<RestTimerNotifier> fast("fastRestTimer",
                                                   [] { return std::make_unique<RestTimerNotifier>(5ms); });
    ProviderScope scope;
    int changes = 0;
    scope.listen(fast, [&] { ++changes; });
    scope.notifier(fast).start(3s);
    ASSERT_TRUE(test::waitUntil([&] { return scope.read(fast).finished(); }, 2000));
    EXPECT_EQ(scope.read(fast), at(0s, 3s));
    EXPECT_EQ(changes, 4);  // the start and three ticks
    EXPECT_FALSE(scope.notifier(fast).ticking());
}

}  // namespace
}  // namespace tvl
