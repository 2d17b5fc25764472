/*
 * Checks the wording and the row selection behind the coach's dashboard: session lines, task and
 * check-in due texts, the list of quiet clients and the slider for its rules. Two builders make
 * sessions and client summaries from local calendar times, and the tests pass them straight to the
 * text functions, with no window or database. The day used as today is passed in as a fixed date,
 * so the expected weekdays and day counts don't move with the clock. Where a boundary matters, a
 * table holds the values on both sides of it.
 */
#include "features/coach/dashboard/coach_dashboard_texts.h"

#include "support/local_time.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::localTime;

qint64 dashboardMs(const QDateTime& t) { return t.toMSecsSinceEpoch(); }

ScheduledSession dashboardSession(const QString& uuid, const QString& client, const QDateTime& start,
                                  std::optional<QString> location = std::nullopt) {
    // The braces value-initialise the session, so plain members not set below start at zero
    // instead of holding garbage.
    ScheduledSession s{};
    s.uuid = uuid;
    s.clientUuid = client;
    s.startsAt = dashboardMs(start);
    s.durationMinutes = 60;
    s.location = std::move(location);
    return s;
}

// The count and the last date are set independently, so a test can combine bookings with no
// completed session. An empty `last` stands for a client never seen.
ClientSummary dashboardSummary(qint64 upcoming, std::optional<QDateTime> last) {
    ClientSummary s;
    s.client.uuid = QStringLiteral("c1");
    s.client.displayName = QStringLiteral("Ann");
    s.upcomingCount = upcoming;
    s.lastSessionAt = std::move(last);
    return s;
}

TEST(CoachDashboardTexts, SessionRowsReadTimeDayLengthAndPlace) {
    const ScheduledSession early = dashboardSession(QStringLiteral("s1"), QStringLiteral("c1"),
                                                    localTime(2026, 3, 6, 9, 5));
    EXPECT_EQ(coachTimeOfDay(early.startsAt), QStringLiteral("09:05"));
    EXPECT_EQ(coachTimeOfDay(dashboardMs(localTime(2026, 3, 6, 23, 59))), QStringLiteral("23:59"));
    EXPECT_EQ(sessionRowSubtitle(early), QStringLiteral("Fri 6 Mar \u00B7 60 min"));
    ScheduledSession studio = dashboardSession(QStringLiteral("s2"), QStringLiteral("c2"),
                                               localTime(2026, 3, 7, 18, 0), QStringLiteral("Studio <b>2</b>"));
    studio.durationMinutes = 90;
    // The length stays in minutes (90, not an hour and a half), and the place is passed through as
    // typed, with its angle brackets neither escaped nor stripped.
    EXPECT_EQ(sessionRowSubtitle(studio), QStringLiteral("Sat 7 Mar \u00B7 90 min \u00B7 Studio <b>2</b>"));
    // An empty place is still a place that was set.
    studio.location = QString();
    EXPECT_EQ(sessionRowSubtitle(studio), QStringLiteral("Sat 7 Mar \u00B7 90 min \u00B7 "));
}

TEST(CoachDashboardTexts, SessionRowsNameTheirClientsAndTodayAndTheFortnightPickTheirRows) {
    Client ann{};
    ann.uuid = QStringLiteral("c1");
    ann.displayName = QStringLiteral("Ann");
    QList<ScheduledSession> sessions;
    // Wednesday 11 March: two today (one before midnight's end), then one a day from tomorrow on.
    sessions << dashboardSession(QStringLiteral("a"), QStringLiteral("c1"), localTime(2026, 3, 11, 0, 0));
    // No client in the list has this uuid. The row must stay, under the fallback name checked
    // below, instead of being dropped.
    sessions << dashboardSession(QStringLiteral("b"), QStringLiteral("gone"), localTime(2026, 3, 11, 23, 30));
    // Thirteen sessions, each with its day of the month as uuid; with the two above that makes 15
    // rows.
    for (int d = 12; d <= 24; ++d) {
        sessions << dashboardSession(QString::number(d), QStringLiteral("c1"), localTime(2026, 3, d, 8, 0));
    }
    const QList<SessionRow> rows = sessionRows(sessions, {ann});
    ASSERT_EQ(rows.size(), 15);
    EXPECT_EQ(rows[0].clientName, QStringLiteral("Ann"));
    EXPECT_EQ(rows[1].clientName, QStringLiteral("Unknown client"));

    // Both ends of the day belong to it: 00:00 and 23:30 on the 11th are picked, 08:00 on the 12th
    // is not.
    const QList<SessionRow> today = todaysRows(rows, QDate(2026, 3, 11));
    ASSERT_EQ(today.size(), 2);
    EXPECT_EQ(today[0].session.uuid, QStringLiteral("a"));
    EXPECT_EQ(today[1].session.uuid, QStringLiteral("b"));
    // The cut is by number of rows, not by date: a, b and the days 12 to 21 are kept, while 22 to
    // 24 fall off the end.
    const QList<SessionRow> fortnight = fortnightRows(rows);
    ASSERT_EQ(fortnight.size(), kDashboardFortnightRows);
    EXPECT_EQ(fortnight.last().session.uuid, QStringLiteral("21"));
    EXPECT_TRUE(todaysRows(rows, QDate(2026, 3, 25)).isEmpty());
}

