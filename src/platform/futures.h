#pragma once

// Helpers for operations that answer with a QFuture: a failure of any kind reaches the caller through the future,
// never as an exception thrown at the call.

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace tvl {

// The T of a QFuture<T>.
template <class>
struct FutureValue;
template <class T>
struct FutureValue<QFuture<T>> {
    using type = T;
};
template <class F>
using FutureValueOf = typename FutureValue<F>::type;

// Calls `start` (which returns a QFuture) and returns its future; when `start` throws, a future already failed with
// that exception instead.
template <class F>
auto futureFrom(F&& start) -> std::invoke_result_t<F> {
    using Future = std::invoke_result_t<F>;
    try {
        return std::forward<F>(start)();
    } catch (...) {
        return QtFuture::makeExceptionalFuture<FutureValueOf<Future>>(std::current_exception());
    }
}

// Runs `work` on a pool thread (never the UI thread; it may wait there for writes in turn) and answers its result.
// A failure reaches the future as the exception thrown, so its own message is what the user sees.
template <class F>
auto onWorker(F work) -> QFuture<std::invoke_result_t<F>> {
    using T = std::invoke_result_t<F>;
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<T>) {
                work();
            } else {
                promise->addResult(work());
            }
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

}  // namespace tvl
