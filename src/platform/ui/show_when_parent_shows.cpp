#include "platform/ui/show_when_parent_shows.h"

#include <QCoreApplication>
#include <QEvent>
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

void setShownWithWindow(QWidget* widget, bool shown) {
    const bool showing = shown && widget->isHidden();
    setShown(widget, shown);
    if (!showing || !widget->isVisible()) return;
    // The requests Qt queued for the widgets it has just shown give way to one request for the whole part, which the
    // window's next paint takes in.
    QCoreApplication::removePostedEvents(widget, QEvent::UpdateLater);
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        if (!child->isWindow()) QCoreApplication::removePostedEvents(child, QEvent::UpdateLater);
    }
    widget->update();
}

}  // namespace tvl
