#include "domain/progress/series.h"

#include "domain/time/date_range.h"

#include <QHashFunctions>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace tvl {

namespace {

// The shortest decimal text that reads back as the same number ("72.5", "90", "0.1").
QString shortestText(double v) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

}  // namespace

QString SeriesPoint::toString() const {
    return QStringLiteral("SeriesPoint(") + date.toString(Qt::ISODateWithMs) + QStringLiteral(", ") +
           shortestText(value) + QLatin1Char(')');
}

size_t qHash(const SeriesPoint& point, size_t seed) noexcept {
    return qHashMulti(seed, point.date, point.value);
}

MeasurementSeries::MeasurementSeries(QList<SeriesPoint> points) : points_(std::move(points)) {
    // Taking the list by value detaches it from the caller's on the first write below.
    std::stable_sort(points_.begin(), points_.end());
}

std::optional<SeriesPoint> MeasurementSeries::first() const {
    if (points_.isEmpty()) return std::nullopt;
    return points_.first();
}

std::optional<SeriesPoint> MeasurementSeries::last() const {
    if (points_.isEmpty()) return std::nullopt;
    return points_.last();
}

std::optional<double> MeasurementSeries::minValue() const {
    if (points_.isEmpty()) return std::nullopt;
    return std::min_element(points_.cbegin(), points_.cend(),
                            [](const SeriesPoint& a, const SeriesPoint& b) { return a.value < b.value; })
        ->value;
}

std::optional<double> MeasurementSeries::maxValue() const {
    if (points_.isEmpty()) return std::nullopt;
    return std::max_element(points_.cbegin(), points_.cend(),
                            [](const SeriesPoint& a, const SeriesPoint& b) { return a.value < b.value; })
        ->value;
}

std::optional<double> MeasurementSeries::change() const {
    if (points_.size() < 2) return std::nullopt;
    return points_.last().value - points_.first().value;
}

std::optional<int> MeasurementSeries::spanDays() const {
    if (points_.size() < 2) return std::nullopt;
    return static_cast<int>(daysBetween(points_.first().date, points_.last().date));
}

std::optional<double> MeasurementSeries::slopePerDay() const {
    if (points_.size() < 3) return std::nullopt;
    const qint64 origin = localDayNumber(points_.first().date);
    const double n = static_cast<double>(points_.size());
    double sumX = 0.0;
    double sumY = 0.0;
    for (const SeriesPoint& p : points_) {
        sumX += static_cast<double>(localDayNumber(p.date) - origin);
        sumY += p.value;
    }
    const double meanX = sumX / n;
    const double meanY = sumY / n;
    double sxx = 0.0;
    double sxy = 0.0;
    for (const SeriesPoint& p : points_) {
        const double dx = static_cast<double>(localDayNumber(p.date) - origin) - meanX;
        sxx += dx * dx;
        sxy += (p.value - meanY) * dx;
    }
    if (sxx == 0.0) return std::nullopt;
    return sxy / sxx;
}

std::optional<double> MeasurementSeries::slopePerWeek() const {
    const std::optional<double> perDay = slopePerDay();
    if (!perDay) return std::nullopt;
    return *perDay * 7.0;
}

std::pair<double, double> MeasurementSeries::axisBounds() const {
    if (points_.isEmpty()) return {0.0, 1.0};
    const double lo = *minValue();
    const double hi = *maxValue();
    if (lo != hi) {
        const double pad = (hi - lo) * 0.1;
        return {lo - pad, hi + pad};
    }
    const double pad = std::abs(lo) >= 1.0 ? std::abs(lo) * 0.02 : 0.5;
    return {lo - pad, lo + pad};
}

QList<SeriesPoint> MeasurementSeries::movingAverage() const {
    QList<SeriesPoint> out;
    out.reserve(points_.size());
    for (const SeriesPoint& p : points_) {
        const QDate day = p.date.toLocalTime().date();
        // Calendar arithmetic on the date, then local midnight, so a window that spans a clock change or a month
        // end still covers exactly the seven calendar days.
        const QDateTime from = day.addDays(-3).startOfDay(Qt::LocalTime);
        const QDateTime to = day.addDays(3).startOfDay(Qt::LocalTime);
        // Points are sorted, so the window is one contiguous run.
        auto begin = std::lower_bound(points_.cbegin(), points_.cend(), from,
                                      [](const SeriesPoint& q, const QDateTime& t) { return q.date < t; });
        auto end = std::upper_bound(points_.cbegin(), points_.cend(), to,
                                    [](const QDateTime& t, const SeriesPoint& q) { return t < q.date; });
        double sum = 0.0;
        for (auto it = begin; it != end; ++it) sum += it->value;
        const auto count = std::distance(begin, end);
        out.append(SeriesPoint{p.date, sum / static_cast<double>(count)});
    }
    return out;
}

MeasurementSeries MeasurementSeries::within(const std::optional<QDateTime>& start, const QDateTime& end) const {
    QList<SeriesPoint> kept;
    for (const SeriesPoint& p : points_) {
        if (start && p.date < *start) continue;
        if (p.date > end) continue;
        kept.append(p);
    }
    return MeasurementSeries(std::move(kept));
}

}  // namespace tvl
