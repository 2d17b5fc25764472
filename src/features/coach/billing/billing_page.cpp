/*
 * Builds a frameless scroll area around a background whose layout centres one column, and hands
 * back the scroll area, the column and its layout to be filled.
 */
#include "features/coach/billing/billing_page.h"

#include "platform/ui/centred_column.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace tvl {

namespace {
constexpr int kBillingColumnWidth = 880;
}  // namespace

BillingPage makeBillingPage(QWidget* parent, int bottomSpace) {
    BillingPage page;
    page.scroll = new QScrollArea(parent);
    page.scroll->setFrameShape(QFrame::NoFrame);
    // Without this the background would keep its own size instead of following the viewport.
    page.scroll->setWidgetResizable(true);
    auto* background = new QWidget;
    background->setProperty("tvlRole", QStringLiteral("page"));
    new CentredColumnLayout(background, kBillingColumnWidth, QMargins(16, 16, 16, bottomSpace));
    page.column = new QWidget(background);
    background->layout()->addWidget(page.column);
    page.layout = new QVBoxLayout(page.column);
    page.layout->setContentsMargins(0, 0, 0, 0);
    page.layout->setSpacing(12);
    // QScrollArea takes ownership here and needs the layout in place first.
    page.scroll->setWidget(background);
    return page;
}

}  // namespace tvl
