#include "platform/ui/navigation_rail.h"

#include "platform/ui/theme_host.h"

#include <QBoxLayout>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <functional>

namespace tvl {

namespace {

constexpr int kIconPx = 24;
constexpr int kCompactPillW = 56;
constexpr int kPillH = 32;
constexpr int kLabelGap = 4;
constexpr int kExtendedInset = 12;      // the pill's distance from the rail's sides
constexpr int kExtendedIconLeft = 16;   // the icon's distance from the pill's left end
constexpr int kExtendedLabelGap = 12;   // between icon and label
constexpr int kEdgeMargin = 12;         // above the header and below the trailing widget

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

QColor indicatorColor() {
    const TvlPalette& p = tvlPalette();
    return withAlpha(p.accent, p.isDark ? 0.22 : 0.14);
}

// One destination. It reads everything it paints from the rail, so a change of items, selection or mode only
// needs a repaint.
class RailEntry final : public QWidget {
public:
    struct Hooks {
        std::function<const NavItem&(int)> item;
        std::function<bool()> extended;
        std::function<bool(int)> selected;
        std::function<bool(int)> labelShown;
        std::function<void(int)> pick;
        std::function<void(int, int)> moveFocus;
    };

    RailEntry(int index, Hooks hooks, QWidget* parent) : QWidget(parent), index_(index), hooks_(std::move(hooks)) {
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setObjectName(QStringLiteral("railItem_%1").arg(index));
    }

    static int compactHeight() {
        return kPillH + kLabelGap + ThemeHost::instance().lineHeight(tvlText().labelMedium) + 4;
    }
    static int extendedHeight() {
        return std::max(56, ThemeHost::instance().lineHeight(tvlText().labelMedium) + 32);
    }

    QSize sizeHint() const override {
        return hooks_.extended() ? QSize(NavigationRail::extendedWidth, extendedHeight())
                                 : QSize(NavigationRail::compactWidth, compactHeight());
    }
    // Narrower than the rail, so the entries fit beside the vertical scroll bar of a short rail.
    QSize minimumSizeHint() const override { return {kCompactPillW, sizeHint().height()}; }

    // Where the indicator goes in the current mode.
    QRectF pillRect() const {
        if (hooks_.extended()) {
            return QRectF(kExtendedInset, 0, std::max(0, width() - 2 * kExtendedInset), height());
        }
        return QRectF((width() - kCompactPillW) / 2.0, 0, kCompactPillW, kPillH);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TvlPalette& p = tvlPalette();
        const NavItem& item = hooks_.item(index_);
        const bool isSelected = hooks_.selected(index_);
        const bool extended = hooks_.extended();
        const QColor fg = isSelected ? p.accent : p.textMuted;
        const TvlIcon glyph = isSelected && !item.selectedIcon.isNull() ? item.selectedIcon : item.icon;

        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF pill = pillRect();
        const qreal radius = pill.height() / 2.0;
        painter.setPen(Qt::NoPen);
        if (isSelected) {
            painter.setBrush(indicatorColor());
            painter.drawRoundedRect(pill, radius, radius);
        }
        if (hovered_ || pressed_) {
            painter.setBrush(withAlpha(p.text, pressed_ ? 0.12 : 0.06));
            painter.drawRoundedRect(pill, radius, radius);
        }
        if (hasFocus()) {
            painter.setPen(QPen(p.accent, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(pill.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
        }

        const QFont font = ThemeHost::instance().font(tvlText().labelMedium);
        const QFontMetrics fm(font);
        painter.setFont(font);
        painter.setPen(fg);
        if (extended) {
            const QRectF iconRect(pill.left() + kExtendedIconLeft, pill.center().y() - kIconPx / 2.0, kIconPx,
                                  kIconPx);
            paintIcon(painter, iconRect, glyph, fg, kIconPx);
            const qreal textLeft = iconRect.right() + kExtendedLabelGap;
            const QRectF textRect(textLeft, pill.top(), std::max<qreal>(0, pill.right() - 16 - textLeft),
                                  pill.height());
            painter.setPen(fg);
            painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                             fm.elidedText(item.label, Qt::ElideRight, static_cast<int>(textRect.width())));
        } else {
            const QRectF iconRect(pill.center().x() - kIconPx / 2.0, pill.center().y() - kIconPx / 2.0, kIconPx,
                                  kIconPx);
            paintIcon(painter, iconRect, glyph, fg, kIconPx);
            if (hooks_.labelShown(index_)) {
                const QRectF textRect(2, pill.bottom() + kLabelGap, width() - 4,
                                      ThemeHost::instance().lineHeight(tvlText().labelMedium));
                painter.setPen(fg);
                painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter,
                                 fm.elidedText(item.label, Qt::ElideRight, static_cast<int>(textRect.width())));
            }
        }
    }

    void enterEvent(QEnterEvent*) override {
        hovered_ = true;
        update();
    }
    void leaveEvent(QEvent*) override {
        hovered_ = false;
        pressed_ = false;
        update();
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
        pressed_ = true;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
        const bool wasPressed = pressed_;
        pressed_ = false;
        update();
        if (wasPressed && rect().contains(event->position().toPoint())) hooks_.pick(index_);
    }
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
            case Qt::Key_Up: hooks_.moveFocus(index_, -1); return;
            case Qt::Key_Down: hooks_.moveFocus(index_, 1); return;
            case Qt::Key_Home: hooks_.moveFocus(index_, -index_); return;
            case Qt::Key_End: hooks_.moveFocus(index_, 1 << 20); return;
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space:
                if (!event->isAutoRepeat()) hooks_.pick(index_);
                return;
            default: QWidget::keyPressEvent(event);
        }
    }
    void focusInEvent(QFocusEvent* event) override {
        update();
        QWidget::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        update();
        QWidget::focusOutEvent(event);
    }

private:
    int index_;
    Hooks hooks_;
    bool hovered_ = false;
    bool pressed_ = false;
};

}  // namespace

