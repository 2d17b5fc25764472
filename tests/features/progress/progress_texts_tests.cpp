// What the goal and photo screens say: values in the user's units, progress and due labels, the trophy page's
// order and lines, and the photo screens' poses, dates and spans. Days are local calendar days; the test time zone
// changes its clocks on 29 March and 25 October 2026.

#include "features/progress/goals/goal_texts.h"
#include "features/progress/photos/photo_texts.h"

#include "support/local_time.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::localTime;

// Goals hold their dates as milliseconds since the epoch; the tests write them as local dates and
// times.
qint64 ms(const QDateTime& t) { return t.toMSecsSinceEpoch(); }

// A measurement goal with only the given values filled in. It has no unit, dates or achieved time,
// so each test adds just the field it is about.
UserGoal goal(std::optional<double> start, std::optional<double> target, std::optional<double> current,
              bool achieved = false) {
    UserGoal g{};
    g.uuid = QStringLiteral("g");
    g.title = QStringLiteral("Waist");
    g.goalKind = QStringLiteral("measurement");
    g.startValue = start;
    g.targetValue = target;
    g.currentValue = current;
    g.achieved = achieved;
    return g;
}

// The expected share is (current - start) / (target - start), held between 0 and 1. From 90 to 80
// at 85 that is -5 / -10 = 0.5; the signs cancel, so losing and gaining need no separate rule. At
// 95 it would be -0.5 and at 70 it would be 2, hence the clamping. Equal start and target would
// divide by zero, so there the achieved flag decides.
TEST(GoalTexts, ProgressRunsFromStartToTargetInEitherDirection) {
    const struct {
        std::optional<double> start, target, current;
        bool achieved;
        std::optional<double> expected;
    } cases[] = {
        {90, 80, 85, false, 0.5},            // down, half way
        {90, 80, 80, false, 1.0},
        {90, 80, 95, false, 0.0},            // went the wrong way: clamped
        {90, 80, 70, false, 1.0},            // past the target: clamped
        {100, 120, 110, false, 0.5},         // up
        {80, 80, 80, false, 0.0},            // level and not achieved: empty bar
        {80, 80, 79, true, 1.0},             // level and achieved: full
        {std::nullopt, 120, 110, false, std::nullopt},  // a lift or a streak: no start
        {100, std::nullopt, 110, false, std::nullopt},
        {100, 120, std::nullopt, false, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<double> p = goalProgress(goal(c.start, c.target, c.current, c.achieved));
        // Presence is compared first and ends the test on a mismatch, so reading both values below
        // is valid whenever p holds one.
        ASSERT_EQ(p.has_value(), c.expected.has_value());
        if (p) {
            EXPECT_DOUBLE_EQ(*p, *c.expected);
        }
    }
}

// From 20 March to 30 March is ten calendar days but only 239 hours, so dividing elapsed time by
// 24 hours and cutting off the rest would give nine. Up to 44 days the label counts days; from 45
// it counts months of 30 days, rounded half up: 45 / 30 = 1.5 gives 2 and 75 / 30 = 2.5 gives 3.
TEST(GoalTexts, DueLabelsCountCalendarDaysAcrossTheClockChange) {
    const QDate today(2026, 3, 20);  // nine days before the clocks go forward
    const struct {
        std::optional<QDate> due;
        bool achieved;
        std::optional<QString> label;
        // The tone follows the same order of cases as the label: achieved wins over a past date, a
        // past date gives the warning, and the rest stays muted, including a goal due today.
        DueTone tone;
    } cases[] = {
        {std::nullopt, false, std::nullopt, DueTone::muted},
        {QDate(2026, 3, 20), false, QStringLiteral("due today"), DueTone::muted},
        {QDate(2026, 3, 21), false, QStringLiteral("1d left"), DueTone::muted},
        {QDate(2026, 3, 30), false, QStringLiteral("10d left"), DueTone::muted},  // a 23-hour day in between
        {QDate(2026, 5, 3), false, QStringLiteral("44d left"), DueTone::muted},
        {QDate(2026, 5, 4), false, QStringLiteral("2 months left"), DueTone::muted},   // 45 days
        {QDate(2026, 6, 3), false, QStringLiteral("3 months left"), DueTone::muted},   // 75 days: 2.5, half up
        {QDate(2026, 3, 19), false, QStringLiteral("1d over"), DueTone::warning},
        {QDate(2026, 3, 1), true, QStringLiteral("done"), DueTone::success},        // achieved, even when past
    };
    for (const auto& c : cases) {
        UserGoal g = goal(90, 80, 85, c.achieved);
        // Stored as local midnight, so that reading it back in the same time zone gives the same
        // calendar day. Without a due date the field stays unset, which must give no label at all.
        if (c.due) g.targetDate = ms(QDateTime(*c.due, QTime(0, 0), Qt::LocalTime));
        EXPECT_EQ(dueLabel(g, today), c.label) << (c.due ? c.due->toString(Qt::ISODate).toStdString() : "no date");
        EXPECT_EQ(dueTone(g, today), c.tone);
    }
}

// Values are held in metric units and converted only for display. 80 kg x 2.20462 is 176.37, shown
// as 176.4 lb; 83.82 cm / 2.54 is exactly 33, shown without a decimal. Units other than kg and cm
// keep their number and name in both systems, and a value without a unit is printed bare and
// unconverted.
TEST(GoalTexts, ValuesShowInTheUsersUnits) {
    const struct {
        double value;
        std::optional<QString> unit;
        UnitSystem system;
        const char* text;
    } cases[] = {
        {80, QStringLiteral("kg"), UnitSystem::metric, "80 kg"},
        {80, QStringLiteral("kg"), UnitSystem::usCustomary, "176.4 lb"},
        {83.82, QStringLiteral("cm"), UnitSystem::usCustomary, "33 in"},
        {12, QStringLiteral("reps"), UnitSystem::usCustomary, "12 reps"},
        {14, QStringLiteral("training"), UnitSystem::metric, "14 training"},
        {120, QStringLiteral("1rm"), UnitSystem::usCustomary, "120 1rm"},  // kilograms, unconverted
        {16, QStringLiteral("h"), UnitSystem::metric, "16 h"},
        {82.5, std::nullopt, UnitSystem::usCustomary, "82.5"},
        {80, std::nullopt, UnitSystem::metric, "80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(goalValueText(c.value, c.unit, c.system), QString::fromUtf8(c.text)) << c.text;
    }
}

// 0.125 can be stored exactly as a double, so 12.5 per cent is a true half and the 13 shows that
// halves round up.
TEST(GoalTexts, ProgressIsReadOutInWholePerCent) {
    EXPECT_EQ(progressAccessibleText(QStringLiteral("Waist"), 0.5), QStringLiteral("Waist, 50 per cent"));
    EXPECT_EQ(progressAccessibleText(QStringLiteral("Waist"), 0.125), QStringLiteral("Waist, 13 per cent"));
    EXPECT_EQ(progressAccessibleText(QStringLiteral("Squat"), std::nullopt), QStringLiteral("Squat, progress unknown"));
}

// A goal that has arrived at its target. Without a time it is achieved but undated, which the
// trophy page must still list.
UserGoal reached(const QString& title, std::optional<QDateTime> at) {
    UserGoal g = goal(90, 80, 80, true);
    g.title = title;
    if (at) g.achievedAt = ms(*at);
    return g;
}

TEST(TrophyTexts, ReachedGoalsGroupByYearLatestFirstWithUndatedOnesLast) {
    // The order is mixed on purpose, so that sorting is needed to pass. "last year" falls half an
    // hour before the new year in local time and must stay in the 2025 group.
    const QList<UserGoal> goals{
        reached(QStringLiteral("early this year"), localTime(2026, 1, 5, 9)),
        reached(QStringLiteral("imported"), std::nullopt),
        goal(90, 80, 85),  // open: not a trophy
        reached(QStringLiteral("last year"), localTime(2025, 12, 31, 23, 30)),
        reached(QStringLiteral("latest"), localTime(2026, 3, 1, 8)),
    };
    const QList<TrophyGroup> groups = trophyGroups(goals);
    // Five goals go in and four are trophies: two in 2026, one in 2025 and one undated. The group
    // without a year comes last and gets a heading in words.
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].year, 2026);
    ASSERT_EQ(groups[0].goals.size(), 2);
    EXPECT_EQ(groups[0].goals[0].title, QStringLiteral("latest"));
    EXPECT_EQ(groups[0].goals[1].title, QStringLiteral("early this year"));
    EXPECT_EQ(groups[1].year, 2025);
    EXPECT_EQ(groups[2].year, std::nullopt);
    EXPECT_EQ(trophyGroupHeading(groups[2]), QStringLiteral("Date not recorded"));
    EXPECT_EQ(trophyGroupHeading(groups[1]), QStringLiteral("2025"));
    EXPECT_EQ(trophyCountText(1), QStringLiteral("One goal reached."));
    EXPECT_EQ(trophyCountText(3), QStringLiteral("3 goals reached."));
}

