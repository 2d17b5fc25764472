/*
 * Lays items out from left to right at their hinted sizes and starts a new row when the next one
 * does not fit. One routine, arrange(), does the walking for both heightForWidth(), which only
 * measures, and setGeometry(), which also moves the items, so the two agree on where rows break.
 * Items that report themselves empty, such as hidden widgets, take neither room nor spacing.
 */
#include "platform/ui/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace tvl {

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), hSpacing_(horizontalSpacing), vSpacing_(verticalSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::setHorizontalSpacing(int px) {
    hSpacing_ = std::max(0, px);
    invalidate();
}

void FlowLayout::setVerticalSpacing(int px) {
    vSpacing_ = std::max(0, px);
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
    invalidate();
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

// Passes ownership of the item to the caller; the destructor relies on this to delete them one by
// one.
QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

// The rectangle's height can be 0 because arrange() never reads it.
int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::sizeHint() const {
    int w = 0;
    int h = 0;
    int shown = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize s = item->sizeHint();
        // Hints a single row: widths 50, 60 and 70 with a spacing of 8 give 196. Spacing is added
        // before each shown item but the first.
        w += s.width() + (shown++ > 0 ? hSpacing_ : 0);
        h = std::max(h, s.height());
    }
    const QMargins m = contentsMargins();
    return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (QLayoutItem* item : items_) {
        // The widest and tallest minimum is enough, as every item can have a row to itself.
        if (!item->isEmpty()) size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    bool rowEmpty = true;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        QSize s = item->sizeHint();
        // An exact fit stays: in a width of 100 with spacing 8, two items of 46 end at 100, while
        // two of 47 wrap. The rowEmpty test keeps an item that is too wide from leaving a blank
        // row above it.
        if (!rowEmpty && x + s.width() > area.x() + area.width()) {
            x = area.x();
            y += rowHeight + vSpacing_;
            rowHeight = 0;
            rowEmpty = true;
        }
        // An item wider than the whole row gets the row and no more.
        s.setWidth(std::min(s.width(), std::max(area.width(), item->minimumSize().width())));
        if (apply) item->setGeometry(QRect(QPoint(x, y), s));
        x += s.width() + hSpacing_;
        rowHeight = std::max(rowHeight, s.height());
        rowEmpty = false;
    }
    // The top margin is already in y. Two rows of 30 with a spacing of 8 give 68 plus both
    // margins.
    return y + rowHeight - rect.y() + m.bottom();
}

}  // namespace tvl
