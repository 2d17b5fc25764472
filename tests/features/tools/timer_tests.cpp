/*
 * Drives the interval timer, stopwatch and rest timer screens through their widgets and checks the
 * texts, enabled controls, alerts and layout that result. For the first two screens, advance()
 * moves time forward; the interval tests then call tick() so the screen notices, while the
 * stopwatch tests click buttons and read the labels. The rest timer is different: its countdown
 * lives in a notifier held by the scope, and each tick() on it takes off one second. The three
 * fixtures open their screen in SetUp() and find widgets by object name, so those names are part
 * of what the tests depend on.
 */
#include "features/tools/interval_timer_screen.h"
#include "features/tools/rest_timer_screen.h"
#include "features/tools/stopwatch_screen.h"
#include "features/tools/tool_fixture.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/overlay_host.h"
#include "state/training/workout_controller.h"

#include <QAbstractItemModel>
#include <QListView>
#include <QToolButton>

namespace tvl::test {
namespace {

using A = AlertStrength;

// Button and label helpers look their widget up again on each call, so a test reads the present
// state and not one saved before a click.
class IntervalTimerTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        screen_ = open<IntervalTimerScreen>();
    }
    TvlButton* main() const { return byName<TvlButton>(page_, QStringLiteral("intervalMain")); }
    TvlButton* reset() const { return byName<TvlButton>(page_, QStringLiteral("intervalReset")); }
    QString phase() const { return text(QStringLiteral("intervalPhaseLabel")); }
    QString big() const { return text(QStringLiteral("intervalClock")); }
    QString footer() const { return text(QStringLiteral("intervalFooter")); }
    QToolButton* step(const char* name) const {
        // The argument joins a stepper and a direction, as in "work_less" or "rounds_less", to
        // complete the object name.
        return byName<QToolButton>(page_, QStringLiteral("stepper_") + QLatin1String(name));
    }
    // Opens the preset sheet from the app bar and taps the entry named `name`.
    void choosePreset(const QString& name) {
        // The preset action is taken by position, so it has to stay first among the app bar's
        // actions.
        click(screen_->appBar()->actionButtons().front());
        ListTile* entry = nullptr;
        // A failed ASSERT here returns only from this helper, not from the test. Callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE, which stops them from going on with the old
        // plan.
        ASSERT_TRUE(waitUntil([&] {
            // The search starts at the window, not at the page, and also waits for visibility,
            // since an entry can exist before it can be clicked.
            entry = window_->findChild<ListTile*>(name);
            return entry && entry->isVisible();
        }));
        click(entry);
    }
    // Lets `ms` pass and then lets one tick arrive.
    void tickAfter(int ms) {
        // Time must move before the tick: the tick shows the time it finds, so the reverse order
        // would leave the screen one step behind.
        advance(ms);
        screen_->tick();
    }

    IntervalTimerScreen* screen_ = nullptr;
};

TEST_F(IntervalTimerTest, OpensIdleOnTheDefaultPlan) {
    EXPECT_EQ(phase(), QStringLiteral("Get ready"));
    EXPECT_EQ(big(), QStringLiteral("00:10"));
    // The default total is a 10 s count-in, 8 work intervals of 30 s and the 7 rests of 30 s
    // between them: 10 + 240 + 210 = 460 s, or 07:40. No rest follows the last round, and only the
    // 240 s of work count as working time.
    EXPECT_EQ(footer(), QStringLiteral("00:00 of 07:40 \u00b7 04:00 working"));
    EXPECT_EQ(main()->text(), QStringLiteral("Start"));
    EXPECT_FALSE(reset()->isEnabled());
    EXPECT_TRUE(step("work_less")->isEnabled());
    EXPECT_EQ(text(QStringLiteral("stepper_work_value")), QStringLiteral("30s"));
    EXPECT_FALSE(screen_->ticking());
}