TEST(CoachDashboardTexts, ATaskWasDueBeforeTodaysMidnightAndIsDueFromItOn) {
    // That Sunday has only 23 hours, so going back 24 hours from Monday's midnight would land on
    // Saturday at 23:00. The day has to come from the calendar.
    const QDate today(2026, 3, 30);  // the Monday after the change to summer time
    const struct {
        std::optional<QDateTime> due;
        const char* text;
        bool overdue;
    } cases[] = {
        {localTime(2026, 3, 29), "Was due Sun 29 Mar", true},
        {localTime(2026, 3, 29, 23, 59, 59, 999), "Was due Sun 29 Mar", true},
        {localTime(2026, 3, 30), "Due Mon 30 Mar", false},
        {localTime(2026, 4, 2), "Due Thu 2 Apr", false},
    };
    for (const auto& c : cases) {
        // The due time is dereferenced unchecked, so a row added to the table must have one; the
        // missing due date is tested after the loop.
        const std::optional<TaskDueText> due = taskDueText(dashboardMs(*c.due), today);
        ASSERT_TRUE(due);
        EXPECT_EQ(due->text, QString::fromUtf8(c.text));
        EXPECT_EQ(due->overdue, c.overdue) << c.text;
    }
    EXPECT_FALSE(taskDueText(std::nullopt, today));

    ClientCheckIn checkIn{};
    checkIn.dueAt = dashboardMs(localTime(2026, 3, 2, 0, 0));
    EXPECT_EQ(overdueCheckInSubtitle(checkIn), QStringLiteral("due Mon 2 Mar"));
}

TEST(CoachDashboardTexts, QuietClientsAreListedByTheRulesWithTheirLine) {
    const QDate today(2026, 3, 20);
    // Days are counted between calendar dates: 6 March at 23:30 is 14 days before 20 March
    // although fewer than 14 times 24 hours have passed by that midnight. 1 January gives 30 + 28
    // + 20 = 78. With the second rule argument false a booking no longer keeps a client off the
    // list; with the third false, clients never seen are left out.
    const struct {
        qint64 upcoming;
        std::optional<QDateTime> last;
        AttentionRules rules;
        bool listed;
        const char* subtitle;
    } cases[] = {
        {0, std::nullopt, AttentionRules(), true, "no completed sessions yet, nothing booked"},
        {0, localTime(2026, 3, 6, 23, 30), AttentionRules(), true, "14 days since their last session, nothing booked"},
        {0, localTime(2026, 3, 7, 7, 0), AttentionRules(), false, "13 days since their last session, nothing booked"},
        {1, localTime(2026, 1, 1, 9, 0), AttentionRules(), false, nullptr},
        {1, localTime(2026, 1, 1, 9, 0), AttentionRules(14, false, true), true,
         "78 days since their last session, 1 session booked"},
        {3, std::nullopt, AttentionRules(14, false, true), true, "no completed sessions yet, 3 sessions booked"},
        {0, std::nullopt, AttentionRules(14, true, false), false, nullptr},
        {0, localTime(2026, 3, 19, 9, 0), AttentionRules(3, true, true), false, "1 days since their last session, nothing booked"},
    };
    for (const auto& c : cases) {
        const ClientSummary s = dashboardSummary(c.upcoming, c.last);
        const QList<QuietClientRow> rows = quietClientRows({s}, c.rules, today);
        EXPECT_EQ(rows.size(), c.listed ? 1 : 0) << c.rules.describe().toStdString();
        // The subtitle doesn't depend on the rules, so it is checked for unlisted clients too; a
        // null subtitle skips the check.
        if (c.subtitle) {
            EXPECT_EQ(quietClientSubtitle(s, today), QString::fromUtf8(c.subtitle));
        }
        // The size check above doesn't stop the test when it fails, so an empty list must be ruled
        // out before `rows[0]`.
        if (c.listed && !rows.isEmpty()) {
            EXPECT_EQ(rows[0].subtitle, QString::fromUtf8(c.subtitle));
        }
    }
    EXPECT_EQ(quietListExplanation(AttentionRules()),
              QStringLiteral("A list, not a prompt: no session in 14 days and nothing booked \u2014 and anyone not yet "
                             "seen. There are good reasons a client goes quiet, and the app does not know which one "
                             "applies."));
}

TEST(CoachDashboardTexts, TheRulesSliderMovesInStepsOfThreeDays) {
    // Values go to the nearest multiple of three, then stay within 3 and 90: 14 is nearer to 15
    // than to 12, 1 is raised to 3, and 200 is cut to 90.
    const struct {
        int days, step;
    } cases[] = {{14, 15}, {13, 12}, {3, 3}, {2, 3}, {1, 3}, {17, 18}, {16, 15}, {90, 90}, {91, 90}, {200, 90}};
    for (const auto& c : cases) EXPECT_EQ(nearestQuietDaysStep(c.days), c.step) << c.days;
    // The line shows the days as given: 14 stays 14, though the slider would stand at 15.
    EXPECT_EQ(quietDaysLine(14), QStringLiteral("List a client after 14 days"));
    EXPECT_EQ(quietRulesPreview(AttentionRules(30, false, false)),
              QStringLiteral("Your list will show: no session in 30 days, not counting anyone not yet seen."));
}

}  // namespace
}  // namespace tvl
