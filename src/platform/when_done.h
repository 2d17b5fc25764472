#pragma once

// Delivers a future's result or failure on `context`'s thread, and not at all once `context` is gone. A future
// cancelled without a failure of its own arrives as a StateError, since it has no result to give.
//
// Prefer this to QFuture::then(context, ...): in Qt 6.4 that continuation asserts when its context object was
// destroyed before the future finished (a window closed while a query ran), instead of being dropped.

#include "platform/errors.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

namespace tvl {

template <class T, class OnValue, class OnError>
void whenDone(QFuture<T> future, QObject* context, OnValue onValue, OnError onError) {
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, onValue = std::move(onValue), onError = std::move(onError)]() mutable {
                         watcher->deleteLater();
                         QFuture<T> f = watcher->future();
                         try {
                             f.waitForFinished();  // rethrows a stored exception
                             if (f.isCanceled()) throw StateError(QStringLiteral("The work was cancelled."));
                             if constexpr (std::is_void_v<T>) {
                                 onValue();
                             } else {
                                 T value = f.result();
                                 onValue(std::move(value));
                             }
                         } catch (...) {
                             onError(std::current_exception());
                         }
                     });
    watcher->setFuture(std::move(future));
}

// QFuture::then(context, fn) without its Qt 6.4 assertion: runs `fn` with the future's result on `context`'s
// thread and gives a future of what it returns. A failure of `future` or of `fn` fails that future; when `context`
// is gone before `future` finishes, `fn` never runs and that future is cancelled (a chain on it stops there).
template <class T, class F>
auto thenOn(QFuture<T> future, QObject* context, F fn) {
    using R = typename std::conditional_t<std::is_void_v<T>, std::invoke_result<F>, std::invoke_result<F, T>>::type;
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> next = promise->future();
    promise->start();
    auto fail = [promise](std::exception_ptr error) {
        promise->setException(std::move(error));
        promise->finish();
    };
    auto deliver = [promise, fail, fn = std::move(fn)](auto&&... value) mutable {
        try {
            if constexpr (std::is_void_v<R>) {
                fn(std::forward<decltype(value)>(value)...);
            } else {
                promise->addResult(fn(std::forward<decltype(value)>(value)...));
            }
        } catch (...) {
            fail(std::current_exception());
            return;
        }
        promise->finish();
    };
    whenDone(std::move(future), context, std::move(deliver), std::move(fail));
    return next;
}

}  // namespace tvl
