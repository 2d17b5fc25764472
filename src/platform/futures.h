#pragma once

// Acting and waiting: the one policy for work that answers with a QFuture.
//
// - A write a screen starts goes through runAction (features/common/write_action.h): it holds the controls that
//   started it (or the sheet's busy mark), gives them back when the write ends and shows a failure in the snack bar.
// - A read a screen or provider waits for is delivered with whenDone (or chained with thenOn, when the next step
//   needs the answer): on the context's thread, never once the context is gone. Neither QFuture::then(context, ...)
//   nor a raw QFutureWatcher: in Qt 6.4 the first asserts when its context dies before the future ends, and the
//   second repeats whenDone's cancel and failure handling by hand.
// - Code that runs on a pool thread and must wait for another future there (several writes in turn, a read in the
//   middle of building a file) takes its value with resultOf, never with QFuture::result() alone.
// - Work that is neither SQL nor quick (a file written, a document laid out, a picture decoded) goes to a pool
//   thread with onPool, whose failure reaches the future as the exception thrown.
// - Steps that belong together are one job in one transaction on the database worker, not a chain of jobs: a
//   failure in the middle of a chain leaves the steps before it written.
//
// - QFuture::then(fn) with no context only reshapes a value (no widget, no scope): it runs where the future ends.

#include "platform/errors.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <functional>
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

// The result of `future` once it has finished, or its failure rethrown. QFuture::result() alone is not safe on a
// future that can fail: Qt 6.4 looks for a failure before it takes its lock, and when the failure and the finish
// land in between it goes on to read a result that was never added (an assertion in a debug build, undefined
// behaviour otherwise). waitForFinished() looks for a failure again after waiting. Blocks: for pool threads only.
template <class T>
T resultOf(QFuture<T> future) {
    future.waitForFinished();
    if constexpr (std::is_void_v<T>) {
        return;
    } else {
        return future.result();
    }
}

// Delivers a future's result or failure on `context`'s thread, and not at all once `context` is gone. A future
// cancelled without a failure of its own, or finished without a result (a worker stopped on request), arrives as a
// CancelledError, since it has no result to give.
template <class T, class OnValue, class OnError>
void whenDone(QFuture<T> future, QObject* context, OnValue onValue, OnError onError) {
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, onValue = std::move(onValue), onError = std::move(onError)]() mutable {
                         watcher->deleteLater();
                         QFuture<T> f = watcher->future();
                         try {
                             f.waitForFinished();  // rethrows a stored exception
                             if (f.isCanceled()) throw CancelledError();
                             if constexpr (std::is_void_v<T>) {
                                 onValue();
                             } else {
                                 if (f.resultCount() == 0) throw CancelledError();
                                 T value = f.result();
                                 onValue(std::move(value));
                             }
                         } catch (...) {
                             onError(std::current_exception());
                         }
                     });
    watcher->setFuture(std::move(future));
}

// whenDone that also reports the future's progress on `context`'s thread as it changes, as a fraction from 0 to 1
// of the future's progress range.
template <class T, class OnProgress, class OnValue, class OnError>
void whenDone(QFuture<T> future, QObject* context, OnProgress onProgress, OnValue onValue, OnError onError) {
    auto* progress = new QFutureWatcher<T>(context);
    QObject::connect(progress, &QFutureWatcherBase::progressValueChanged, context,
                     [progress, onProgress = std::move(onProgress)](int value) mutable {
                         const int range = progress->progressMaximum() - progress->progressMinimum();
                         if (range > 0) onProgress(double(value - progress->progressMinimum()) / range);
                     });
    QObject::connect(progress, &QFutureWatcherBase::finished, progress, &QObject::deleteLater);
    progress->setFuture(future);
    whenDone(std::move(future), context, std::move(onValue), std::move(onError));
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

// Runs `work` on a thread of the global pool. Its value becomes the result; its exception reaches the future as it
// was thrown (QtConcurrent::run would wrap anything that is not a QException in QUnhandledException, and the user
// would read "Unhandled exception" instead of the error's own message).
template <class F>
auto onPool(F work) -> QFuture<std::invoke_result_t<F>> {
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
