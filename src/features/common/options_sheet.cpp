#include "features/common/options_sheet.h"

#include "platform/ui/breakpoint.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/overlay_host.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tvl {

ModalLayer* showOptionsSheet(QWidget* from, const QString& sheetName, const QList<OptionItem>& items,
                             QWidget* button) {
    auto* content = new QWidget;
    content->setObjectName(sheetName);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    QList<ListTile*> tiles;
    for (const OptionItem& item : items) {
        auto* tile = new ListTile(item.glyph, item.title, {}, content);
        tile->setObjectName(item.name);
        column->addWidget(tile);
        tiles.append(tile);
    }
    // A desktop menu opens at its button; a narrow window keeps the sheet along its bottom edge.
    OverlayHost& host = OverlayHost::of(from);
    const bool atButton = button && button->isVisible() && TvlBreakpoints::of(from) != TvlBreakpoint::compact;
    ModalLayer* sheet = atButton ? static_cast<ModalLayer*>(host.showMenu(content, button))
                                 : host.showBottomSheet(content, {.dragHandle = true, .scrollable = false});
    QPointer<ModalLayer> guard(sheet);
    for (qsizetype i = 0; i < items.size(); ++i) {
        QObject::connect(tiles.at(i), &ListTile::clicked, sheet, [guard, run = items.at(i).run] {
            // Closed first, so what the choice opens comes up over the page, not under the closing sheet.
            if (guard) guard->close();
            if (run) run();
        });
    }
    return sheet;
}

}  // namespace tvl
