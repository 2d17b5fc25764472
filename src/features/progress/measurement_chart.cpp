/*
 * Turns a measurement series into what the chart widget shows. setSeries() picks one of three
 * stacked pages by the number of readings, and measurementChartData() converts values and axis
 * bounds to display units for the page with the line. Page indexes are fixed by the order in which
 * the constructor adds the pages, so both places must change together.
 */
#include "features/progress/measurement_chart.h"

#include "platform/ui/text_style.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace tvl {

LineChartData measurementChartData(const MeasurementSeries& series, const MeasurementDisplay& display) {
    LineChartData data;
    const QList<double> xs = chart::dayPositions(series);
    data.spots.reserve(xs.size());
    // Positions and readings are matched by index, so dayPositions() must not give more positions
    // than the series has points.
    for (qsizetype i = 0; i < xs.size(); ++i)
        data.spots.append(QPointF(xs[i], display.toDisplay(series.points()[i].value)));
    // With three readings or fewer data.average stays empty.
    if (series.size() >= 4) {
        const QList<SeriesPoint> average = series.movingAverage();
        data.average.reserve(average.size());
        for (qsizetype i = 0; i < average.size() && i < xs.size(); ++i)
            data.average.append(QPointF(xs[i], display.toDisplay(average[i].value)));
    }
    const auto [low, high] = series.axisBounds();
    const double a = display.toDisplay(low), b = display.toDisplay(high);
    // Sorted again after conversion, so bottom is never above top even if a conversion turns the
    // order round.
    data.bottom = std::min(a, b);
    data.top = std::max(a, b);
    // The axis needs a width: with no positions, or a last one at 0, it runs to 1 instead.
    // Positions 0, 3 and 10 give 10.
    data.lastX = xs.isEmpty() || xs.last() == 0 ? 1 : xs.last();
    if (!series.isEmpty()) data.firstDay = series.points().first().date.toLocalTime().date();
    data.decimals = display.decimals();
    data.unitLabel = display.unitLabel();
    // Exactly 60 readings still get dots; 61 do not.
    data.dots = series.size() <= MeasurementChart::kMaxDotted;
    return data;
}

MeasurementChart::MeasurementChart(int height, QWidget* parent)
    : QWidget(parent),
      // The layout is the chart's from the start: a page added to a stack that has no widget yet is shown as a
      // window of its own.
      stack_(new QStackedLayout(this)),
      empty_(new StyledLabel(QStringLiteral("Nothing recorded in this range"), &TvlTextTheme::bodyMedium,
                             &TvlPalette::textMuted)),
      single_(new StyledLabel(QString(), &TvlTextTheme::headlineMedium, &TvlPalette::text)),
      singleNote_(new StyledLabel(QStringLiteral("One reading so far. A second one makes a line."),
                                  &TvlTextTheme::bodyMedium, &TvlPalette::textMuted)),
      chart_(new LineChart) {
    setObjectName(QStringLiteral("measurementChart"));
    setFixedHeight(height);
    empty_->setObjectName(QStringLiteral("chartEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    single_->setObjectName(QStringLiteral("chartSingleValue"));
    single_->setAlignment(Qt::AlignCenter);
    singleNote_->setAlignment(Qt::AlignCenter);
    auto* singlePage = new QWidget;
    auto* singleLayout = new QVBoxLayout(singlePage);
    singleLayout->addStretch();
    singleLayout->addWidget(single_);
    singleLayout->addWidget(singleNote_);
    singleLayout->addStretch();
    // This order gives the indexes setSeries() uses: 0 for no reading, 1 for one, 2 for the line.
    stack_->addWidget(empty_);
    stack_->addWidget(singlePage);
    stack_->addWidget(chart_);
}

void MeasurementChart::setSeries(const MeasurementSeries& series, const MeasurementDisplay& display) {
    if (series.isEmpty()) {
        stack_->setCurrentIndex(0);
    } else if (series.size() == 1) {
        single_->setText(display.formatWithUnit(series.points().first().value));
        stack_->setCurrentIndex(1);
    } else {
        chart_->setData(measurementChartData(series, display));
        stack_->setCurrentIndex(2);
    }
    // Only the drawn chart takes the keyboard; the two texts are no stop of the Tab order.
    chart_->setFocusPolicy(stack_->currentIndex() == 2 ? Qt::StrongFocus : Qt::NoFocus);
}

}  // namespace tvl
