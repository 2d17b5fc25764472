#pragma once

// The menu of a row or a page: icon tiles in a menu at the button that opened it, or in a
// bottom sheet in a narrow window (or without the button), closed by the choice (which then runs), Escape or a
// click beside it.

#include "platform/ui/icons.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace tvl {

class ModalLayer;

struct OptionItem {
    QString name;  // the tile's object name, for tests
    TvlIcon glyph;
    QString title;
    std::function<void()> run;
};

// Opens the menu over `from`'s window at `button`; `sheetName` names its content.
ModalLayer* showOptionsSheet(QWidget* from, const QString& sheetName, const QList<OptionItem>& items,
                             QWidget* button = nullptr);

}  // namespace tvl
