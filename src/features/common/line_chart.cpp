/*
 * Turns measurement readings into two widgets: an interactive chart with axes, an optional band,
 * an average curve and a read-out, and a small line without axes. The helpers in `chart` choose
 * tick steps, word the labels and thin out points, and both widgets draw on them. In the chart,
 * setData keeps the previous data beside the new, the animation moves progress_ from 0 to 1, and
 * paintChart blends the two into a Frame whose day and value coordinates map() turns into pixels.
 * Pointer, keyboard and focus events all go through setActiveSpot, which keeps the read-out, the
 * accessible description and the signal in step.
 */
#include "features/common/line_chart.h"

#include "domain/time/date_range.h"
#include "platform/text/number_format.h"
#include "platform/ui/focus_visibility.h"
#include "platform/ui/motion.h"
#include "platform/ui/theme_host.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tvl {

namespace {

// Must stay in ascending order, because valueStep takes the first entry that is large enough.
constexpr double kSteps[] = {0.1, 0.2, 0.5, 1, 2, 2.5, 5, 10, 20, 25, 50, 100, 200, 500, 1000};
constexpr double kAverageSmoothness = 0.2;
constexpr double kDotRadius = 2.5;
constexpr double kHoverReach = 24.0;  // how far from a spot (horizontally) the pointer still reads it
constexpr int kPlotPad = 8;           // room above the top grid line and right of the last day

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Blends two lists point by point, so it needs equal lengths. With different lengths there is no
// pairing and the target is returned at once; the average can jump this way while the spots, whose
// count matched, still glide.
QList<QPointF> lerpPoints(const QList<QPointF>& from, const QList<QPointF>& to, double t) {
    if (from.size() != to.size() || t >= 1.0) return to;
    QList<QPointF> out;
    out.reserve(to.size());
    for (qsizetype i = 0; i < to.size(); ++i)
        out.append(QPointF(lerp(from[i].x(), to[i].x(), t), lerp(from[i].y(), to[i].y(), t)));
    return out;
}

// A curve through `pts` whose control points lie a fifth of the neighbours' distance along the tangent, held
// between the two ends' heights so the curve never swings above or below the points it joins.
QPainterPath smoothPath(const QList<QPointF>& pts) {
    QPainterPath path;
    if (pts.isEmpty()) return path;
    path.moveTo(pts.first());
    for (qsizetype i = 0; i + 1 < pts.size(); ++i) {
        const QPointF p0 = pts[i], p1 = pts[i + 1];
        // The first and last segments have no neighbour on one side, so their own end point stands
        // in for it and the curve leaves or arrives along the segment itself.
        const QPointF before = i > 0 ? pts[i - 1] : p0;
        const QPointF after = i + 2 < pts.size() ? pts[i + 2] : p1;
        QPointF c1 = p0 + (p1 - before) * kAverageSmoothness;
        QPointF c2 = p1 - (after - p0) * kAverageSmoothness;
        const double lo = std::min(p0.y(), p1.y()), hi = std::max(p0.y(), p1.y());
        // For points (0,0), (10,10), (20,10), the second segment starts with c1 = (10,10) +
        // (20,10) * 0.2 = (14,12). Both of its ends are at height 10, so the clamp brings c1 down
        // to (14,10) and the flat stretch stays flat.
        c1.setY(std::clamp(c1.y(), lo, hi));
        c2.setY(std::clamp(c2.y(), lo, hi));
        path.cubicTo(c1, c2, p1);
    }
    return path;
}

// The heights a line through `pts` (ordered by x) reaches in each pixel column from `left`: from the highest to the
// lowest point (lo > hi where the line does not pass). Once the points are closer than a pixel, filling each column
// between them (widened by half a pen) looks like stroking the line and costs a fraction of the stroke, whose
// near-vertical zigzags the rasterizer would otherwise trace one by one; each column is its own rectangle, as one
// outline as wide as the chart makes the rasterizer sort every crossing of a row against the others.
struct ColumnReach {
    QList<double> lo, hi;
};

ColumnReach columnReach(const QList<QPointF>& pts, double left, int columns) {
    // Starting from +infinity and -infinity lets the first reach() of a column set both ends, and
    // leaves lo > hi in a column that was not touched, which is how the callers recognise a gap.
    ColumnReach r{QList<double>(columns, std::numeric_limits<double>::infinity()),
                  QList<double>(columns, -std::numeric_limits<double>::infinity())};
    // The clamp matters at the right edge: a point exactly at left + columns would otherwise index
    // one past the last column.
    const auto column = [&](double x) { return std::clamp(static_cast<int>(std::floor(x - left)), 0, columns - 1); };
    const auto reach = [&](int c, double y) {
        r.lo[c] = std::min(r.lo[c], y);
        r.hi[c] = std::max(r.hi[c], y);
    };
    for (qsizetype i = 0; i < pts.size(); ++i) {
        const QPointF a = pts[i];
        reach(column(a.x()), a.y());
        if (i + 1 == pts.size()) break;
        const QPointF b = pts[i + 1];
        const int ca = column(a.x()), cb = column(b.x());
        // A segment that crosses column edges reaches each column it passes between its ends' heights there.
        for (int c = ca + 1; c <= cb; ++c) {
            // The crossing height belongs to the columns on both sides of the edge, so neighbours
            // meet without a gap. With left = 0, a segment from (0.5,10) to (2.5,30) crosses x = 1
            // at 15 and x = 2 at 25, which gives column 0 the reach 10 to 15, column 1 15 to 25
            // and column 2 25 to 30.
            const double x = left + c;
            const double t = b.x() > a.x() ? std::clamp((x - a.x()) / (b.x() - a.x()), 0.0, 1.0) : 1.0;
            const double y = a.y() + (b.y() - a.y()) * t;
            reach(c - 1, y);
            reach(c, y);
        }
    }
    return r;
}

// Fills each column the line passes from half a pen above its highest point to half a pen below its lowest, snapped
// to whole pixels, in one call.
void fillCoveredBand(QPainter& p, const ColumnReach& r, double left, double halfPen, const QColor& colour) {
    QList<QRect> rects;
    rects.reserve(r.lo.size());
    const int x0 = static_cast<int>(std::lround(left));
    for (qsizetype c = 0; c < r.lo.size(); ++c) {
        if (r.lo[c] > r.hi[c]) continue;
        const int y0 = static_cast<int>(std::lround(r.lo[c] - halfPen));
        const int y1 = static_cast<int>(std::lround(r.hi[c] + halfPen));
        // A rectangle is at least one pixel tall, so a flat stretch cannot vanish through
        // rounding. For lo = 10, hi = 12 and half a pen of 1 it runs from 9 to 13, four pixels.
        // The rectangles do not overlap, so a translucent colour stays even across the band.
        rects.append(QRect(x0 + static_cast<int>(c), y0, 1, std::max(1, y1 - y0)));
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRects(rects.constData(), static_cast<int>(rects.size()));
    p.restore();
}

}  // namespace

namespace chart {

// Aims at about four intervals over the span and rounds the step up to a value from kSteps. A span
// of 7 gives 1.75 and so a step of 2; a span of 8000 gives 2000, which is beyond the table and
// used as it is.
double valueStep(double bottom, double top) {
    const double span = std::abs(top - bottom);
    // Written as a negation so that a NaN span ends here too, along with a span of zero.
    if (!(span > 0)) return 1;
    const double raw = span / 4;
    for (double step : kSteps)
        if (step >= raw) return step;
    return raw;
}

// A quarter of the range, but at least one day, so that neighbouring labels do not repeat a date.
// For lastX = 10 the step is 2.5, and dayFor rounds the ticks 0, 2.5, 5, 7.5, 10 to days 0, 3, 5,
// 8, 10.
double dayStep(double lastX) {
    if (!(lastX > 0)) return 1;
    return std::max(lastX / 4, 1.0);
}

// Lists the multiples of `step` within [low, high], not steps counted from `low`: 2 to 9 by 2
// gives 2, 4, 6, 8. Bad input (a step that is not positive, an infinite or NaN bound, a reversed
// range) gives an empty list.
QList<double> ticks(double low, double high, double step) {
    QList<double> out;
    if (!(step > 0) || !std::isfinite(low) || !std::isfinite(high) || high < low) return out;
    // A bound that is a multiple of the step but came out a hair off through rounding still gets
    // its tick.
    const double tolerance = step * 1e-9;
    const double first = std::ceil((low - tolerance) / step);
    // The cap bounds the work when the step is tiny against the range. Multiplying afresh for each
    // tick, instead of adding the step again and again, keeps rounding errors from piling up.
    for (int i = 0; i < 1000; ++i) {
        const double v = (first + i) * step;
        if (v > high + tolerance) break;
        out.append(v);
    }
    return out;
}

QString axisNumber(int decimals, double value) {
    QString text = formatFixed(value, std::max(decimals, 0));
    // Strips a lone zero decimal, so "80.0" reads "80". A text such as "80.00" does not end in
    // ".0" and keeps its decimals.
    if (text.endsWith(QLatin1String(".0"))) text.chop(2);
    return text;
}

QDate dayFor(QDate first, double days) { return first.addDays(std::llround(days)); }

QString dayLabel(QDate day) { return shortDate(day); }

QString longDayLabel(QDate day) { return shortDate(day) + QLatin1Char(' ') + QString::number(day.year()); }

// Whole local days counted from the first point, so readings taken on the same day share one x
// whatever their time of day.
QList<double> dayPositions(const MeasurementSeries& series) {
    QList<double> out;
    if (series.isEmpty()) return out;
    const qint64 first = localDayNumber(series.points().first().date);
    out.reserve(series.size());
    for (const SeriesPoint& p : series.points()) out.append(static_cast<double>(localDayNumber(p.date) - first));
    return out;
}

// Returns the indexes of the points worth drawing: the first, the last, and the lowest and highest
// of each pixel column, so that peaks survive. It works in one pass and expects points ordered by
// x. With 2 columns over x 0 to 10 and points (0,5), (1,1), (2,9), (3,4), (6,3), (7,3), it keeps
// 0, 1, 2, 4, 5 and drops only index 3.
QList<int> thinIndexes(const QList<QPointF>& points, double minX, double maxX, int columns) {
    QList<int> kept;
    const qsizetype n = points.size();
    // At two points per column or fewer there is nothing to gain, so all are kept. An empty x
    // range also ends here, before it can become a divisor below.
    if (columns <= 0 || n <= 2 * static_cast<qsizetype>(columns) || !(maxX > minX)) {
        kept.reserve(n);
        for (qsizetype i = 0; i < n; ++i) kept.append(static_cast<int>(i));
        return kept;
    }
    kept.reserve(2 * columns + 2);
    // Accepts rising indexes only. This drops the repeats that arise when a column's lowest and
    // highest are the same point, or when the first or last point is also an extreme.
    const auto keep = [&kept](int i) {
        if (kept.isEmpty() || kept.last() < i) kept.append(i);
    };
    const double width = maxX - minX;
    int column = -1, low = 0, high = 0;
    const auto flush = [&] {
        if (column < 0) return;
        // The two extremes go in by index, not by height, so the thinned line still runs from left
        // to right.
        keep(std::min(low, high));
        keep(std::max(low, high));
    };
    keep(0);
    for (qsizetype i = 0; i < n; ++i) {
        const int c = std::clamp(static_cast<int>((points[i].x() - minX) / width * columns), 0, columns - 1);
        const int idx = static_cast<int>(i);
        if (c != column) {
            flush();
            column = c;
            low = high = idx;
            continue;
        }
        if (points[i].y() < points[low].y()) low = idx;
        if (points[i].y() > points[high].y()) high = idx;
    }
    // The loop flushes a column when the next one begins, so the last column has to be flushed
    // here.
    flush();
    keep(static_cast<int>(n - 1));
    return kept;
}

QList<QPointF> thin(const QList<QPointF>& points, double minX, double maxX, int columns) {
    const QList<int> kept = thinIndexes(points, minX, maxX, columns);
    if (kept.size() == points.size()) return points;
    QList<QPointF> out;
    out.reserve(kept.size());
    for (int i : kept) out.append(points[i]);
    return out;
}

}  // namespace chart

// --- LineChart ------------------------------------------------------------------------------------------------

// What one paint works from: the plot box and the data as far as the animation has come.
struct LineChart::Frame {
    // The plot box is in pixels, while the fields below are in data units: days since the first
    // day for x and the measured value for y. map() joins the two.
    QRectF plot;
    double bottom = 0, top = 1, lastX = 1;
    QList<QPointF> spots, average;
};

LineChart::LineChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("lineChart"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Chart"));
    // paintChart uses progress_ directly as its blending factor, so the easing set here is the
    // motion that is seen.
    animation_.setEasingCurve(QEasingCurve::Linear);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toDouble();
        update();
    });
    // Colours and fonts are fetched anew in paintChart, so a repaint is enough to take on a
    // changed theme.
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
}