TEST_F(IntervalTimerTest, CountsDownEachPhaseWithACueAtEveryChange) {
    click(main());
    EXPECT_TRUE(screen_->ticking());
    // The cue for the count-in comes with the first tick, so a tick with no time passed is enough
    // to raise it.
    tickAfter(0);
    EXPECT_EQ(services_->alerts(), (QList<A>{A::medium}));  // the count-in has begun
    tickAfter(3000);
    EXPECT_EQ(big(), QStringLiteral("00:07"));
    EXPECT_EQ(services_->alerts().size(), 1);
    // This lands exactly on 10 s. The boundary belongs to the phase that begins there, so work
    // shows its full 30 s and not a count-in at zero.
    tickAfter(7000);
    EXPECT_EQ(phase(), QStringLiteral("Work \u2014 round 1 of 8"));
    EXPECT_EQ(big(), QStringLiteral("00:30"));
    EXPECT_EQ(services_->alerts().size(), 2);
    EXPECT_EQ(main()->text(), QStringLiteral("Pause"));
    EXPECT_TRUE(reset()->isEnabled());
    // The plan cannot change while it runs.
    EXPECT_FALSE(step("work_more")->isEnabled());
    EXPECT_FALSE(screen_->appBar()->actionButtons().front()->isEnabled());
}

TEST_F(IntervalTimerTest, TimeComesFromTheClockNotFromTicks) {
    click(main());
    tickAfter(0);
    // Seven seconds pass with no tick at all; the next one shows all seven gone.
    advance(7000);
    // 7050 ms have now passed, leaving 2950 ms of the count-in. Both the time left and the time
    // elapsed drop the fraction, giving 00:02 and 00:07.
    tickAfter(50);
    EXPECT_EQ(big(), QStringLiteral("00:02"));
    EXPECT_EQ(footer(), QStringLiteral("00:07 of 07:40 \u00b7 04:00 working"));
    // A phase passed over entirely between two ticks gives one cue for the change that is seen.
    tickAfter(2950 + 30000 + 30000 + 5000);  // past work 1 and rest 1, into work 2
    EXPECT_EQ(phase(), QStringLiteral("Work \u2014 round 2 of 8"));
    // The tick at 75 s is 5 s into work 2. Work 1 and rest 1 were never seen by a tick, so only
    // one cue joins that of the count-in.
    EXPECT_EQ(services_->alerts().size(), 2);
}

TEST_F(IntervalTimerTest, PauseFreezesTheClockAndStartResumesWithoutACue) {
    click(main());
    tickAfter(0);
    tickAfter(15000);  // 5 s into work 1
    click(main());
    EXPECT_EQ(main()->text(), QStringLiteral("Start"));
    EXPECT_TRUE(screen_->ticking());  // a paused timer keeps repainting
    tickAfter(60000);
    EXPECT_EQ(big(), QStringLiteral("00:25"));
    EXPECT_TRUE(reset()->isEnabled());
    // Presets open up again on pause although the steppers stay locked, because choosing a preset
    // also resets the elapsed time.
    EXPECT_TRUE(screen_->appBar()->actionButtons().front()->isEnabled());
    EXPECT_FALSE(step("work_more")->isEnabled());  // steppers only while idle
    const qsizetype cues = services_->alerts().size();
    click(main());
    // The minute spent paused is left out: 15 s before the pause plus 1 s now is 6 s into work 1,
    // so 24 s remain.
    tickAfter(1000);
    EXPECT_EQ(big(), QStringLiteral("00:24"));
    EXPECT_EQ(services_->alerts().size(), cues);
}

