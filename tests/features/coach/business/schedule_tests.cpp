// The coach's schedule: the fortnight by day, a session marked from its row, and the month grid moved and opened
// from the keyboard; the grid's shape and the day headings for months and days that trip a calendar up.

#include "features/coach/coach_openers.h"
#include "features/coach/schedule/schedule_screen.h"
#include "platform/ui/button.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"
#include "platform/ui/segmented_button.h"
#include "state/coaching/coach_schedule_providers.h"

#include "../check_ins/check_in_fixture.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::click;
using test::pressKey;
using test::waitUntil;

// The fixture gives access to the stored sessions and to the text of list rows. The tests mark
// sessions through the screen's menus and confirm the result in the table, then follow the same
// sessions into the month view, where the counts must agree with the marks. Dates come from the
// fixture's clock, which stands on 14 March 2026.
class ScheduleRoad : public test::CheckInWindowTest {
protected:
    QList<ScheduledSession> sessions() {
        TvlDatabase* d = &db();
        return await(d->run([d](Connection& c) { return c.select(d->scheduledSessions()).get(); }));
    }
    // Both the fortnight and the day's list use the same row roles, so one reader serves either
    // model.
    QString lineText(QAbstractItemModel* model, int row, int role = RowDelegate::headlineRole) {
        return model->index(row, 0).data(role).toString();
    }
};

// The steps build on each other: the marks given in the fortnight decide what the month counts
// later on.
TEST_F(ScheduleRoad, ASessionIsMarkedFromTheFortnightAndTheMonthIsWalkedByKeyboard) {
    const QString ann = *await(coach().addClient(QStringLiteral("Ann Lee"), std::nullopt, std::nullopt));
    const QDate today = clock_->today();
    // A session at 23:30 runs past midnight. It must stay under the day it starts on, with its end
    // shown as 00:30.
    ASSERT_TRUE(await(coach().book(ann, QDateTime(today, QTime(23, 30)))));
    ASSERT_TRUE(await(coach().book(ann, QDateTime(today.addDays(1), QTime(9, 0)))));

    auto* screen = new CoachScheduleScreen(*scope_);
    ASSERT_TRUE(showBase(screen, 1000, 800));
    QAbstractItemModel* lines = screen->upcoming()->model();
    // Two headings and two sessions make four rows. The client's name is part of the wait, so the
    // checks below do not start on rows without it.
    ASSERT_TRUE(waitUntil([&] { return lines->rowCount() == 4 && lineText(lines, 1).contains(QStringLiteral("Ann")); }));
    EXPECT_EQ(lineText(lines, 0), QStringLiteral("TODAY"));
    EXPECT_EQ(lineText(lines, 1), QStringLiteral("23:30–00:30   Ann Lee"));
    EXPECT_EQ(lineText(lines, 2), QStringLiteral("TOMORROW"));
    EXPECT_EQ(lineText(lines, 3), QStringLiteral("09:00–10:00   Ann Lee"));

    // A heading opens nothing; a session's row offers its marks.
    screen->openActions(0);
    EXPECT_TRUE(host().modalLayers().isEmpty());
    screen->openActions(1);
    ASSERT_TRUE(waitUntil([&] { return !host().modalLayers().isEmpty(); }));
    click(byName(host().modalLayers().last(), QStringLiteral("sessionCompleted")));
    ASSERT_TRUE(waitUntil([&] {
        // The mark is looked for in the table, because the menu's click returns before the write
        // is certain to be done.
        for (const ScheduledSession& s : sessions()) {
            if (s.status == SessionStatus::completed) return true;
        }
        return false;
    }));
    // Row 3 is still tomorrow's session, since marking the first one completed did not take its
    // row away.
    screen->openActions(3);
    ASSERT_TRUE(waitUntil([&] { return !host().modalLayers().isEmpty(); }));
    click(byName(host().modalLayers().last(), QStringLiteral("sessionCancel")));
    ASSERT_TRUE(waitUntil([&] {
        int cancelled = 0;
        for (const ScheduledSession& s : sessions()) cancelled += s.status == SessionStatus::cancelled ? 1 : 0;
        // Exactly one cancelled session is asked for, so a mark that hit both would fail.
        return cancelled == 1;
    }));
    // The fortnight still lists a cancelled session.
    EXPECT_EQ(lines->rowCount(), 4);

    // The month: the cancelled one counts nowhere.
    click(byName(screen->modes(), QStringLiteral("segment_1")));
    ASSERT_TRUE(waitUntil([&] { return screen->countLine()->isVisible(); }));
    // Of the two sessions the completed one on the 14th still counts as booked and the cancelled
    // one on the 15th does not, which leaves one.
    ASSERT_TRUE(waitUntil([&] { return screen->countLine()->text() == QStringLiteral("1 booked this month"); }));
    EXPECT_EQ(screen->monthTitle()->text(), QStringLiteral("March 2026"));
    // The way back to the current month is hidden while that month is showing, and appears in
    // April further down.
    EXPECT_FALSE(byName(screen, QStringLiteral("scheduleThisMonth"))->isVisible());
    ScheduleMonthGrid* grid = screen->grid();
    EXPECT_EQ(grid->cursor(), today);
    EXPECT_EQ(grid->dayLabel(today), QStringLiteral("14 March, 1 booked"));
    // The cancelled session leaves its day reading as if nothing had been there.
    EXPECT_EQ(grid->dayLabel(today.addDays(1)), QStringLiteral("15 March, nothing booked"));

    grid->setFocus(Qt::TabFocusReason);
    pressKey(grid, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return screen->dayTitle()->isVisible(); }));
    EXPECT_EQ(screen->dayTitle()->text(), QStringLiteral("Saturday 14 March"));
    // The title can show before the sessions do, so the row is waited for on its own.
    ASSERT_TRUE(waitUntil([&] { return screen->daySessions()->model()->rowCount() == 1; }));
    // The day's list gives the start only and puts the length in the supporting line, unlike the
    // fortnight's range of times.
    EXPECT_EQ(lineText(screen->daySessions()->model(), 0), QStringLiteral("23:30   Ann Lee"));
    EXPECT_EQ(lineText(screen->daySessions()->model(), 0, RowDelegate::supportingRole), QStringLiteral("60 min"));

    pressKey(grid, Qt::Key_Right);
    pressKey(grid, Qt::Key_Down);
    // Right moves one day and Down one week: 14 becomes 15, then 22. The open day has not moved
    // with the cursor; that takes the Enter below.
    EXPECT_EQ(grid->cursor(), today.addDays(8));
    // The accessible name follows the cursor, so a screen reader hears the day that Enter would
    // open.
    EXPECT_EQ(grid->accessibleName(), QStringLiteral("22 March, nothing booked"));
    pressKey(grid, Qt::Key_Enter);
    ASSERT_TRUE(waitUntil([&] { return screen->dayTitle()->text() == QStringLiteral("Sunday 22 March"); }));
    EXPECT_TRUE(byName(screen, QStringLiteral("scheduleNothingBooked"))->isVisible());
    // The same day again closes it.
    pressKey(grid, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !screen->dayTitle()->isVisible(); }));
    // The cursor stays inside the month.
    for (int i = 0; i < 3; ++i) pressKey(grid, Qt::Key_Down);
    // From the 22nd the first press reaches the 29th, fifteen days after today. The next would be
    // 5 April, so the two remaining presses change nothing.
    EXPECT_EQ(grid->cursor(), today.addDays(15));

    click(byName(screen, QStringLiteral("scheduleNext")));
    ASSERT_TRUE(waitUntil([&] { return screen->monthTitle()->text() == QStringLiteral("April 2026"); }));
    // The title changes with the click, but the count depends on the new month's sessions and so
    // gets its own wait.
    ASSERT_TRUE(waitUntil([&] { return screen->countLine()->text() == QStringLiteral("0 booked this month"); }));
    EXPECT_TRUE(byName(screen, QStringLiteral("scheduleThisMonth"))->isVisible());
    click(byName(screen, QStringLiteral("scheduleThisMonth")));
    ASSERT_TRUE(waitUntil([&] { return screen->monthTitle()->text() == QStringLiteral("March 2026"); }));
    // The test ends on the fortnight, the mode it started in.
    click(byName(screen->modes(), QStringLiteral("segment_0")));
}

