#include "platform/ui/bottom_navigation_bar.h"

#include "platform/ui/theme_host.h"

#include <QBoxLayout>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <functional>

namespace tvl {

namespace {

constexpr int kIconPx = 24;
constexpr int kTopPad = 8;
constexpr int kLabelGap = 4;
constexpr int kBottomPad = 8;

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

class BarEntry final : public QWidget {
public:
    struct Hooks {
        std::function<const NavItem&(int)> item;
        std::function<bool(int)> selected;
        std::function<void(int)> pick;
        std::function<void(int, int)> moveFocus;
    };

    BarEntry(int index, Hooks hooks, QWidget* parent) : QWidget(parent), index_(index), hooks_(std::move(hooks)) {
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        // Ignored, so every destination gets the same share of the width whatever its label's length.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        setObjectName(QStringLiteral("bottomItem_%1").arg(index));
    }

    QSize sizeHint() const override { return {BottomNavigationBar::pillWidth + 16, BottomNavigationBar::barHeight()}; }

    QRectF pillRect() const {
        return QRectF((width() - BottomNavigationBar::pillWidth) / 2.0, kTopPad, BottomNavigationBar::pillWidth,
                      BottomNavigationBar::pillHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TvlPalette& p = tvlPalette();
        const NavItem& item = hooks_.item(index_);
        const bool isSelected = hooks_.selected(index_);
        const QColor fg = isSelected ? p.accent : p.textMuted;
        const TvlIcon glyph = isSelected && !item.selectedIcon.isNull() ? item.selectedIcon : item.icon;

        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF pill = pillRect();
        const qreal radius = pill.height() / 2.0;
        painter.setPen(Qt::NoPen);
        if (isSelected) {
            painter.setBrush(withAlpha(p.accent, p.isDark ? 0.22 : 0.14));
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
        paintIcon(painter, pill, glyph, fg, kIconPx);

        const QFont font = ThemeHost::instance().font(tvlText().labelMedium);
        const QFontMetrics fm(font);
        const QRectF textRect(2, pill.bottom() + kLabelGap, width() - 4,
                              ThemeHost::instance().lineHeight(tvlText().labelMedium));
        painter.setFont(font);
        painter.setPen(fg);
        painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter,
                         fm.elidedText(item.label, Qt::ElideRight, static_cast<int>(textRect.width())));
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
            case Qt::Key_Left: hooks_.moveFocus(index_, -1); return;
            case Qt::Key_Right: hooks_.moveFocus(index_, 1); return;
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

BottomNavigationBar::BottomNavigationBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("bottomNavigationBar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    setFixedHeight(barHeight());
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
        setFixedHeight(barHeight());
        for (QWidget* e : entries_) e->updateGeometry();
        updateGeometry();
        update();
    });
}

int BottomNavigationBar::barHeight() {
    return kTopPad + pillHeight + kLabelGap + ThemeHost::instance().lineHeight(tvlText().labelMedium) + kBottomPad;
}

void BottomNavigationBar::setItems(const QList<NavItem>& items) {
    for (QWidget* e : entries_) {
        // Deleted later: the old entries may be inside their own event handler (a pick that swaps the items).
        row_->removeWidget(e);
        e->hide();
        e->setObjectName(QString());
        e->deleteLater();
    }
    entries_.clear();
    items_ = items;
    BarEntry::Hooks hooks;
    hooks.item = [this](int i) -> const NavItem& { return items_.at(i); };
    hooks.selected = [this](int i) { return i == selected_; };
    hooks.pick = [this](int i) { pick(i); };
    hooks.moveFocus = [this](int from, int delta) { moveFocus(from, delta); };
    for (int i = 0; i < count(); ++i) {
        auto* entry = new BarEntry(i, hooks, this);
        entry->setAccessibleName(items_.at(i).label);
        row_->addWidget(entry, 1);
        entries_.append(entry);
    }
    if (selected_ >= count()) selected_ = -1;
    refreshEntries();
    updateGeometry();
}

void BottomNavigationBar::setSelectedIndex(int index) {
    const int next = index >= 0 && index < count() ? index : -1;
    if (next == selected_) return;
    selected_ = next;
    refreshEntries();
}

QWidget* BottomNavigationBar::itemWidget(int index) const {
    return index >= 0 && index < entries_.size() ? entries_.at(index) : nullptr;
}

QSize BottomNavigationBar::sizeHint() const {
    return {std::max(1, count()) * (pillWidth + 16), barHeight()};
}

QSize BottomNavigationBar::minimumSizeHint() const { return {std::max(1, count()) * 48, barHeight()}; }

void BottomNavigationBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), tvlPalette().surface);
}

void BottomNavigationBar::pick(int index) {
    if (index < 0 || index >= count()) return;
    setSelectedIndex(index);
    Q_EMIT selected(index);
}

void BottomNavigationBar::moveFocus(int from, int delta) {
    const int to = std::clamp(from + delta, 0, count() - 1);
    if (to != from && to >= 0) entries_.at(to)->setFocus(Qt::TabFocusReason);
}

void BottomNavigationBar::refreshEntries() {
    for (int i = 0; i < entries_.size(); ++i) {
        const NavItem& item = items_.at(i);
        entries_.at(i)->setToolTip(item.tooltip.isEmpty() ? item.label : item.tooltip);
        entries_.at(i)->update();
    }
}

}  // namespace tvl
