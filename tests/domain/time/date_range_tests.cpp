/*
 * Checks how calendar dates turn into day numbers, day counts, millisecond bounds and display text
 * when a local day lasts 23, 24 or 25 hours. Inputs and expected bounds are built from local times
 * in the zone the binary runs in, so the first test confirms that this zone has the 2024 clock
 * changes the later rows rely on. From there the tests move from single day numbers to presets and
 * explicit ranges, and end with RangeSelection, which turns a stored choice into a DateRange once
 * it is given today's date.
 */
#include "domain/time/date_range.h"
#include "support/local_time.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::localTime;
// Local midnight of a date in epoch milliseconds. Expected range ends are written as the midnight
// after the last day minus 1, because toMs is the last millisecond still inside the range.
qint64 localMs(int y, int m, int d) { return localTime(y, m, d).toMSecsSinceEpoch(); }
constexpr qint64 kHourMs = 3600 * 1000;

// These tests are about days that last 23 or 25 hours; they mean nothing in a zone without clock changes, so
// make sure the binary runs under one (the test runner sets TZ=Europe/Berlin).
TEST(LocalTimeZone, HasDaylightSavingChanges) {
    // msecsTo gives elapsed time, not clock time: between these two midnights the clock skips an
    // hour, so 23 * 3,600,000 ms pass. In a zone without the change the result is 24 hours and the
    // message tells how to run the binary.
    EXPECT_EQ(localTime(2024, 3, 31).msecsTo(localTime(2024, 4, 1)), 23 * kHourMs) << "run with TZ=Europe/Berlin";
    EXPECT_EQ(localTime(2024, 10, 27).msecsTo(localTime(2024, 10, 28)), 25 * kHourMs);
}

TEST(LocalDayNumber, CountsCalendarDatesAsExpressed) {
    const struct {
        const char* what;
        QDateTime time;
        // Day 0 is 1 Jan 1970 and earlier dates are negative. One minute before that midnight must
        // give -1, where dividing elapsed time and cutting towards zero would give 0. For 1 March
        // 2000: 30 years of 365 days, 7 leap days, then 31 + 29 days make 11017.
        qint64 day;
    } cases[] = {
        {"first moment of 1970", localTime(1970, 1, 1), 0},
        {"last moment of 1 Jan 1970", localTime(1970, 1, 1, 23, 59, 59, 999), 0},
        {"23:59 on 31 Dec 1969", localTime(1969, 12, 31, 23, 59), -1},
        {"a UTC time is taken on its UTC date", QDateTime(QDate(1969, 12, 31), QTime(23, 30), QTimeZone::utc()), -1},
        {"an offset time is taken on its own date",
         QDateTime(QDate(1970, 1, 2), QTime(0, 30), QTimeZone(14 * 3600)), 1},
        {"leap day counted", localTime(2000, 3, 1, 12), 11017},
        {"1900 is no leap year", localTime(1900, 3, 1), -25508},
        {"the 23-hour day", localTime(2024, 3, 31, 23, 30), 19813},
        {"the 25-hour day, in its repeated hour", localTime(2024, 10, 27, 2, 30), 20023},
    };
    for (const auto& c : cases) {
        // The date is read in the time's own zone, without conversion to local time. 23:30 UTC on
        // 31 Dec 1969 is already 1 January in Berlin, yet must give -1; 00:30 on 2 January at +14
        // hours is still 1 January in UTC, yet must give 1.
        EXPECT_EQ(localDayNumber(c.time), c.day) << c.what;
        // The QDate overload must agree with the QDateTime one, since date() returns the date as
        // the time itself expresses it.
        EXPECT_EQ(localDayNumber(c.time.date()), c.day) << c.what;
    }
}

