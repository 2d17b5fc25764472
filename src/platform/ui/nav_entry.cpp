/*
 * Paints one destination and turns its clicks and arrow keys into calls on the owning
 * NavDestinations, which holds the items and the selection. paintEvent() draws the pill, the hover
 * or press layer and the focus ring, then hands over to the subclass's paintContent(), which can
 * use paintStacked() for an icon with its label below. Label widths are measured in the full label
 * style first, and that width decides whether a smaller font is needed.
 */
#include "platform/ui/nav_entry.h"

#include "platform/ui/focus_visibility.h"
#include "platform/ui/click_tracker.h"
#include "platform/ui/nav_destinations.h"
#include "platform/ui/painted_text.h"
#include "platform/ui/state_layer.h"
#include "platform/ui/theme_host.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace tvl {

// A click goes to the owner's pick(), which selects the index and then emits selected(). Every
// entry starts as a Tab stop; the owner's retagEntries() later leaves just one.
NavEntry::NavEntry(NavDestinations* owner, int index, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), owner_(owner), index_(index), orientation_(orientation),
      clicks_(new ClickTracker(this, [this] { owner_->pick(index_); })) {
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

const NavItem& NavEntry::item() const { return owner_->items().at(index_); }

bool NavEntry::isSelected() const { return owner_->selectedIndex() == index_; }

// The owner clamps the target, so -1 on the first entry stays put. Only the focus moves, not the
// selection.
void NavEntry::moveFocus(int delta) { owner_->moveFocus(index_, delta); }

int NavEntry::iconSize() { return ThemeHost::instance().scaled(iconPx); }

int NavEntry::labelAdvance(const QFont& font, const QString& label) {
    return QFontMetrics(font).horizontalAdvance(label);
}

int NavEntry::keptLabelAdvance(const QFont& font) const {
    return labelAdvance_.of(font, item().label,
                            [this](const QFont& f, const QString& label) { return label_.whole(f, label).advance(); });
}

int NavEntry::keptLabelAdvance() const { return keptLabelAdvance(ThemeHost::instance().font(tvlText().labelMedium)); }

QFont NavEntry::labelFont(const QString& label, int room) {
    return labelFontFor(labelAdvance(ThemeHost::instance().font(tvlText().labelMedium), label), room);
}

QFont NavEntry::labelFontFor(int wide, int room) {
    QFont font = ThemeHost::instance().font(tvlText().labelMedium);
    // A font sized in points reports a pixel size of -1 and cannot be scaled here, so it is
    // returned as it is.
    if (wide <= room || font.pixelSize() <= 0) return font;
    const int normal = tvlText().labelMedium.font(1.0).pixelSize();
    // With a normal size of 12, a font of 24 px and a label 100 wide, a room of 80 gives 24 * 80 /
    // 100 = 19; a room of 40 gives 9, which is raised to 12.
    font.setPixelSize(std::max(normal, font.pixelSize() * room / wide));
    return font;
}

void NavEntry::paintEvent(QPaintEvent*) {
    const TvlPalette& p = tvlPalette();
    const NavItem& entry = item();
    const bool selected = isSelected();
    const bool pressed = clicks_->isPressed();
    const QColor fg = selected ? p.accent : p.textMuted;
    const TvlIcon glyph = selected && !entry.selectedIcon.isNull() ? entry.selectedIcon : entry.icon;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = pillRect();
    const qreal radius = pill.height() / 2.0;
    painter.setPen(Qt::NoPen);
    if (selected) {
        painter.setBrush(withAlpha(p.accent, p.isDark ? 0.22 : 0.14));
        painter.drawRoundedRect(pill, radius, radius);
    }
    if (clicks_->isHovered() || pressed) paintStateLayer(painter, pill, radius, p.text, pressed ? 0.12 : 0.06);
    // Inset by one pixel with the radius reduced to match, so the ring follows the pill's curve
    // from inside.
    if (showsFocus(*this)) paintFocusRing(painter, pill.adjusted(1, 1, -1, -1), radius - 1, p.accent);
    // Set before paintContent() because subclasses measure and draw with the painter's font.
    painter.setFont(ThemeHost::instance().font(tvlText().labelMedium));
    painter.setPen(fg);
    paintContent(painter, pill, fg, glyph);
}

void NavEntry::paintStacked(QPainter& painter, const QRectF& pill, const QColor& color, TvlIcon glyph,
                            bool withLabel) const {
    const int px = iconSize();
    const QRectF iconRect(pill.center().x() - px / 2.0, pill.center().y() - px / 2.0, px, px);
    paintIcon(painter, iconRect, glyph, color, px);
    if (!withLabel) return;
    const QRectF textRect(2, pill.bottom() + labelGap, width() - 4,
                          ThemeHost::instance().lineHeight(tvlText().labelMedium));
    const int room = static_cast<int>(textRect.width());
    const QString& label = item().label;
    // The advance is the one in the full label style, as labelFontFor() scales down from that
    // size.
    const QFont font = labelFontFor(keptLabelAdvance(), room);
    painter.setFont(font);
    painter.setPen(color);
    // At the normal size the label can still be wider than the room, so what is drawn may be
    // shorter than the label; both are noted below.
    const OneLineText& shown = label_.fit(font, label, room);
    notePaintedText(*this, label, shown.text());
    shown.draw(painter, textRect, Qt::AlignHCenter | Qt::AlignVCenter);
}

void NavEntry::keyPressEvent(QKeyEvent* event) {
    const bool horizontal = orientation_ == Qt::Horizontal;
    const int key = event->key();
    if (key == (horizontal ? Qt::Key_Left : Qt::Key_Up)) {
        moveFocus(-1);
    } else if (key == (horizontal ? Qt::Key_Right : Qt::Key_Down)) {
        moveFocus(1);
    } else {
        // The base class ignores the key, which lets it travel on to the parent widget.
        QWidget::keyPressEvent(event);
    }
}

}  // namespace tvl
