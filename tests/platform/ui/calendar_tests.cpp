/*
 * Checks how a calendar colours its days, how its month arrows follow the theme, and how a typed
 * year moves the selected day. Two of the calendar cases set up a TvlCalendar directly and read
 * back its state without ever showing it. The picker case goes through the whole dialog instead:
 * it opens one with showDatePicker, finds the calendar, the year field and the OK button by object
 * name, and drives them with clicks and keys, so those names are part of what it relies on.
 * Expected colours come from the current palette, not from fixed values.
 */
#include "platform/ui/calendar.h"

#include "core/theme/tvl_theme.h"
#include "platform/ui/overlay_host.h"
#include "support/widget_fixture.h"

#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using CalendarTest = test::WidgetTest;
using DatePickerTest = test::WindowTest;
using test::waitUntil;

TEST_F(CalendarTest, DaysLookAvailableSelectedOrOutOfReach) {
    TvlCalendar calendar;
    const QDate today = QDate::currentDate();
    // The range is the year ending today, so tomorrow and the day before the first allowed day
    // each lie one step outside it.
    calendar.setMinimumDate(today.addYears(-1));
    calendar.setMaximumDate(today);
    // Forty days is longer than any month, so the selected day falls in an earlier month than
    // today and the two looks cannot mix.
    calendar.setSelectedDate(today.addDays(-40));
    const QDate shown = calendar.selectedDate();
    // The page decides which days are muted: the last day of the month before is within the range
    // and loses its full text colour only because another month is shown.
    calendar.setCurrentPage(shown.year(), shown.month());
    const TvlPalette& p = tvlPalette();
    // A look lists the text colour, the fill and the ring; transparent stands for a fill or ring
    // that is not drawn.
    const QColor none = Qt::transparent;
    // A weekday and a weekend day of the shown month that are neither selected nor today.
    QDate weekday = QDate(shown.year(), shown.month(), 1);
    while (weekday.dayOfWeek() > 5 || weekday == shown) weekday = weekday.addDays(1);
    // Qt numbers Saturday 6 and Sunday 7. In a month starting on a Wednesday this stops at the
    // 4th, or at the 5th if the 4th is the selected day.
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
        // QCalendarWidget gives its own navigation buttons these names, so the lookup reaches the
        // real arrows.
        auto* arrow = calendar.findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_NE(arrow, nullptr);
        EXPECT_FALSE(arrow->accessibleName().isEmpty());
        const QImage dark = arrow->icon().pixmap(24).toImage();
        applyTheme(false);
        // The icon is fetched from the button again, since a picture taken before the theme change
        // would prove nothing.
        EXPECT_NE(arrow->icon().pixmap(24).toImage(), dark);
        // Back to dark, so the next arrow also takes its first picture in the dark theme.
        applyTheme(true);
    }
}

// The year is typed: a click on it opens the field, Enter sets the year and leaves the dialog open on it, and OK
// then picks the day in that year. Escape in the field keeps the year shown and the dialog.
TEST_F(DatePickerTest, EnterInTheYearFieldSetsTheYear) {
    ASSERT_TRUE(showWindow(700, 700, true));
    std::optional<QDate> picked;
    TvlDialog* dialog = showDatePicker(window_.get(),
                                       {QStringLiteral("Date of birth (optional)"), QDate(1906, 1, 1),
                                        QDate(2026, 12, 19), QDate(1996, 4, 7), QStringLiteral("birthDate")},
                                       [&picked](QDate day) { picked = day; });
    // Becomes null when the dialog is destroyed, so later checks can ask whether it still exists
    // without touching a dangling pointer.
    QPointer<TvlDialog> open(dialog);
    auto* calendar = test::byName<TvlCalendar>(dialog, QStringLiteral("birthDateCalendar"));
    auto* yearButton = test::byName<QToolButton>(calendar, QStringLiteral("qt_calendar_yearbutton"));
    auto* yearEdit = test::byName<QSpinBox>(calendar, QStringLiteral("qt_calendar_yearedit"));

    // A failed ASSERT in here leaves only the lambda, not the test, so the steps after a call
    // still run.
    const auto typeYear = [&](const QString& digits, Qt::Key key) {
        test::click(yearButton);
        ASSERT_TRUE(waitUntil([&] { return yearEdit->isVisible() && yearEdit->hasFocus(); }));
        // Selecting the old year first makes the digits replace it instead of being added to it.
        yearEdit->selectAll();
        QTest::keyClicks(yearEdit, digits);
        QTest::keyClick(yearEdit, key);
        EXPECT_TRUE(waitUntil([&] { return !yearEdit->isVisible(); })) << "the field closes";
    };
    typeYear(QStringLiteral("1990"), Qt::Key_Return);
    ASSERT_TRUE(open) << "Enter in the year field leaves the dialog open";
    EXPECT_EQ(calendar->selectedDate(), QDate(1990, 4, 7));
    EXPECT_EQ(calendar->yearShown(), 1990);
    // Enter changes only the calendar; the callback has to wait for OK.
    EXPECT_EQ(picked, std::nullopt);

    // 1970 lies inside the picker's range, so it is Escape, not a limit, that must discard it.
    typeYear(QStringLiteral("1970"), Qt::Key_Escape);
    ASSERT_TRUE(open) << "Escape in the year field leaves the dialog open";
    EXPECT_EQ(calendar->yearShown(), 1990);

    test::click(test::byName<QPushButton>(dialog, QStringLiteral("birthDateOk")));
    EXPECT_EQ(picked, QDate(1990, 4, 7));
    // The dialog may be gone already or still be on its way out; the null test comes first so
    // isClosing() is not called on a destroyed one.
    EXPECT_TRUE(!open || open->isClosing()) << "OK closes the picker";
}

// A typed year keeps the day within the range and the calendar: 29 February goes to the 28th in a common year, and a
// year past the last day stops at the last day.
TEST_F(CalendarTest, ASetYearKeepsTheDayWithinTheRange) {
    TvlCalendar calendar;
    calendar.setMinimumDate(QDate(2000, 1, 1));
    calendar.setMaximumDate(QDate(2026, 6, 15));
    const struct {
        QDate from;
        int year;
        QDate to;
    } cases[] = {
        {QDate(2024, 2, 29), 2023, QDate(2023, 2, 28)},
        {QDate(2024, 2, 29), 2020, QDate(2020, 2, 29)},
        {QDate(2010, 9, 3), 2026, QDate(2026, 6, 15)},
    };
    // The cases share one calendar, so each sets its own start day first. In the last, 3 September
    // 2026 would be past the limit, so the day becomes 15 June; the month shown must move from
    // September to June with it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to.toString(Qt::ISODate).toStdString());
        calendar.setSelectedDate(c.from);
        calendar.setYear(c.year);
        EXPECT_EQ(calendar.selectedDate(), c.to);
        EXPECT_EQ(calendar.yearShown(), c.to.year());
        EXPECT_EQ(calendar.monthShown(), c.to.month());
    }
}

}  // namespace
}  // namespace tvl
