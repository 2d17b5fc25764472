#pragma once

#include "platform/sql/connection.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace tvl {

class SqlDatabase;

namespace detail {
// Where a watched query delivers: a relay object on the listener's thread, alive while anything may post to it.
struct WatchTarget {
    QPointer<QObject> context;
    QObject* relay = nullptr;
    std::atomic<bool> active{true};
    ~WatchTarget();
};

// One unit of work for the worker: `run` on the connection, or `fail` when it cannot run.
struct SqlJob {
    std::function<void(Connection&)> run;
    std::function<void(std::exception_ptr)> fail;
    bool notifies = true;
};

// The worker thread of one database, with its queue and its connection. The database object, its watched queries
// and the running thread each hold it, so it outlives a database object destroyed on the worker itself (the last
// owner of the database released inside a job). Everything that is not marked "worker-only" is guarded by mutex_.
class SqlWorker : public std::enable_shared_from_this<SqlWorker> {
public:
    // Opens the connection on the worker before the first job; a throw fails every job.
    using Opener = std::function<std::unique_ptr<Connection>()>;
    explicit SqlWorker(Opener open) : open_(std::move(open)) {}
    ~SqlWorker();
    SqlWorker(const SqlWorker&) = delete;
    SqlWorker& operator=(const SqlWorker&) = delete;

    // Queues a job (starting the thread with the first one); after close() the job fails at once.
    void enqueue(SqlJob job);
    void addWatcher(QSet<QString> tables, std::function<void(Connection&)> rerun,
                    std::function<void(std::exception_ptr)> fail, std::shared_ptr<WatchTarget> target);
    // From any thread but the worker: runs the jobs already queued, then stops the thread and waits for it.
    // On the worker (from inside a job): the jobs still queued fail, and the thread is joined later by the
    // application's main thread (or left to end on its own when there is no application).
    void close();
    // close() without the wait: later jobs fail at once, the jobs already queued still run, and the thread is
    // joined on a pool thread. The future ends when the connection is closed and the thread gone; a close() called
    // meanwhile waits for that.
    QFuture<void> closeLater();
    bool isClosed() const;

private:
    // Marks the worker closed and hands out the thread to join; none when there is nothing to join here.
    std::thread stop();
    void markJoined();

    struct Watcher {
        QSet<QString> tables;
        std::function<void(Connection&)> rerun;
        std::shared_ptr<WatchTarget> target;
        bool pending = false;
    };

    void loop();
    void notifyWatchers(const QSet<QString>& tables);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<SqlJob> queue_;
    std::thread thread_;
    std::thread::id threadId_;
    bool stopping_ = false;
    bool closed_ = false;
    // The thread is gone (or will end on its own): close() may return.
    bool joined_ = true;
    std::condition_variable gone_;
    // Closed from the worker: what is still queued fails instead of running.
    bool abandoned_ = false;
    // Worker-only state.
    Opener open_;
    std::unique_ptr<Connection> connection_;
    std::exception_ptr openError_;
    bool openAttempted_ = false;
    std::list<std::shared_ptr<Watcher>> watchers_;
};
}  // namespace detail

// Keeps a watched query running; the query stops when this object is destroyed or cancelled.
class WatchSubscription {
public:
    WatchSubscription() = default;
    explicit WatchSubscription(std::shared_ptr<detail::WatchTarget> target) : target_(std::move(target)) {}
    WatchSubscription(WatchSubscription&&) noexcept = default;
    WatchSubscription& operator=(WatchSubscription&& other) noexcept {
        cancel();
        target_ = std::move(other.target_);
        return *this;
    }
    ~WatchSubscription() { cancel(); }
    void cancel() {
        if (target_) target_->active = false;
        target_.reset();
    }
    bool isActive() const { return target_ && target_->active; }

private:
    std::shared_ptr<detail::WatchTarget> target_;
};

// A query that runs again after every job whose writes touched one of its tables. It may outlive its database:
// listening then reports that the database is closed.
template <class T>
class Watched {
public:
    using Job = std::function<T(Connection&)>;
    Watched(std::shared_ptr<detail::SqlWorker> worker, QSet<QString> tables, Job job)
        : worker_(std::move(worker)), tables_(std::move(tables)), job_(std::move(job)) {}

    const QSet<QString>& tables() const { return tables_; }

    // Runs the query now and after every write to its tables. The callbacks run on `context`'s thread and stop
    // with the subscription or with `context`, whichever goes first.
    [[nodiscard]] WatchSubscription listen(QObject* context, std::function<void(const T&)> onData,
                                           std::function<void(std::exception_ptr)> onError = {}) const;

private:
    std::shared_ptr<detail::SqlWorker> worker_;
    QSet<QString> tables_;
    Job job_;
};

