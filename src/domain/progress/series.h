#pragma once

// A run of dated readings and the figures the charts, cards and summaries read from it.

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace tvl {

// One dated reading. Points order by date alone; equal only when date and value both match.
struct SeriesPoint {
    QDateTime date;  // for a measurement reading: the local midnight of its day
    double value = 0.0;

    bool operator==(const SeriesPoint& other) const { return date == other.date && value == other.value; }
    // Earlier first.
    bool operator<(const SeriesPoint& other) const { return date < other.date; }
    // "SeriesPoint(<date>, <value>)"
    QString toString() const;
};
size_t qHash(const SeriesPoint& point, size_t seed = 0) noexcept;

// An immutable list of points, always sorted by date. Every figure is computed when asked.
class MeasurementSeries {
public:
    MeasurementSeries() = default;
    // Copies `points` and sorts the copy by date; the caller's list is never kept.
    explicit MeasurementSeries(QList<SeriesPoint> points);

    const QList<SeriesPoint>& points() const { return points_; }
    bool isEmpty() const { return points_.isEmpty(); }
    qsizetype size() const { return points_.size(); }

    std::optional<SeriesPoint> first() const;
    std::optional<SeriesPoint> last() const;
    std::optional<double> minValue() const;
    std::optional<double> maxValue() const;
    // Last value minus first value; none with fewer than two points.
    std::optional<double> change() const;
    // Whole local calendar days from the first point to the last; none with fewer than two points.
    std::optional<int> spanDays() const;
    // Least-squares slope of value against local day number, in value units per day; none with fewer than three
    // points or when all of them fall on one local day.
    std::optional<double> slopePerDay() const;
    std::optional<double> slopePerWeek() const;
    // The value span a chart should show: the data padded by 10 % of its range, or a flat series padded by 2 % of
    // its value (0.5 for values below 1 in magnitude); (0, 1) when empty.
    std::pair<double, double> axisBounds() const;
    // Each point's date with the mean of the points from local midnight three calendar days before its day to local
    // midnight three calendar days after it, both inclusive.
    QList<SeriesPoint> movingAverage() const;
    // The points from `start` (when given) to `end`, both inclusive, compared as instants.
    MeasurementSeries within(const std::optional<QDateTime>& start, const QDateTime& end) const;

    bool operator==(const MeasurementSeries& other) const { return points_ == other.points_; }

private:
    QList<SeriesPoint> points_;
};

}  // namespace tvl