NavigationRail::NavigationRail(QWidget* parent) : QWidget(parent) {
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

    relayout();
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
        for (QWidget* e : entries_) e->updateGeometry();
        updateGeometry();
        update();
    });
}

void NavigationRail::setItems(const QList<NavItem>& items) {
    for (QWidget* e : entries_) {
        // Deleted later: the old entries may be inside their own event handler (a pick that swaps the items).
        entriesLayout_->removeWidget(e);
        e->hide();
        e->setObjectName(QString());
        e->deleteLater();
    }
    entries_.clear();
    items_ = items;
    RailEntry::Hooks hooks;
    hooks.item = [this](int i) -> const NavItem& { return items_.at(i); };
    hooks.extended = [this] { return extended_; };
    hooks.selected = [this](int i) { return i == selected_; };
    hooks.labelShown = [this](int i) { return labelShown(i); };
    hooks.pick = [this](int i) { pick(i); };
    hooks.moveFocus = [this](int from, int delta) { moveFocus(from, delta); };
    for (int i = 0; i < count(); ++i) {
        auto* entry = new RailEntry(i, hooks, content_);
        entry->setAccessibleName(items_.at(i).label);
        entriesLayout_->addWidget(entry);
        entries_.append(entry);
    }
    fixTabOrder();
    if (selected_ >= count()) selected_ = -1;
    refreshEntries();
    updateGeometry();
}

void NavigationRail::setSelectedIndex(int index) {
    const int next = index >= 0 && index < count() ? index : -1;
    if (next == selected_) return;
    selected_ = next;
    refreshEntries();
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
    chain.append(entries_);
    if (trailing_) chain.append(trailing_);
    for (qsizetype i = 1; i < chain.size(); ++i) setTabOrder(chain.at(i - 1), chain.at(i));
}

QWidget* NavigationRail::itemWidget(int index) const {
    return index >= 0 && index < entries_.size() ? entries_.at(index) : nullptr;
}

bool NavigationRail::labelShown(int index) const {
    if (index < 0 || index >= count() || items_.at(index).label.isEmpty()) return false;
    return extended_ || index == selected_;
}

QSize NavigationRail::sizeHint() const {
    return {extended_ ? extendedWidth : compactWidth, content_->sizeHint().height()};
}

QSize NavigationRail::minimumSizeHint() const { return {extended_ ? extendedWidth : compactWidth, 0}; }

void NavigationRail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), tvlPalette().surface);
}

void NavigationRail::pick(int index) {
    if (index < 0 || index >= count()) return;
    setSelectedIndex(index);
    Q_EMIT selected(index);
}

void NavigationRail::moveFocus(int from, int delta) {
    const int to = std::clamp(from + delta, 0, count() - 1);
    if (to == from || to < 0) return;
    QWidget* entry = entries_.at(to);
    entry->setFocus(Qt::TabFocusReason);
    scroll_->ensureWidgetVisible(entry, 0, kEdgeMargin);
}

void NavigationRail::relayout() {
    setFixedWidth(extended_ ? extendedWidth : compactWidth);
    // Extended, the header and the trailing widget line up with the destinations' icons; compact, they centre.
    const Qt::Alignment align = extended_ ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
    const int side = extended_ ? 16 : 0;
    leadingLayout_->setContentsMargins(side, 0, side, 12);
    trailingLayout_->setContentsMargins(side, 12, side, 0);
    if (leading_) leadingLayout_->setAlignment(leading_, align);
    if (trailing_) trailingLayout_->setAlignment(trailing_, align);
    entriesLayout_->setSpacing(extended_ ? 4 : 12);
    for (QWidget* e : entries_) e->updateGeometry();
    updateGeometry();
}

void NavigationRail::refreshEntries() {
    for (int i = 0; i < entries_.size(); ++i) {
        QWidget* e = entries_.at(i);
        const NavItem& item = items_.at(i);
        e->setToolTip(!item.tooltip.isEmpty() ? item.tooltip : labelShown(i) ? QString() : item.label);
        e->update();
    }
}

}  // namespace tvl
