#include "platform/ui/navigation_rail.h"

#include "platform/ui/nav_entry.h"
#include "platform/ui/painted_text.h"
#include "platform/ui/theme_host.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>

namespace tvl {

namespace {

constexpr int kCompactPillW = 56;
constexpr int kPillH = 32;
constexpr int kExtendedInset = 12;      // the pill's distance from the rail's sides
constexpr int kExtendedIconLeft = 16;   // the icon's distance from the pill's left end
constexpr int kExtendedLabelGap = 12;   // between icon and label
constexpr int kEdgeMargin = 12;         // above the header and below the trailing widget

class RailEntry final : public NavEntry {
public:
    RailEntry(NavigationRail* rail, int index, QWidget* parent) : NavEntry(rail, index, Qt::Vertical, parent) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setObjectName(QStringLiteral("railItem_%1").arg(index));
    }

    // The compact pill, grown with the icon (never wider than the rail).
    static int compactPillWidth() { return std::min(kCompactPillW + iconGrowth(), NavigationRail::compactWidth - 4); }
    static int compactPillHeight() { return kPillH + iconGrowth(); }
    static int compactHeight() {
        return compactPillHeight() + labelGap + ThemeHost::instance().lineHeight(tvlText().labelMedium) + 4;
    }
    // The label's box beside the icon in an extended entry `width` wide.
    static qreal extendedTextWidth(int width) {
        return std::max(0, width - 2 * kExtendedInset - kExtendedIconLeft - iconSize() - kExtendedLabelGap - 16);
    }
    // As tall as its label needs at the rail's width: one line, or two when large text wraps it.
    int extendedHeight() const {
        const ThemeHost& host = ThemeHost::instance();
        const int textWidth = static_cast<int>(extendedTextWidth(rail().width()));
        const int lines = keptLabelAdvance() > textWidth ? 2 : 1;
        return std::max(56 + iconGrowth(), lines * host.lineHeight(tvlText().labelMedium) + 32);
    }

    QSize sizeHint() const override {
        return rail().isExtended() ? QSize(rail().width(), extendedHeight())
                                   : QSize(NavigationRail::compactWidth, compactHeight());
    }
    // Narrower than the rail, so the entries fit beside the vertical scroll bar of a short rail.
    QSize minimumSizeHint() const override { return {compactPillWidth(), sizeHint().height()}; }

    QRectF pillRect() const override {
        if (rail().isExtended()) {
            return QRectF(kExtendedInset, 0, std::max(0, width() - 2 * kExtendedInset), height());
        }
        return QRectF((width() - compactPillWidth()) / 2.0, 0, compactPillWidth(), compactPillHeight());
    }

protected:
    void paintContent(QPainter& painter, const QRectF& pill, const QColor& color, TvlIcon glyph) override {
        if (!rail().isExtended()) {
            paintStacked(painter, pill, color, glyph, rail().labelShown(index()));
            return;
        }
        const int px = iconSize();
        const QRectF iconRect(pill.left() + kExtendedIconLeft, pill.center().y() - px / 2.0, px, px);
        paintIcon(painter, iconRect, glyph, color, px);
        const qreal textLeft = iconRect.right() + kExtendedLabelGap;
        const QRectF textRect(textLeft, pill.top(), std::max<qreal>(0, pill.right() - 16 - textLeft), pill.height());
        const QFontMetrics metrics(painter.font());
        if (keptLabelAdvance(painter.font()) <= textRect.width()) {
            notePaintedText(*this, item().label, item().label);
            drawLabel(painter, textRect, Qt::AlignLeft | Qt::AlignVCenter, item().label);
            return;
        }
        // Too long for one line even in the widest rail: two lines, the second cut short only if it must be.
        QTextLayout layout(item().label, painter.font());
        layout.beginLayout();
        QTextLine first = layout.createLine();
        first.setLineWidth(textRect.width());
        layout.endLayout();
        const QString head = item().label.left(first.textLength()).trimmed();
        const QString rest = item().label.mid(first.textLength()).trimmed();
        const QString tail = metrics.elidedText(rest, Qt::ElideRight, static_cast<int>(textRect.width()));
        notePaintedText(*this, rest, tail);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, head + QLatin1Char('\n') + tail);
    }

    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
            case Qt::Key_Home: moveFocus(-index()); return;
            case Qt::Key_End: moveFocus(1 << 20); return;
            default: NavEntry::keyPressEvent(event);
        }
    }

private:
    const NavigationRail& rail() const { return static_cast<const NavigationRail&>(owner()); }
};

}  // namespace

