/*
 * Stacks one text button per entry in a column, passes it to the overlay host of the anchor's
 * window as a menu, and focuses the first button once the menu is shown.
 */
#include "features/common/action_menu.h"

#include "platform/ui/button.h"
#include "platform/ui/overlay_host.h"

#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace tvl {

AnchoredMenu* showActionMenu(QWidget* anchor, const QString& name, const QList<ActionMenuEntry>& entries) {
    auto* content = new QWidget;
    content->setObjectName(name);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(8, 8, 8, 8);
    col->setSpacing(2);
    // The buttons are connected before the menu exists, so their handlers share this holder; it is
    // filled after showMenu and read at click time.
    auto menu = std::make_shared<QPointer<AnchoredMenu>>();
    TvlButton* first = nullptr;
    for (const ActionMenuEntry& entry : entries) {
        auto* button = new TvlButton(entry.label, TvlButton::Variant::text, content);
        button->setObjectName(entry.name);
        QObject::connect(button, &QPushButton::clicked, content, [menu, run = entry.run] {
            if (*menu) (*menu)->close();
            if (run) run();
        });
        col->addWidget(button);
        if (!first) first = button;
    }
    *menu = OverlayHost::of(anchor).showMenu(content, anchor);
    if (first) first->setFocus(Qt::OtherFocusReason);
    return *menu;
}

}  // namespace tvl
