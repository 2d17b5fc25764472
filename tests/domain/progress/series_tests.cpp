/*
 * Tests MeasurementSeries, a date-ordered list of readings, and the figures taken from it:
 * extremes, change, span, slope, axis bounds, moving average and date ranges. Readings are built
 * in local time by at() and pt(). Several cases cross a clock change to show that days are counted
 * by the calendar and not in blocks of 24 hours, so those tests first check that the local zone
 * has such a change.
 */
#include "domain/progress/series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

namespace tvl {
namespace {

// Local midnight (or another local time) of a calendar date; readings are stored like this.
QDateTime at(int y, int m, int d, QTime time = QTime(0, 0)) { return QDateTime(QDate(y, m, d), time, Qt::LocalTime); }

SeriesPoint pt(int y, int m, int d, double v, QTime time = QTime(0, 0)) { return SeriesPoint{at(y, m, d, time), v}; }

// The daylight-saving cases only mean something in a zone that has a 25-hour day at the end of October.
void requireDaylightSavingZone() {
    // A fatal assertion only leaves the function it stands in. Callers therefore wrap this helper
    // in ASSERT_NO_FATAL_FAILURE, or they would carry on in the wrong zone.
    ASSERT_EQ(at(2024, 10, 27).secsTo(at(2024, 10, 28)), 25 * 3600) << "the Europe/Berlin zone is not installed";
}

// An empty optional means that the series must offer no such figure, which is different from a
// figure of zero.
struct FigureCase {
    const char* name;
    QList<SeriesPoint> points;
    std::optional<double> min, max, change;
    std::optional<int> spanDays;
    std::optional<double> slopePerDay;
};

TEST(MeasurementSeries, SummaryFigures) {
    ASSERT_NO_FATAL_FAILURE(requireDaylightSavingZone());
    const std::nullopt_t none = std::nullopt;
    // Change is the last value minus the first by date, so 80, 81, 79 gives -1. A slope needs at
    // least three readings and more than one day: two points have none, nor do three readings on a
    // single day, whose span is 0. The cases with a slope lie on straight lines, so it equals
    // change over span, as in (22 - 10) / 6 = 2.
    const FigureCase cases[] = {
        {"empty", {}, none, none, none, none, none},
        {"one point", {pt(2024, 1, 10, 72.5)}, 72.5, 72.5, none, none, none},
        {"two points", {pt(2024, 1, 10, 80), pt(2024, 1, 20, 78)}, 78, 80, -2.0, 10, none},
        {"three daily readings", {pt(2024, 1, 10, 80), pt(2024, 1, 11, 79.5), pt(2024, 1, 12, 79)}, 79, 80, -1.0, 2,
         -0.5},
        {"three readings on one local day",
         {pt(2024, 1, 10, 80, QTime(7, 0)), pt(2024, 1, 10, 81, QTime(12, 0)), pt(2024, 1, 10, 79, QTime(23, 59))},
         79, 81, -1.0, 0, none},
        {"irregular gaps on a straight line", {pt(2024, 1, 1, 10), pt(2024, 1, 3, 14), pt(2024, 1, 7, 22)}, 10, 22,
         12.0, 6, 2.0},
        {"time of day plays no part in the day number",
         {pt(2024, 1, 1, 1, QTime(23, 59)), pt(2024, 1, 2, 2, QTime(0, 1)), pt(2024, 1, 3, 3, QTime(12, 0))}, 1, 3,
         2.0, 2, 1.0},
        // A 23-hour and a 25-hour day still count as one day each.
        {"across the spring clock change", {pt(2024, 3, 30, 1), pt(2024, 3, 31, 2), pt(2024, 4, 1, 3)}, 1, 3, 2.0, 2,
         1.0},
        {"across the autumn clock change", {pt(2024, 10, 26, 3), pt(2024, 10, 27, 2), pt(2024, 10, 28, 1)}, 1, 3,
         -2.0, 2, -1.0},
        {"given out of order", {pt(2024, 1, 12, 79), pt(2024, 1, 10, 80), pt(2024, 1, 11, 79.5)}, 79, 80, -1.0, 2,
         -0.5},
    };
    for (const FigureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MeasurementSeries s(c.points);
        EXPECT_EQ(s.minValue(), c.min);
        EXPECT_EQ(s.maxValue(), c.max);
        // Presence is asserted before the values are read, because dereferencing an empty optional
        // is undefined behaviour.
        ASSERT_EQ(s.change().has_value(), c.change.has_value());
        if (c.change) {
            EXPECT_DOUBLE_EQ(*s.change(), *c.change);
        }
        EXPECT_EQ(s.spanDays(), c.spanDays);
        ASSERT_EQ(s.slopePerDay().has_value(), c.slopePerDay.has_value());
        // The weekly slope exists exactly when the daily one does, so a single expected field
        // serves both.
        ASSERT_EQ(s.slopePerWeek().has_value(), c.slopePerDay.has_value());
        if (c.slopePerDay) {
            EXPECT_NEAR(*s.slopePerDay(), *c.slopePerDay, 1e-12);
            EXPECT_NEAR(*s.slopePerWeek(), *c.slopePerDay * 7, 1e-12);
        }
        if (c.points.isEmpty()) {
            EXPECT_FALSE(s.first());
            EXPECT_FALSE(s.last());
        } else {
            ASSERT_TRUE(s.first() && s.last());
            // SeriesPoint's < compares dates alone, so min_element finds the earliest reading, not
            // the smallest value, even when the case lists its points out of order.
            EXPECT_EQ(s.first()->date, std::min_element(c.points.begin(), c.points.end())->date);
            EXPECT_EQ(s.last()->date, std::max_element(c.points.begin(), c.points.end())->date);
        }
    }
}

TEST(MeasurementSeries, SlopeOfThreeDailyReadingsIsMinusHalfPerDay) {
    const MeasurementSeries s({pt(2024, 1, 10, 80), pt(2024, 1, 11, 79.5), pt(2024, 1, 12, 79)});
    EXPECT_DOUBLE_EQ(*s.slopePerDay(), -0.5);
    EXPECT_DOUBLE_EQ(*s.slopePerWeek(), -3.5);
}

TEST(MeasurementSeries, AxisBounds) {
    struct Case {
        QList<double> values;
        double lower, upper;
    };
    // Readings that differ get a pad of a tenth of their range on each side: 10 to 20 gives 1, so
    // 9 to 21. Flat readings have no range. They take 2 % of the magnitude from 1 upwards, so 72.5
    // is padded by 1.45, and half a unit below that. An empty series falls back to 0 to 1.
    const Case cases[] = {
        {{}, 0, 1},
        {{10, 20}, 9, 21},
        {{20, 10, 15}, 9, 21},
        {{-5, 5}, -6, 6},
        {{0.4, 0.4}, -0.1, 0.9},   // flat below 1: fixed half-unit pad
        {{-50, -50}, -51, -49},    // flat: 2 % of the magnitude
        {{72.5}, 71.05, 73.95},    // one point is flat too
        {{1}, 0.98, 1.02},         // a magnitude of exactly 1 takes the percentage pad
        {{-0.99}, -1.49, -0.49},
        {{0}, -0.5, 0.5},
    };
    for (const Case& c : cases) {
        QList<SeriesPoint> points;
        // Dates only need to be valid and increasing here, as the bounds depend on the values.
        for (qsizetype i = 0; i < c.values.size(); ++i) points.append(pt(2024, 1, 1 + int(i), c.values.at(i)));
        const auto [lower, upper] = MeasurementSeries(points).axisBounds();
        // value(0) returns 0 for an empty list, where at(0) would not be allowed.
        EXPECT_NEAR(lower, c.lower, 1e-9) << c.values.size() << " values from " << c.values.value(0);
        EXPECT_NEAR(upper, c.upper, 1e-9) << c.values.size() << " values from " << c.values.value(0);
    }
}

TEST(MeasurementSeries, MovingAverageTakesThreeCalendarDaysEachSide) {
    ASSERT_NO_FATAL_FAILURE(requireDaylightSavingZone());
    struct Case {
        const char* name;
        QList<SeriesPoint> points;
        QList<double> expected;
    };
    // At the month end, 28 January averages 10 and 20, 31 January averages 10, 20 and 30, and 4
    // February only 30 and 40. In the spring case a window of plain 72 hours would let in the
    // reading of 29 March 23:30 and turn 2 April's average from 20 into 15.
    const Case cases[] = {
        {"one point is its own average", {pt(2024, 5, 5, 72.5)}, {72.5}},
        // Jan 31's window is Jan 28 to Feb 3; Feb 4 is four days away.
        {"across a month end",
         {pt(2024, 1, 28, 10), pt(2024, 1, 31, 20), pt(2024, 2, 3, 30), pt(2024, 2, 4, 40)},
         {15, 20, 30, 35}},
        // Three calendar days after 25 October are 72 hours plus the extra hour of the autumn change.
        {"across the autumn clock change",
         {pt(2024, 10, 25, 10), pt(2024, 10, 28, 20), pt(2024, 10, 29, 90)},
         {15, 40, 55}},
        // 2 April minus 72 hours is 29 March 23:00, because 31 March lasts 23 hours; the window starts at midnight.
        {"across the spring clock change", {pt(2024, 3, 29, 10, QTime(23, 30)), pt(2024, 4, 2, 20)}, {10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<SeriesPoint> avg = MeasurementSeries(c.points).movingAverage();
        ASSERT_EQ(avg.size(), c.expected.size());
        for (qsizetype i = 0; i < avg.size(); ++i) {
            // Comparing by index works because each case lists its points in date order, the order
            // the series returns.
            EXPECT_EQ(avg.at(i).date, c.points.at(i).date) << i;
            EXPECT_DOUBLE_EQ(avg.at(i).value, c.expected.at(i)) << i;
        }
    }
    EXPECT_TRUE(MeasurementSeries().movingAverage().isEmpty());
}

TEST(MeasurementSeries, WithinKeepsBothEndsInclusive) {
    const MeasurementSeries s({pt(2024, 1, 1, 1), pt(2024, 1, 5, 5), pt(2024, 1, 10, 10), pt(2024, 1, 11, 11)});
    struct Case {
        std::optional<QDateTime> start;
        QDateTime end;
        QList<double> kept;
    };
    // The start one millisecond after midnight shuts out the reading stored at midnight of that
    // same day, so 5 is missing from the last case.
    const Case cases[] = {
        {at(2024, 1, 5), at(2024, 1, 10), {5, 10}},  // readings on the first and the last day stay
        {std::nullopt, at(2024, 1, 10), {1, 5, 10}},  // no start: all of history up to the end
        {at(2024, 1, 2), at(2024, 1, 4), {}},
        {at(2024, 1, 11), at(2024, 1, 11), {11}},
        {at(2024, 1, 5, QTime(0, 0, 0, 1)), at(2024, 1, 11), {10, 11}},  // compared as instants
    };
    for (const Case& c : cases) {
        // The range is bound to a name: a range-for keeps only the last temporary of its expression alive.
        const MeasurementSeries inRange = s.within(c.start, c.end);
        QList<double> kept;
        for (const SeriesPoint& p : inRange.points()) kept.append(p.value);
        EXPECT_EQ(kept, c.kept) << c.end.toString(Qt::ISODate).toStdString();
    }
}

TEST(MeasurementSeries, KeepsItsOwnSortedCopy) {
    QList<SeriesPoint> given{pt(2024, 1, 3, 3), pt(2024, 1, 1, 1), pt(2024, 1, 2, 2)};
    const MeasurementSeries s(given);
    // The caller's list is changed after the series was built; neither the 99 nor the added point
    // may show up in it.
    given[0].value = 99;
    given.append(pt(2023, 12, 31, 0));
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s.points().at(0), pt(2024, 1, 1, 1));
    EXPECT_EQ(s.points().at(1), pt(2024, 1, 2, 2));
    EXPECT_EQ(s.points().at(2), pt(2024, 1, 3, 3));
}

TEST(SeriesPoint, OrdersByDateAndComparesDateAndValue) {
    const SeriesPoint early = pt(2024, 1, 1, 90);
    const SeriesPoint late = pt(2024, 1, 2, 10);
    const SeriesPoint sameDayOther = pt(2024, 1, 1, 91);
    EXPECT_TRUE(early < late);
    EXPECT_FALSE(late < early);
    // Neither point comes before the other, yet they are unequal. Ordering looks at the date alone
    // and equality at the value too, so two points that tie in a sort need not be the same.
    EXPECT_FALSE(early < sameDayOther);
    EXPECT_FALSE(sameDayOther < early);
    EXPECT_NE(early, sameDayOther);
    EXPECT_EQ(early, pt(2024, 1, 1, 90));
    // Equal points must hash alike, or lookups in hashed containers would miss them.
    EXPECT_EQ(qHash(early), qHash(pt(2024, 1, 1, 90)));
    const QString text = early.toString();
    // Only the two ends of the text are checked, which leaves open what follows the seconds.
    EXPECT_TRUE(text.startsWith(QStringLiteral("SeriesPoint(2024-01-01T00:00:00"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(", 90)"))) << text.toStdString();
}

}  // namespace
}  // namespace tvl
