#pragma once

// The views still waiting for the first value they show (a card painting its skeleton until its query answers). A
// window that is not shown yet can wait for them, so that its first frame already holds the values rather than
// placeholders replaced a few frames later.

#include <QHash>
#include <QObject>

namespace tvl {

class PendingContent final : public QObject {
    Q_OBJECT
public:
    static PendingContent& instance();

    // Whether `view` waits for its first value now; a view that is destroyed waits no longer.
    void setWaiting(QObject* view, bool waiting);
    bool isEmpty() const { return waiting_.isEmpty(); }

Q_SIGNALS:
    // The last view that waited has its value (or is gone).
    void settled();

private:
    using QObject::QObject;
    void forget(QObject* view);

    QHash<QObject*, QMetaObject::Connection> waiting_;
};

}  // namespace tvl
