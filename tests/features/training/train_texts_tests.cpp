/*
 * Checks the wording and ordering that the training screens show: elapsed time, history rows, card
 * subtitles, plan days and the plan list. Small builders make sessions and plans in memory, so no
 * database or clock is involved. Most tests walk a table of cases, pass each input to one text
 * function and compare the whole string, so a change to wording or punctuation has to be made here
 * too.
 */
#include "features/training/train/train_texts.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace tvl {
namespace {

constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;

// The two timestamps are epoch milliseconds, while the adjusted length is in seconds. An empty
// `endedAt` stands for a workout with no end yet.
WorkoutSession session(qint64 startedAt, std::optional<qint64> endedAt, std::optional<qint64> adjustedSeconds = {},
                       std::optional<QString> name = {}) {
    WorkoutSession s{};
    s.uuid = QStringLiteral("s");
    s.startedAt = startedAt;
    s.endedAt = endedAt;
    s.durationSecondsAdjusted = adjustedSeconds;
    s.name = std::move(name);
    return s;
}

// The name doubles as the uuid, so plans in one list need different names to stay distinct.
WorkoutPlan plan(const char* name, bool active) {
    WorkoutPlan p{};
    p.uuid = QString::fromLatin1(name);
    p.name = QString::fromLatin1(name);
    p.active = active;
    return p;
}

// Built in local time, so the calendar date a case expects does not depend on the time zone of the
// machine.
qint64 localMs(int y, int m, int d, int h = 9) { return QDateTime(QDate(y, m, d), QTime(h, 0)).toMSecsSinceEpoch(); }

TEST(TrainTexts, HowLongAgoTheOpenWorkoutStarted) {
    // The rows sit on the edges of each unit and show rounding down: 2 * 60000 - 1 = 119999 ms is
    // still 1 minute, and 179 minutes is 2 hours. Hours are not turned into days, so 25 hours
    // stays as it is.
    const struct {
        qint64 elapsed;
        const char* expected;
    } cases[] = {
        {59 * kSecond, "a moment ago"},
        {-5 * kMinute, "a moment ago"},  // the clock was set back
        {kMinute, "1 minute ago"},
        {2 * kMinute - 1, "1 minute ago"},
        {59 * kMinute, "59 minutes ago"},
        {60 * kMinute, "1 hour ago"},
        {179 * kMinute, "2 hours ago"},
        {25 * 60 * kMinute, "25 hours ago"},
    };
    for (const auto& c : cases) EXPECT_EQ(startedAgoText(c.elapsed), QLatin1String(c.expected)) << c.elapsed;
}

TEST(TrainTexts, HistoryRows) {
    const qint64 start = localMs(2025, 3, 5);
    // Minutes are cut off, not rounded: 60 min 59 s reads as 60 min. In the corrected row 45 * 60
    // = 2700 s gives 45 min, although start and end lie 300 minutes apart.
    const struct {
        const char* name;
        WorkoutSession session{};
        const char* title;
        const char* subtitle;
    } cases[] = {
        {"a named workout of an hour", session(start, start + 60 * kMinute + 59 * kSecond, {}, QStringLiteral("Push")),
         "Push", "5 Mar 2025 \u00b7 60 min"},
        {"no name: listed under its date, which the subtitle repeats", session(start, start + 30 * kMinute),
         "5 Mar 2025", "5 Mar 2025 \u00b7 30 min"},
        {"a length corrected to 45 minutes wins over the later end",
         session(start, start + 5 * 60 * kMinute, 45 * 60), "5 Mar 2025", "5 Mar 2025 \u00b7 45 min"},
        {"no end yet counts as no time", session(start, std::nullopt), "5 Mar 2025", "5 Mar 2025 \u00b7 0 min"},
        {"a date late in the year without a leading zero", session(localMs(2024, 12, 1, 23), std::nullopt),
         "1 Dec 2024", "1 Dec 2024 \u00b7 0 min"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The middle dot is outside ASCII, so the literal is decoded as UTF-8; Latin-1 would split
        // it into two characters.
        EXPECT_EQ(historyTitle(c.session), QString::fromUtf8(c.title));
        EXPECT_EQ(historySubtitle(c.session), QString::fromUtf8(c.subtitle));
    }
}

TEST(TrainTexts, CardSubtitles) {
    // With no plans the card shows a prompt instead of a count of zero.
    EXPECT_EQ(plansCardSubtitle({}), QStringLiteral("Write out the days you train and the sets on each"));
    EXPECT_EQ(plansCardSubtitle({plan("A", false)}), QStringLiteral("1 plan, 0 active"));
    EXPECT_EQ(plansCardSubtitle({plan("A", true), plan("B", false)}), QStringLiteral("2 plans, 1 active"));
    // Without a count the sentence drops the number and starts with a capital.
    EXPECT_EQ(libraryCardSubtitle(std::nullopt), QStringLiteral("Searchable by what you call them"));
    EXPECT_EQ(libraryCardSubtitle(873), QStringLiteral("873 movements, searchable by what you call them"));
}

TEST(TrainTexts, PlanDaysInTheStartSheet) {
    auto prescription = [](SetKind kind) {
        WorkoutSetPrescription p{};
        p.setKind = kind;
        return p;
    };
    // One warm-up and two working sets count as 2. The drop set of `row` counts as working, so
    // both together give 3.
    PlannedExercise press{};
    press.prescriptions = {prescription(SetKind::warmUp), prescription(SetKind::working),
                           prescription(SetKind::working)};
    PlannedExercise row{};
    row.prescriptions = {prescription(SetKind::dropSet)};
    const struct {
        const char* name;
        QList<PlannedExercise> exercises;
        const char* expected;
    } cases[] = {
        {"a warm-up is no working set", {press}, "1 exercise \u00b7 2 working sets"},
        {"one working set", {row}, "1 exercise \u00b7 1 working set"},
        {"nothing planned yet", {}, "0 exercises \u00b7 0 working sets"},
        {"two exercises", {press, row}, "2 exercises \u00b7 3 working sets"},
    };
    for (const auto& c : cases) {
        PlannedDay day{};
        day.exercises = c.exercises;
        EXPECT_EQ(planDaySubtitle(day), QString::fromUtf8(c.expected)) << c.name;
    }

    PlanDetail detail{};
    // Spelling out the first pair fixes the element type that the bare braces after it convert to.
    for (const auto& [uuid, rest] : {std::pair{"mon", false}, {"tue", true}, {"wed", false}}) {
        PlannedDay d{};
        d.day.uuid = QLatin1String(uuid);
        d.day.isRestDay = rest;
        detail.days.append(d);
    }
    // Comparing uuids in sequence shows both that the rest day is dropped and that the remaining
    // days keep their order.
    QStringList training;
    for (const PlannedDay& d : trainingDaysOf(detail)) training << d.day.uuid;
    EXPECT_EQ(training, QStringList({QStringLiteral("mon"), QStringLiteral("wed")}));
}

TEST(TrainTexts, PlansAreOfferedActiveFirstThenByName) {
    // A plain character comparison would put "Back" before "arms", since capitals sort first.
    // "Zed" would come last by name, so its first place can only come from being active.
    const struct {
        const char* name;
        QList<WorkoutPlan> plans;
        QStringList expected;
    } cases[] = {
        {"case does not decide the order", {plan("chest", false), plan("arms", false), plan("Back", false)},
         {QStringLiteral("arms"), QStringLiteral("Back"), QStringLiteral("chest")}},
        {"an active plan comes before all of them",
         {plan("chest", false), plan("Zed", true), plan("arms", false), plan("Back", false)},
         {QStringLiteral("Zed"), QStringLiteral("arms"), QStringLiteral("Back"), QStringLiteral("chest")}},
    };
    for (const auto& c : cases) {
        QStringList names;
        for (const WorkoutPlan& p : plansForStartSheet(c.plans)) names << p.name;
        EXPECT_EQ(names, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace tvl