TEST_F(IntervalTimerTest, EndsThePlanWithAMediumThenAHeavyCue) {
    // Down to one round: count-in and one work interval, 40 s in all.
    for (int i = 0; i < 7; ++i) click(step("rounds_less"));
    EXPECT_FALSE(step("rounds_less")->isEnabled());
    EXPECT_EQ(footer(), QStringLiteral("00:00 of 00:40 \u00b7 00:30 working"));
    click(main());
    tickAfter(0);
    tickAfter(10000);
    // The cues for the count-in and for work 1 are dropped here, so the next check sees only what
    // the end of the plan raises.
    services_->clearAlerts();
    tickAfter(30040);  // a late tick, 40 ms past the end
    // One tick raises both: the medium cue for leaving the last phase, then the heavy one for
    // finishing. The order is part of the check.
    EXPECT_EQ(services_->alerts(), (QList<A>{A::medium, A::heavy}));
    EXPECT_EQ(phase(), QStringLiteral("Done"));
    EXPECT_EQ(big(), QStringLiteral("00:00"));
    EXPECT_EQ(byName<ShareBar>(page_, QStringLiteral("intervalProgress"))->value(), 1.0);
    EXPECT_FALSE(main()->isEnabled());
    EXPECT_FALSE(screen_->ticking());
    EXPECT_FALSE(screen_->running());
    // The clock stopped within one tick of the end and stays there.
    advance(10000);
    EXPECT_EQ(footer(), QStringLiteral("00:40 of 00:40 \u00b7 00:30 working"));
    click(reset());
    EXPECT_EQ(phase(), QStringLiteral("Get ready"));
    EXPECT_TRUE(main()->isEnabled());
}

TEST_F(IntervalTimerTest, ResetReturnsToIdleAndTheNextStartCuesTheCountInAgain) {
    click(main());
    tickAfter(0);
    // 12 s is past the count-in, so a reset that kept the phase or its cue state would show up in
    // the checks that follow.
    tickAfter(12000);
    click(reset());
    EXPECT_FALSE(screen_->ticking());
    EXPECT_EQ(big(), QStringLiteral("00:10"));
    EXPECT_TRUE(step("work_more")->isEnabled());
    services_->clearAlerts();
    click(main());
    tickAfter(0);
    EXPECT_EQ(services_->alerts(), (QList<A>{A::medium}));
}

TEST_F(IntervalTimerTest, SteppersStopAtTheirLowestValues) {
    const struct {
        const char* stepper;
        int presses;
        const char* value;
    } cases[] = {
        {"work", 5, "5s"},   // 30 s down to 5 s
        {"rest", 6, "0s"},   // 30 s down to 0 s
        {"sets", 0, "1"},    // already at one
    };
    // The cases share one screen, so their changes add up, and the total checked after the loop
    // depends on all of them.
    for (const auto& c : cases) {
        const QString name = QLatin1String(c.stepper);
        // The temporary byte array lives until the end of the full expression, which keeps the
        // pointer from constData() valid during step().
        for (int i = 0; i < c.presses; ++i) click(step((name + QStringLiteral("_less")).toLatin1().constData()));
        EXPECT_EQ(text(QStringLiteral("stepper_") + name + QStringLiteral("_value")), QLatin1String(c.value)) << c.stepper;
        EXPECT_FALSE(step((name + QStringLiteral("_less")).toLatin1().constData())->isEnabled()) << c.stepper;
        EXPECT_TRUE(step((name + QStringLiteral("_more")).toLatin1().constData())->isEnabled()) << c.stepper;
    }
    EXPECT_EQ(step("work_less")->toolTip(), QStringLiteral("Less Work"));
    // Work 5 s, no rest, 8 rounds: the work intervals follow each other directly.
    EXPECT_EQ(screen_->plan().totalDuration(), std::chrono::seconds(50));
}

TEST_F(IntervalTimerTest, APresetChosenWhilePausedResetsTheTime) {
    click(main());
    tickAfter(0);
    tickAfter(20000);
    click(main());
    ASSERT_NO_FATAL_FAILURE(choosePreset(QStringLiteral("presetCircuit")));
    // The working time is 3 sets of 10 rounds at 45 s: 30 × 45 = 1350 s, or 22:30. Zero elapsed
    // time shows that the 20 s run before the pause are gone.
    EXPECT_EQ(footer(), QStringLiteral("00:00 of 33:25 \u00b7 22:30 working"));
    EXPECT_FALSE(reset()->isEnabled());
    click(main());
    tickAfter(10000);
    EXPECT_EQ(phase(), QStringLiteral("Work \u2014 round 1 of 10, set 1 of 3"));
}

