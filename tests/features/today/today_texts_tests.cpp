#include "features/today/today_texts.h"

#include "domain/time/date_range.h"
#include "support/local_time.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::localTime;

TEST(TodayTexts, GreetingFollowsTheHour) {
    const struct {
        int hour;
        const char* expected;
    } cases[] = {{0, "Good morning, "},    {11, "Good morning, "}, {12, "Good afternoon, "},
                 {17, "Good afternoon, "}, {18, "Good evening, "}, {23, "Good evening, "}};
    for (const auto& c : cases) EXPECT_EQ(greetingPrefix(c.hour), QLatin1String(c.expected)) << c.hour;
}

TEST(TodayTexts, TheLongDateHasWeekdayDayAndMonthButNoYear) {
    EXPECT_EQ(weekdayDate(QDate(2026, 12, 14)), QStringLiteral("Monday 14 December"));
    EXPECT_EQ(weekdayDate(QDate(2026, 3, 1)), QStringLiteral("Sunday 1 March"));
    EXPECT_EQ(weekdayDate(QDate()), QString());
}

TEST(TodayTexts, SessionAgeCountsCalendarDays) {
    const QDate today(2026, 4, 10);
    const struct {
        QDateTime start;
        const char* expected;
    } cases[] = {
        {localTime(2026, 4, 10, 0, 5), "today"},
        {localTime(2026, 4, 11, 9, 0), "today"},  // a start on a later day (a clock put back)
        {localTime(2026, 4, 9, 23, 50), "yesterday"},
        {localTime(2026, 4, 8, 0, 0), "2 days ago"},
        {localTime(2026, 3, 28, 12, 0), "13 days ago"},  // across the change to summer time
        {localTime(2026, 3, 27, 23, 59), "2 weeks ago"},
        {localTime(2026, 3, 24, 8, 0), "2 weeks ago"},  // 17 days
        {localTime(2026, 3, 23, 8, 0), "3 weeks ago"},  // 18 days
        {localTime(2026, 2, 10, 8, 0), "8 weeks ago"},  // 59 days
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sessionAgeText(c.start, today), QLatin1String(c.expected)) << c.start.toString().toStdString();
    }
    // A start seen just after midnight, on the day the clocks changed, is still yesterday.
    EXPECT_EQ(sessionAgeText(localTime(2026, 3, 28, 23, 50), QDate(2026, 3, 29)), QStringLiteral("yesterday"));
}

TEST(TodayTexts, RunningTimeTruncatesHoursAndMinutes) {
    const struct {
        qint64 ms;
        const char* expected;
    } cases[] = {{-5000, "0 min"},
                 {59 * 60000 + 59000, "59 min"},
                 {65 * 60000, "1h 5m"},
                 {120 * 60000, "2h 0m"},
                 {(10 * 60 + 59) * 60000 + 59999, "10h 59m"}};
    for (const auto& c : cases) EXPECT_EQ(runningTimeText(c.ms), QLatin1String(c.expected)) << c.ms;
}

TEST(TodayTexts, WaterIsShownInTheUnitSystemsOwnUnits) {
    const struct {
        double ml;
        UnitSystem system;
        const char* expected;
    } cases[] = {
        {0, UnitSystem::metric, "0 ml"},
        {999, UnitSystem::metric, "999 ml"},
        {999.6, UnitSystem::metric, "1 L"},  // rounded to whole millilitres before the unit is chosen
        {1000, UnitSystem::metric, "1 L"},
        {1260, UnitSystem::metric, "1.3 L"},
        {1250, UnitSystem::metric, "1.3 L"},  // halves away from zero
        {1500, UnitSystem::metric, "1.5 L"},
        {2000, UnitSystem::metric, "2 L"},
        {500, UnitSystem::usCustomary, "17 fl oz"},
        {0, UnitSystem::usCustomary, "0 fl oz"},
        {2000, UnitSystem::usCustomary, "68 fl oz"},
    };
    for (const auto& c : cases) EXPECT_EQ(waterAmountText(c.ml, c.system), QLatin1String(c.expected)) << c.ml;
}

TEST(TodayTexts, WeeklyBalanceTakesItsSignFromTheRoundedDifference) {
    const struct {
        double mean, target;
        QString expected;
    } cases[] = {
        {2150.4, 2000, QStringLiteral("+150 kcal vs target")},
        {2000, 2000, QStringLiteral("+0 kcal vs target")},
        {1999.6, 2000, QStringLiteral("+0 kcal vs target")},  // never "−0"
        {1999.4, 2000, QStringLiteral("\u22121 kcal vs target")},
        {1900, 2000, QStringLiteral("\u2212100 kcal vs target")},
        {2000.5, 2000, QStringLiteral("+1 kcal vs target")},
    };
    for (const auto& c : cases) EXPECT_EQ(weeklyBalanceText(c.mean, c.target), c.expected) << c.mean;
}

TEST(TodayTexts, ItemCountsAndGoalFigures) {
    EXPECT_EQ(itemCountText(0), QStringLiteral("nothing logged"));
    EXPECT_EQ(itemCountText(1), QStringLiteral("1 item"));
    EXPECT_EQ(itemCountText(2), QStringLiteral("2 items"));

    EXPECT_EQ(goalFiguresText(72.0, 70.0, QStringLiteral("kg")), QStringLiteral("72 / 70 kg"));
    EXPECT_EQ(goalFiguresText(72.5, 70.25, QStringLiteral("kg")), QStringLiteral("72.5 / 70.3 kg"));
    EXPECT_EQ(goalFiguresText(3, 12, std::nullopt), QStringLiteral("3 / 12"));
    EXPECT_EQ(goalFiguresText(3, 12, QString()), QStringLiteral("3 / 12"));
}

TEST(TodayTexts, MedicationsAreDueOnTheirWeekdays) {
    MedicationSchedule sundays;
    sundays.daysMask = 1 << 6;
    sundays.timesOfDay = {480, 1200};
    MedicationSchedule weekdays;
    weekdays.daysMask = 0b0011111;
    const struct {
        const MedicationSchedule* schedule;
        QDate day;
        bool due;
    } cases[] = {
        {&sundays, QDate(2026, 3, 15), true},    // a Sunday
        {&sundays, QDate(2026, 3, 14), false},   // a Saturday
        {&sundays, QDate(2026, 3, 16), false},   // a Monday
        {&weekdays, QDate(2026, 3, 16), true},   // Monday is bit 0
        {&weekdays, QDate(2026, 3, 20), true},   // Friday is bit 4
        {&weekdays, QDate(2026, 3, 21), false},  // Saturday
    };
    for (const auto& c : cases) EXPECT_EQ(isDueOn(*c.schedule, c.day), c.due) << c.day.toString().toStdString();

    EXPECT_EQ(medicationTimesText(sundays), QStringLiteral("08:00, 20:00"));
    EXPECT_EQ(medicationTimesText(weekdays), QStringLiteral("As needed"));
}

}  // namespace
}  // namespace tvl
