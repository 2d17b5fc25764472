#include "platform/ui/card.h"

#include "platform/ui/focus_visibility.h"
#include "platform/ui/click_tracker.h"
#include "platform/ui/state_layer.h"
#include "platform/ui/theme_host.h"

#include <QBoxLayout>
#include <QPainter>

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

void TvlCard::paintEvent(QPaintEvent*) {
    const TvlPalette& p = tvlPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so the 1-px border lands on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(warningBorder_ ? p.warning : accentBorder_ ? p.accent : p.border, 1));
    painter.setBrush(p.surface);
    painter.drawRoundedRect(box, radius, radius);
    const bool clickable = isClickable();
    if (clickable && isEnabled() && (clicks_->isHovered() || clicks_->isPressed())) {
        paintStateLayer(painter, box, radius, p.text, clicks_->isPressed() ? 0.10 : 0.05);
    }
    if (clickable && showsFocus(*this)) {
        paintFocusRing(painter, QRectF(rect()).adjusted(1, 1, -1, -1), radius - 0.5, p.accent);
    }
}

}  // namespace tvl