// One SQLite connection on one dedicated worker thread. Every job runs there, one after another, and its result
// or exception comes back as a QFuture; the thread and the connection start with the first job, so constructing
// the object costs nothing. Subclasses say how the connection is opened (file, pragmas, schema).
//
// Lifetime: the object may be destroyed on any thread, its own worker included (by a job that held its last
// owner). Destroyed elsewhere, it first runs every job already sent; destroyed on the worker, the jobs still queued
// fail, since they may refer to the object that is going away.
class SqlDatabase {
public:
    SqlDatabase();
    virtual ~SqlDatabase();
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;

    // Runs `job(Connection&)` on the worker. Exceptions reach the future. A job whose future was cancelled before the
    // job started is not run (the future then has no result); once started, it runs to its end.
    template <class F>
    auto run(F&& job) -> QFuture<std::invoke_result_t<F, Connection&>>;

    // Runs `job` inside one transaction: everything it wrote is rolled back when it throws.
    template <class F>
    auto transaction(F&& job) -> QFuture<std::invoke_result_t<F, Connection&>> {
        return run([job = std::forward<F>(job)](Connection& c) mutable { return c.transaction([&] { return job(c); }); });
    }

    template <class T>
    Watched<T> watch(QSet<QString> tables, std::function<T(Connection&)> job) {
        return Watched<T>(worker_, std::move(tables), std::move(job));
    }

    // Stops the worker and closes the connection; later jobs fail. See SqlWorker::close for which jobs still run.
    void close();
    // close() that waits on a pool thread instead of the caller's (see SqlWorker::closeLater).
    QFuture<void> closeLater();
    bool isClosed() const;

protected:
    // Opens the connection on the worker thread before the first job; a throw fails every job of this object.
    virtual std::unique_ptr<Connection> openConnection() = 0;

private:
    void enqueue(detail::SqlJob job) { worker_->enqueue(std::move(job)); }

    std::shared_ptr<detail::SqlWorker> worker_;
};

template <class F>
auto SqlDatabase::run(F&& job) -> QFuture<std::invoke_result_t<F, Connection&>> {
    using R = std::invoke_result_t<F, Connection&>;
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    auto fn = std::make_shared<std::decay_t<F>>(std::forward<F>(job));
    enqueue(detail::SqlJob{[promise, fn](Connection& c) {
                               // Cancelled before it started (its result is no longer wanted): not run at all.
                               if (promise->isCanceled()) {
                                   promise->finish();
                                   return;
                               }
                               try {
                                   if constexpr (std::is_void_v<R>) {
                                       (*fn)(c);
                                   } else {
                                       promise->addResult((*fn)(c));
                                   }
                               } catch (...) {
                                   promise->setException(std::current_exception());
                               }
                               promise->finish();
                           },
                           [promise](std::exception_ptr e) {
                               promise->setException(e);
                               promise->finish();
                           }});
    return future;
}

template <class T>
WatchSubscription Watched<T>::listen(QObject* context, std::function<void(const T&)> onData,
                                     std::function<void(std::exception_ptr)> onError) const {
    auto target = std::make_shared<detail::WatchTarget>();
    target->context = context;
    target->relay = new QObject();  // lives on this thread; deleted later by the target
    auto job = job_;
    std::weak_ptr<detail::WatchTarget> weak = target;
    auto deliver = [weak](std::function<void()> call) {
        auto t = weak.lock();
        if (!t || !t->active) return;
        // The posted call holds the target weakly: an event still queued when the application ends is destroyed
        // under Qt's event-list lock, where releasing the last reference (which posts the relay's deletion) would
        // deadlock. A relay deleted first takes its pending events with it.
        QMetaObject::invokeMethod(
            t->relay,
            [weak, call = std::move(call)] {
                auto target = weak.lock();
                if (target && target->active && target->context) call();
            },
            Qt::QueuedConnection);
    };
    auto fail = [deliver, onError](std::exception_ptr e) {
        if (onError) deliver([onError, e] { onError(e); });
    };
    worker_->addWatcher(
        tables_,
        [job, deliver, onData, fail](Connection& c) {
            try {
                T value = job(c);
                deliver([onData, value = std::move(value)] { onData(value); });
            } catch (...) {
                fail(std::current_exception());
            }
        },
        fail, target);
    return WatchSubscription(target);
}

}  // namespace tvl
