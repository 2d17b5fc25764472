#pragma once

#include "data/database/tvl_database.h"

#include <QFuture>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace tvl::test {

// A real database file in a fresh temporary directory, removed with the fixture. Its rows are stamped by `clock`
// (the system clock when none is given).
class TempDatabase {
public:
    explicit TempDatabase(std::optional<QString> foodLibraryPath = std::nullopt,
                          std::shared_ptr<const Clock> clock = nullptr);
    explicit TempDatabase(std::shared_ptr<const Clock> clock) : TempDatabase(std::nullopt, std::move(clock)) {}
    ~TempDatabase();

    TvlDatabase& db() { return *db_; }
    // The database as its owners hold it (repositories take it this way).
    const std::shared_ptr<TvlDatabase>& database() const { return db_; }
    QString directory() const { return dir_.path(); }
    QString file() const;
    // Closes the current database object and opens a new one on the same file.
    void reopen(std::optional<QString> foodLibraryPath = std::nullopt);

private:
    std::shared_ptr<TvlDatabase> make(std::optional<QString> foodLibraryPath) const;

    QTemporaryDir dir_;
    std::shared_ptr<const Clock> clock_;
    std::shared_ptr<TvlDatabase> db_;
};

// True when anyone but the owner may read, write or enter `path` (always false on Windows, where Qt reports no
// such permissions).
bool openToOthers(const QString& path);

// How long a test waits for work that must finish before it calls it hung.
inline constexpr int kHangTimeoutMs = 60000;

// Processes events until `finished` holds (so futures completed on the UI thread finish too). Throws, failing the
// test with `what` in its message, when that takes longer than `timeoutMs`.
void pumpUntil(const std::function<bool()>& finished, const char* what = "the awaited condition",
               int timeoutMs = kHangTimeoutMs);

// Waits for a future while processing events, and returns its result (rethrowing its exception); a future that
// does not finish within kHangTimeoutMs fails the test.
template <class T>
T await(QFuture<T> future) {
    pumpUntil([&future] { return future.isFinished(); }, "a future to finish");
    return future.result();
}
inline void await(QFuture<void> future) {
    pumpUntil([&future] { return future.isFinished(); }, "a future to finish");
    future.waitForFinished();
}

// Calls `seen` with the text of every statement the connection runs while it lives (on the connection's thread).
// It stops on destruction, also when the work it watched throws.
class StatementTrace {
public:
    StatementTrace(Connection& connection, std::function<void(const char* sql)> seen);
    ~StatementTrace();
    StatementTrace(const StatementTrace&) = delete;
    StatementTrace& operator=(const StatementTrace&) = delete;

private:
    Connection& connection_;
    std::function<void(const char*)> seen_;
};

// Processes events until `done` holds or the timeout passes; returns `done()`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 30000);

}  // namespace tvl::test