// The line joins up to three parts with a middle dot: the target with its unit, the date, and the
// days since the start. The days part needs both dates and a difference of at least one calendar
// day. From 28 March 23:30 to 30 March 00:30 only 24 hours pass, because the clocks go forward,
// yet the line must say 2 days.
TEST(TrophyTexts, TheDetailLineSaysWhatWasReachedWhenAndHowLongItTook) {
    const struct {
        std::optional<double> target;
        std::optional<QString> unit;
        std::optional<QDateTime> started, achieved;
        const char* line;
    } cases[] = {
        // A 16-hour fast that ran past midnight.
        {16, QStringLiteral("h"), localTime(2026, 3, 2, 20), localTime(2026, 3, 3, 12),
         "reached 16 h \u00B7 on 3 March 2026 \u00B7 1 days after setting it"},
        // Reached the day it was set: no days part.
        {80.5, QStringLiteral("kg"), localTime(2026, 3, 3, 7), localTime(2026, 3, 3, 21),
         "reached 80.5 kg \u00B7 on 3 March 2026"},
        // Across the spring clock change: calendar days, not 24-hour periods.
        {84, QStringLiteral("cm"), localTime(2026, 3, 28, 23, 30), localTime(2026, 3, 30, 0, 30),
         "reached 84 cm \u00B7 on 30 March 2026 \u00B7 2 days after setting it"},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, "date not recorded"},
        {10, std::nullopt, std::nullopt, std::nullopt, "reached 10 \u00B7 date not recorded"},
    };
    for (const auto& c : cases) {
        UserGoal g = reached(QStringLiteral("g"), c.achieved);
        // Assigned even when empty, because reached() has already set a target of 80; the row
        // without a target would otherwise read "reached 80".
        g.targetValue = c.target;
        g.unit = c.unit;
        if (c.started) g.startDate = ms(*c.started);
        EXPECT_EQ(trophyDetail(g), QString::fromUtf8(c.line));
    }
}

