/*
 * Hides and unnames widgets with their descendants before deferred deletion, and empties layouts
 * recursively.
 */
#include "platform/ui/retired_widgets.h"

#include <QLayout>
#include <QWidget>

namespace tvl {

void retireWidget(QWidget* widget) {
    widget->hide();
    widget->setObjectName(QString());
    for (QObject* child : widget->findChildren<QObject*>()) child->setObjectName(QString());
    widget->deleteLater();
}

void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) retireWidget(w);
        if (QLayout* inner = item->layout()) clearLayout(inner);
        // A nested layout is its own item, so this deletes it, emptied by then.
        delete item;
    }
}

}  // namespace tvl
