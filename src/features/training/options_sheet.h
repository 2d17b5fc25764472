#pragma once

// The menu of a row or a page on the training screens: a bottom sheet of icon tiles, closed by the choice (which
// then runs), Escape or a click beside it.

#include "platform/ui/icons.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace tvl {

class BottomSheet;

struct OptionItem {
    QString name;  // the tile's object name, for tests
    TvlIcon glyph;
    QString title;
    std::function<void()> run;
};

// Opens the sheet over `from`'s window; `sheetName` names its content.
BottomSheet* showOptionsSheet(QWidget* from, const QString& sheetName, const QList<OptionItem>& items);

}  // namespace tvl
