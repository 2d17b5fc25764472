#include "platform/ui/card.h"

#include "platform/ui/focus_visibility.h"
#include "platform/ui/click_tracker.h"
#include "platform/ui/state_layer.h"
#include "platform/ui/theme_host.h"

#include <QBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tvl {

TvlCard::TvlCard(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("card"));
    setFrameShape(QFrame::NoFrame);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(padding_, padding_, padding_, padding_);
    layout_->setSpacing(8);
    clicks_ = new ClickTracker(this, [this] { Q_EMIT clicked(); });
    clicks_->setActive(false);
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void TvlCard::setPadding(int px) {
    padding_ = std::max(0, px);
    layout_->setContentsMargins(padding_, padding_, padding_, padding_);
}

void TvlCard::setClickable(bool clickable) {
    if (isClickable() == clickable) return;
    setFocusPolicy(clickable ? Qt::TabFocus : Qt::NoFocus);
    if (clickable) setCursor(Qt::PointingHandCursor);
    else unsetCursor();
    clicks_->setActive(clickable);
}

bool TvlCard::isClickable() const { return clicks_->isActive(); }

void TvlCard::setAccentBorder(bool accent) {
    if (accentBorder_ == accent) return;
    accentBorder_ = accent;
    update();
}

void TvlCard::setWarningBorder(bool warning) {
    if (warningBorder_ == warning) return;
    warningBorder_ = warning;
    update();
}

namespace {

// Paints a card's panel over `rect` (whole pixels): `surface` inside a 1-px `border` with round corners, as one
// antialiased rounded rectangle would.
void paintCardPanel(QPainter& painter, const QRect& rect, const QColor& border, const QColor& surface) {
    constexpr qreal radius = TvlCard::radius;
    // Half a pixel in, so the 1-px border lands on whole pixels.
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(border, 1));
    painter.setBrush(surface);
    // Rasterising the rounded outline costs in proportion to the rows it spans, and a card is painted whole on every
    // layout of its window. Between the bands that hold the corners the outline is two straight columns of border
    // around the surface: on whole device pixels and in opaque colours those are exactly what the outline gives
    // there, so only the corner bands are rasterised. Anywhere else (a scaled or fractional device, a see-through
    // colour) the whole outline is drawn.
    constexpr int band = TvlCard::radius + 1;
    const QTransform& device = painter.deviceTransform();
    const bool wholePixels = device.type() <= QTransform::TxTranslate && device.dx() == std::floor(device.dx()) &&
                             device.dy() == std::floor(device.dy());
    if (!wholePixels || border.alpha() != 255 || surface.alpha() != 255 || rect.height() <= 2 * band + 1 ||
        rect.width() <= 2 * band + 1) {
        painter.drawRoundedRect(box, radius, radius);
        return;
    }
    // Each band is cut from a panel only a little taller than two bands, with the same corners and sides in its
    // rows: the rasteriser walks every row an outline spans, clipped or not.
    const qreal shortHeight = std::min<qreal>(box.height(), 2 * band + 2);
    painter.save();
    painter.setClipRect(QRect(rect.left(), rect.top(), rect.width(), band), Qt::IntersectClip);
    painter.drawRoundedRect(QRectF(box.left(), box.top(), box.width(), shortHeight), radius, radius);
    painter.restore();
    painter.save();
    painter.setClipRect(QRect(rect.left(), rect.bottom() - band + 1, rect.width(), band), Qt::IntersectClip);
    painter.drawRoundedRect(QRectF(box.left(), box.bottom() - shortHeight, box.width(), shortHeight), radius, radius);
    painter.restore();
    const QRect middle(rect.left(), rect.top() + band, rect.width(), rect.height() - 2 * band);
    painter.fillRect(QRect(middle.left(), middle.top(), 1, middle.height()), border);
    painter.fillRect(QRect(middle.right(), middle.top(), 1, middle.height()), border);
    painter.fillRect(middle.adjusted(1, 0, -1, 0), surface);
}

}  // namespace

void TvlCard::paintEvent(QPaintEvent*) {
    const TvlPalette& p = tvlPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    paintCardPanel(painter, rect(), warningBorder_ ? p.warning : accentBorder_ ? p.accent : p.border, p.surface);
    const bool clickable = isClickable();
    if (clickable && isEnabled() && (clicks_->isHovered() || clicks_->isPressed())) {
        paintStateLayer(painter, box, radius, p.text, clicks_->isPressed() ? 0.10 : 0.05);
    }
    if (clickable && showsFocus(*this)) {
        paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), radius - 0.5, p.accent);
    }
}

}  // namespace tvl