TEST(DaysBetween, CountsCalendarDaysNotElapsedTime) {
    const struct {
        const char* what;
        QDateTime a, b;
        // Signed count from a to b, so swapping the two times flips the sign. Two minutes across
        // midnight count as 1, while almost 24 hours within one date count as 0.
        qint64 days;
    } cases[] = {
        {"00:01 and 23:59 of one day", localTime(2026, 5, 4, 0, 1), localTime(2026, 5, 4, 23, 59), 0},
        {"23:59 and 00:01 of the next day", localTime(2026, 5, 4, 23, 59), localTime(2026, 5, 5, 0, 1), 1},
        {"earlier date is negative", localTime(2026, 5, 5, 0, 1), localTime(2026, 5, 4, 23, 59), -1},
        {"across a year end", localTime(2025, 12, 31, 22), localTime(2026, 1, 1, 1), 1},
        // 22 hours elapsed over the spring change, but the dates differ by one.
        {"over the 23-hour day", localTime(2024, 3, 30, 12), localTime(2024, 3, 31, 11), 1},
        // 48 hours elapsed over the autumn change, yet only one date apart.
        {"over the 25-hour day", localTime(2024, 10, 26, 0, 30), localTime(2024, 10, 27, 23, 30), 1},
        // One hour short of three weeks of elapsed time: still "3 weeks ago".
        {"three weeks over the spring change", localTime(2024, 3, 10), localTime(2024, 3, 31), 21},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(daysBetween(c.a, c.b), c.days) << c.what;
        EXPECT_EQ(daysBetween(c.a.date(), c.b.date()), c.days) << c.what;
    }
}

TEST(RangePresets, HaveTheirLabelsTooltipsAndDayCountsInChipOrder) {
    const struct {
        RangePreset preset;
        const char* label;
        const char* tooltip;
        // No value means the preset has no fixed length. The numbers are plain day counts, so
        // "Last 3 months" is 91 days whatever the months' lengths.
        std::optional<int> days;
    } expected[] = {
        {RangePreset::week, "1W", "Last 7 days", 7},
        {RangePreset::month, "1M", "Last 30 days", 30},
        {RangePreset::quarter, "3M", "Last 3 months", 91},
        {RangePreset::halfYear, "6M", "Last 6 months", 182},
        {RangePreset::year, "1Y", "Last 12 months", 365},
        {RangePreset::all, "All", "Everything recorded", std::nullopt},
    };
    // A size mismatch has to end the test here, because the loop below indexes allRangePresets()
    // by the length of the expected table.
    ASSERT_EQ(allRangePresets().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(allRangePresets()[i], expected[i].preset) << i;
        const RangePresetInfo& info = rangePresetInfo(expected[i].preset);
        EXPECT_EQ(info.label, QString::fromUtf8(expected[i].label));
        EXPECT_EQ(info.tooltip, QString::fromUtf8(expected[i].tooltip));
        EXPECT_EQ(info.days, expected[i].days) << expected[i].label;
    }
}

TEST(DateRangePreset, EndsTodayAndHoldsItsDayCount) {
    const struct {
        RangePreset preset;
        QDate today;
        // First day of the range. Both ends count, so it lies days - 1 before today: 14 Dec minus
        // 6 is 8 Dec for a week. A year back from 1 March 2024 is 364 days and crosses 29
        // February, which gives 3 March 2023, not 2 March.
        std::optional<QDate> from;
        std::optional<qint64> days;
    } cases[] = {
        {RangePreset::week, QDate(2026, 12, 14), QDate(2026, 12, 8), 7},
        {RangePreset::month, QDate(2026, 12, 14), QDate(2026, 11, 15), 30},
        {RangePreset::quarter, QDate(2026, 12, 14), QDate(2026, 9, 15), 91},
        {RangePreset::halfYear, QDate(2026, 12, 14), QDate(2026, 6, 16), 182},
        {RangePreset::year, QDate(2026, 12, 14), QDate(2025, 12, 15), 365},
        {RangePreset::all, QDate(2026, 12, 14), std::nullopt, std::nullopt},
        {RangePreset::week, QDate(2027, 1, 3), QDate(2026, 12, 28), 7},
        {RangePreset::year, QDate(2024, 3, 1), QDate(2023, 3, 3), 365},  // over 29 Feb
        {RangePreset::week, QDate(2024, 4, 2), QDate(2024, 3, 27), 7},   // over the 23-hour day
    };
    for (const auto& c : cases) {
        const DateRange r = DateRange::preset(c.preset, c.today);
        EXPECT_EQ(r.from(), c.from) << c.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(r.to(), c.today);
        EXPECT_EQ(r.days(), c.days) << c.today.toString(Qt::ISODate).toStdString();
    }
}

