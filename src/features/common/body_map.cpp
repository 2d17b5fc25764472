/*
 * Turns lists of points into closed curves, keeps them as static shapes, and uses the same shapes
 * for painting and for finding the region under the pointer. A widget point goes through
 * figureRect into shape space and then to bodyRegionAt, the reverse of the transform paintEvent
 * sets up, so the two must change together. Shares feed three outputs: the fill colours, the
 * tooltip and the accessible description. The setters store a changed value, refresh the
 * description and request a repaint; nothing is drawn outside paintEvent.
 */
#include "features/common/body_map.h"

#include "platform/text/number_format.h"
#include "platform/ui/theme_host.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

// The ratio of these two must match the 1 : 2 fit in bodyMapFit; otherwise x and y would scale
// differently and the figure would look stretched.
constexpr double kShapeWidth = 100.0;
constexpr double kShapeHeight = 200.0;
// In shape units, so the line scales with the figure: at 130 pixels wide it is 0.65 pixels thick.
constexpr double kStrokeWidth = 0.5;

using Points = QList<QPointF>;

// Callers list only the half left of the midline. Uniting it with its mirror gives one path, so
// both limbs are filled and hit as one region.
QPainterPath pairOf(const Points& points) { return smoothOutline(points).united(mirroredOutline(points)); }

BodyRegionShape pair(BodyRegion region, const Points& points) { return {region, pairOf(points)}; }
BodyRegionShape single(BodyRegion region, const Points& points) { return {region, smoothOutline(points)}; }

// Order matters: later shapes are painted over earlier ones and also win in bodyRegionAt. A region
// may have several entries, as core and thighs do here, and all of them take the same share.
QList<BodyRegionShape> frontShapes() {
    using R = BodyRegion;
    return {
        pair(R::neck, {{46.5, 22.5}, {48.5, 23}, {50, 29.5}, {47.5, 29.5}}),
        pair(R::shoulders, {{40, 30}, {34, 32}, {30, 38}, {31, 45}, {36, 46}, {39, 38}}),
        pair(R::chest, {{49, 36}, {42, 35.5}, {37.5, 40}, {38.5, 48}, {45, 51}, {49, 48}}),
        pair(R::arms, {{35, 47}, {30, 47}, {28, 56}, {30, 63}, {34, 62}, {35, 55}}),
        pair(R::forearms, {{33, 66}, {28, 65}, {24, 78}, {23, 92}, {27, 93}, {31, 79}}),
        single(R::core, {{50, 53}, {45.5, 55}, {45, 66}, {46.5, 78}, {50, 81}, {53.5, 78}, {55, 66}, {54.5, 55}}),
        pair(R::core, {{44, 56}, {40.5, 59}, {40, 70}, {44, 76}, {45, 66}}),
        pair(R::thighs, {{48, 92}, {40, 94}, {38, 110}, {40, 128}, {45, 132}, {48, 116}}),
        pair(R::thighs, {{39, 96}, {36, 104}, {37, 120}, {40, 124}, {41, 108}}),
        pair(R::calves, {{45, 142}, {40, 143}, {38, 156}, {41, 168}, {45, 166}, {46, 154}}),
    };
}

QList<BodyRegionShape> backShapes() {
    using R = BodyRegion;
    // The upper back comes first so that the shoulders, which overlap its outer corners, are
    // painted over it and win there.
    return {
        single(R::back, {{50, 27}, {43, 29.5}, {35, 34}, {41, 39}, {50, 41}, {59, 39}, {65, 34}, {57, 29.5}}),
        pair(R::shoulders, {{39, 32}, {33, 34}, {30, 40}, {32, 46}, {37, 45}, {39, 38}}),
        pair(R::back, {{49, 42}, {39, 44}, {37, 54}, {41, 68}, {47, 72}, {49, 60}}),
        pair(R::back, {{48, 58}, {44, 60}, {43, 72}, {46, 80}, {48, 74}}),
        pair(R::arms, {{36, 47}, {30, 48}, {28, 57}, {31, 64}, {35, 62}, {36, 55}}),
        pair(R::forearms, {{33, 67}, {28, 66}, {24, 79}, {23, 92}, {27, 93}, {31, 80}}),
        pair(R::glutes, {{49, 82}, {41, 83}, {37, 92}, {40, 101}, {48, 100}, {49, 92}}),
        pair(R::thighs, {{48, 104}, {39, 105}, {37, 118}, {40, 132}, {46, 132}, {48, 118}}),
        pair(R::calves, {{46, 140}, {40, 141}, {38, 152}, {41, 166}, {46, 164}, {47, 150}}),
    };
}