NavigationRail::NavigationRail(QWidget* parent) : NavDestinations(parent) {
    setObjectName(QStringLiteral("navigationRail"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("railScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setWidgetResizable(true);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll_);

    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("railContent"));
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, kEdgeMargin, 0, kEdgeMargin);
    column->setSpacing(0);

    leadingSlot_ = new QWidget(content_);
    leadingLayout_ = new QHBoxLayout(leadingSlot_);
    leadingLayout_->setContentsMargins(0, 0, 0, 12);
    leadingSlot_->hide();
    column->addWidget(leadingSlot_);

    entriesLayout_ = new QVBoxLayout;
    entriesLayout_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(entriesLayout_);
    setEntryLayout(entriesLayout_, 0);
    // The stretch takes whatever height is left over, which keeps the trailing widget at the bottom edge.
    column->addStretch(1);

    trailingSlot_ = new QWidget(content_);
    trailingLayout_ = new QHBoxLayout(trailingSlot_);
    trailingLayout_->setContentsMargins(0, 12, 0, 0);
    trailingSlot_->hide();
    column->addWidget(trailingSlot_);

    scroll_->setWidget(content_);
    // setWidget() turns background filling on; the rail paints its own surface behind everything.
    content_->setAutoFillBackground(false);

    // Large text may need a wider extended rail.
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, &NavigationRail::relayout);
    relayout();
}

NavEntry* NavigationRail::createEntry(int index) { return new RailEntry(this, index, content_); }

void NavigationRail::entriesReplaced() {
    fixTabOrder();
    relayout();  // new labels may need another width
}

void NavigationRail::setExtended(bool extended) {
    if (extended_ == extended) return;
    extended_ = extended;
    relayout();
    refreshEntries();
}

void NavigationRail::setLeading(QWidget* widget) { setSlotWidget(leading_, widget, leadingLayout_, leadingSlot_); }

void NavigationRail::setTrailing(QWidget* widget) {
    setSlotWidget(trailing_, widget, trailingLayout_, trailingSlot_);
}

void NavigationRail::setSlotWidget(QPointer<QWidget>& current, QWidget* widget, QHBoxLayout* slotLayout,
                                   QWidget* slot) {
    if (current == widget) return;
    if (current) {
        slotLayout->removeWidget(current);
        current->hide();
        current->deleteLater();
    }
    current = widget;
    if (widget) {
        slotLayout->addWidget(widget);
        widget->show();
    }
    slot->setVisible(widget != nullptr);
    fixTabOrder();
    relayout();
}

void NavigationRail::fixTabOrder() {
    // Tab walks the rail top to bottom, whichever of header, entries and trailing widget was set first.
    QList<QWidget*> chain;
    if (leading_) chain.append(leading_);
    for (NavEntry* e : entries()) chain.append(e);
    if (trailing_) chain.append(trailing_);
    // Qt orders only widgets that take the focus: every entry does while the chain is made, then the one Tab stop
    // among them is picked again.
    for (NavEntry* e : entries()) e->setFocusPolicy(Qt::TabFocus);
    for (qsizetype i = 1; i < chain.size(); ++i) setTabOrder(chain.at(i - 1), chain.at(i));
    refreshEntries();
}

bool NavigationRail::labelShown(int index) const {
    if (index < 0 || index >= count() || items().at(index).label.isEmpty()) return false;
    return extended_ || index == selectedIndex();
}

QSize NavigationRail::sizeHint() const {
    return {extended_ ? extendedWidthNow() : compactWidth, content_->sizeHint().height()};
}

QSize NavigationRail::minimumSizeHint() const { return {extended_ ? extendedWidthNow() : compactWidth, 0}; }

void NavigationRail::entryFocused(NavEntry* entry) { scroll_->ensureWidgetVisible(entry, 0, kEdgeMargin); }

int NavigationRail::extendedWidthNow() const {
    int longest = 0;
    for (const NavEntry* e : entries()) longest = std::max(longest, e->keptLabelAdvance());
    const int needed = 2 * kExtendedInset + kExtendedIconLeft + NavEntry::iconSize() + kExtendedLabelGap + 16 + longest;
    return std::clamp(needed, extendedWidth, maxExtendedWidth);
}

void NavigationRail::relayout() {
    setFixedWidth(extended_ ? extendedWidthNow() : compactWidth);
    // Extended, the header and the trailing widget line up with the destinations' icons; compact, they centre.
    const Qt::Alignment align = extended_ ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
    const int side = extended_ ? 16 : 0;
    leadingLayout_->setContentsMargins(side, 0, side, 12);
    trailingLayout_->setContentsMargins(side, 12, side, 0);
    if (leading_) leadingLayout_->setAlignment(leading_, align);
    if (trailing_) trailingLayout_->setAlignment(trailing_, align);
    entriesLayout_->setSpacing(extended_ ? 4 : 12);
    for (NavEntry* e : entries()) e->updateGeometry();
    updateGeometry();
}

QString NavigationRail::entryToolTip(int index) const {
    const NavItem& item = items().at(index);
    return !item.tooltip.isEmpty() ? item.tooltip : labelShown(index) ? QString() : item.label;
}

}  // namespace tvl
