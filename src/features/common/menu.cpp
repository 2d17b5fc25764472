#include "features/common/menu.h"

#include "platform/ui/breakpoint.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/overlay_host.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QPointer>
#include <QVBoxLayout>

namespace tvl {

ModalLayer* showMenuAt(QWidget* from, const QString& name, const QList<MenuEntry>& entries, QWidget* button,
                       MenuWhenNarrow narrow) {
    auto* content = new QWidget;
    content->setObjectName(name);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    QList<std::pair<ListTile*, std::function<void()>>> tiles;
    for (const MenuEntry& entry : entries) {
        if (entry.title.isEmpty() && !entry.run) {
            auto* line = new QFrame(content);
            line->setProperty("tvlRole", QStringLiteral("hdivider"));
            line->setFixedHeight(1);
            column->addWidget(line);
            continue;
        }
        auto* tile = new ListTile(entry.glyph, entry.title, entry.subtitle, content);
        tile->setObjectName(entry.name);
        column->addWidget(tile);
        tiles.append({tile, entry.run});
    }
    // A desktop menu opens at its button; a narrow window keeps a sheet along its bottom edge where one is asked.
    OverlayHost& host = OverlayHost::of(from);
    const bool atButton = button && button->isVisible() &&
                          (narrow == MenuWhenNarrow::atButton || TvlBreakpoints::of(from) != TvlBreakpoint::compact);
    ModalLayer* menu = atButton ? static_cast<ModalLayer*>(host.showMenu(content, button))
                                : host.showBottomSheet(content, {.dragHandle = true, .scrollable = false});
    QPointer<ModalLayer> guard(menu);
    for (const auto& [tile, run] : tiles) {
        QObject::connect(tile, &ListTile::clicked, menu, [guard, run = run] {
            // Closed first, so what the choice opens comes up over the page, not under the closing menu.
            if (guard) guard->close();
            if (run) run();
        });
    }
    if (!tiles.isEmpty()) tiles.first().first->setFocus(Qt::OtherFocusReason);
    return menu;
}

ModalLayer* showMenuAtRow(QAbstractItemView* view, int row, const QString& name, const QList<MenuEntry>& entries) {
    const QRect rowRect = view->model() ? view->visualRect(view->model()->index(row, 0)) : QRect();
    if (!rowRect.intersects(view->viewport()->rect())) return showMenuAt(view, name, entries, view->viewport());
    // The row is painted by the view, not a widget: the menu opens at a spot that covers it while the menu is up.
    auto* spot = new QWidget(view->viewport());
    spot->setObjectName(name + QStringLiteral("Row"));
    spot->setAttribute(Qt::WA_TransparentForMouseEvents);
    spot->setFocusPolicy(Qt::NoFocus);
    spot->setGeometry(rowRect & view->viewport()->rect());
    spot->show();
    ModalLayer* menu = showMenuAt(view, name, entries, spot);
    QObject::connect(menu, &ModalLayer::finished, spot, [spot] {
        spot->hide();
        spot->deleteLater();
    });
    QObject::connect(menu, &QObject::destroyed, spot, &QObject::deleteLater);
    return menu;
}

}  // namespace tvl
