/*
 * Shows labels as a horizontal strip of tabs inside a scroll area and reports when the selected
 * one changes. An inner widget measures, paints and hit-tests the tabs, while the bar owns the
 * labels, the selected index and the keyboard focus. Clicks and keys both go through
 * setCurrentIndex(), which checks the index, scrolls the tab into view, repaints and emits the
 * signal. Tab positions are worked out from the current theme font on each request, so a theme
 * change needs only a resize and a repaint.
 */
#include "platform/ui/tab_bar.h"

#include "platform/ui/focus_visibility.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace tvl {

namespace {

constexpr int kTabPadding = 16;
constexpr int kIndicator = 3;
constexpr int kMinHeight = 48;

// Looked up on each call, so measuring and painting use the same font even after a theme change.
QFont tabFont() { return ThemeHost::instance().font(tvlText().titleSmall); }

}  // namespace

// The painted row inside the scroll area; it takes the clicks and the bar keeps the state.
class TvlTabBar::Strip final : public QWidget {
public:
    explicit Strip(TvlTabBar* bar) : QWidget(bar), bar_(bar) {
        // Without tracking, move events would arrive only while a button is held, and hovering
        // would not show.
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
    }

    QList<int> widths() const {
        QList<int> out;
        // Padding goes on both sides: a label measuring 50 gives a tab 82 wide.
        for (const QString& l : bar_->labels_) out.append(textWidth(tabFont(), l) + 2 * kTabPadding);
        return out;
    }
    // Adds up the widths before the tab: with widths 82 and 60, index 1 starts at x = 82. An index
    // out of range gives a null rectangle, which contains no point.
    QRect rectOf(int index) const {
        const QList<int> w = widths();
        int x = 0;
        for (int i = 0; i < index && i < w.size(); ++i) x += w[i];
        return index >= 0 && index < w.size() ? QRect(x, 0, w[index], height()) : QRect();
    }
    QSize sizeHint() const override {
        const QList<int> w = widths();
        int total = 0;
        for (int v : w) total += v;
        // Height follows the theme's scaling upwards but does not drop below 48.
        return {total, std::max(kMinHeight, ThemeHost::instance().scaled(kMinHeight))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TvlPalette& pal = tvlPalette();
        // Drawn first so that the selected tab's indicator covers the border line.
        p.fillRect(QRect(0, height() - 1, width(), 1), pal.border);
        p.setFont(tabFont());
        for (int i = 0; i < bar_->count(); ++i) {
            const QRect r = rectOf(i);
            const bool selected = i == bar_->current_;
            if (i == hover_) p.fillRect(r, QColor(pal.text.red(), pal.text.green(), pal.text.blue(), 14));
            p.setPen(selected ? pal.accent : pal.textMuted);
            p.drawText(r, Qt::AlignCenter, bar_->labels_[i]);
            if (selected) p.fillRect(QRect(r.left() + 8, height() - kIndicator, r.width() - 16, kIndicator), pal.accent);
            if (selected && showsFocus(*bar_)) {
                p.setPen(QPen(pal.accent, 2));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(QRectF(r).adjusted(3, 5, -3, -6), 6, 6);
            }
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        for (int i = 0; i < bar_->count(); ++i)
            if (rectOf(i).contains(e->position().toPoint())) bar_->setCurrentIndex(i);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        int at = -1;
        for (int i = 0; i < bar_->count(); ++i)
            if (rectOf(i).contains(e->position().toPoint())) at = i;
        // Repaints only when the pointer crosses into another tab or off them all (-1), not on
        // every move.
        if (at != hover_) {
            hover_ = at;
            update();
        }
    }
    void leaveEvent(QEvent*) override {
        hover_ = -1;
        update();
    }

private:
    TvlTabBar* bar_;
    int hover_ = -1;
};

TvlTabBar::TvlTabBar(const QStringList& labels, QWidget* parent)
    : QScrollArea(parent), labels_(labels), strip_(new Strip(this)) {
    setObjectName(QStringLiteral("tabBar"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip keeps its own width, so it can be wider than the viewport and scroll; it must
    // therefore be resized by hand whenever its size hint changes.
    setWidgetResizable(false);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Tabs"));
    viewport()->setAutoFillBackground(false);
    setWidget(strip_);
    strip_->resize(strip_->sizeHint());
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
        strip_->resize(strip_->sizeHint());
        updateGeometry();
        strip_->update();
    });
}

void TvlTabBar::setCurrentIndex(int index) {
    if (index < 0 || index >= count() || index == current_) return;
    current_ = index;
    setAccessibleDescription(labels_[index]);
    const QRect r = strip_->rectOf(index);
    // The margin is half the tab plus 8, so the whole tab is brought into view and not just its
    // centre: a tab 100 wide asks for 58 on either side.
    ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 8, 0);
    strip_->update();
    Q_EMIT currentChanged(index);
}

QRect TvlTabBar::tabRect(int index) const { return strip_->rectOf(index); }

QSize TvlTabBar::sizeHint() const { return strip_->sizeHint(); }

// Zero width lets a layout make the bar narrower than its labels, which then scroll.
QSize TvlTabBar::minimumSizeHint() const { return {0, strip_->sizeHint().height()}; }

void TvlTabBar::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left: setCurrentIndex(std::max(0, current_ - 1)); break;
    case Qt::Key_Right: setCurrentIndex(std::min(count() - 1, current_ + 1)); break;
    case Qt::Key_Home: setCurrentIndex(0); break;
    case Qt::Key_End: setCurrentIndex(count() - 1); break;
    default: return QScrollArea::keyPressEvent(event);
    }
    // At either end the clamped index is unchanged and setCurrentIndex() returns before
    // repainting, so the strip is repainted here too.
    strip_->update();
    event->accept();
}

void TvlTabBar::focusInEvent(QFocusEvent* event) {
    QScrollArea::focusInEvent(event);
    // The bar holds the focus but the strip paints the ring, so the strip has to be told.
    strip_->update();
}

void TvlTabBar::focusOutEvent(QFocusEvent* event) {
    QScrollArea::focusOutEvent(event);
    strip_->update();
}

}  // namespace tvl
