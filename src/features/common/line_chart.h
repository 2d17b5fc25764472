#pragma once

// The program's one line chart, painted by hand: readings over days as a line with dots, an optional smoothed
// average behind it, an optional target band, a horizontal grid with value labels on the left and day labels
// underneath, and a read-out of the reading under the pointer or under the keyboard cursor (Left, Right, Home and
// End move it). Measurement screens, goals and the reports all draw through it; the sparkline shares its mapping
// and thinning code.
//
// A run with more readings than the plot has pixel columns is drawn by column: each line as the band it covers in
// each column (its lowest to its highest point there, as wide as its pen), and the area under the readings from
// each column's lowest and highest reading. A stroke through thousands of near-vertical zigzags would cost many
// times more and look the same.

#include "domain/progress/series.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QPointF>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>
#include <utility>

namespace tvl {

namespace chart {

// The step of the value grid for a value range: a quarter of the span rounded up to the first of 0.1, 0.2, 0.5,
// 1, 2, 2.5, 5, 10, 20, 25, 50, 100, 200, 500 and 1000 not below it (the quarter itself above 1000); 1 for an
// empty span.
double valueStep(double bottom, double top);
// The step of the day labels: a quarter of the last day position, at least 1.
double dayStep(double lastX);
// The multiples of `step` from `low` to `high`, both included (with a little tolerance for rounding).
QList<double> ticks(double low, double high, double step);
// A value with exactly `decimals` digits after the point, a final ".0" dropped ("72.50" stays, "72.0" reads 72).
QString axisNumber(int decimals, double value);
// The calendar day `days` (rounded) after `first`.
QDate dayFor(QDate first, double days);
// "5 Mar" and "5 Mar 2024".
QString dayLabel(QDate day);
QString longDayLabel(QDate day);
// Day positions of a series: whole local days after its first point, the first at 0.
QList<double> dayPositions(const MeasurementSeries& series);
// Keeps, of each run of points that fall into one of `columns` equal columns across [minX, maxX], the lowest and
// the highest (in x order), and the first and last point of all, so a polyline through the result covers what one
// through all would. Points must be ordered by x; up to twice as many points as columns are returned as they are.
QList<QPointF> thin(const QList<QPointF>& points, double minX, double maxX, int columns);
// Indexes of `thin`'s survivors, for callers that keep data beside the points.
QList<int> thinIndexes(const QList<QPointF>& points, double minX, double maxX, int columns);

}  // namespace chart

// What a chart shows. Spots are (day position, display value), ordered by day.
struct LineChartData {
    QList<QPointF> spots;
    QList<QPointF> average;  // none: no average line
    double bottom = 0;
    double top = 1;
    double lastX = 1;   // the right end of the day axis (at least 1)
    QDate firstDay;     // the day of position 0
    int decimals = 1;   // of the value labels and the read-out
    QString unitLabel;  // after the value in the read-out
    bool dots = true;
    std::optional<std::pair<double, double>> targetBand;  // low and high display values

    bool operator==(const LineChartData&) const = default;
};

class LineChart final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLeftAxisWidth = 44;
    static constexpr int kBottomAxisHeight = 26;
    static constexpr int kAnimationMs = 150;

    explicit LineChart(QWidget* parent = nullptr);
    ~LineChart() override;

    // Shows `data`, moving from what was shown before over kAnimationMs (at once with motion off or the first time).
    void setData(LineChartData data);
    const LineChartData& data() const { return data_; }

    // The spot whose read-out shows (pointer or keyboard), or none.
    std::optional<int> activeSpot() const { return active_; }
    void setActiveSpot(std::optional<int> index);
    // The read-out of a spot: "72.5 kg\n5 Mar 2024".
    QString readOut(int index) const;
    // Where a spot is drawn, in widget coordinates (after the animation).
    QPointF spotPosition(int index) const;
    // The plot area, inside the axes.
    QRectF plotRect() const;

    QSize sizeHint() const override { return {480, 260}; }
    QSize minimumSizeHint() const override { return {160, 120}; }

    // Paints the whole chart into `painter` over `rect` (used by paintEvent, images and the print path).
    void paintChart(QPainter& painter, const QRectF& rect) const;

Q_SIGNALS:
    void activeSpotChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Frame;
    QPointF map(const Frame& f, QPointF spot) const;
    std::optional<int> spotNear(const QPoint& pos) const;
    void describe();

    LineChartData data_;
    LineChartData from_;  // what the animation starts from
    double progress_ = 1.0;
    QVariantAnimation animation_;
    std::optional<int> active_;
};

// The small line of a track card: the shape of a series with a dot on its newest reading, no axes, no labels. A
// series of fewer than two points draws a flat line through the middle in the flat colour.
class Sparkline final : public QWidget {
    Q_OBJECT
public:
    explicit Sparkline(QWidget* parent = nullptr);

    // Repaints only when a colour changed or the points are not the same list as before.
    void setSeries(const MeasurementSeries& series, const QColor& line, const QColor& flat);
    const MeasurementSeries& series() const { return series_; }

    // Paints `series` into a box of `size` at the painter's origin.
    static void paint(QPainter& painter, QSizeF size, const MeasurementSeries& series, const QColor& line,
                      const QColor& flat);

    QSize sizeHint() const override { return {96, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MeasurementSeries series_;
    QColor line_, flat_;
};

}  // namespace tvl
