/*
 * Paints a rounded placeholder bar at a fixed height, over a share of whatever width the layout
 * gives it. The theme signal only triggers a repaint, since the colour is read while painting and
 * the size does not depend on the theme.
 */
#include "platform/ui/skeleton.h"

#include "platform/ui/theme_host.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tvl {

SkeletonBar::SkeletonBar(int height, double widthShare, QWidget* parent)
    : QWidget(parent), height_(std::max(1, height)), widthShare_(std::clamp(widthShare, 0.0, 1.0)) {
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Loading"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(height_);
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
}

QSize SkeletonBar::sizeHint() const { return {160, height_}; }

QSize SkeletonBar::minimumSizeHint() const { return {16, height_}; }

void SkeletonBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The bar is at least as wide as it is tall, but no wider than the widget: at height 12 a
    // share worth 4 px is drawn 12 wide, or 8 in an 8-px widget.
    const qreal width = std::max<qreal>(height_, rect().width() * widthShare_);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(0, 0, std::min<qreal>(width, rect().width()), height_), radius, radius);
    p.fillPath(bar, tvlPalette().surfaceSunken);
}

}  // namespace tvl
