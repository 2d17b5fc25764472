/*
 * Keeps the waiting views in a map with each one's destroyed connection; both setWaiting and
 * destruction remove a view through forget, which emits settled when the map runs empty.
 */
#include "platform/ui/pending_content.h"

#include <QCoreApplication>

namespace tvl {

PendingContent& PendingContent::instance() {
    static auto* pending = new PendingContent(QCoreApplication::instance());
    return *pending;
}

void PendingContent::setWaiting(QObject* view, bool waiting) {
    if (!view || waiting == waiting_.contains(view)) return;
    if (waiting) {
        waiting_.insert(view, connect(view, &QObject::destroyed, this, [this, view] { forget(view); }));
    } else {
        forget(view);
    }
}

void PendingContent::forget(QObject* view) {
    const auto it = waiting_.constFind(view);
    if (it == waiting_.constEnd()) return;
    // The connection is read from the entry, so it goes before the erase.
    disconnect(*it);
    waiting_.erase(it);
    if (waiting_.isEmpty()) Q_EMIT settled();
}

}  // namespace tvl
