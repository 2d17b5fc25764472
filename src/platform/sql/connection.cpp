#include "platform/sql/connection.h"

#include "platform/errors.h"
#include "platform/utf8_text.h"

#include <QDir>
#include <QStringEncoder>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace tvl {

namespace {
QString quotedSqlName(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// SQLite's process-wide settings, made once, before the first connection opens:
// - its allocation statistics, which nothing here reads, are off: they take a lock around every allocation, and the
//   library is built without its pool for small allocations, so a statement's every step allocates;
// - its directory for temporary files is the one Qt names.
void configureSqliteOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        const QString dir = QDir::tempPath();
        if (!dir.isEmpty()) {
            sqlite3_temp_directory = sqlite3_mprintf("%s", QDir::toNativeSeparators(dir).toUtf8().constData());
        }
    });
}

QString sqliteErrorText(sqlite3* db, int code) {
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return QString::fromUtf8(msg ? msg : sqlite3_errstr(code));
}

// Binds `args` in order. Texts are encoded once into `texts`, which SQLite reads in place: the caller keeps it
// until the statement's bindings are cleared.
void bindAll(sqlite3_stmt* stmt, const QList<SqlValue>& args, sqlite3* db, const QString& sql, QByteArray& texts) {
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != args.size()) {
        throw SqlError(QStringLiteral("The statement expects %1 values but %2 were given")
                           .arg(expected)
                           .arg(args.size()),
                       SQLITE_RANGE, sql);
    }
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    qsizetype space = 0;
    for (const SqlValue& v : args) {
        if (v.isText()) space += encoder.requiredSpace(v.text().size());
    }
    // Sized once, so the pointers handed to SQLite stay valid.
    texts.resize(space);
    char* out = texts.data();
    for (int i = 0; i < args.size(); ++i) {
        const SqlValue& v = args.at(i);
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt, i + 1);
        } else if (v.isInteger()) {
            rc = sqlite3_bind_int64(stmt, i + 1, v.integer());
        } else if (v.isReal()) {
            rc = sqlite3_bind_double(stmt, i + 1, v.real());
        } else {
            char* const begin = out;
            out = encoder.appendToBuffer(out, v.text());
            rc = sqlite3_bind_text(stmt, i + 1, begin, int(out - begin), SQLITE_STATIC);
        }
        if (rc != SQLITE_OK) throw SqlError(sqliteErrorText(db, rc), rc, sql);
    }
}

// A column's value as the statement holds it now, a text made by `decode` from its bytes. The value object is read
// directly, without the statement's per-call checks: the connection is opened without a mutex and only its worker
// touches it.
template <class Decode>
SqlValue columnValue(sqlite3_stmt* stmt, int i, Decode&& decode) {
    sqlite3_value* const value = sqlite3_column_value(stmt, i);
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER: return SqlValue(qint64(sqlite3_value_int64(value)));
        case SQLITE_FLOAT: return SqlValue(sqlite3_value_double(value));
        case SQLITE_NULL: return SqlValue();
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
            return SqlValue(decode(QByteArrayView(text, sqlite3_value_bytes(value))));
        }
    }
}

// Resets a cached statement however the run ends.
struct StatementReset {
    sqlite3_stmt* stmt;
    ~StatementReset() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};
}  // namespace

// The last short text each column of a result gave, so that a column repeating its value from one row to the next
// (a kind, a key, a unit) shares one string rather than decoding and allocating it again. The connection keeps one
// for all its runs, so its buffers are made once; an entry is known by its bytes alone, so whichever statement left
// it, a match is the same text. Longer texts seldom repeat and are decoded every time.
struct Connection::ColumnTexts {
    static constexpr qsizetype kLongest = 64;
    struct Last {
        QString text;
        qsizetype size = -1;  // no text yet
        char utf8[kLongest];
    };
    std::vector<Last> columns;

    void cover(int count) {
        if (columns.size() < std::size_t(count)) columns.resize(std::size_t(count));
    }
    QString decode(int column, QByteArrayView utf8) {
        const qsizetype size = utf8.size();
        if (size > kLongest) return textFromUtf8(utf8);
        Last& last = columns[std::size_t(column)];
        if (last.size == size && (size == 0 || std::memcmp(last.utf8, utf8.data(), std::size_t(size)) == 0)) {
            return last.text;
        }
        last.text = textFromUtf8(utf8);
        if (size > 0) std::memcpy(last.utf8, utf8.data(), std::size_t(size));
        last.size = size;
        return last.text;
    }
};

