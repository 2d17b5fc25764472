#include "platform/ui/page_background.h"

#include "platform/ui/theme_host.h"

#include <QPainter>

namespace tvl {

PageBackground::PageBackground(QWidget* parent) : QWidget(parent) {
    // It paints every one of its pixels, so Qt leaves it out of what the widgets behind it paint: the window and the
    // screen under a scrolling column would otherwise fill the same area in the same colour first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
}

void PageBackground::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), tvlPalette().background);
}

}  // namespace tvl