// Mixes each channel, alpha included, in a straight line: t = 0 gives `from`, t = 1 gives `to`.
// Keep t within 0..1 so no channel leaves the range setRgbF accepts.
QColor blend(const QColor& from, const QColor& to, double t) {
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    QColor c;
    c.setRgbF(static_cast<float>(mix(from.redF(), to.redF())), static_cast<float>(mix(from.greenF(), to.greenF())),
              static_cast<float>(mix(from.blueF(), to.blueF())), static_cast<float>(mix(from.alphaF(), to.alphaF())));
    return c;
}

// Share × 100 rounded to a whole number, halves away from zero, as text.
QString perCent(double share) { return formatFixed(share * 100.0, 0); }

}  // namespace

const QList<BodyRegion>& bodyRegions() {
    using R = BodyRegion;
    // bodyRegionFromKey and bodyMapDescription walk this list, so a region left out could be
    // neither looked up nor described. Its order also settles ties in the description.
    static const QList<BodyRegion> all = {R::neck, R::chest, R::shoulders, R::arms,   R::forearms,
                                          R::core, R::back,  R::glutes,    R::thighs, R::calves};
    return all;
}

QString bodyRegionKey(BodyRegion region) {
    switch (region) {
        case BodyRegion::neck: return QStringLiteral("neck");
        case BodyRegion::chest: return QStringLiteral("chest");
        case BodyRegion::shoulders: return QStringLiteral("shoulders");
        case BodyRegion::arms: return QStringLiteral("arms");
        case BodyRegion::forearms: return QStringLiteral("forearms");
        case BodyRegion::core: return QStringLiteral("core");
        case BodyRegion::back: return QStringLiteral("back");
        case BodyRegion::glutes: return QStringLiteral("glutes");
        case BodyRegion::thighs: return QStringLiteral("thighs");
        case BodyRegion::calves: return QStringLiteral("calves");
    }
    // Reached only for a value that is none of the enumerators; bodyRegionLabel copes with the
    // empty text.
    return QString();
}

QString bodyRegionLabel(BodyRegion region) {
    QString key = bodyRegionKey(region);
    if (!key.isEmpty()) key[0] = key[0].toUpper();
    return key;
}

std::optional<BodyRegion> bodyRegionFromKey(const QString& key) {
    for (BodyRegion r : bodyRegions()) {
        // The comparison is case-sensitive: "neck" is found, the label "Neck" is not.
        if (bodyRegionKey(r) == key) return r;
    }
    return std::nullopt;
}

QPainterPath smoothOutline(const QList<QPointF>& points) {
    QPainterPath path;
    const qsizetype n = points.size();
    if (n == 0) return path;
    path.moveTo(points[0]);
    for (qsizetype i = 0; i < n; ++i) {
        // Adding n keeps the index from going negative, since -1 % n is -1 in C++: with n = 4 and
        // i = 0 this picks point 3.
        const QPointF& a = points[(i - 1 + n) % n];
        const QPointF& b = points[i];
        const QPointF& c = points[(i + 1) % n];
        const QPointF& d = points[(i + 2) % n];
        // The curve runs from b to c, and the neighbours a and d set its direction at each end.
        // For the silhouette's neck, i = 0 takes b = (45, 20) and c = (55, 20) with control points
        // near (46.8, 18.5) and (53.2, 18.5), so the edge bulges above both points.
        path.cubicTo(b + (c - a) / 6.0, c - (d - b) / 6.0, c);
    }
    path.closeSubpath();
    return path;
}

QPainterPath mirroredOutline(const QList<QPointF>& points) {
    QList<QPointF> mirrored;
    mirrored.reserve(points.size());
    // Mirroring alone would flip the direction in which the outline runs; reading the points
    // backwards restores it.
    for (auto it = points.crbegin(); it != points.crend(); ++it) mirrored.append({kShapeWidth - it->x(), it->y()});
    return smoothOutline(mirrored);
}

