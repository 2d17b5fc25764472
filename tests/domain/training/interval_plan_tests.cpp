/*
 * Checks the text forms of durations and the way an IntervalPlan unfolds into timed phases. The
 * clock tests cover formatting, parsing typed input and describing a duration in words. The plan
 * tests then follow work, rest, rounds and sets into a list of phases with start offsets, and from
 * there to totals and the phase for an elapsed time. Invalid plans yield an empty list, which the
 * lookups must cope with.
 */
#include "domain/training/interval_plan.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

// Takes seconds and returns a Duration counted in microseconds; us(0.05) is 50,000. The cast drops
// anything below one microsecond.
constexpr Duration us(double secondsValue) { return Duration(static_cast<qint64>(secondsValue * 1'000'000)); }

TEST(ClockText, FormatsMinutesBelowAnHourAndHoursAbove) {
    const struct {
        Duration d;
        const char* clock;
        // Both forms cut off and never round up: 9.96 s shows as 00:09.9, so a clock does not
        // reach 10 early. The hour field appears from exactly 3600 s, has no leading zero and does
        // not wrap at 24.
        const char* tenths;
    } cases[] = {
        {Duration{0}, "00:00", "00:00.0"},
        {seconds(65), "01:05", "01:05.0"},
        {seconds(3599), "59:59", "59:59.0"},
        {seconds(3725), "1:02:05", "1:02:05.0"},
        {seconds(36000), "10:00:00", "10:00:00.0"},
        {std::chrono::hours(26), "26:00:00", "26:00:00.0"},
        {us(3599.9), "59:59", "59:59.9"},
        {seconds(3600), "1:00:00", "1:00:00.0"},
        {us(65.37), "01:05", "01:05.3"},
        {us(3725.99), "1:02:05", "1:02:05.9"},
        {us(0.05), "00:00", "00:00.0"},
        {us(9.96), "00:09", "00:09.9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatClock(c.d), QString::fromUtf8(c.clock)) << c.d.count();
        EXPECT_EQ(formatClockTenths(c.d), QString::fromUtf8(c.tenths)) << c.d.count();
    }
}

TEST(ClockText, ParsesTypedTimesWithOneBareNumberAsMinutes) {
    const struct {
        const char* text;
        // One field is minutes, two are minutes and seconds, three are hours, minutes and seconds.
        // Only the first field may exceed 59, so "75:00" is 75 minutes but "5:60" is refused.
        // Spaces around a field are dropped; empty, negative or fractional fields are refused.
        std::optional<Duration> expected;
    } cases[] = {
        {"30", minutes(30)},
        {"90", minutes(90)},
        {"5:30", seconds(330)},
        {"  5:30  ", seconds(330)},
        {" 5 : 30 ", seconds(330)},
        {"75:00", minutes(75)},
        {"1:15:00", minutes(75)},
        {"0", Duration{0}},
        {"0:0:59", seconds(59)},
        {"100:59", minutes(100) + seconds(59)},
        {"+5", minutes(5)},
        {"5:60", std::nullopt},
        {"1:60:00", std::nullopt},
        {"1:2:3:4", std::nullopt},
        {"5:", std::nullopt},
        {":30", std::nullopt},
        {"-5", std::nullopt},
        {"5:-1", std::nullopt},
        {"a", std::nullopt},
        {"5:3a", std::nullopt},
        {"1.5", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        // Too many minutes to count in microseconds: refused rather than wrapped round.
        {"999999999999999999", std::nullopt},
    };
    // The longest number fits a 64-bit integer by itself, but times 60,000,000 microseconds per
    // minute it does not, so the overflow has to be caught before or during the multiplication.
    for (const auto& c : cases) EXPECT_EQ(parseClock(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(ClockText, DescribesDurationsInWords) {
    const struct {
        Duration d;
        // Units that are zero are left out, so 3601 s reads "1 h 1 s" without minutes. Hours are
        // not turned into days. Exactly zero gives "0 s", while 500 ms, which has no whole second,
        // gives empty text.
        const char* text;
    } cases[] = {
        {Duration{0}, "0 s"},
        {minutes(65), "1 h 5 min"},
        {seconds(150), "2 min 30 s"},
        {seconds(3601), "1 h 1 s"},
        {std::chrono::hours(26), "26 h"},
        {seconds(60), "1 min"},
        {seconds(3600), "1 h"},
        {us(59.9), "59 s"},
        {milliseconds(500), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(describeDuration(c.d), QString::fromUtf8(c.text)) << c.d.count();
}

TEST(IntervalPlanTest, PresetsExpandToTheirPhasesAndTotals) {
    const struct {
        const char* name;
        IntervalPlan plan;
        // Count-in, every work interval, the rests between rounds and the set breaks. Circuit has
        // 1 + 30 + 27 + 2 = 60, since each of its 3 sets of 10 rounds has 9 rests. Standard lasts
        // 10 + 8 * 30 + 7 * 30 = 460 s, or 07:40; its working time counts only the 240 s of work.
        int phases;
        const char* total;
        const char* working;
    } cases[] = {
        {"standard", IntervalPlan::standard(), 16, "07:40", "04:00"},
        {"tabata", IntervalPlan::tabata(), 16, "04:00", "02:40"},
        {"emom", IntervalPlan::emom(), 20, "09:50", "06:40"},
        {"circuit", IntervalPlan::circuit(), 60, "33:25", "22:30"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.plan.prepare(), seconds(10)) << c.name;
        EXPECT_EQ(c.plan.phases().size(), c.phases) << c.name;
        EXPECT_EQ(formatClock(c.plan.totalDuration()), QString::fromUtf8(c.total)) << c.name;
        EXPECT_EQ(formatClock(c.plan.workingDuration()), QString::fromUtf8(c.working)) << c.name;
    }
}

TEST(IntervalPlanTest, StandardPlanRunsCountInThenAlternatesWorkAndRest) {
    const QList<IntervalPhase> phases = IntervalPlan::standard().phases();
    ASSERT_EQ(phases.size(), 16);
    // The values are kind, duration, round, set, number of rounds, number of sets and start
    // offset. The count-in belongs to no round or set, so both are 0; real rounds and sets count
    // from 1.
    EXPECT_EQ(phases[0], (IntervalPhase{IntervalPhaseKind::prepare, seconds(10), 0, 0, 8, 1, Duration{0}}));
    EXPECT_EQ(phases[0].label(), QStringLiteral("Get ready"));
    EXPECT_EQ(phases[1], (IntervalPhase{IntervalPhaseKind::work, seconds(30), 1, 1, 8, 1, seconds(10)}));
    EXPECT_EQ(phases[1].label(), QStringLiteral("Work \u2014 round 1 of 8"));
    EXPECT_EQ(phases[2], (IntervalPhase{IntervalPhaseKind::rest, seconds(30), 1, 1, 8, 1, seconds(40)}));
    EXPECT_EQ(phases[2].label(), QStringLiteral("Rest"));
    // Round 8 starts after the count-in and seven pairs of work and rest: 10 + 7 * 60 = 430 s. No
    // rest follows it, so the plan ends with work at 460 s.
    EXPECT_EQ(phases[15], (IntervalPhase{IntervalPhaseKind::work, seconds(30), 8, 1, 8, 1, seconds(430)}));
    EXPECT_EQ(phases[15].endOffset(), seconds(460));
    // Each phase starts where the one before it ends.
    for (qsizetype i = 1; i < phases.size(); ++i) EXPECT_EQ(phases[i].startOffset, phases[i - 1].endOffset()) << i;
}

TEST(IntervalPlanTest, CircuitHasSetBreaksBetweenSetsOnlyAndLabelsTheSet) {
    const QList<IntervalPhase> phases = IntervalPlan::circuit().phases();
    QList<IntervalPhase> breaks;
    for (const IntervalPhase& p : phases)
        if (p.kind == IntervalPhaseKind::restBetweenSets) breaks.append(p);
    ASSERT_EQ(breaks.size(), 2);
    EXPECT_EQ(breaks[0].set, 1);
    // A break lies outside the rounds, hence round 0, and carries the number of the set just
    // finished.
    EXPECT_EQ(breaks[0].round, 0);
    EXPECT_EQ(breaks[0].duration, seconds(120));
    EXPECT_EQ(breaks[0].label(), QStringLiteral("Set break"));
    EXPECT_EQ(breaks[1].set, 2);
    // No rest after the last round of a set: the set break follows its last work interval.
    const qsizetype firstBreak = phases.indexOf(breaks[0]);
    EXPECT_EQ(phases[firstBreak - 1].kind, IntervalPhaseKind::work);
    EXPECT_EQ(phases[firstBreak - 1].round, 10);
    // The set part of the label appears only when a plan has more than one set; the standard
    // plan's labels leave it out.
    EXPECT_EQ(phases[1].label(), QStringLiteral("Work \u2014 round 1 of 10, set 1 of 3"));
    EXPECT_EQ(phases[firstBreak + 1].label(), QStringLiteral("Work \u2014 round 1 of 10, set 2 of 3"));
    EXPECT_EQ(phases.back().kind, IntervalPhaseKind::work);
    EXPECT_EQ(phases.back().set, 3);
}

TEST(IntervalPlanTest, ZeroRestsLeaveOutTheirPhases) {
    const IntervalPlan plan(seconds(20), Duration{0}, 3, 2, Duration{0});
    QList<IntervalPhaseKind> kinds;
    for (const IntervalPhase& p : plan.phases()) kinds.append(p.kind);
    using K = IntervalPhaseKind;
    // A rest of zero adds no phase at all, so consumers do not meet phases of no length. What
    // remains is the 10 s count-in and 3 * 2 work intervals of 20 s, 130 s in total.
    EXPECT_EQ(kinds, (QList<K>{K::prepare, K::work, K::work, K::work, K::work, K::work, K::work}));
    EXPECT_EQ(plan.totalDuration(), seconds(130));
}

TEST(IntervalPlanTest, PhaseAtFindsThePhaseAnElapsedTimeFallsIn) {
    const IntervalPlan plan = IntervalPlan::standard();
    const struct {
        Duration elapsed;
        std::optional<IntervalPhaseKind> kind;
        int round;
        Duration remaining;
    } cases[] = {
        {Duration{0}, IntervalPhaseKind::prepare, 0, seconds(10)},
        {milliseconds(9999), IntervalPhaseKind::prepare, 0, milliseconds(1)},
        // Exactly a phase's end belongs to the next phase.
        {seconds(10), IntervalPhaseKind::work, 1, seconds(30)},
        {seconds(40), IntervalPhaseKind::rest, 1, seconds(30)},
        {seconds(459), IntervalPhaseKind::work, 8, seconds(1)},
        {seconds(460), std::nullopt, 0, Duration{0}},
        {seconds(10000), std::nullopt, 0, Duration{0}},
    };
    for (const auto& c : cases) {
        const std::optional<IntervalPhase> phase = plan.phaseAt(c.elapsed);
        // Has to stop the test on a mismatch, because *c.kind below is read only on the strength
        // of the phase having a value.
        ASSERT_EQ(phase.has_value(), c.kind.has_value()) << c.elapsed.count();
        if (phase) {
            EXPECT_EQ(phase->kind, *c.kind) << c.elapsed.count();
            EXPECT_EQ(phase->round, c.round) << c.elapsed.count();
        }
        // Checked outside the if on purpose: once the plan is over there is no phase, and the
        // remaining time must be zero, not negative.
        EXPECT_EQ(plan.remainingInPhase(c.elapsed), c.remaining) << c.elapsed.count();
    }
}

TEST(IntervalPlanTest, InvalidPlansHaveNoPhasesButStillMultiplyTheirWork) {
    const struct {
        const char* name;
        IntervalPlan plan;
        // Work times rounds times sets, computed even for an invalid plan: 30 * 8 * 2 = 480 s
        // despite the negative rest. Half a millisecond of work counts as none; had the fraction
        // been kept, eight rounds would give 4 ms.
        Duration working;
    } cases[] = {
        {"no rounds", IntervalPlan(seconds(30), seconds(30), 0, 1, seconds(60)), Duration{0}},
        {"no sets", IntervalPlan(seconds(30), seconds(30), 8, 0, seconds(60)), Duration{0}},
        {"no work", IntervalPlan(Duration{0}, seconds(30), 8, 1, seconds(60)), Duration{0}},
        {"half a millisecond of work", IntervalPlan(microseconds(500), seconds(30), 8, 1, seconds(60)), Duration{0}},
        {"negative rest", IntervalPlan(seconds(30), seconds(-1), 8, 2, seconds(60)), seconds(480)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.plan.isValid()) << c.name;
        EXPECT_TRUE(c.plan.phases().isEmpty()) << c.name;
        EXPECT_EQ(c.plan.totalDuration(), Duration{0}) << c.name;
        EXPECT_FALSE(c.plan.phaseAt(Duration{0}).has_value()) << c.name;
        EXPECT_EQ(c.plan.remainingInPhase(Duration{0}), Duration{0}) << c.name;
        EXPECT_EQ(c.plan.workingDuration(), c.working) << c.name;
    }
    // A zero rest is allowed, and the set break plays no part in validity.
    EXPECT_TRUE(IntervalPlan(milliseconds(1), Duration{0}, 1, 1, seconds(-5)).isValid());
}

TEST(IntervalPlanTest, CopyWithReplacesOnlyWhatItIsGiven) {
    // The arguments run work, rest, rounds; an empty one keeps the plan's value. Arguments left
    // off the end behave the same way.
    const IntervalPlan nine = IntervalPlan::circuit().copyWith(std::nullopt, std::nullopt, 9);
    EXPECT_EQ(nine.rounds(), 9);
    EXPECT_EQ(nine.sets(), 3);
    EXPECT_EQ(nine.work(), seconds(45));
    EXPECT_EQ(nine.restBetweenSets(), seconds(120));
    EXPECT_EQ(nine.prepare(), seconds(10));
    EXPECT_EQ(IntervalPlan::standard().copyWith(seconds(20), seconds(10)), IntervalPlan::tabata());
}

}  // namespace
}  // namespace tvl
