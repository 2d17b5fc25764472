#pragma once

// Delivers a future's result or failure on `context`'s thread, and not at all once `context` is gone.
//
// Prefer this to QFuture::then(context, ...): in Qt 6.4 that continuation asserts when its context object was
// destroyed before the future finished (a window closed while a query ran), instead of being dropped.

#include <QFutureWatcher>
#include <QObject>

#include <exception>
#include <functional>

namespace tvl {

template <class T, class OnValue, class OnError>
void whenDone(QFuture<T> future, QObject* context, OnValue onValue, OnError onError) {
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, onValue = std::move(onValue), onError = std::move(onError)]() mutable {
                         watcher->deleteLater();
                         QFuture<T> f = watcher->future();
                         try {
                             if constexpr (std::is_void_v<T>) {
                                 f.waitForFinished();  // rethrows a stored exception
                                 onValue();
                             } else {
                                 T value = f.result();  // rethrows a stored exception
                                 onValue(std::move(value));
                             }
                         } catch (...) {
                             onError(std::current_exception());
                         }
                     });
    watcher->setFuture(std::move(future));
}

}  // namespace tvl
