#pragma once

// A list view for RowDelegate rows: hover and keyboard focus shown, no frame, no sideways scrolling. While it has
// no rows it says why in the middle of its area: still loading, the load failed (the model's message), or there is
// nothing to show (the screen's empty text). The loading and failure states come from a ListModelBase; any other
// model only has the empty one.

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RowDelegate* delegate_;
    QPointer<ListModelBase> rows_;
    QString emptyText_;
    QList<QMetaObject::Connection> modelConnections_;
    // The current row's key and whether it was selected, kept while the model resets.
    QVariant keptKey_;
    bool keptSelected_ = false;
};

}  // namespace tvl
