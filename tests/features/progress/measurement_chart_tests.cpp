/*
 * Checks how a series of readings becomes the data of a line chart, and which of its faces the
 * chart view shows for it. The data tests build a series with daily(), pass it through
 * measurementChartData with a display for the unit, and look at spots, range and flags without a
 * window. The last test gives such series to a MeasurementChart through setSeries, several times
 * on one view, so each call must also undo the state left by the one before.
 */
#include "features/progress/measurement_chart.h"

#include "support/local_time.h"

#include <QLabel>
#include <QStackedLayout>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::localTime;

// `n` daily readings from 1 March 2026 on, the values given or 80 for each.
MeasurementSeries daily(int n, QList<double> values = {}) {
    // Missing values are filled up with 80 and surplus ones ignored, so daily(5) is a level line.
    QList<SeriesPoint> points;
    for (int i = 0; i < n; ++i)
        points.append({localTime(2026, 3, 1).addDays(i), i < values.size() ? values[i] : 80.0});
    return MeasurementSeries(points);
}

const MeasurementDisplay kg = MeasurementDisplay(QStringLiteral("mass"), QStringLiteral("kg"), UnitSystem::metric);

TEST(MeasurementChartData, AverageFromFourReadingsAndDotsUpToSixty) {
    struct Case {
        int readings;
        bool average;
        bool dots;
    };
    // Both sides of each limit: 3 and 4 for the average, 60 and 61 for the dots.
    const Case cases[] = {{2, false, true}, {3, false, true}, {4, true, true}, {60, true, true}, {61, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readings);
        const LineChartData d = measurementChartData(daily(c.readings), kg);
        EXPECT_EQ(d.spots.size(), c.readings);
        EXPECT_EQ(!d.average.isEmpty(), c.average);
        EXPECT_EQ(d.dots, c.dots);
    }
}

TEST(MeasurementChartData, TwoReadingsADayApartSpanOneDay) {
    const LineChartData d = measurementChartData(daily(2, {80, 81}), kg);
    // x counts days from the first reading, so the second lies at 1.
    EXPECT_EQ(d.lastX, 1);
    EXPECT_EQ(chart::dayStep(d.lastX), 1);
    EXPECT_EQ(d.spots, (QList<QPointF>{{0, 80}, {1, 81}}));
    EXPECT_EQ(d.firstDay, QDate(2026, 3, 1));
}

TEST(MeasurementChartData, LevelReadingsGetATwoPerCentMargin) {
    const LineChartData d = measurementChartData(daily(5), kg);
    // 2 % of 80 is 1.6, taken off below and added above; without it the range would have no
    // height.
    EXPECT_NEAR(d.bottom, 78.4, 1e-9);
    EXPECT_NEAR(d.top, 81.6, 1e-9);
    EXPECT_EQ(chart::valueStep(d.bottom, d.top), 1);
    EXPECT_EQ(d.unitLabel, QStringLiteral("kg"));
}

TEST(MeasurementChartData, USUnitsConvertSpotsAndRangeAndGlucoseIsWhole) {
    const MeasurementDisplay lb(QStringLiteral("mass"), QStringLiteral("kg"), UnitSystem::usCustomary);
    const LineChartData d = measurementChartData(daily(3, {80, 82, 81}), lb);
    // About 176.37 lb, kept unrounded in the spot.
    EXPECT_NEAR(d.spots[0].y(), 80 / 0.45359237, 1e-9);
    EXPECT_EQ(d.unitLabel, QStringLiteral("lb"));
    // The range's ends are the converted ends of the canonical range (80..82 padded by 10 %).
    EXPECT_NEAR(d.bottom, 79.8 / 0.45359237, 1e-9);
    EXPECT_NEAR(d.top, 82.2 / 0.45359237, 1e-9);

    const MeasurementDisplay glucose(QStringLiteral("glucose"), QStringLiteral("mmol/L"), UnitSystem::usCustomary);
    const LineChartData g = measurementChartData(daily(2, {5.2, 5.6}), glucose);
    EXPECT_EQ(g.decimals, 0);
    LineChart chart;
    chart.setData(g);
    // 5.6 mmol/L is about 100.9 mg/dL, shown as 101.
    EXPECT_EQ(chart.readOut(1), QStringLiteral("101 mg/dL\n2 Mar 2026"));
}

TEST(MeasurementChartWidget, ShowsNothingOneReadingOrTheChart) {
    MeasurementChart view(260);
    auto* stack = qobject_cast<QStackedLayout*>(view.layout());
    ASSERT_TRUE(stack);
    view.setSeries(MeasurementSeries(), kg);
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("chartEmpty"));
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("chartEmpty"))->text(),
              QStringLiteral("Nothing recorded in this range"));

    view.setSeries(daily(1, {72.25}), kg);
    // 72.25 is exact in binary, so this is a true tie and it goes up.
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("chartSingleValue"))->text(), QStringLiteral("72.3 kg"));
    // With no line to read out, the chart is kept out of the tab order.
    EXPECT_EQ(view.chart()->focusPolicy(), Qt::NoFocus);

    view.setSeries(daily(2), kg);
    EXPECT_EQ(stack->currentWidget(), view.chart());
    EXPECT_EQ(view.chart()->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(view.height(), 260);
}

}  // namespace
}  // namespace tvl
