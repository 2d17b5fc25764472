#include "platform/ui/page_background.h"

#include "platform/ui/theme_host.h"

#include <QPainter>

namespace tvl {

PageBackground::PageBackground(QWidget* parent) : QWidget(parent) {
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
}

void PageBackground::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), tvlPalette().background);
}

}  // namespace tvl