// Only the first letter of a pose is raised and the rest stays as stored; an empty pose becomes
// "Other". The chip date uses the year's remainder after dividing by 100, without a leading zero,
// so 2005 ends in 5 and 2000 in 0.
TEST(PhotoTexts, PosesAndDatesReadAsTheScreensShowThem) {
    EXPECT_EQ(poseLabel(QStringLiteral("front")), QStringLiteral("Front"));
    EXPECT_EQ(poseLabel(QStringLiteral("side view")), QStringLiteral("Side view"));
    EXPECT_EQ(poseLabel(QString()), QStringLiteral("Other"));
    EXPECT_EQ(poseLabel(QStringLiteral("Back")), QStringLiteral("Back"));
    EXPECT_EQ(photoDateText(QDate(2025, 3, 5)), QStringLiteral("5 Mar 2025"));
    EXPECT_EQ(slashDateText(QDate(2025, 3, 5)), QStringLiteral("5/3/2025"));
    EXPECT_EQ(chipDateText(QDate(2025, 3, 5)), QStringLiteral("5/3/25"));
    EXPECT_EQ(chipDateText(QDate(2005, 3, 5)), QStringLiteral("5/3/5"));
    EXPECT_EQ(chipDateText(QDate(2000, 12, 31)), QStringLiteral("31/12/0"));
}

// The dates are compared, not the hours: 23:50 to 00:10 is twenty minutes but 1 day apart. Noon on
// 28 March to noon on 30 March is 47 hours, which must still count as 2 days. The last case is 31
// + 28 = 59 days.
TEST(PhotoTexts, TwoPhotosAreApartByCalendarDays) {
    const struct {
        QDateTime a, b;
        const char* text;
    } cases[] = {
        {localTime(2026, 3, 5, 7), localTime(2026, 3, 5, 22), "Both taken on the same day"},
        {localTime(2026, 3, 5, 23, 50), localTime(2026, 3, 6, 0, 10), "1 day apart"},
        {localTime(2026, 3, 6, 0, 10), localTime(2026, 3, 5, 23, 50), "1 day apart"},  // either order
        {localTime(2026, 3, 28, 12), localTime(2026, 3, 30, 12), "2 days apart"},       // over the clock change
        {localTime(2026, 1, 1), localTime(2026, 3, 1), "59 days apart"},
    };
    for (const auto& c : cases) EXPECT_EQ(daysApartText(c.a, c.b), QString::fromUtf8(c.text));
}

TEST(PhotoTexts, DifferentPosesAreFlaggedAsNotComparable) {
    // The note has text in both cases; only the flag tells a plain remark from a warning.
    const PoseNote same = poseNote(QStringLiteral("front"), QStringLiteral("front"));
    EXPECT_FALSE(same.warning);
    EXPECT_EQ(same.text, QStringLiteral("Shown as taken \u2014 no cropping, alignment or adjustment."));
    const PoseNote differ = poseNote(QStringLiteral("front"), QStringLiteral("side"));
    EXPECT_TRUE(differ.warning);
    EXPECT_EQ(differ.text,
              QStringLiteral("Different angles (Front and Side), so these two are not directly comparable."));
    // Poses differing only in case are different poses.
    EXPECT_TRUE(poseNote(QStringLiteral("front"), QStringLiteral("Front")).warning);
}

}  // namespace
}  // namespace tvl