LineChart::~LineChart() = default;

void LineChart::setData(LineChartData data) {
    // Equal data changes nothing, so a refresh with the same readings neither restarts the
    // animation nor disturbs the active spot.
    if (data == data_) return;
    const bool first = data_.spots.isEmpty();
    from_ = data_;
    data_ = std::move(data);
    // An index past the end of the new list would point at no reading. One that still fits is
    // kept, though it may now stand for another reading, which is why describe() runs again below.
    if (active_ && *active_ >= data_.spots.size()) active_.reset();
    progress_ = 1.0;
    // Movement needs a partner for each spot. The first data, or data with another number of
    // spots, appears in its final place because progress_ stays at 1.
    if (!first && from_.spots.size() == data_.spots.size()) {
        progress_ = 0.0;
        Motion::animate(animation_, 0.0, 1.0, kAnimationMs);
    }
    describe();
    update();
}

// Uses the same margins as the box in paintChart, so that hit tests agree with what is drawn into
// the widget's own rect. Change the two together. The minimum of 1 keeps the box from turning
// inside out in a tiny widget.
QRectF LineChart::plotRect() const {
    return QRectF(kLeftAxisWidth, kPlotPad, std::max(1, width() - kLeftAxisWidth - kPlotPad),
                  std::max(1, height() - kPlotPad - kBottomAxisHeight));
}

