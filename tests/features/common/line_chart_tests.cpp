/*
 * Checks the chart's arithmetic with plain numbers and its widgets by what they show. The chart
 * functions choose steps, ticks, labels, day positions and thinned points; LineChart is then
 * driven by mouse and keys over one small sample, and Sparkline is painted into an image whose
 * rows are searched for colour.
 */
#include "features/common/line_chart.h"

#include "support/local_time.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::localTime;

TEST(LineChartAxes, ValueStepIsTheFirstRoundStepNotBelowAQuarterOfTheSpan) {
    struct Case {
        double bottom, top, step;
    };
    // For 78.4 to 81.6 a quarter of the span is 0.8, so the step is 1; for 80 to 92 it is 3, which
    // passes over 2.5 and gives 5. A quarter of 0.41 is 0.1025, just too much for 0.1, so 0.2
    // follows.
    const Case cases[] = {
        {78.4, 81.6, 1},     // 3.2 kg
        {80, 92, 5},         // 12 cm
        {5.0, 5.3, 0.1},     // 0.3
        {0, 0.4, 0.1},       // exactly a quarter of 0.4 is 0.1
        {0, 0.41, 0.2},
        {0, 10, 2.5},
        {0, 100, 25},
        {0, 4000, 1000},
        {0, 6000, 1500},     // beyond 1000 the quarter itself
        {10, 10, 1},         // no span
        {12, 2, 2.5},        // the ends in either order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bottom << ".." << c.top);
        EXPECT_DOUBLE_EQ(chart::valueStep(c.bottom, c.top), c.step);
    }
}

TEST(LineChartAxes, DayStepAndTicks) {
    EXPECT_EQ(chart::dayStep(0), 1);
    EXPECT_EQ(chart::dayStep(1), 1);
    // A quarter of three days is 0.75, which is raised to a whole day; above one day the quarter
    // is kept unrounded, as 22.5 for 90 shows.
    EXPECT_EQ(chart::dayStep(3), 1);
    EXPECT_EQ(chart::dayStep(90), 22.5);
    EXPECT_EQ(chart::ticks(0, 1, 1), (QList<double>{0, 1}));
    // Ticks are multiples of the step that lie within the ends; they do not start from the lower
    // end.
    EXPECT_EQ(chart::ticks(78.4, 81.6, 1), (QList<double>{79, 80, 81}));
    EXPECT_EQ(chart::ticks(-0.25, 0.3, 0.1).size(), 6);  // -0.2 .. 0.3 despite binary fractions
    // Unlike valueStep, ticks gives nothing when the ends are reversed.
    EXPECT_TRUE(chart::ticks(1, 0, 1).isEmpty());
}

TEST(LineChartAxes, AxisNumbersDropOnlyAFinalPointZero) {
    struct Case {
        int decimals;
        double value;
        const char* text;
    };
    // Only a lone zero decimal is dropped: 72.0 gives "72" with one decimal but "72.00" with two.
    // Halves round away from zero, so 72.25 becomes "72.3" and 99.5 without decimals becomes
    // "100".
    const Case cases[] = {
        {1, 72.0, "72"}, {1, 72.25, "72.3"}, {2, 72.5, "72.50"}, {2, 72.0, "72.00"}, {0, 99.5, "100"},
        {1, 0.0, "0"},   {1, -1.0, "-1"},
    };
    for (const Case& c : cases) EXPECT_EQ(chart::axisNumber(c.decimals, c.value), QString::fromUtf8(c.text));
}

TEST(LineChartAxes, DaysCarryOverMonthsAndDaylightSavingChanges) {
    // The test time zone changes its clocks in late March and late October.
    EXPECT_EQ(chart::dayFor(QDate(2026, 3, 20), 14), QDate(2026, 4, 3));
    // Part days round to the nearest day: 2.4 counts as two days from 30 January and 2.5 as three.
    EXPECT_EQ(chart::dayFor(QDate(2026, 1, 30), 2.4), QDate(2026, 2, 1));
    EXPECT_EQ(chart::dayFor(QDate(2026, 1, 30), 2.5), QDate(2026, 2, 2));
    EXPECT_EQ(chart::dayLabel(QDate(2024, 3, 5)), QStringLiteral("5 Mar"));
    EXPECT_EQ(chart::longDayLabel(QDate(2024, 3, 5)), QStringLiteral("5 Mar 2024"));

    // Positions are calendar days from the first point. A clock change makes a day an hour shorter
    // or longer, so whole days counted from elapsed hours could come out one short; 27 March to 26
    // October must be 213.
    const MeasurementSeries across(QList<SeriesPoint>{{localTime(2026, 3, 27), 1}, {localTime(2026, 3, 30), 2},
                                                      {localTime(2026, 10, 26), 3}});
    EXPECT_EQ(chart::dayPositions(across), (QList<double>{0, 3, 213}));
}

TEST(LineChartThinning, KeepsEachColumnsExtremesAndTheEnds) {
    QList<QPointF> points;
    // The values run from 0 to 6 except for two neighbouring spikes, 100 and -100, which a plain
    // pick of every nth point would probably miss.
    for (int i = 0; i < 1000; ++i) points.append(QPointF(i, i == 500 ? 100.0 : i == 501 ? -100.0 : i % 7));
    const QList<QPointF> kept = chart::thin(points, 0, 999, 10);
    // Two extremes for each of ten columns and the two end points make at most 22.
    EXPECT_LE(kept.size(), 22);
    EXPECT_EQ(kept.first(), points.first());
    EXPECT_EQ(kept.last(), points.last());
    EXPECT_TRUE(kept.contains(points[500]));
    EXPECT_TRUE(kept.contains(points[501]));
    EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); }));
    // Few points are kept as they are.
    EXPECT_EQ(chart::thin(points.first(20), 0, 19, 10), points.first(20));
}