const QPainterPath& silhouetteFor() {
    static const QPainterPath silhouette = [] {
        // This half meets the midline at (50, 24) and (50, 100), where it merges with its mirror.
        QPainterPath body = pairOf({{50, 24},  {42, 28},  {31, 33},  {27, 44},  {25, 62},  {23, 84},  {21, 98},
                                    {19, 106}, {25, 107}, {30, 97},  {34, 80},  {37, 60},  {38, 47},  {39, 60},
                                    {38, 78},  {37, 92},  {38, 116}, {40, 138}, {39, 158}, {41, 178}, {38, 186},
                                    {48, 187}, {49, 150}, {50, 100}});
        QPainterPath head;
        head.addEllipse(QPointF(50, 14), 8.4, 8.4);
        const QPainterPath neck = smoothOutline({{45, 20}, {55, 20}, {56, 29}, {44, 29}});
        // United rather than drawn one by one, so no border lines show where head, neck and body
        // overlap.
        return body.united(head).united(neck);
    }();
    return silhouette;
}

const QList<BodyRegionShape>& bodyRegionShapes(BodyView view) {
    static const QList<BodyRegionShape> front = frontShapes();
    static const QList<BodyRegionShape> back = backShapes();
    return view == BodyView::front ? front : back;
}

std::optional<BodyRegion> bodyRegionAt(BodyView view, const QPointF& shapePoint) {
    const QList<BodyRegionShape>& shapes = bodyRegionShapes(view);
    // Searched from the end so the shape painted on top answers: on the back view (37, 34.5) lies
    // in both the upper back and a shoulder, and gives shoulders.
    for (auto it = shapes.crbegin(); it != shapes.crend(); ++it) {
        if (it->outline.contains(shapePoint)) return it->region;
    }
    return std::nullopt;
}

QSizeF bodyMapFit(QSizeF available) {
    double w = available.width();
    double h = available.height();
    if (!std::isfinite(w)) w = 200;
    if (!std::isfinite(h)) h = 2 * w;
    // Wider than 1 : 2 means the height is the limit: 300 × 260 gives 130 × 260, while 100 × 260
    // gives 100 × 200. A zero height gives an empty size.
    if (w / h > 0.5) return {h / 2, h};
    return {w, 2 * w};
}

QColor bodyRegionFill(double share, const QColor& base, const QColor& accent, const QColor& outline) {
    // NaN has to be caught first: std::clamp would hand it through, and the test below would then
    // treat it as no work.
    const double s = std::isnan(share) ? 1.0 : std::clamp(share, 0.0, 1.0);
    // Starting at 0.25 keeps even a tiny share apart from an unworked region: 0.01 blends by
    // 0.2575, and 1 gives the full accent.
    if (s > 0) return blend(base, accent, 0.25 + 0.75 * s);
    return blend(base, outline, 0.45);
}

QString bodyMapDescription(const BodyShares& shares, BodyView view) {
    QList<BodyRegion> worked;
    for (BodyRegion r : bodyRegions()) {
        // NaN fails this test as well, which keeps it out of the sort, where it would break the
        // ordering.
        if (shares.value(r, 0.0) > 0) worked.append(r);
    }
    // Stable, so equal shares keep the order of bodyRegions: chest is named before back.
    std::stable_sort(worked.begin(), worked.end(),
                     [&](BodyRegion a, BodyRegion b) { return shares.value(a) > shares.value(b); });
    const QString side = view == BodyView::front ? QStringLiteral("front") : QStringLiteral("back");
    QString text = QStringLiteral("Body map, ") + side + QStringLiteral(" view.");
    if (worked.isEmpty()) return text + QStringLiteral(" Nothing recorded in this period.");
    QStringList parts;
    // Chest at 1.0 and arms at 0.456 read "Most worked: Chest 100 per cent, Arms 46 per cent."
    // Regions are taken from the whole body, whichever view is shown.
    for (BodyRegion r : worked.mid(0, 3)) {
        parts.append(bodyRegionLabel(r) + QLatin1Char(' ') + perCent(shares.value(r)) + QStringLiteral(" per cent"));
    }
    return text + QStringLiteral(" Most worked: ") + parts.join(QStringLiteral(", ")) + QLatin1Char('.');
}