TEST_F(IntervalTimerTest, AHalfHourPlanEndsOnTimeHoweverLateTheTicks) {
    ASSERT_NO_FATAL_FAILURE(choosePreset(QStringLiteral("presetCircuit")));
    click(main());
    // Ticks every 50 ms, every seventh one 130 ms late.
    qint64 elapsedMs = 0;
    // The bound on i only keeps a timer that never ends from hanging the test. Seven ticks cover
    // 480 ms, so 2005 s need about 29,240 ticks, well below the limit.
    for (int i = 0; screen_->ticking() && i < 100000; ++i) {
        const int step = i % 7 == 6 ? 180 : 50;
        advance(step);
        elapsedMs += step;
        screen_->tick();
    }
    ASSERT_FALSE(screen_->ticking());
    // The tick before the last fell short of the end and the longest step is 180 ms, so the
    // overrun must be less than 180 ms. Lateness that added up would break this limit.
    EXPECT_LT(elapsedMs, (33 * 60 + 25) * 1000 + 180);  // stopped at the first tick past the end
    EXPECT_EQ(footer(), QStringLiteral("33:25 of 33:25 \u00b7 22:30 working"));
    // One cue for each of the 60 phases, one as the plan ends, then the heavy one.
    EXPECT_EQ(services_->alerts().count(A::medium), 61);
    EXPECT_EQ(services_->alerts().back(), A::heavy);
}

// --- stopwatch --------------------------------------------------------------------------------------------------

