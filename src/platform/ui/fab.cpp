#include "platform/ui/fab.h"

#include "platform/ui/focus_visibility.h"
#include "platform/ui/click_tracker.h"
#include "platform/ui/state_layer.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

constexpr int kStart = 16;  // edge to icon
constexpr int kEnd = 20;    // label to edge
constexpr int kFabGap = 12;    // icon to label
constexpr int kFabGlyph = 24;

}  // namespace

ExtendedFab::ExtendedFab(TvlIcon glyph, const QString& label, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph) {
    setText(label);
    setAccessibleName(label);
    setObjectName(QStringLiteral("extendedFab"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void ExtendedFab::setGlyph(TvlIcon glyph) {
    glyph_ = glyph;
    updateGeometry();
    update();
}

QSize ExtendedFab::sizeHint() const {
    const ThemeHost& host = ThemeHost::instance();
    const int h = std::max(baseHeight, host.lineHeight(tvlText().labelLarge) + 24);
    const int lead = glyph_.isNull() ? kEnd : kStart + kFabGlyph + kFabGap;
    return QSize(lead + textWidth(host.font(tvlText().labelLarge), text()) + kEnd, h);
}

void ExtendedFab::paintEvent(QPaintEvent*) {
    const TvlPalette& p = tvlPalette();
    const ThemeHost& host = ThemeHost::instance();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.38);

    const QRectF r = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.accent);
    painter.drawRoundedRect(r, radius, radius);
    if (isEnabled() && (underMouse() || isDown())) {
        paintStateLayer(painter, r, radius, p.onAccent, isDown() ? 0.12 : 0.08);
    }
    if (showsFocus(*this)) paintFocusRing(painter, r.adjusted(3, 3, -3, -3), radius - 3, p.onAccent);

    int x = kEnd;
    if (!glyph_.isNull()) {
        paintIcon(painter, QRectF(kStart, (height() - kFabGlyph) / 2.0, kFabGlyph, kFabGlyph), glyph_, p.onAccent,
                  kFabGlyph);
        x = kStart + kFabGlyph + kFabGap;
    }
    painter.setFont(host.font(tvlText().labelLarge));
    painter.setPen(p.onAccent);
    const int room = std::max(0, width() - x - kEnd);
    painter.drawText(QRect(x, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, room));
}

void ExtendedFab::keyPressEvent(QKeyEvent* event) {
    if (!clickOnReturn(*this, event)) QAbstractButton::keyPressEvent(event);
}

}  // namespace tvl
