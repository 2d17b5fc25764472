/*
 * Gives database tests a real file in a temporary directory, waits that keep the event loop
 * running, and a hook on the SQL a connection runs. The constructor and reopen() both go through
 * make(), so the directory, clock and schema template stay the same across reopening. The waits
 * alternate between testing the condition and short rounds of event processing; on expiry
 * pumpUntil() throws, where waitUntil() returns false.
 */
#include "support/temp_database.h"

#include "data/database/schema_template.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace tvl::test {

TempDatabase::TempDatabase(std::optional<QString> foodLibraryPath, std::shared_ptr<const Clock> clock)
    : clock_(std::move(clock)) {
    db_ = make(std::move(foodLibraryPath));
}

std::shared_ptr<TvlDatabase> TempDatabase::make(std::optional<QString> foodLibraryPath) const {
    TvlDatabase::Options options{std::move(foodLibraryPath), dir_.path()};
    options.clock = clock_;
    options.schemaTemplate = writeSchemaTemplate;
    return std::make_shared<TvlDatabase>(std::move(options));
}

TempDatabase::~TempDatabase() {
    if (db_) db_->close();
}

QString TempDatabase::file() const { return QDir(dir_.path()).filePath(QStringLiteral("tarvolin.sqlite")); }

void TempDatabase::reopen(std::optional<QString> foodLibraryPath) {
    // The old object is closed before the new one opens the same file. The food library path is
    // not remembered from the constructor: leaving it out here reopens without one.
    db_->close();
    db_ = make(std::move(foodLibraryPath));
}

bool openToOthers(const QString& path) {
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return (QFileInfo(path).permissions() & others) != QFileDevice::Permissions();
}

void pumpUntil(const std::function<bool()>& finished, const char* what, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!finished()) {
        if (deadline.hasExpired()) {
            throw std::runtime_error("gave up after " + std::to_string(timeoutMs / 1000) + " s waiting for " + what);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Tested again after the events, so a condition they have just met ends the wait without a
        // sleep.
        if (!finished()) QThread::usleep(200);
    }
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

StatementTrace::StatementTrace(Connection& connection, std::function<void(const char* sql)> seen)
    : connection_(connection), seen_(std::move(seen)) {
    // SQLite keeps this object's address as the callback's context, so the object must stay where
    // it is. A connection has one trace callback: a second StatementTrace on it replaces this one,
    // and destroying either ends the tracing.
    sqlite3_trace_v2(
        connection_.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* self, void*, void* sql) {
            static_cast<StatementTrace*>(self)->seen_(static_cast<const char*>(sql));
            return 0;
        },
        this);
}

StatementTrace::~StatementTrace() { sqlite3_trace_v2(connection_.handle(), 0, nullptr, nullptr); }

}  // namespace tvl::test
