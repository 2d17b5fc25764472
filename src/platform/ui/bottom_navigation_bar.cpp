/*
 * Lays destinations out in a row of equal shares and keeps the bar's fixed height in step with the
 * theme's text size. The bar hands its row to the base class and supplies the entries through
 * createEntry. Entries take their pill size from the bar's static functions, so the bar's height
 * and the pill's place rest on the same numbers.
 */
#include "platform/ui/bottom_navigation_bar.h"

#include "platform/ui/nav_entry.h"
#include "platform/ui/theme_host.h"

#include <QBoxLayout>

#include <algorithm>

namespace tvl {

namespace {

constexpr int kTopPad = 8;
constexpr int kBottomPad = 8;

class BarEntry final : public NavEntry {
public:
    BarEntry(BottomNavigationBar* bar, int index) : NavEntry(bar, index, Qt::Horizontal, bar) {
        // Ignored, so every destination gets the same share of the width whatever its label's length.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        setObjectName(QStringLiteral("bottomItem_%1").arg(index));
    }

    QSize sizeHint() const override {
        return {BottomNavigationBar::pillWidthNow() + 16, BottomNavigationBar::barHeight()};
    }

    QRectF pillRect() const override {
        // A narrow entry shrinks the pill to leave 2 pixels on each side: with a 64-pixel pill and
        // a width of 60, it is 56 wide and starts at 2. The inner max keeps the width from going
        // negative.
        const int w = std::min(BottomNavigationBar::pillWidthNow(), std::max(0, width() - 4));
        return QRectF((width() - w) / 2.0, kTopPad, w, BottomNavigationBar::pillHeightNow());
    }

protected:
    void paintContent(QPainter& painter, const QRectF& pill, const QColor& color, TvlIcon glyph) override {
        paintStacked(painter, pill, color, glyph, true);
    }
};

}  // namespace

BottomNavigationBar::BottomNavigationBar(QWidget* parent) : NavDestinations(parent) {
    setObjectName(QStringLiteral("bottomNavigationBar"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    setEntryLayout(row, 1);
    setFixedHeight(barHeight());
    // A fixed height is a stored number, so it has to be set again when the theme changes.
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] { setFixedHeight(barHeight()); });
}

int BottomNavigationBar::pillWidthNow() { return pillWidth + NavEntry::iconGrowth(); }

int BottomNavigationBar::pillHeightNow() { return pillHeight + NavEntry::iconGrowth(); }

int BottomNavigationBar::barHeight() {
    // The terms run from top to bottom; kTopPad must stay the offset that pillRect uses.
    return kTopPad + pillHeightNow() + NavEntry::labelGap + ThemeHost::instance().lineHeight(tvlText().labelMedium) +
           kBottomPad;
}

QSize BottomNavigationBar::sizeHint() const {
    // An empty bar is sized as if it had one destination, so its width is never zero.
    return {std::max(1, count()) * (pillWidthNow() + 16), barHeight()};
}

QSize BottomNavigationBar::minimumSizeHint() const { return {std::max(1, count()) * 48, barHeight()}; }

NavEntry* BottomNavigationBar::createEntry(int index) { return new BarEntry(this, index); }

QString BottomNavigationBar::entryToolTip(int index) const {
    // Every label is shown, but a long one is elided: the tooltip repeats it.
    const NavItem& item = items().at(index);
    return item.tooltip.isEmpty() ? item.label : item.tooltip;
}

}  // namespace tvl