// Pixel y grows downwards, so the height is subtracted from the plot's bottom. With a scale of 70
// to 80 in a plot 100 pixels high, 75 lies 50 pixels above the bottom. With a scale of no height
// values sit at mid-plot, and with lastX = 0 the first day sits at the left edge.
QPointF LineChart::map(const Frame& f, QPointF spot) const {
    const double x = f.plot.left() + spot.x() / (f.lastX > 0 ? f.lastX : 1) * f.plot.width();
    const double span = f.top - f.bottom;
    const double y = span > 0 ? f.plot.bottom() - (spot.y() - f.bottom) / span * f.plot.height() : f.plot.center().y();
    return {x, y};
}

// Gives the final position from data_, not the one an animation is passing through. An index out
// of range gives a null point.
QPointF LineChart::spotPosition(int index) const {
    Frame f{plotRect(), data_.bottom, data_.top, data_.lastX, {}, {}};
    if (index < 0 || index >= data_.spots.size()) return {};
    return map(f, data_.spots[index]);
}

// Value and unit, a line break, then the day. The break is relied on elsewhere: paintChart splits
// the text there to measure it, and describe() turns it into a comma.
QString LineChart::readOut(int index) const {
    if (index < 0 || index >= data_.spots.size()) return {};
    const QPointF s = data_.spots[index];
    QString value = chart::axisNumber(data_.decimals, s.y());
    if (!data_.unitLabel.isEmpty()) value += QLatin1Char(' ') + data_.unitLabel;
    return value + QLatin1Char('\n') + chart::longDayLabel(chart::dayFor(data_.firstDay, s.x()));
}

