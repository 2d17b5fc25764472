#pragma once

#include "data/database/tvl_database.h"

#include <QFuture>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace tvl::test {

// A real database file in a fresh temporary directory, removed with the fixture.
class TempDatabase {
public:
    explicit TempDatabase(std::optional<QString> foodLibraryPath = std::nullopt);
    ~TempDatabase();

    TvlDatabase& db() { return *db_; }
    QString directory() const { return dir_.path(); }
    QString file() const;
    // Closes the current database object and opens a new one on the same file.
    void reopen(std::optional<QString> foodLibraryPath = std::nullopt);

private:
    QTemporaryDir dir_;
    std::unique_ptr<TvlDatabase> db_;
};

// True when anyone but the owner may read, write or enter `path` (always false on Windows, where Qt reports no
// such permissions).
bool openToOthers(const QString& path);

// Processes events until `finished` holds (so futures completed on the UI thread finish too).
void pumpUntil(const std::function<bool()>& finished);

// Waits for a future while processing events, and returns its result (rethrowing its exception).
template <class T>
T await(QFuture<T> future) {
    pumpUntil([&future] { return future.isFinished(); });
    return future.result();
}
inline void await(QFuture<void> future) {
    pumpUntil([&future] { return future.isFinished(); });
    future.waitForFinished();
}

// Processes events until `done` holds or the timeout passes; returns `done()`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 30000);

}  // namespace tvl::test