TEST(DateRangePreset, WeekOn14December2026) {
    const DateRange r = DateRange::preset(RangePreset::week, QDate(2026, 12, 14));
    EXPECT_EQ(r.fromMs(), localMs(2026, 12, 8));
    // The end is inclusive and covers all of today, so it is one millisecond short of midnight on
    // the 15th. toString below still prints the last day at 00:00, as it shows the dates and not
    // these bounds.
    EXPECT_EQ(r.toMs(), localMs(2026, 12, 15) - 1);
    EXPECT_EQ(r.fromTime(), localTime(2026, 12, 8));
    EXPECT_EQ(r.label(), QString::fromUtf8("8 Dec \u2013 14 Dec \u00B7 7 days"));
    EXPECT_EQ(r.toString(), QStringLiteral("DateRange(2026-12-08 00:00:00.000 to 2026-12-14 00:00:00.000)"));
}

TEST(DateRange, WithoutStartReachesBackToTheBeginning) {
    const DateRange r = DateRange::preset(RangePreset::all, QDate(2026, 12, 14));
    // A range without a start has no lower bound, no start time and no day count, so callers must
    // test all three for a value before use. Its end is set as usual.
    EXPECT_FALSE(r.fromMs().has_value());
    EXPECT_FALSE(r.fromTime().has_value());
    EXPECT_FALSE(r.days().has_value());
    EXPECT_EQ(r.toMs(), localMs(2026, 12, 15) - 1);
    EXPECT_EQ(r.label(), QStringLiteral("everything recorded"));
    EXPECT_EQ(r.toString(), QStringLiteral("DateRange(beginning to 2026-12-14 00:00:00.000)"));
}

TEST(DateRange, BoundsFollowTheLengthOfEachDayOverClockChanges) {
    const struct {
        const char* what;
        DateRange range;
        qint64 days;
        // Real length of the range in milliseconds. 30 March to 1 April lasts 24 + 23 + 24 = 71
        // hours, so multiplying the day count by 24 hours would be wrong by one hour.
        qint64 spanMs;  // toMs - fromMs + 1
    } cases[] = {
        {"ends on the 23-hour day", DateRange(QDate(2024, 3, 25), QDate(2024, 3, 31)), 7, 7 * 24 * kHourMs - kHourMs},
        {"only the 23-hour day", DateRange(QDate(2024, 3, 31), QDate(2024, 3, 31)), 1, 23 * kHourMs},
        {"only the 25-hour day", DateRange(QDate(2024, 10, 27), QDate(2024, 10, 27)), 1, 25 * kHourMs},
        {"a winter and a summer day", DateRange(QDate(2024, 3, 30), QDate(2024, 4, 1)), 3, 71 * kHourMs},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.range.days(), c.days) << c.what;
        // The + 1 makes up for the inclusive end. Dereferencing fromMs() relies on each range in
        // this table having a start.
        EXPECT_EQ(c.range.toMs() - *c.range.fromMs() + 1, c.spanMs) << c.what;
        // addDays(1) carries over month ends: the day after 31 March is 1 April, whereas adding 1
        // to the day number would ask for 31 + 1 March.
        EXPECT_EQ(c.range.toMs(), localMs(c.range.to().addDays(1).year(), c.range.to().addDays(1).month(),
                                          c.range.to().addDays(1).day()) - 1)
            << c.what;
    }
}

TEST(DateRange, LabelsWithShortDatesAndAlwaysSaysDays) {
    const struct {
        DateRange range;
        // Labels leave out the year, so a ten-year range reads "1 Jan" on both sides and only the
        // day count tells them apart: 10 * 365 + 3 leap days + 1 for the inclusive end = 3654. The
        // word stays "days" even for 1.
        const char* label;
    } cases[] = {
        {DateRange(QDate(2026, 12, 14), QDate(2026, 12, 14)), "14 Dec \u2013 14 Dec \u00B7 1 days"},
        {DateRange(QDate(2025, 12, 29), QDate(2026, 1, 4)), "29 Dec \u2013 4 Jan \u00B7 7 days"},
        {DateRange(QDate(2016, 1, 1), QDate(2026, 1, 1)), "1 Jan \u2013 1 Jan \u00B7 3654 days"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.range.label(), QString::fromUtf8(c.label));

    const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // A one-digit day shows that no leading zero is added.
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(shortDate(QDate(2026, m, 9)), QStringLiteral("9 ") + QString::fromUtf8(months[m - 1]));
    }
    // 2 to 8 March 2026 run from Monday to Sunday.
    const char* days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    // The date doubles as the table index: 2 March gives days[0], Monday, and 8 March gives
    // days[6], Sunday.
    for (int d = 2; d <= 8; ++d) {
        EXPECT_EQ(shortWeekdayDate(QDate(2026, 3, d)),
                  QString::fromUtf8(days[d - 2]) + QLatin1Char(' ') + QString::number(d) + QStringLiteral(" Mar"));
    }
    // An invalid date gives empty text instead of a made-up weekday.
    EXPECT_EQ(shortWeekdayDate(QDate()), QString());
}

