#pragma once

// Finding and clicking the painted rows of a RowListView over one of the kit's list models, by the row's key (a
// record's uuid), as a test finds a row widget by its name.

#include "platform/ui/list_model.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"

#include <QTest>

namespace tvl::test {

// The row showing `key` in the view named `listName` under `root`, or -1 (no such view, model or row yet).
inline int paintedRowOf(const QObject* root, const QString& listName, const QVariant& key) {
    auto* view = root->findChild<RowListView*>(listName);
    auto* rows = view ? qobject_cast<ListModelBase*>(view->model()) : nullptr;
    return rows ? rows->rowOfKey(key) : -1;
}

// The text a role of that row shows (the headline, the supporting line...), or null while there is no such row.
inline QString paintedRowText(const QObject* root, const QString& listName, const QVariant& key,
                              int role = RowDelegate::supportingRole) {
    const int row = paintedRowOf(root, listName, key);
    if (row < 0) return {};
    auto* view = root->findChild<RowListView*>(listName);
    return view->model()->index(row, 0).data(role).toString();
}

// A click in the middle of that row, once it is scrolled into view; false when there is no such row.
inline bool clickPaintedRow(const QObject* root, const QString& listName, const QVariant& key) {
    const int row = paintedRowOf(root, listName, key);
    if (row < 0) return false;
    auto* view = root->findChild<RowListView*>(listName);
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
    return true;
}

}  // namespace tvl::test
