#include "platform/ui/show_when_parent_shows.h"

#include <QLayout>
#include <QWidget>

namespace tvl {

void setShown(QWidget* widget, bool shown) {
    QLayout* layout = widget->layout();
    const QWidget* parent = widget->parentWidget();
    if (!shown || !layout || !layout->isEnabled() || widget->isWindow() || !parent || parent->isVisible()) {
        widget->setVisible(shown);
        return;
    }
    layout->setEnabled(false);
    widget->setVisible(true);
    layout->setEnabled(true);
}

}  // namespace tvl
