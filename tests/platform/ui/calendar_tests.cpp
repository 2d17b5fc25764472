#include "platform/ui/calendar.h"

#include "core/theme/tvl_theme.h"
#include "support/widget_fixture.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using CalendarTest = test::WidgetTest;

TEST_F(CalendarTest, DaysLookAvailableSelectedOrOutOfReach) {
    TvlCalendar calendar;
    const QDate today = QDate::currentDate();
    calendar.setMinimumDate(today.addYears(-1));
    calendar.setMaximumDate(today);
    calendar.setSelectedDate(today.addDays(-40));
    const QDate shown = calendar.selectedDate();
    calendar.setCurrentPage(shown.year(), shown.month());
    const TvlPalette& p = tvlPalette();
    const QColor none = Qt::transparent;
    // A weekday and a weekend day of the shown month that are neither selected nor today.
    QDate weekday = QDate(shown.year(), shown.month(), 1);
    while (weekday.dayOfWeek() > 5 || weekday == shown) weekday = weekday.addDays(1);
    QDate weekend = QDate(shown.year(), shown.month(), 1);
    while (weekend.dayOfWeek() < 6 || weekend == shown) weekend = weekend.addDays(1);

    const struct {
        const char* name;
        QDate date;
        TvlCalendar::DayLook look;
    } cases[] = {
        {"selected", shown, {p.onAccent, p.accent, none}},
        {"a weekday", weekday, {p.text, none, none}},
        {"a weekend day looks like any other", weekend, {p.text, none, none}},
        {"a day of the month before is muted", shown.addDays(-shown.day()), {p.textSubtle, none, none}},
        {"after the last allowed day", today.addDays(1), {withAlpha(p.textSubtle, 0.45), none, none}},
        {"before the first allowed day", today.addYears(-1).addDays(-1), {withAlpha(p.textSubtle, 0.45), none, none}},
        {"today is ringed", today, {today.month() == shown.month() ? p.text : p.textSubtle, none, p.accent}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(calendar.dayLook(c.date), c.look);
    }
}

TEST_F(CalendarTest, TheMonthArrowsAreTheKitsChevronsAndFollowTheTheme) {
    TvlCalendar calendar;
    calendar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar));
    for (const char* name : {"qt_calendar_prevmonth", "qt_calendar_nextmonth"}) {
        SCOPED_TRACE(name);
        auto* arrow = calendar.findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_NE(arrow, nullptr);
        EXPECT_FALSE(arrow->accessibleName().isEmpty());
        const QImage dark = arrow->icon().pixmap(24).toImage();
        applyTheme(false);
        EXPECT_NE(arrow->icon().pixmap(24).toImage(), dark);
        applyTheme(true);
    }
}

}  // namespace
}  // namespace tvl