TEST(DateRange, SpanningPutsTheEarlierDateFirst) {
    // spanning accepts its two dates in either order, while the expected values pass the earlier
    // one first to the constructor.
    EXPECT_EQ(DateRange::spanning(QDate(2026, 3, 9), QDate(2026, 3, 2)), DateRange(QDate(2026, 3, 2), QDate(2026, 3, 9)));
    EXPECT_EQ(DateRange::spanning(QDate(2026, 3, 2), QDate(2026, 3, 9)), DateRange(QDate(2026, 3, 2), QDate(2026, 3, 9)));
    EXPECT_EQ(DateRange::spanning(QDate(2026, 3, 2), QDate(2026, 3, 2)).days(), 1);
}

TEST(DateRange, EqualityAndHash) {
    const DateRange a(QDate(2026, 3, 2), QDate(2026, 3, 9));
    const struct {
        DateRange other;
        bool equal;
    } cases[] = {
        {DateRange(QDate(2026, 3, 2), QDate(2026, 3, 9)), true},
        {DateRange(QDate(2026, 3, 3), QDate(2026, 3, 9)), false},
        {DateRange(QDate(2026, 3, 2), QDate(2026, 3, 10)), false},
        {DateRange(std::nullopt, QDate(2026, 3, 9)), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(a == c.other, c.equal) << c.other.toString().toStdString();
        if (c.equal) {
            // Hashes are compared for equal ranges only, since unequal ranges are allowed to
            // collide.
            EXPECT_EQ(qHash(a), qHash(c.other));
        }
    }
    // Two missing starts count as equal, provided the end dates match.
    EXPECT_EQ(DateRange(std::nullopt, QDate(2026, 3, 9)), DateRange(std::nullopt, QDate(2026, 3, 9)));
}

TEST(RangeSelection, EqualityAndResolve) {
    const DateRange custom(QDate(2026, 2, 1), QDate(2026, 2, 10));
    EXPECT_EQ(RangeSelection::ofPreset(RangePreset::week), RangeSelection::ofPreset(RangePreset::week));
    EXPECT_FALSE(RangeSelection::ofPreset(RangePreset::week) == RangeSelection::ofPreset(RangePreset::month));
    EXPECT_EQ(RangeSelection::ofCustom(custom), RangeSelection::ofCustom(DateRange(QDate(2026, 2, 1), QDate(2026, 2, 10))));
    EXPECT_FALSE(RangeSelection::ofCustom(custom) == RangeSelection::ofCustom(DateRange(QDate(2026, 2, 1), QDate(2026, 2, 11))));
    // A custom range equal to what a preset gives today is still a different choice.
    const QDate today(2026, 12, 14);
    EXPECT_FALSE(RangeSelection::ofCustom(DateRange::preset(RangePreset::week, today)) ==
                 RangeSelection::ofPreset(RangePreset::week));

    // A custom range ignores today: February comes back unchanged although today is in December.
    EXPECT_EQ(RangeSelection::ofCustom(custom).resolve(today), custom);
    // A preset is worked out anew from the date passed in, so the same selection gives another
    // range on another day. Here 14 Dec minus 90 days is 15 Sep.
    EXPECT_EQ(RangeSelection::ofPreset(RangePreset::quarter).resolve(today),
              DateRange(QDate(2026, 9, 15), today));
    EXPECT_EQ(RangeSelection::ofPreset(RangePreset::all).resolve(today), DateRange(std::nullopt, today));
}

}  // namespace
}  // namespace tvl