TEST(LapRows, MarkTheFastestAndSlowestSplitsNewestFirst) {
    using std::chrono::milliseconds;
    // Laps are given as total times and the splits are their differences: 10, 25 and 32.5 s give
    // 10, 15 and 7.5 s. A single lap gets no mark, as it has nothing to compare with, and equal
    // splits are all marked fastest.
    const struct {
        const char* name;
        QList<Duration> laps;
        QList<LapRow> rows;
    } cases[] = {
        {"three laps",
         {milliseconds(10000), milliseconds(25000), milliseconds(32500)},
         {{3, milliseconds(7500), milliseconds(32500), LapMark::fastest},
          {2, milliseconds(15000), milliseconds(25000), LapMark::slowest},
          {1, milliseconds(10000), milliseconds(10000), LapMark::none}}},
        {"one lap", {milliseconds(4000)}, {{1, milliseconds(4000), milliseconds(4000), LapMark::none}}},
        {"equal splits",
         {milliseconds(5000), milliseconds(10000)},
         {{2, milliseconds(5000), milliseconds(10000), LapMark::fastest},
          {1, milliseconds(5000), milliseconds(5000), LapMark::fastest}}},
        {"no laps", {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(lapRows(c.laps), c.rows) << c.name;
}

class StopwatchTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        screen_ = open<StopwatchScreen>();
    }
    TvlButton* button(const char* name) const { return byName<TvlButton>(page_, QLatin1String(name)); }
    StopwatchScreen* screen_ = nullptr;
};

TEST_F(StopwatchTest, RunsLapsStopsAndResumes) {
    EXPECT_EQ(text(QStringLiteral("stopwatchTime")), QStringLiteral("00:00.0"));
    EXPECT_TRUE(shown(QStringLiteral("stopwatchNoLaps")));
    EXPECT_FALSE(button("stopwatchLap")->isEnabled());
    EXPECT_FALSE(button("stopwatchReset")->isEnabled());

    click(button("stopwatchMain"));
    EXPECT_TRUE(screen_->ticking());
    EXPECT_EQ(button("stopwatchMain")->text(), QStringLiteral("Stop"));
    advance(10000);
    click(button("stopwatchLap"));
    advance(15000);
    click(button("stopwatchLap"));
    EXPECT_EQ(text(QStringLiteral("stopwatchTime")), QStringLiteral("00:25.0"));
    auto* laps = byName<QListView>(page_, QStringLiteral("stopwatchLaps"));
    ASSERT_TRUE(laps->isVisible());
    ASSERT_EQ(laps->model()->rowCount(), 2);
    // Row 0 holds the newest lap, with its split (25 − 10 = 15 s) before the running total.
    EXPECT_EQ(laps->model()->index(0, 0).data().toString(), QStringLiteral("Lap 2, 00:15.0, total 00:25.0"));

    click(button("stopwatchMain"));
    EXPECT_FALSE(screen_->ticking());
    EXPECT_FALSE(button("stopwatchLap")->isEnabled());  // even with laps
    advance(60000);
    click(button("stopwatchMain"));  // the time while stopped is not counted
    EXPECT_EQ(text(QStringLiteral("stopwatchTime")), QStringLiteral("00:25.0"));
    advance(7500);
    click(button("stopwatchLap"));
    // Stored laps are totals of running time: 25 s before the stop plus 7.5 s after it, without
    // the 60 s in between.
    EXPECT_EQ(screen_->laps().back(), std::chrono::milliseconds(32500));
}

// The controls the user presses again stay under the pointer: starting, the first lap and stopping move neither the
// time nor any of the three buttons.
TEST_F(StopwatchTest, TheFirstLapAndStartOrStopMoveNoControl) {
    const QStringList names{QStringLiteral("stopwatchTime"), QStringLiteral("stopwatchReset"),
                            QStringLiteral("stopwatchMain"), QStringLiteral("stopwatchLap")};
    auto places = [&] {
        // Pending layout requests are delivered first; otherwise the positions read could be those
        // from before the last change.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QList<QRect> out;
        for (const QString& name : names) {
            QWidget* w = byName<QWidget>(page_, name);
            // Positions are taken relative to the window, so a shift of any parent widget counts
            // as a move too.
            out.append(QRect(w->mapTo(window_.get(), QPoint(0, 0)), w->size()));
        }
        return out;
    };
    const QList<QRect> before = places();
    click(button("stopwatchMain"));
    EXPECT_EQ(places(), before) << "after Start";
    advance(10000);
    click(button("stopwatchLap"));
    // Makes sure the empty-list note has really gone, since an unchanged page would pass the
    // position check without proving anything.
    ASSERT_FALSE(shown(QStringLiteral("stopwatchNoLaps")));
    EXPECT_EQ(places(), before) << "after the first lap";
    click(button("stopwatchMain"));
    EXPECT_EQ(places(), before) << "after Stop";
}

TEST_F(StopwatchTest, ResetWhileRunningClearsTheLaps) {
    click(button("stopwatchMain"));
    advance(3000);
    click(button("stopwatchLap"));
    // Reset is pressed with no stop before it, so this one click has to stop the clock and the
    // ticking as well as clear the laps.
    click(button("stopwatchReset"));
    EXPECT_FALSE(screen_->running());
    EXPECT_FALSE(screen_->ticking());
    EXPECT_TRUE(screen_->laps().isEmpty());
    EXPECT_TRUE(shown(QStringLiteral("stopwatchNoLaps")));
    EXPECT_EQ(text(QStringLiteral("stopwatchTime")), QStringLiteral("00:00.0"));
    EXPECT_FALSE(button("stopwatchReset")->isEnabled());
}

// --- rest timer -------------------------------------------------------------------------------------------------

TEST(RestTimeText, WritesUnpaddedMinutes) {
    using std::chrono::milliseconds;
    // Minutes run on past 60 instead of turning into hours, seconds keep two digits, and a part
    // second is dropped, so 59999 ms is 0:59 and not 1:00.
    const std::pair<qint64, const char*> cases[] = {{90000, "1:30"}, {5000, "0:05"}, {3660000, "61:00"},
                                                    {0, "0:00"},     {59999, "0:59"}};
    for (const auto& [ms, text] : cases) EXPECT_EQ(restTimeText(milliseconds(ms)), QLatin1String(text)) << ms;
}

class RestTimerTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        // Its own timer ticks only once an hour, so only the test's ticks take time off.
        extra_.append(restTimerProvider.overrideWith(
            [] { return std::make_unique<RestTimerNotifier>(std::chrono::hours(1)); }));
        // Opened only after the override is in the list, so that the screen works with the hourly
        // notifier.
        open<RestTimerScreen>();
    }
    // This is the notifier the screen itself uses, so ticks made here reach the page.
    RestTimerNotifier& timer() { return scope_->notifier(restTimerProvider); }
    // Rebuilds run on the next turn of the event loop.
    bool showsTime(const QString& t) {
        return waitUntil([&] { return text(QStringLiteral("restTime")) == t; }, 2000);
    }
};

