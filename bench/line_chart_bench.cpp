// How long one paint of the line chart takes with ten years of daily body-weight readings (3,650 points and their
// seven-day average) into a 1200 x 400 picture, the size of a wide detail page's chart. Aim: under 8 ms a paint.
//
//   build/bench/line_chart_bench --benchmark_min_time=0.5

#include "bench_support.h"
#include "domain/units/measurement_display.h"
#include "features/progress/measurement_chart.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <numbers>

#include <benchmark/benchmark.h>

namespace {

using namespace tvl;

constexpr int kDays = 3650;

// A weight that drifts down and up again over the years with a weekly swing and some day-to-day noise, so every
// pixel column holds a real spread of values rather than a straight line.
MeasurementSeries tenYears() {
    QList<SeriesPoint> points;
    points.reserve(kDays);
    const QDate first(2016, 1, 4);
    for (int i = 0; i < kDays; ++i) {
        const double drift = 6 * std::sin(i / 420.0);
        const double week = 0.6 * std::sin(i * 2 * std::numbers::pi / 7);
        const double noise = 0.4 * std::sin(i * 12.9898) * std::cos(i * 78.233);
        points.append({first.addDays(i).startOfDay(), 82 + drift + week + noise});
    }
    return MeasurementSeries(points);
}

void BM_PaintTenYears(benchmark::State& state) {
    const MeasurementSeries series = tenYears();
    const MeasurementDisplay display = MeasurementDisplay::forMass(UnitSystem::metric);
    LineChart chart;
    chart.resize(1200, 400);
    chart.setData(measurementChartData(series, display));
    QImage image(1200, 400, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        chart.paintChart(painter, QRectF(0, 0, 1200, 400));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["points"] = static_cast<double>(series.size());
}
BENCHMARK(BM_PaintTenYears)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return tvl::bench::runBenchmarks(argc, argv);
}
