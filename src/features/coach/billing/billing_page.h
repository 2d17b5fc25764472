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

}  // namespace tvl