TEST_F(RestTimerTest, StartsAddsAndStopsTheSharedCountdown) {
    EXPECT_EQ(text(QStringLiteral("restTime")), QStringLiteral("\u2014"));
    EXPECT_EQ(byName<QLabel>(page_, QStringLiteral("restTime"))->accessibleName(),
              QStringLiteral("Rest timer not running"));
    EXPECT_FALSE(shown(QStringLiteral("restProgress")));
    EXPECT_FALSE(shown(QStringLiteral("restControls")));

    click(byName<TvlButton>(page_, QStringLiteral("restPreset_90")));
    ASSERT_TRUE(showsTime(QStringLiteral("1:30")));
    EXPECT_TRUE(shown(QStringLiteral("restControls")));
    EXPECT_TRUE(shown(QStringLiteral("restProgress")));
    // Thirty ticks take 30 s off the 90 s rest, leaving 1:00.
    for (int i = 0; i < 30; ++i) timer().tick();
    ASSERT_TRUE(showsTime(QStringLiteral("1:00")));
    click(byName<TvlButton>(page_, QStringLiteral("restAdd")));
    ASSERT_TRUE(showsTime(QStringLiteral("1:30")));
    // Adding 30 s raises the total along with the time left: 90 + 30 = 120 s, although only 90 s
    // remain.
    EXPECT_EQ(scope_->read(restTimerProvider).total, std::chrono::seconds(120));
    EXPECT_EQ(byName<QLabel>(page_, QStringLiteral("restTime"))->accessibleName(),
              QStringLiteral("Rest timer, 1:30 remaining"));

    // A preset while a rest runs starts the new length at once.
    click(byName<TvlButton>(page_, QStringLiteral("restPreset_30")));
    ASSERT_TRUE(showsTime(QStringLiteral("0:30")));
    click(byName<TvlButton>(page_, QStringLiteral("restStop")));
    ASSERT_TRUE(showsTime(QStringLiteral("\u2014")));
    EXPECT_FALSE(shown(QStringLiteral("restControls")));
    EXPECT_FALSE(shown(QStringLiteral("restProgress")));
}

// Starting a rest shows the progress bar and the controls without pushing the presets from under the pointer.
TEST_F(RestTimerTest, StartingARestMovesNoPreset) {
    QWidget* preset = byName<QWidget>(page_, QStringLiteral("restPreset_60"));
    const QPoint before = preset->mapTo(window_.get(), QPoint(0, 0));
    click(byName<TvlButton>(page_, QStringLiteral("restPreset_90")));
    ASSERT_TRUE(showsTime(QStringLiteral("1:30")));
    // The bar must be visible before positions are compared, or the test would pass without the
    // change it is about.
    ASSERT_TRUE(shown(QStringLiteral("restProgress")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(preset->mapTo(window_.get(), QPoint(0, 0)), before);
}

TEST_F(RestTimerTest, TheCountdownOutlivesThePage) {
    click(byName<TvlButton>(page_, QStringLiteral("restPreset_60")));
    // Only the page goes; the scope and its notifier stay, so the next five ticks count down with
    // no screen present.
    delete page_;
    for (int i = 0; i < 5; ++i) timer().tick();
    auto* again = new RestTimerScreen(*scope_, window_.get());
    window_->layout()->addWidget(again);
    // Lookups go through page_, which pointed at the deleted page until now, so it must be
    // replaced before text() is called.
    page_ = again;
    // Read without waiting: a new screen shows the current 60 − 5 = 55 s as soon as it is built,
    // not after the next change.
    EXPECT_EQ(text(QStringLiteral("restTime")), QStringLiteral("0:55"));
    EXPECT_TRUE(timer().ticking());
}

}  // namespace
}  // namespace tvl::test
