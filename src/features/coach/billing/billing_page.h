#pragma once

// The scrolling page the billing screens put their content on: the page background, and one column at most 880
// wide, centred in a wider window, with room under it for a floating button when asked.

#include <QScrollArea>
#include <QVBoxLayout>

namespace tvl {

struct BillingPage {
    QScrollArea* scroll = nullptr;
    QWidget* column = nullptr;        // the column's widget: the parent of what goes in it
    QVBoxLayout* layout = nullptr;    // the column's layout, 12 between its items
};
BillingPage makeBillingPage(QWidget* parent, int bottomSpace);

// Keeps `fab` 16 from the bottom right corner of its parent, above the parent's other children, whenever the
// parent is shown or resized.
void keepFabInCorner(QWidget* fab);

}  // namespace tvl