void LineChart::setActiveSpot(std::optional<int> index) {
    // An index out of range counts as no spot, so callers need not check it first. The comparison
    // after this keeps the signal and the repaint to real changes, which matters as the pointer
    // calls this on each move.
    if (index && (*index < 0 || *index >= data_.spots.size())) index.reset();
    if (index == active_) return;
    active_ = index;
    describe();
    update();
    Q_EMIT activeSpotChanged();
}

void LineChart::describe() {
    setAccessibleDescription(active_ ? readOut(*active_).replace(QLatin1Char('\n'), QLatin1String(", ")) : QString());
}

void LineChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintChart(p, rect());
}

// Paints into any rect through any painter, laying out from `rect` instead of the widget's size.
// Later layers cover earlier ones: grid and labels, target band, average, area and line, dots,
// read-out.
void LineChart::paintChart(QPainter& p, const QRectF& rect) const {
    const TvlPalette& pal = tvlPalette();
    const QFont labelFont = ThemeHost::instance().font(tvlText().labelSmall);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(rect.topLeft());

    Frame f;
    f.plot = QRectF(kLeftAxisWidth, kPlotPad, std::max(1.0, rect.width() - kLeftAxisWidth - kPlotPad),
                    std::max(1.0, rect.height() - kPlotPad - kBottomAxisHeight));
    const double t = std::clamp(progress_, 0.0, 1.0);
    // progress_ alone is not enough: blending also needs both lists of spots to be equally long.
    const bool moving = t < 1.0 && from_.spots.size() == data_.spots.size();
    f.bottom = moving ? lerp(from_.bottom, data_.bottom, t) : data_.bottom;
    f.top = moving ? lerp(from_.top, data_.top, t) : data_.top;
    f.lastX = moving ? lerp(from_.lastX, data_.lastX, t) : data_.lastX;
    f.spots = moving ? lerpPoints(from_.spots, data_.spots, t) : data_.spots;
    f.average = moving ? lerpPoints(from_.average, data_.average, t) : data_.average;

    // Grid and value labels.
    const double step = chart::valueStep(f.bottom, f.top);
    p.setFont(labelFont);
    const QFontMetricsF fm(labelFont);
    for (double v : chart::ticks(std::min(f.bottom, f.top), std::max(f.bottom, f.top), step)) {
        const double y = map(f, QPointF(0, v)).y();
        p.setPen(QPen(pal.border, 1));
        p.drawLine(QPointF(f.plot.left(), y), QPointF(f.plot.right(), y));
        p.setPen(pal.textMuted);
        const QRectF box(0, y - fm.height() / 2, kLeftAxisWidth - 6, fm.height());
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, chart::axisNumber(data_.decimals, v));
    }

    // Day labels, kept inside the chart's width at both ends.
    const double dayEvery = chart::dayStep(f.lastX);
    for (double d : chart::ticks(0, std::max(f.lastX, 0.0), dayEvery)) {
        const QString text = chart::dayLabel(chart::dayFor(data_.firstDay, d));
        const double w = fm.horizontalAdvance(text) + 2;
        const double cx = map(f, QPointF(d, f.bottom)).x();
        const double left = std::clamp(cx - w / 2, 0.0, std::max(0.0, rect.width() - w));
        p.setPen(pal.textMuted);
        p.drawText(QRectF(left, f.plot.bottom() + 4, w, kBottomAxisHeight - 4), Qt::AlignHCenter | Qt::AlignTop, text);
    }

    // Wider than the plot by a dot's radius and one pixel, so that dots on the edge of the plot
    // are drawn whole.
    p.setClipRect(f.plot.adjusted(-kDotRadius - 1, -kDotRadius - 1, kDotRadius + 1, kDotRadius + 1));

    if (data_.targetBand) {
        const double y1 = map(f, QPointF(0, data_.targetBand->first)).y();
        const double y2 = map(f, QPointF(0, data_.targetBand->second)).y();
        // At least one pixel tall, so a band whose two limits coincide still shows as a line; the
        // part outside the plot is cut off below.
        QRectF band(f.plot.left(), std::min(y1, y2), f.plot.width(), std::max(1.0, std::abs(y2 - y1)));
        p.fillRect(band & f.plot, withAlpha(pal.success, 0.14));
    }

    // More points than pixel columns: each line is drawn as the band it covers, the area under the readings from
    // one point per column's extremes (its top edge lies under the line, so it needs no antialiasing).
    const int columns = std::max(1, static_cast<int>(std::ceil(f.plot.width())));
    const auto mapped = [&](const QList<QPointF>& spots) {
        QList<QPointF> out;
        out.reserve(spots.size());
        for (const QPointF& s : spots) out.append(map(f, s));
        return out;
    };
    const auto dense = [columns](const QList<QPointF>& pts) { return pts.size() > columns; };

    if (!f.average.isEmpty()) {
        const QList<QPointF> average = mapped(f.average);
        const QColor colour = withAlpha(pal.accent, 0.18);
        if (dense(average)) {
            // Half a pen of 3 matches the 6 pixel pen of the other branch, so the average keeps
            // its thickness when the drawing method changes.
            fillCoveredBand(p, columnReach(average, f.plot.left(), columns), f.plot.left(), 3, colour);
        } else {
            QPen pen(colour, 6);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPath(smoothPath(average));
        }
    }

    const QList<QPointF> all = mapped(f.spots);
    if (all.size() >= 2) {
        const QColor areaColour = withAlpha(pal.accent, 0.08);
        if (dense(all)) {
            // The area lies under the band, which covers each column's own spread of readings.
            const ColumnReach reach = columnReach(all, f.plot.left(), columns);
            // One point per column makes an outline that each row crosses only where the line does.
            QPolygonF area;
            area.reserve(columns + 2);
            for (int c = 0; c < columns; ++c) {
                // In pixels the larger y is the lower one, so `hi` is the line's lower edge.
                // Columns the line does not pass are left out; at least one is reached, as there
                // are two points or more, so first() and last() below are valid.
                if (reach.lo[c] <= reach.hi[c]) area.append(QPointF(f.plot.left() + c + 0.5, reach.hi[c]));
            }
            // Two corners on the plot's bottom, right then left, close the outline into the area
            // beneath the line.
            area.append(QPointF(area.last().x(), f.plot.bottom()));
            area.append(QPointF(area.first().x(), f.plot.bottom()));
            p.setPen(Qt::NoPen);
            p.setBrush(areaColour);
            p.setRenderHint(QPainter::Antialiasing, false);
            p.drawPolygon(area);
            p.setRenderHint(QPainter::Antialiasing, true);
            fillCoveredBand(p, reach, f.plot.left(), 1, pal.accent);
        } else {
            const QList<QPointF> line = chart::thin(all, f.plot.left(), f.plot.right(), columns);
            QPolygonF area(line);
            area.append(QPointF(line.last().x(), f.plot.bottom()));
            area.append(QPointF(line.first().x(), f.plot.bottom()));
            p.setPen(Qt::NoPen);
            p.setBrush(areaColour);
            p.drawPolygon(area);
            QPen pen(pal.accent, 2);
            pen.setJoinStyle(Qt::RoundJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(line.constData(), static_cast<int>(line.size()));
        }
    }
    if (data_.dots) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.accent);
        for (const QPointF& s : f.spots) p.drawEllipse(map(f, s), kDotRadius, kDotRadius);
    }

    // The read-out of the active spot.
    if (active_ && *active_ < f.spots.size()) {
        const QPointF at = map(f, f.spots[*active_]);
        // The read-out may reach beyond the plot, over the axes, so the clip has to go first.
        p.setClipping(false);
        p.setPen(QPen(pal.surface, 2));
        p.setBrush(pal.accent);
        p.drawEllipse(at, kDotRadius + 2, kDotRadius + 2);
        const QStringList lines = readOut(*active_).split(QLatin1Char('\n'));
        double w = 0;
        for (const QString& l : lines) w = std::max(w, fm.horizontalAdvance(l));
        const double pad = 8;
        const QSizeF size(w + 2 * pad, fm.height() * lines.size() + 2 * pad - 2);
        // Centred on the spot but held within the chart: a box 100 wide around x = 20 would start
        // at -30 and is moved to 0.
        double x = std::clamp(at.x() - size.width() / 2, 0.0, std::max(0.0, rect.width() - size.width()));
        double y = at.y() - size.height() - 10;
        // No room above, so the box goes below the spot: with the spot at y = 30 and a box 40
        // high, y would be -20 and becomes 40.
        if (y < 0) y = at.y() + 10;
        const QRectF box(QPointF(x, y), size);
        p.setPen(QPen(pal.border, 1));
        p.setBrush(pal.surfaceRaised);
        // Half a pixel inwards puts the one pixel border on pixel centres, where it is drawn
        // sharp.
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.setPen(pal.text);
        p.drawText(box.adjusted(pad, pad - 1, -pad, -pad), Qt::AlignHCenter | Qt::AlignTop,
                   lines.join(QLatin1Char('\n')));
    }
    p.restore();
}

