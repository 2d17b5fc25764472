#pragma once

// A list view for RowDelegate rows: hover and keyboard focus shown, no frame, no sideways scrolling. While it has
// no rows it says why in the middle of its area: still loading, the load failed (the model's message), or there is
// nothing to show (the screen's empty text). The loading and failure states come from a ListModelBase; any other
// model only has the empty one.
//
// A list inside a page that scrolls can fit its rows instead: it is then as tall as all its rows, has no scroll
// bar of its own, and the row the keyboard moves to is scrolled into the page's view. With uniform item sizes the
// height is worked out from the first row alone, so thousands of rows cost no more than one.
//
// A click on a row, or Enter or Space on the current one, chooses that row (rowChosen).

#include <QListView>
#include <QPointer>

namespace tvl {

class ListModelBase;
class RowDelegate;

class RowListView : public QListView {
    Q_OBJECT
public:
    explicit RowListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    RowDelegate* rowDelegate() const { return delegate_; }

    // Shown while the list is loaded and empty ("No entries yet").
    void setEmptyText(const QString& text);
    QString emptyText() const { return emptyText_; }
    // What the view shows in place of rows now; empty while it shows rows.
    QString placeholderText() const;

    void setFitsRows(bool fits);
    bool fitsRows() const { return fitsRows_; }

    // Keeps `px` free under the last row (for a floating button over the list's end).
    void setRoomBelow(int px) { setViewportMargins(0, 0, 0, px); }

Q_SIGNALS:
    void rowChosen(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void fitHeight();

    RowDelegate* delegate_;
    bool fitsRows_ = false;
    QPointer<ListModelBase> rows_;
    QString emptyText_;
    QList<QMetaObject::Connection> modelConnections_;
    // The current row's key and whether it was selected, kept while the model resets.
    QVariant keptKey_;
    bool keptSelected_ = false;
};

}  // namespace tvl