QString bodyRegionTip(BodyRegion region, const BodyShares& shares) {
    const double share = shares.value(region, 0.0);
    // Written as a negation so that NaN, like zero and negative shares, reads as nothing recorded.
    if (!(share > 0)) return bodyRegionLabel(region) + QStringLiteral(": nothing recorded");
    return bodyRegionLabel(region) + QStringLiteral(": ") + perCent(share) +
           QStringLiteral(" per cent of the most worked region");
}

// --- BodyMap ---------------------------------------------------------------------------------------------------

BodyMap::BodyMap(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bodyMap"));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Colours are looked up on each paint, so a repaint is all a theme change needs.
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
    // Gives the map its accessible name before any shares arrive.
    describe();
}

void BodyMap::setShares(const BodyShares& shares) {
    if (shares == shares_) return;
    shares_ = shares;
    describe();
    update();
}

void BodyMap::setView(BodyView view) {
    if (view == view_) return;
    view_ = view;
    describe();
    update();
}

// An empty function turns taps off again.
void BodyMap::setRegionTapHandler(std::function<void(BodyRegion)> onTap) { onTap_ = std::move(onTap); }

QRectF BodyMap::figureRect() const {
    const QSizeF size = bodyMapFit(QSizeF(width(), height()));
    // A 300 × 260 widget gets a 130 × 260 figure starting at x = 85.
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

std::optional<BodyRegion> BodyMap::regionAtPoint(const QPointF& widgetPoint) const {
    const QRectF figure = figureRect();
    // A collapsed widget has no figure, and the divisions below would be by zero.
    if (figure.width() <= 0 || figure.height() <= 0) return std::nullopt;
    // With that 130 × 260 figure at x = 85, widget point (150, 26) becomes shape point (50, 20).
    const QPointF shape((widgetPoint.x() - figure.left()) / figure.width() * kShapeWidth,
                        (widgetPoint.y() - figure.top()) / figure.height() * kShapeHeight);
    return bodyRegionAt(view_, shape);
}

QSize BodyMap::sizeHint() const { return {130, 260}; }
QSize BodyMap::minimumSizeHint() const { return {50, 100}; }

void BodyMap::paintEvent(QPaintEvent*) {
    const TvlPalette& palette = tvlPalette();
    const QColor base = palette.surfaceSunken;
    const QColor outline = palette.border;
    const QColor accent = palette.accent;
    const QRectF figure = figureRect();

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Translate before scaling, so the offset stays in widget pixels instead of being scaled too.
    p.translate(figure.topLeft());
    p.scale(figure.width() / kShapeWidth, figure.height() / kShapeHeight);
    QPen pen(outline, kStrokeWidth);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(base);
    // The silhouette goes first as the background; the regions are painted over it.
    p.drawPath(silhouetteFor());
    for (const BodyRegionShape& shape : bodyRegionShapes(view_)) {
        p.setBrush(bodyRegionFill(shares_.value(shape.region, 0.0), base, accent, outline));
        p.drawPath(shape.outline);
    }
}

bool BodyMap::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<BodyRegion> region = regionAtPoint(help->pos())) {
            QToolTip::showText(help->globalPos(), bodyRegionTip(*region, shares_), this);
        } else {
            QToolTip::hideText();
            // Off the regions the old tip is hidden, and ignoring the event lets a parent widget
            // offer its own.
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void BodyMap::mouseReleaseEvent(QMouseEvent* event) {
    if (onTap_ && event->button() == Qt::LeftButton) {
        // The release position alone decides the region; a release beside every region calls
        // nothing.
        if (const std::optional<BodyRegion> region = regionAtPoint(event->position())) onTap_(*region);
    }
    QWidget::mouseReleaseEvent(event);
}

void BodyMap::describe() {
    const QString text = bodyMapDescription(shares_, view_);
    // Different shares can round to the same text, such as 0.501 and 0.502, and then no name
    // change is announced.
    if (accessibleName() == text) return;
    setAccessibleName(text);
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

}  // namespace tvl