bool JoinedRow::allNull(const TableInfo& table) const {
    const QString prefix = table.aliasedName() + QLatin1Char('.');
    for (const ColumnSpec& c : table.columnSpecs()) {
        if (!row_.at(prefix + c.name).isNull()) return false;
    }
    return true;
}

std::unique_ptr<Connection> Connection::open(const QString& path) {
    configureSqliteOnce();
    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI,
                                   nullptr);
    if (rc != SQLITE_OK) {
        const QString message = sqliteErrorText(db, rc);
        sqlite3_close_v2(db);
        throw SqlError(QStringLiteral("Could not open ") + path + QStringLiteral(": ") + message, rc);
    }
    sqlite3_extended_result_codes(db, 1);
    // Another process that has the file locked for a moment (a copy being taken, a tool reading it) is waited for
    // rather than failing the statement that meets it.
    sqlite3_busy_timeout(db, kBusyWaitMs);
    return std::unique_ptr<Connection>(new Connection(db));
}

QString Connection::immutableUri(const QString& path) {
    QUrl url = QUrl::fromLocalFile(path);
    url.setScheme(QStringLiteral("file"));
    url.setQuery(QStringLiteral("mode=ro&immutable=1"));
    return url.toString(QUrl::FullyEncoded);
}

std::unique_ptr<Connection> Connection::openReadOnly(const QString& path) {
    configureSqliteOnce();
    sqlite3* db = nullptr;
    const QByteArray uri = immutableUri(path).toUtf8();
    const int rc = sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        const QString message = sqliteErrorText(db, rc);
        sqlite3_close_v2(db);
        throw SqlError(QStringLiteral("Could not open ") + path + QStringLiteral(": ") + message, rc);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    return std::unique_ptr<Connection>(new Connection(db));
}

Connection::Connection(sqlite3* db) : db_(db), texts_(std::make_unique<ColumnTexts>()) {}

Connection::~Connection() {
    for (const CachedStatement& s : statements_) sqlite3_finalize(s.stmt);
    sqlite3_close_v2(db_);
}

bool Connection::isReadOnly() const { return sqlite3_db_readonly(db_, "main") == 1; }

void Connection::fail(int code, const QString& sql) const {
    SqlError error(sqliteErrorText(db_, code), code, sql);
    if (failureHook_) failureHook_(error);
    throw error;
}

sqlite3_stmt* Connection::prepare(const QString& sql) {
    if (const auto found = statementIndex_.constFind(sql); found != statementIndex_.constEnd()) {
        statements_.splice(statements_.begin(), statements_, *found);
        return statements_.front().stmt;
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()) + 1, SQLITE_PREPARE_PERSISTENT, &stmt,
                                      &tail);
    if (rc != SQLITE_OK) fail(rc, sql);
    if (!stmt) throw SqlError(QStringLiteral("The statement is empty"), SQLITE_MISUSE, sql);
    if (tail && *tail) {
        for (const char* p = tail; *p; ++p) {
            if (!(*p == ' ' || *p == '\n' || *p == '\t' || *p == '\r' || *p == ';')) {
                sqlite3_finalize(stmt);
                throw SqlError(QStringLiteral("Only one statement can run at a time"), SQLITE_MISUSE, sql);
            }
        }
    }
    statements_.push_front({sql, stmt, {}, {}, 0, 0});
    statementIndex_.insert(sql, statements_.begin());
    evictStatements();
    return stmt;
}

void Connection::evictStatements() {
    // The newest entry is the statement about to run and is never the one let go.
    auto it = statements_.end();
    while (int(statements_.size()) > cacheCapacity_ && it != std::next(statements_.begin())) {
        --it;
        // A statement still stepping (a run further up the stack) is left for a later round.
        if (sqlite3_stmt_busy(it->stmt)) continue;
        sqlite3_finalize(it->stmt);
        statementIndex_.remove(it->sql);
        it = statements_.erase(it);
    }
}

void Connection::setStatementCacheCapacity(int capacity) {
    cacheCapacity_ = std::max(1, capacity);
    evictStatements();
}

PageCacheLimit::PageCacheLimit(Connection& connection, int kib)
    : connection_(connection), previous_(connection.selectValue(QStringLiteral("PRAGMA cache_size")).toInteger()) {
    // A negative size counts KiB rather than pages.
    connection_.customStatement(QStringLiteral("PRAGMA cache_size = %1").arg(-qint64(std::max(1, kib))));
}

