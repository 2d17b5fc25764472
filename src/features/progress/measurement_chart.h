#pragma once

// The chart of one measurement over the selected days: nothing, one reading in words, or the line chart of the
// readings (with their seven-day average from four readings on) in the unit system's units.

#include "domain/progress/series.h"
#include "domain/units/measurement_display.h"
#include "features/common/line_chart.h"

#include <QWidget>

class QLabel;
class QStackedLayout;

namespace tvl {

// The chart data of a series of two or more points, converted for display.
LineChartData measurementChartData(const MeasurementSeries& series, const MeasurementDisplay& display);

class MeasurementChart final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxDotted = 60;  // readings from which on the dots are left out

    MeasurementChart(int height, QWidget* parent = nullptr);

    void setSeries(const MeasurementSeries& series, const MeasurementDisplay& display);
    LineChart* chart() const { return chart_; }

private:
    QStackedLayout* stack_;
    QLabel* empty_;
    QLabel* single_;
    QLabel* singleNote_;
    LineChart* chart_;
};

}  // namespace tvl