// Each spot is a day counted from firstDay and a value. Day 2 has no spot, so a spot's index and
// its day differ: index 2 lies on day 3, which is 4 March.
LineChartData sample() {
    LineChartData d;
    d.spots = {{0, 80.0}, {1, 81.0}, {3, 79.5}};
    d.bottom = 79;
    d.top = 82;
    d.lastX = 3;
    d.firstDay = QDate(2026, 3, 1);
    d.decimals = 1;
    d.unitLabel = QStringLiteral("kg");
    return d;
}

TEST(LineChartWidget, ReadsOutTheSpotUnderThePointerAndTheKeyboard) {
    LineChart chart;
    chart.resize(400, 260);
    chart.setData(sample());
    chart.show();
    EXPECT_EQ(chart.readOut(2), QStringLiteral("79.5 kg\n4 Mar 2026"));

    // Forty pixels above the spot still selects it, so it is the horizontal distance that matters
    // here.
    QTest::mouseMove(&chart, chart.spotPosition(1).toPoint() + QPoint(3, -40));
    EXPECT_EQ(chart.activeSpot(), 1);
    QTest::mouseMove(&chart, QPoint(2, 2));  // far left of every spot
    EXPECT_EQ(chart.activeSpot(), std::nullopt);

    chart.setFocus();
    QTest::keyClick(&chart, Qt::Key_End);
    EXPECT_EQ(chart.activeSpot(), 2);
    QTest::keyClick(&chart, Qt::Key_Left);
    EXPECT_EQ(chart.activeSpot(), 1);
    EXPECT_EQ(chart.accessibleDescription(), QStringLiteral("81 kg, 2 Mar 2026"));
    QTest::keyClick(&chart, Qt::Key_Home);
    // Left on the first spot stays there and does not wrap round to the last.
    QTest::keyClick(&chart, Qt::Key_Left);
    EXPECT_EQ(chart.activeSpot(), 0);
    QTest::keyClick(&chart, Qt::Key_Escape);
    EXPECT_EQ(chart.activeSpot(), std::nullopt);
}

TEST(LineChartWidget, SpotsSitInsideThePlotAtTheirDayAndValue) {
    LineChart chart;
    chart.resize(444, 300);
    chart.setData(sample());
    const QRectF plot = chart.plotRect();
    EXPECT_EQ(plot.left(), LineChart::kLeftAxisWidth);
    EXPECT_DOUBLE_EQ(chart.spotPosition(0).x(), plot.left());
    EXPECT_DOUBLE_EQ(chart.spotPosition(2).x(), plot.right());
    // The axis runs from 79 to 82, so 81 lies two thirds of the way up; the height is subtracted
    // because y grows downwards.
    EXPECT_DOUBLE_EQ(chart.spotPosition(1).y(), plot.bottom() - (81.0 - 79) / 3 * plot.height());
}

// The white ground matters: rowHas tells a drawn pixel from the background by how far it has moved
// from white.
QImage sparkline(const MeasurementSeries& series, QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    Sparkline::paint(p, size, series, Qt::blue, Qt::red);
    return image;
}

// Whether row `y` holds a pixel tinted clearly towards pure red or pure blue (antialiased edges blend with white).
bool rowHas(const QImage& image, int y, QRgb colour) {
    for (int x = 0; x < image.width(); ++x) {
        const QRgb px = image.pixel(x, y);
        const bool red = qRed(colour) == 255;
        const int own = red ? qRed(px) : qBlue(px);
        const int other = red ? qBlue(px) : qRed(px);
        // White fails because its other channels are 255. Red blended half with white, about 255,
        // 128, 128, still passes, while a fainter edge does not.
        if (own >= 200 && other <= 180 && qGreen(px) <= 180) return true;
    }
    return false;
}

TEST(SparklinePaint, FlatLinesForFewPointsOrOneValue) {
    const QSize box(84, 34);
    // One point: the flat colour through the middle.
    const QImage one = sparkline(MeasurementSeries({{localTime(2026, 3, 1), 80}}), box);
    // Row 17 is the middle of a box 34 high; row 5 is far enough away to show that the line is
    // flat.
    EXPECT_TRUE(rowHas(one, 17, qRgb(255, 0, 0)));
    EXPECT_FALSE(rowHas(one, 5, qRgb(255, 0, 0)));
    // Equal values: a straight line through the middle in the line colour, with the dot at the right end.
    const QImage level =
        sparkline(MeasurementSeries({{localTime(2026, 3, 1), 80}, {localTime(2026, 3, 9), 80}}), box);
    EXPECT_TRUE(rowHas(level, 17, qRgb(0, 0, 255)));
    EXPECT_FALSE(rowHas(level, 4, qRgb(0, 0, 255)));
    // Nothing at all in an empty box.
    QImage none(1, 1, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is filled before the test can say that nothing
    // was drawn.
    none.fill(Qt::white);
    QPainter p(&none);
    Sparkline::paint(p, QSizeF(0, 34), MeasurementSeries({{localTime(2026, 3, 1), 80}}), Qt::blue, Qt::red);
    // The painter is ended before the image it draws on is read.
    p.end();
    EXPECT_EQ(none.pixel(0, 0), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace tvl
