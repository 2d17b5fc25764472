#include "platform/ui/icon_button.h"

#include "platform/ui/focus_visibility.h"
#include "platform/ui/click_tracker.h"
#include "platform/ui/theme_host.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>

#include <algorithm>

namespace tvl {

IconButton::IconButton(QWidget* parent) : QToolButton(parent) { init(); }

IconButton::IconButton(TvlIcon glyph, const QString& tooltip, QWidget* parent) : QToolButton(parent), glyph_(glyph) {
    init();
    setToolTip(tooltip);
}

void IconButton::init() {
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setMinimumSize(sidePx(), sidePx());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
        // A button given a fixed size by its screen keeps it; the others grow and shrink with the text.
        if (maximumWidth() == QWIDGETSIZE_MAX && maximumHeight() == QWIDGETSIZE_MAX) setMinimumSize(sidePx(), sidePx());
        updateGeometry();
        update();
    });
}

void IconButton::setGlyph(TvlIcon glyph) {
    if (glyph_ == glyph) return;
    glyph_ = glyph;
    update();
}

void IconButton::setTone(Tone tone) {
    if (tone_ == tone) return;
    tone_ = tone;
    update();
}

QColor IconButton::glyphColor() const {
    const TvlPalette& p = tvlPalette();
    QColor c;
    switch (tone_) {
        case Tone::muted: c = p.textMuted; break;
        case Tone::accent: c = p.accent; break;
        case Tone::text: c = p.text; break;
        case Tone::danger: c = p.danger; break;
    }
    if (!isEnabled()) c.setAlphaF(0.38f);
    return c;
}

int IconButton::glyphPx() { return ThemeHost::instance().scaled(iconPx); }

int IconButton::sidePx() { return std::max(minSidePx, glyphPx() + minSidePx - iconPx); }

QSize IconButton::sizeHint() const { return {sidePx(), sidePx()}; }

QSize IconButton::minimumSizeHint() const { return {sidePx(), sidePx()}; }

bool IconButton::event(QEvent* event) {
    // Kept in step here rather than in a setter, so a plain setToolTip() from a caller names the button too.
    if (event->type() == QEvent::ToolTipChange) setAccessibleName(toolTip());
    return QToolButton::event(event);
}

void IconButton::keyPressEvent(QKeyEvent* event) {
    if (!clickOnReturn(*this, event)) QToolButton::keyPressEvent(event);
}

void IconButton::focusInEvent(QFocusEvent* event) {
    // The button looks the same with the focus as without it unless it shows its ring, so a focus it does not show
    // repaints nothing (QWidget repaints on every focus change). The window's first control gets such a focus as the
    // window becomes active, just after its first frame, which would otherwise paint again for it.
    if (showsFocus(*this)) update();
    event->accept();
}

void IconButton::paintEvent(QPaintEvent*) {
    const TvlPalette& p = tvlPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The state layer is a 40-px circle, the hit area the whole (at least 48-px) button.
    const qreal d = std::min({static_cast<qreal>(sidePx() - 8), static_cast<qreal>(width()), static_cast<qreal>(height())});
    const QRectF circle(QPointF((width() - d) / 2.0, (height() - d) / 2.0), QSizeF(d, d));
    if (isEnabled()) {
        double overlay = 0;
        if (isDown() || isChecked()) overlay = 0.12;
        else if (underMouse()) overlay = 0.08;
        if (overlay > 0) {
            QColor c = p.text;
            c.setAlphaF(static_cast<float>(overlay));
            painter.setPen(Qt::NoPen);
            painter.setBrush(c);
            painter.drawEllipse(circle);
        }
        if (showsFocus(*this)) {
            painter.setPen(QPen(p.accent, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
        }
    }
    // The glyph follows the text size, within what a button of a fixed size has room for.
    paintIcon(painter, rect(), glyph_, glyphColor(), std::min(glyphPx(), std::max(iconPx, std::min(width(), height()) - 12)));
}

}  // namespace tvl
