#pragma once

// A drawn human figure, seen from the front or from the back, whose ten body regions are shaded by how much work
// each received compared with the hardest-worked one. The live workout's muscle map and the reports show it with
// shares they work out themselves, each with its own front/back switch. The figure is drawn from fixed outlines in
// a shape space 100 units wide and 200 high (x to the right, y downward, midline at x = 50), keeps that 1 : 2
// shape at any size, names the region under the pointer with its share, and describes itself to screen readers.

#include <QColor>
#include <QList>
#include <QMap>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tvl {

enum class BodyView { front, back };

enum class BodyRegion { neck, chest, shoulders, arms, forearms, core, back, glutes, thighs, calves };

// The ten regions in their fixed order.
const QList<BodyRegion>& bodyRegions();
// The key callers match against the region keys of their muscle data ("neck" ... "calves").
QString bodyRegionKey(BodyRegion region);
// "Neck" ... "Calves".
QString bodyRegionLabel(BodyRegion region);
// The region whose key is exactly `key`, or none.
std::optional<BodyRegion> bodyRegionFromKey(const QString& key);

// Each region's work as a fraction of the hardest-worked region; an absent region counts as 0.
using BodyShares = QMap<BodyRegion, double>;

// A smooth closed outline through `points` (a closed uniform Catmull-Rom curve drawn as cubic Bézier segments).
QPainterPath smoothOutline(const QList<QPointF>& points);
// The same points mirrored across the midline (x becomes 100 − x), in reverse order, as a smooth outline.
QPainterPath mirroredOutline(const QList<QPointF>& points);

// The outline of the whole figure in shape space, the same for both views.
const QPainterPath& silhouetteFor();

struct BodyRegionShape {
    BodyRegion region;
    QPainterPath outline;
};
// The region outlines of one view in drawing order: ten on the front, nine on the back. Built once.
const QList<BodyRegionShape>& bodyRegionShapes(BodyView view);

// The region under `shapePoint` (in shape space) on `view`: the last shape in drawing order that contains it.
std::optional<BodyRegion> bodyRegionAt(BodyView view, const QPointF& shapePoint);

// The largest size of the figure's 1 : 2 shape inside `available`. An unbounded or NaN width counts as 200; then an
// unbounded or NaN height as twice the width.
QSizeF bodyMapFit(QSizeF available);

// The colour a region is filled with for `share`: clamped to 0..1 (NaN counts as 1); above 0 the base blended
// toward the accent by 0.25 + 0.75 × share, otherwise the base blended toward the outline colour by 0.45.
QColor bodyRegionFill(double share, const QColor& base, const QColor& accent, const QColor& outline);

// What a screen reader hears: the view, and up to three of the most worked regions with their shares in per cent.
QString bodyMapDescription(const BodyShares& shares, BodyView view);
// What the pointer shows over one region: its label and its share in per cent.
QString bodyRegionTip(BodyRegion region, const BodyShares& shares);

class BodyMap final : public QWidget {
    Q_OBJECT
public:
    explicit BodyMap(QWidget* parent = nullptr);

    void setShares(const BodyShares& shares);
    const BodyShares& shares() const { return shares_; }
    void setView(BodyView view);
    BodyView view() const { return view_; }
    // Called with the region under a click; without one the map ignores clicks.
    void setRegionTapHandler(std::function<void(BodyRegion)> onTap);

    // The rectangle the figure is painted in, centred in the widget.
    QRectF figureRect() const;
    // The region under a point of the widget, or none.
    std::optional<BodyRegion> regionAtPoint(const QPointF& widgetPoint) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width * 2; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void describe();

    BodyShares shares_;
    BodyView view_ = BodyView::front;
    std::function<void(BodyRegion)> onTap_;
};

}  // namespace tvl
