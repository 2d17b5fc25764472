/*
 * Lays out one item as a column that is centred horizontally, starts at the top margin and never
 * exceeds maxWidth_. heightForWidth() and setGeometry() both take the item's width from
 * columnWidth(), so the height asked for is the height needed at the width later given; keep the
 * two in step. The layout owns item_ until takeAt() hands it out or addItem() replaces it.
 */
#include "platform/ui/centred_column.h"

#include <QWidget>

#include <algorithm>

namespace tvl {

CentredColumnLayout::CentredColumnLayout(QWidget* page, int maxWidth, const QMargins& margins)
    : QLayout(page), maxWidth_(maxWidth) {
    setContentsMargins(margins);
}

CentredColumnLayout::~CentredColumnLayout() { delete item_; }

int CentredColumnLayout::columnWidth(int pageWidth) const {
    const QMargins m = contentsMargins();
    // With side margins of 20 and a maximum of 600, a page of 1000 gives 600, one of 500 gives 460
    // and one of 30 gives 0. std::clamp needs maxWidth_ to be at least 0.
    return std::clamp(pageWidth - m.left() - m.right(), 0, maxWidth_);
}

void CentredColumnLayout::addItem(QLayoutItem* item) {
    delete item_;
    item_ = item;
    invalidate();
}

QLayoutItem* CentredColumnLayout::takeAt(int index) {
    if (index != 0 || !item_) return nullptr;
    QLayoutItem* taken = item_;
    // The caller owns the item from here; clearing the pointer keeps the destructor from deleting
    // it too.
    item_ = nullptr;
    invalidate();
    return taken;
}

Qt::Orientations CentredColumnLayout::expandingDirections() const {
    // Horizontal is reported even when the item does not expand, so the page passes on its full
    // width; the vertical direction is the item's own wish.
    return Qt::Horizontal | (item_ ? item_->expandingDirections() & Qt::Vertical : Qt::Orientations());
}

bool CentredColumnLayout::hasHeightForWidth() const { return item_ && item_->hasHeightForWidth(); }

int CentredColumnLayout::heightForWidth(int width) const {
    if (!item_) return 0;
    const QMargins m = contentsMargins();
    const int column = columnWidth(width);
    const int h = item_->hasHeightForWidth() ? item_->heightForWidth(column) : item_->sizeHint().height();
    return std::max(h, item_->minimumSize().height()) + m.top() + m.bottom();
}

QSize CentredColumnLayout::sizeHint() const {
    const QMargins m = contentsMargins();
    const QSize inner = item_ ? item_->sizeHint() : QSize();
    return {std::min(inner.width(), maxWidth_) + m.left() + m.right(), inner.height() + m.top() + m.bottom()};
}

QSize CentredColumnLayout::minimumSize() const {
    const QMargins m = contentsMargins();
    const QSize inner = item_ ? item_->minimumSize() : QSize();
    return {std::min(inner.width(), maxWidth_) + m.left() + m.right(), inner.height() + m.top() + m.bottom()};
}

void CentredColumnLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    if (!item_) return;
    const QRect inner = rect.marginsRemoved(contentsMargins());
    const int width = columnWidth(rect.width());
    // At the top, as tall as it needs at its width, unless it wants the whole height.
    int height = inner.height();
    if (!(item_->expandingDirections() & Qt::Vertical)) {
        const int needed = item_->hasHeightForWidth() ? item_->heightForWidth(width) : item_->sizeHint().height();
        height = std::min(height, std::max(needed, item_->minimumSize().height()));
    }
    // For a page 1000 wide with margins of 20 and a 600 column, x is 20 + (960 - 600) / 2 = 200.
    item_->setGeometry(QRect(inner.x() + (inner.width() - width) / 2, inner.y(), width, height));
}

CentredColumnLayout* setCentredColumn(QWidget* page, QWidget* content, int maxWidth, const QMargins& margins) {
    auto* layout = new CentredColumnLayout(page, maxWidth, margins);
    layout->addWidget(content);
    return layout;
}

}  // namespace tvl