PageCacheLimit::~PageCacheLimit() {
    try {
        connection_.customStatement(QStringLiteral("PRAGMA cache_size = %1").arg(previous_));
    } catch (const std::exception&) {
        // Setting the size only fails on a connection that is already broken; the smaller cache is no harm there.
    }
}

int Connection::insertBatchRows(int columnCount) const {
    // Bounded by the values one statement may bind, and kept moderate: a longer statement costs more to prepare
    // than its fewer steps save, and full batches share one prepared statement.
    constexpr int kMaxRows = 32;
    const int variables = sqlite3_limit(db_, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    return std::clamp(variables / std::max(1, columnCount), 1, kMaxRows);
}

std::shared_ptr<const ResultRow::Index> Connection::columnIndexOf(CachedStatement& entry) {
    sqlite3_stmt* const stmt = entry.stmt;
    // SQLite counts the times it prepared the statement again (after a change of the schema, say): while that count
    // stays, so do the columns.
    const int prepared = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (entry.columnIndex && entry.preparedAgain == prepared) return entry.columnIndex;
    entry.preparedAgain = prepared;
    const int columns = sqlite3_column_count(stmt);
    bool same = entry.columnIndex && entry.columnNames.size() == columns;
    for (int i = 0; same && i < columns; ++i) same = entry.columnNames.at(i) == sqlite3_column_name(stmt, i);
    if (same) return entry.columnIndex;
    auto index = std::make_shared<ResultRow::Index>();
    index->reserve(columns);
    entry.columnNames.clear();
    entry.columnNames.reserve(columns);
    for (int i = 0; i < columns; ++i) {
        const char* name = sqlite3_column_name(stmt, i);
        entry.columnNames.append(QByteArray(name));
        index->insert(QString::fromUtf8(name), i);
    }
    entry.columnIndex = std::move(index);
    return entry.columnIndex;
}

int RowCursor::column(const QString& label) const {
    const auto it = index_.constFind(label);
    if (it == index_.constEnd()) throw StateError(QStringLiteral("The result has no column named ") + label);
    return it.value();
}

SqlValue RowCursor::valueAt(const QString& label) const {
    return columnValue(stmt_, column(label), [](QByteArrayView utf8) { return textFromUtf8(utf8); });
}

bool RowCursor::isNull(const QString& label) const { return sqlite3_column_type(stmt_, column(label)) == SQLITE_NULL; }

std::optional<std::string_view> RowCursor::textBytes(const QString& label) const {
    const int i = column(label);
    if (sqlite3_column_type(stmt_, i) != SQLITE_TEXT) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    return std::string_view(text, std::size_t(sqlite3_column_bytes(stmt_, i)));
}

void Connection::run(const QString& sql, const QList<SqlValue>& args, QList<ResultRow>* rows,
                     const std::function<void(const RowCursor&)>* visit) {
    sqlite3_stmt* stmt = prepare(sql);
    // prepare() leaves the statement's entry first; list entries stay where they are while others come and go.
    CachedStatement& entry = statements_.front();
    QByteArray texts;  // outlives the reset below, which clears the bindings that point into it
    StatementReset reset{stmt};
    bindAll(stmt, args, db_, sql, texts);
    std::shared_ptr<const ResultRow::Index> index;
    int columns = 0;
    qsizetype gathered = 0;
    ColumnTexts& lastTexts = *texts_;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) fail(rc, sql);
        if (visit) {
            if (!index) index = columnIndexOf(entry);
            (*visit)(RowCursor(stmt, *index));
            continue;
        }
        if (!rows) continue;
        // Read at the first row: a step that had to prepare the statement again may have changed its columns.
        if (!index) {
            index = columnIndexOf(entry);
            columns = sqlite3_column_count(stmt);
            lastTexts.cover(columns);
            // Room for as many rows as the statement gave last time, within reason.
            rows->reserve(rows->size() + std::min(entry.lastRowCount, qsizetype(256)));
        }
        QList<SqlValue> values(columns);
        SqlValue* const out = values.data();
        for (int i = 0; i < columns; ++i) {
            out[i] = columnValue(stmt, i, [&lastTexts, i](QByteArrayView utf8) { return lastTexts.decode(i, utf8); });
        }
        rows->emplaceBack(index, std::move(values));
        ++gathered;
    }
    if (rows) entry.lastRowCount = gathered;
}

void Connection::customStatement(const QString& sql, const QList<SqlValue>& args, const QSet<QString>& updates) {
    run(sql, args, nullptr);
    updated_ += updates;
}

