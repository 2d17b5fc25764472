#include "platform/sql/sql_database.h"

#include "platform/futures.h"

#include <QCoreApplication>

namespace tvl {

namespace detail {

namespace {

std::exception_ptr closedError() {
    return std::make_exception_ptr(StateError(QStringLiteral("The database is closed")));
}

// A worker thread whose join was handed elsewhere. Whoever holds it last joins it if it can, else lets it end on its
// own: a std::thread destroyed while joinable would end the program.
struct PendingJoin {
    explicit PendingJoin(std::thread t) : thread(std::move(t)) {}
    PendingJoin(const PendingJoin&) = delete;
    PendingJoin& operator=(const PendingJoin&) = delete;
    std::thread thread;
    ~PendingJoin() {
        if (thread.joinable()) thread.detach();
    }
};

// Joins `thread` on the application's main thread, which is never the worker; without an application it is
// detached. The worker no longer needs anything but its own shared state, which its thread keeps alive.
void joinLater(std::thread thread) {
    auto pending = std::make_shared<PendingJoin>(std::move(thread));
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app,
            [pending] {
                if (pending->thread.joinable()) pending->thread.join();
            },
            Qt::QueuedConnection);
    }
}

}  // namespace

WatchTarget::~WatchTarget() {
    if (relay) relay->deleteLater();  // safe from any thread: the deletion runs on the relay's own thread
}

SqlWorker::~SqlWorker() = default;

void SqlWorker::enqueue(SqlJob job) {
    {
        std::lock_guard lock(mutex_);
        if (!closed_) {
            if (!thread_.joinable()) {
                thread_ = std::thread([self = shared_from_this()] { self->loop(); });
                threadId_ = thread_.get_id();
            }
            queue_.push_back(std::move(job));
            wake_.notify_one();
            return;
        }
    }
    job.fail(closedError());
}

std::thread SqlWorker::stop() {
    std::thread thread;
    bool onWorker = false;
    {
        std::unique_lock lock(mutex_);
        if (closed_) {
            // Closed already, maybe by closeLater: wait until that thread is gone, unless this is the thread.
            if (std::this_thread::get_id() != threadId_) gone_.wait(lock, [this] { return joined_; });
            return {};
        }
        closed_ = true;
        stopping_ = true;
        onWorker = thread_.joinable() && std::this_thread::get_id() == threadId_;
        abandoned_ = onWorker;
        wake_.notify_one();
        thread.swap(thread_);
        joined_ = !thread.joinable() || onWorker;
    }
    if (onWorker) {
        joinLater(std::move(thread));  // a thread cannot join itself
        return {};
    }
    return thread;
}

void SqlWorker::markJoined() {
    std::lock_guard lock(mutex_);
    joined_ = true;
    gone_.notify_all();
}

void SqlWorker::close() {
    std::thread thread = stop();
    if (!thread.joinable()) return;
    thread.join();
    markJoined();
}

QFuture<void> SqlWorker::closeLater() {
    auto thread = std::make_shared<std::thread>(stop());
    if (!thread->joinable()) return QtFuture::makeReadyFuture();
    return onPool([self = shared_from_this(), thread] {
        thread->join();
        self->markJoined();
    });
}

bool SqlWorker::isClosed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

void SqlWorker::addWatcher(QSet<QString> tables, std::function<void(Connection&)> rerun,
                           std::function<void(std::exception_ptr)> fail, std::shared_ptr<WatchTarget> target) {
    auto watcher = std::make_shared<Watcher>(Watcher{std::move(tables), std::move(rerun), std::move(target), false});
    enqueue(SqlJob{[this, watcher](Connection& c) {
                       watchers_.push_back(watcher);
                       watcher->rerun(c);
                   },
                   std::move(fail), false});
}

void SqlWorker::notifyWatchers(const QSet<QString>& tables) {
    if (tables.isEmpty()) return;
    for (auto it = watchers_.begin(); it != watchers_.end();) {
        const std::shared_ptr<Watcher>& w = *it;
        if (!w->target->active) {
            it = watchers_.erase(it);
            continue;
        }
        if (!w->pending && w->tables.intersects(tables)) {
            w->pending = true;
            std::lock_guard lock(mutex_);
            queue_.push_back(SqlJob{[w](Connection& c) {
                                        w->pending = false;
                                        if (w->target->active) w->rerun(c);
                                    },
                                    [](std::exception_ptr) {}, false});
        }
        ++it;
    }
}

void SqlWorker::loop() {
    // A job's end may destroy the database object (its last owner was in the job), which closes this worker from
    // here; nothing below holds the lock while a job runs or is destroyed.
    for (;;) {
        SqlJob job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (abandoned_ || queue_.empty()) break;  // stopping, and every job sent before close() has run
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        if (!openAttempted_) {
            openAttempted_ = true;
            try {
                connection_ = open_();
                connection_->takeUpdatedTables();
            } catch (...) {
                openError_ = std::current_exception();
            }
        }
        if (openError_) {
            job.fail(openError_);
            continue;
        }
        job.run(*connection_);
        QSet<QString> touched = connection_->takeUpdatedTables();
        if (job.notifies) notifyWatchers(touched);
    }
    std::deque<SqlJob> left;
    {
        std::lock_guard lock(mutex_);
        left.swap(queue_);
    }
    for (SqlJob& job : left) job.fail(closedError());
    left.clear();
    watchers_.clear();
    connection_.reset();
    open_ = nullptr;
}

}  // namespace detail

SqlDatabase::SqlDatabase()
    // The opener runs on the worker before its first job, while this object is alive: a worker closed from
    // elsewhere runs its queue before this object goes, and one closed from the worker never opens again.
    : worker_(std::make_shared<detail::SqlWorker>([this] { return openConnection(); })) {}

SqlDatabase::~SqlDatabase() {
    // Subclasses close in their own destructor (openConnection is theirs); this catches any that did not.
    close();
}

void SqlDatabase::close() { worker_->close(); }

QFuture<void> SqlDatabase::closeLater() { return worker_->closeLater(); }

bool SqlDatabase::isClosed() const { return worker_->isClosed(); }

}  // namespace tvl
