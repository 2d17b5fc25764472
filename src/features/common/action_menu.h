#pragma once

// A short menu of text buttons at the control that asked for it (a row's actions): a choice closes the menu and
// then runs; Escape or a click beside it closes it with nothing run. The first entry takes the keyboard focus.

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace tvl {

class AnchoredMenu;

struct ActionMenuEntry {
    QString label;
    QString name;  // the button's object name, for tests
    std::function<void()> run;
};

// Shows the menu over `anchor`'s window at `anchor`; `name` names its content.
AnchoredMenu* showActionMenu(QWidget* anchor, const QString& name, const QList<ActionMenuEntry>& entries);

}  // namespace tvl