QList<ResultRow> Connection::customSelect(const QString& sql, const QList<SqlValue>& args) {
    QList<ResultRow> rows;
    run(sql, args, &rows);
    return rows;
}

void Connection::forEachRow(const QString& sql, const QList<SqlValue>& args,
                            const std::function<void(const RowCursor&)>& visit) {
    run(sql, args, nullptr, &visit);
}

SqlValue Connection::selectValue(const QString& sql, const QList<SqlValue>& args) {
    const QList<ResultRow> rows = customSelect(sql, args);
    if (rows.isEmpty() || rows.first().values().isEmpty()) return SqlValue();
    return rows.first().values().first();
}

int Connection::changes() const { return sqlite3_changes(db_); }
qint64 Connection::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

QSet<QString> Connection::takeUpdatedTables() {
    QSet<QString> out;
    out.swap(updated_);
    return out;
}

QList<ResultRow> Connection::runSelect(const SelectSpec& spec) {
    QList<const TableInfo*> tables{spec.table};
    for (const SelectSpec::Join& j : spec.joins) tables << j.table;
    QString sql = QStringLiteral("SELECT ");
    bool first = true;
    for (const TableInfo* t : tables) {
        for (const ColumnInfo& c : t->columns()) {
            if (!first) sql += QStringLiteral(", ");
            first = false;
            const QString label = spec.prefixedLabels ? t->aliasedName() + QLatin1Char('.') + c.name() : c.name();
            sql += c.qualified() + QStringLiteral(" AS ") + quotedSqlName(label);
        }
    }
    sql += QStringLiteral(" FROM ") + spec.table->fromClause();
    QList<SqlValue> args;
    for (const SelectSpec::Join& j : spec.joins) {
        sql += j.kind == JoinKind::inner ? QStringLiteral(" INNER JOIN ") : QStringLiteral(" LEFT OUTER JOIN ");
        sql += j.table->fromClause() + QStringLiteral(" ON ") + j.on.sql;
        args += j.on.args;
    }
    if (!spec.where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + spec.where.sql;
        args += spec.where.args;
    }
    for (int i = 0; i < spec.orderBy.size(); ++i) {
        sql += i ? QStringLiteral(", ") : QStringLiteral(" ORDER BY ");
        sql += spec.orderBy.at(i).sql + (spec.orderBy.at(i).descending ? QStringLiteral(" DESC")
                                                                       : QStringLiteral(" ASC"));
    }
    if (spec.limit) {
        sql += QStringLiteral(" LIMIT ?");
        args << SqlValue(*spec.limit);
        if (spec.offset) {
            sql += QStringLiteral(" OFFSET ?");
            args << SqlValue(*spec.offset);
        }
    }
    return customSelect(sql, args);
}

qint64 Connection::insertColumns(const TableInfo& table, const ColumnMap& columns, bool orIgnore) {
    QString sql = orIgnore ? QStringLiteral("INSERT OR IGNORE INTO ") : QStringLiteral("INSERT INTO ");
    sql += quotedSqlName(table.entityName());
    QList<SqlValue> args;
    if (columns.isEmpty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        QString names, marks;
        for (const auto& [name, value] : columns) {
            if (!args.isEmpty()) {
                names += QStringLiteral(", ");
                marks += QStringLiteral(", ");
            }
            names += quotedSqlName(name);
            marks += QLatin1Char('?');
            args << value;
        }
        sql += QStringLiteral(" (") + names + QStringLiteral(") VALUES (") + marks + QLatin1Char(')');
    }
    run(sql, args, nullptr);
    updated_.insert(table.entityName());
    return lastInsertRowId();
}