// Months and days are given as fixed dates, so the results do not depend on when the test runs.
TEST(ScheduleTexts, GridRowsAndDayHeadings) {
    struct Case {
        QDate month;
        int rows;
    };
    // A non-leap February from a Monday; 31 days from a Sunday; 30 days from a Saturday.
    for (const Case& c : {Case{QDate(2027, 2, 1), 4}, Case{QDate(2026, 3, 1), 6}, Case{QDate(2025, 11, 1), 5}}) {
        // Weeks start on Monday, so the blank cells before the 1st count too. February 2027 has 0
        // + 28 = 28 cells in 4 rows, March 2026 has 6 + 31 = 37 in 6, and November 2025 has 5 + 30
        // = 35 in exactly 5.
        EXPECT_EQ(scheduleGridRows(c.month), c.rows) << c.month.toString(Qt::ISODate).toStdString();
    }
    const QDate wed(2025, 3, 5);
    EXPECT_EQ(scheduleDayLabel(wed, wed), QStringLiteral("TODAY"));
    EXPECT_EQ(scheduleDayLabel(wed.addDays(1), wed), QStringLiteral("TOMORROW"));
    // Only the next day gets a word of its own; from two days on the heading is the weekday and
    // date in capitals.
    EXPECT_EQ(scheduleDayLabel(wed.addDays(2), wed), QStringLiteral("FRIDAY 7 MAR"));
    // Across the spring change of the clocks, days still count by date.
    EXPECT_EQ(scheduleDayLabel(QDate(2025, 3, 31), QDate(2025, 3, 30)), QStringLiteral("TOMORROW"));
    // Hours and minutes are both padded to two digits, so 7:05 does not become 7:5.
    EXPECT_EQ(scheduleTime(QDateTime(wed, QTime(7, 5))), QStringLiteral("07:05"));
}

}  // namespace
}  // namespace tvl
