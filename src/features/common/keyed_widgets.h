#pragma once

// Keeping one widget per row of a list that changes: the widgets of rows seen before stay, so focus, hover and
// scroll position survive a refresh of the list.

#include "platform/ui/focus_order.h"

#include <QBoxLayout>
#include <QHash>
#include <QList>
#include <QString>

#include <utility>

namespace tvl {

// Shows one widget per row in `layout`, from index `first` on, in the rows' order: the widget of a key seen before
// is kept and brought up to date (`update`), a new key gets a new widget (`make`), and the widgets of keys that are
// gone leave at once. Nothing is rebuilt that did not change, so focus, hover and scroll position stay. When a
// widget was made or moved, Tab goes through the widgets as they are laid out again.
template <class W, class Row, class KeyOf, class Make, class Update>
void syncKeyedWidgets(QBoxLayout* layout, int first, QHash<QString, W*>& shown, const QList<Row>& rows, KeyOf key,
                      Make make, Update update) {
    QHash<QString, W*> kept;
    int at = first;
    bool placed = false;
    for (const Row& row : rows) {
        const QString k = key(row);
        W* widget = shown.take(k);
        if (widget) {
            update(widget, row);
        } else {
            widget = make(row);
        }
        if (layout->indexOf(widget) != at) {
            layout->insertWidget(at, widget);
            placed = true;
        }
        ++at;
        kept.insert(k, widget);
    }
    if (placed && layout->parentWidget()) orderTabStopsAsLaidOut(*layout->parentWidget());
    for (W* gone : std::as_const(shown)) {
        layout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    shown = kept;
}

}  // namespace tvl