void Connection::insertRows(const TableInfo& table, const QList<ColumnMap>& rows) {
    const auto sameShape = [](const ColumnMap& a, const ColumnMap& b) {
        if (a.size() != b.size()) return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a.at(i).first != b.at(i).first) return false;
        return true;
    };
    qsizetype start = 0;
    while (start < rows.size()) {
        const ColumnMap& shape = rows.at(start);
        if (shape.isEmpty()) {
            // Only defaults: there is no multi-row form of DEFAULT VALUES.
            insertColumns(table, shape, false);
            ++start;
            continue;
        }
        qsizetype end = start + 1;
        const qsizetype limit = start + insertBatchRows(int(shape.size()));
        while (end < rows.size() && end < limit && sameShape(shape, rows.at(end))) ++end;

        QString sql = QStringLiteral("INSERT INTO ") + quotedSqlName(table.entityName()) + QStringLiteral(" (");
        QString marks = QStringLiteral("(");
        for (qsizetype i = 0; i < shape.size(); ++i) {
            if (i) {
                sql += QStringLiteral(", ");
                marks += QStringLiteral(", ");
            }
            sql += quotedSqlName(shape.at(i).first);
            marks += QLatin1Char('?');
        }
        marks += QLatin1Char(')');
        sql += QStringLiteral(") VALUES ");
        QList<SqlValue> args;
        args.reserve((end - start) * shape.size());
        for (qsizetype r = start; r < end; ++r) {
            if (r > start) sql += QStringLiteral(", ");
            sql += marks;
            for (const auto& column : rows.at(r)) args << column.second;
        }
        run(sql, args, nullptr);
        start = end;
    }
    if (!rows.isEmpty()) updated_.insert(table.entityName());
}

void Connection::upsertColumns(const TableInfo& table, const ColumnMap& columns, const QList<ColumnInfo>& target) {
    QString names, marks, sets, targets;
    QList<SqlValue> args;
    for (const auto& [name, value] : columns) {
        if (!args.isEmpty()) {
            names += QStringLiteral(", ");
            marks += QStringLiteral(", ");
        }
        names += quotedSqlName(name);
        marks += QLatin1Char('?');
        args << value;
        bool isTarget = false;
        for (const ColumnInfo& t : target) isTarget = isTarget || t.name() == name;
        if (isTarget) continue;
        if (!sets.isEmpty()) sets += QStringLiteral(", ");
        sets += quotedSqlName(name) + QStringLiteral(" = \"excluded\".") + quotedSqlName(name);
    }
    for (const ColumnInfo& t : target) {
        if (!targets.isEmpty()) targets += QStringLiteral(", ");
        targets += quotedSqlName(t.name());
    }
    QString sql = QStringLiteral("INSERT INTO ") + quotedSqlName(table.entityName()) + QStringLiteral(" (") + names +
                  QStringLiteral(") VALUES (") + marks + QStringLiteral(") ON CONFLICT (") + targets +
                  (sets.isEmpty() ? QStringLiteral(") DO NOTHING") : QStringLiteral(") DO UPDATE SET ") + sets);
    run(sql, args, nullptr);
    updated_.insert(table.entityName());
}

int Connection::updateColumns(const TableInfo& table, const Expr& where, const ColumnMap& columns) {
    if (columns.isEmpty()) return 0;
    QString sql = QStringLiteral("UPDATE ") + quotedSqlName(table.entityName()) + QStringLiteral(" SET ");
    QList<SqlValue> args;
    for (const auto& [name, value] : columns) {
        if (!args.isEmpty()) sql += QStringLiteral(", ");
        sql += quotedSqlName(name) + QStringLiteral(" = ?");
        args << value;
    }
    if (!where.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where.sql;
        args += where.args;
    }
    run(sql, args, nullptr);
    updated_.insert(table.entityName());
    return changes();
}

int Connection::deleteRows(const TableInfo& table, const Expr& where) {
    QString sql = QStringLiteral("DELETE FROM ") + quotedSqlName(table.entityName());
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.sql;
    run(sql, where.args, nullptr);
    updated_.insert(table.entityName());
    return changes();
}

void Connection::begin() {
    if (depth_ == 0) {
        run(QStringLiteral("BEGIN"), {}, nullptr);
    } else {
        run(QStringLiteral("SAVEPOINT tvl_sp_%1").arg(depth_), {}, nullptr);
    }
    updatedAtBegin_.append(updated_);
    ++depth_;
}

void Connection::commit() {
    if (depth_ == 1) {
        run(QStringLiteral("COMMIT"), {}, nullptr);
    } else {
        run(QStringLiteral("RELEASE tvl_sp_%1").arg(depth_ - 1), {}, nullptr);
    }
    --depth_;
    updatedAtBegin_.removeLast();
}

void Connection::rollback() {
    // Nothing written inside a rolled-back transaction may notify a watcher.
    --depth_;
    updated_ = updatedAtBegin_.takeLast();
    if (depth_ == 0) {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        const QByteArray name = QStringLiteral("tvl_sp_%1").arg(depth_).toUtf8();
        sqlite3_exec(db_, ("ROLLBACK TO " + name).constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(db_, ("RELEASE " + name).constData(), nullptr, nullptr, nullptr);
    }
}

}  // namespace tvl