// Measures horizontal distance only, so the pointer can be at any height. Positions come from
// data_, the final layout, even while an animation runs.
std::optional<int> LineChart::spotNear(const QPoint& pos) const {
    if (data_.spots.isEmpty()) return std::nullopt;
    std::optional<int> best;
    double bestDistance = kHoverReach;
    const Frame f{plotRect(), data_.bottom, data_.top, data_.lastX, {}, {}};
    for (qsizetype i = 0; i < data_.spots.size(); ++i) {
        const double d = std::abs(map(f, data_.spots[i]).x() - pos.x());
        // Equal distances go to the later spot, so of several readings on one day the last in the
        // list is read.
        if (d <= bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void LineChart::mouseMoveEvent(QMouseEvent* event) {
    setActiveSpot(spotNear(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void LineChart::leaveEvent(QEvent* event) {
    // With the focus here the read-out belongs to the keyboard as well, so it stays when the
    // pointer leaves.
    if (!hasFocus()) setActiveSpot(std::nullopt);
    QWidget::leaveEvent(event);
}

void LineChart::keyPressEvent(QKeyEvent* event) {
    const int n = static_cast<int>(data_.spots.size());
    if (n == 0) return QWidget::keyPressEvent(event);
    // With no active spot, -1 makes Right start at the first reading, while Left starts at the
    // last.
    const int current = active_.value_or(-1);
    switch (event->key()) {
    case Qt::Key_Right: setActiveSpot(std::min(current + 1, n - 1)); break;
    case Qt::Key_Left: setActiveSpot(current < 0 ? n - 1 : std::max(current - 1, 0)); break;
    case Qt::Key_Home: setActiveSpot(0); break;
    case Qt::Key_End: setActiveSpot(n - 1); break;
    case Qt::Key_Escape:
        // With nothing to dismiss, Escape is passed on, so that a parent can use it.
        if (!active_) return QWidget::keyPressEvent(event);
        setActiveSpot(std::nullopt);
        break;
    default: return QWidget::keyPressEvent(event);
    }
    event->accept();
}

void LineChart::focusInEvent(QFocusEvent* event) {
    // Arriving from the keyboard shows the newest reading, so the arrows have somewhere to start.
    if (!active_ && lastInputWasKeyboard() && !data_.spots.isEmpty())
        setActiveSpot(static_cast<int>(data_.spots.size()) - 1);
    QWidget::focusInEvent(event);
}

// Clears the read-out even with the pointer still over the chart; the next mouse move brings it
// back.
void LineChart::focusOutEvent(QFocusEvent* event) {
    setActiveSpot(std::nullopt);
    QWidget::focusOutEvent(event);
}

// --- Sparkline -------------------------------------------------------------------------------------------------

Sparkline::Sparkline(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sparkline"));
    // Clicks and hover go through to the widget beneath, so the line does not block a parent that
    // reacts to them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Sparkline::setSeries(const MeasurementSeries& series, const QColor& line, const QColor& flat) {
    if (line == line_ && flat == flat_ && series.points() == series_.points()) return;
    series_ = series;
    line_ = line;
    flat_ = flat;
    update();
}

void Sparkline::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, size(), series_, line_, flat_);
}

// Draws from its arguments alone, without the widget's members. Fewer than two readings make no
// line, so a level stroke in the `flat` colour takes its place.
void Sparkline::paint(QPainter& p, QSizeF size, const MeasurementSeries& series, const QColor& line,
                      const QColor& flat) {
    const double w = size.width(), h = size.height();
    if (!(w > 0) || !(h > 0)) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    if (series.size() < 2) {
        QPen pen(flat, 1);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawLine(QPointF(0, h / 2), QPointF(w, h / 2));
        p.restore();
        return;
    }
    const QList<double> xs = chart::dayPositions(series);
    const double lastX = xs.last();
    const auto [low, high] = series.axisBounds();
    const double span = high - low;
    QList<QPointF> pts;
    pts.reserve(xs.size());
    for (qsizetype i = 0; i < xs.size(); ++i) {
        // When all readings fall on one day there is no width to spread them over, so they go in
        // the middle.
        const double x = lastX > 0 ? w * (xs[i] / lastX) : w * 0.5;
        const double v = series.points()[i].value;
        const double y = span != 0 ? h - (v - low) / span * h : h / 2;
        // Keeps points a pixel inside the edges so that the stroke is not cut off. The inner
        // std::max keeps the upper limit from falling below the lower one, which std::clamp does
        // not allow.
        pts.append(QPointF(std::clamp(x, 1.0, std::max(1.0, w - 1)), std::clamp(y, 1.0, std::max(1.0, h - 1))));
    }
    const QList<QPointF> drawn = chart::thin(pts, 0, w, static_cast<int>(std::ceil(w)));
    QPen pen(line, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.drawPolyline(drawn.constData(), static_cast<int>(drawn.size()));
    p.setPen(Qt::NoPen);
    p.setBrush(line);
    p.drawEllipse(pts.last(), 2, 2);
    p.restore();
}

}  // namespace tvl
