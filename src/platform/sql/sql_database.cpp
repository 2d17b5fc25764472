#include "platform/sql/sql_database.h"

namespace tvl {

detail::WatchTarget::~WatchTarget() {
    if (relay) relay->deleteLater();  // safe from any thread: the deletion runs on the relay's own thread
}

SqlDatabase::SqlDatabase() = default;

SqlDatabase::~SqlDatabase() {
    // Subclasses close in their own destructor (openConnection is theirs); this catches any that did not.
    close();
}

void SqlDatabase::enqueue(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (!closed_) {
            if (!worker_.joinable()) worker_ = std::thread([this] { workerLoop(); });
            queue_.push_back(std::move(job));
            wake_.notify_one();
            return;
        }
    }
    job.fail(std::make_exception_ptr(StateError(QStringLiteral("The database is closed"))));
}

void SqlDatabase::close() {
    std::thread worker;
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        closed_ = true;
        stopping_ = true;
        wake_.notify_one();
        worker.swap(worker_);
    }
    if (worker.joinable()) worker.join();
}

bool SqlDatabase::isClosed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

void SqlDatabase::addWatcher(QSet<QString> tables, std::function<void(Connection&)> rerun,
                             std::function<void(std::exception_ptr)> fail,
                             std::shared_ptr<detail::WatchTarget> target) {
    auto watcher = std::make_shared<Watcher>(Watcher{std::move(tables), std::move(rerun), std::move(target), false});
    enqueue(Job{[this, watcher](Connection& c) {
                    watchers_.push_back(watcher);
                    watcher->rerun(c);
                },
                std::move(fail), false});
}

void SqlDatabase::notifyWatchers(const QSet<QString>& tables) {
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
            queue_.push_back(Job{[w](Connection& c) {
                                     w->pending = false;
                                     if (w->target->active) w->rerun(c);
                                 },
                                 [](std::exception_ptr) {}, false});
        }
        ++it;
    }
}

void SqlDatabase::workerLoop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) break;  // stopping, and every job sent before close() has run
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        if (!openAttempted_) {
            openAttempted_ = true;
            try {
                connection_ = openConnection();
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
    watchers_.clear();
    connection_.reset();
}

}  // namespace tvl
