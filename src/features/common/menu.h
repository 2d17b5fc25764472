#pragma once

// The one menu of a row or a page: entries at the button that opened it, closed by a choice (which then runs),
// Escape or a click beside it. A menu that is a sheet on a phone (MenuWhenNarrow::sheet) lies along the bottom edge
// of a narrow window instead, as it does when there is no button to open at. The first entry takes the keyboard
// focus; Tab and Enter pick among them.
//
//     showMenuAt(this, QStringLiteral("gymOptions"),
//                {{QStringLiteral("gymRename"), icon(u"edit"), QStringLiteral("Rename"), [self] { ... }}}, menu_,
//                MenuWhenNarrow::sheet);

#include "platform/ui/icons.h"

#include <QList>
#include <QString>

#include <functional>

class QAbstractItemView;
class QWidget;

namespace tvl {

class ModalLayer;

struct MenuEntry {
    QString name;  // the entry's object name, for tests
    TvlIcon glyph;  // the null icon leaves the text at the left edge
    QString title;
    // An entry with neither a title nor a run is a dividing line between groups of entries.
    std::function<void()> run;
    // A second line under the title saying what the choice does; empty for none.
    QString subtitle = {};
};

enum class MenuWhenNarrow { atButton, sheet };

// Opens the menu over `from`'s window at `button`; `name` names its content.
ModalLayer* showMenuAt(QWidget* from, const QString& name, const QList<MenuEntry>& entries, QWidget* button,
                       MenuWhenNarrow narrow = MenuWhenNarrow::atButton);

// The menu of one row of a list view, opened at that row (at the view when the row is scrolled out of sight).
ModalLayer* showMenuAtRow(QAbstractItemView* view, int row, const QString& name, const QList<MenuEntry>& entries);

}  // namespace tvl
