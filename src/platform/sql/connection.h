#pragma once

#include "platform/sql/result_row.h"
#include "platform/sql/table_info.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace tvl {

class Connection;

// One row of a query as Connection::forEachRow steps it: read by label with the readers and conversions of
// ResultRow, straight from the statement. Valid only during the call it is handed to.
class RowCursor : public RowReaders<RowCursor> {
public:
    bool isNull(const QString& label) const;
    // The stored bytes of a text value (UTF-8 as the connection wrote them), valid until the next row; nothing for
    // NULL or a value of another type.
    std::optional<std::string_view> textBytes(const QString& label) const;

private:
    friend class Connection;
    friend class RowReaders<RowCursor>;
    RowCursor(sqlite3_stmt* stmt, const QHash<QString, int>& index) : stmt_(stmt), index_(index) {}
    int column(const QString& label) const;
    SqlValue valueAt(const QString& label) const;

    sqlite3_stmt* stmt_;
    const QHash<QString, int>& index_;
};

enum class JoinKind { inner, leftOuter };

// The non-typed description of a select, built by SelectStatement.
struct SelectSpec {
    struct Join {
        JoinKind kind;
        const TableInfo* table;
        Expr on;
    };
    const TableInfo* table = nullptr;
    QList<Join> joins;
    Expr where;
    QList<OrderingTerm> orderBy;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
    // Label every column "alias.column", as a join does; set for joins and for getJoined().
    bool prefixedLabels = false;
};

// One row of a join: each table's part is read with its aliased name as prefix.
class JoinedRow {
public:
    explicit JoinedRow(ResultRow row) : row_(std::move(row)) {}
    const ResultRow& raw() const { return row_; }

    template <class T>
    typename T::Row readTable(const T& table) const {
        return table.map(row_, table.aliasedName());
    }
    // nullopt when every column of the table is NULL (an outer join without a match).
    template <class T>
    std::optional<typename T::Row> readTableOrNull(const T& table) const {
        if (allNull(table)) return std::nullopt;
        return table.map(row_, table.aliasedName());
    }

private:
    bool allNull(const TableInfo& table) const;
    ResultRow row_;
};

template <class T>
class SelectStatement {
public:
    using Row = typename T::Row;

    SelectStatement(Connection& connection, const T& table) : connection_(connection), table_(table) {
        spec_.table = &table;
    }

    SelectStatement& where(const Expr& e) {
        spec_.where = spec_.where && e;
        return *this;
    }
    SelectStatement& orderBy(QList<OrderingTerm> terms) {
        spec_.orderBy += std::move(terms);
        return *this;
    }
    SelectStatement& limit(qint64 count, std::optional<qint64> offset = std::nullopt) {
        spec_.limit = count;
        spec_.offset = offset;
        return *this;
    }
    SelectStatement& join(JoinKind kind, const TableInfo& other, const Expr& on) {
        spec_.joins.append({kind, &other, on});
        spec_.prefixedLabels = true;
        return *this;
    }

    QList<Row> get();
    Row getSingle();
    std::optional<Row> getSingleOrNull();
    // For joins: every row with each table's part readable.
    QList<JoinedRow> getJoined();

private:
    Connection& connection_;
    const T& table_;
    SelectSpec spec_;
};

// The one SQLite connection of a database object. Lives on the database's worker thread and is only touched
// there. Typed writes record the tables they write, so the database can re-run the watched queries that read
// them once the job ends; custom statements record nothing unless told.
class Connection {
public:
    // Opens (and creates) the file at `path`; throws SqlError. An ATTACH on the connection takes URI names
    // (immutableUri), so a plain name must not begin with "file:"; the program's names are absolute paths.
    static std::unique_ptr<Connection> open(const QString& path);
    // How long a statement on a connection from open() waits for another process's lock on the file before it
    // fails as busy.
    static constexpr int kBusyWaitMs = 5000;
    // The URI that opens `path` read-only and immutable (no locks, no change checks), for ATTACH of a file that
    // nothing writes while it is attached (one replaced by a rename is fine: the attached copy stays as it was).
    static QString immutableUri(const QString& path);
    // Opens an existing file for reading only, as immutable (no locks, no -wal or -shm files are made), with the
    // defensive settings for a file from outside the program: nothing in its schema may run code it was not
    // written for. For files nothing else writes while the connection is open. Throws SqlError.
    static std::unique_ptr<Connection> openReadOnly(const QString& path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return db_; }
    // True when SQLite could open the file for reading only (its permissions forbid writing).
    bool isReadOnly() const;

    // --- custom statements (values always bound) -------------------------------------------------------------
    // Runs a statement; notifies nobody unless `updates` names the tables it writes.
    void customStatement(const QString& sql, const QList<SqlValue>& args = {}, const QSet<QString>& updates = {});
    QList<ResultRow> customSelect(const QString& sql, const QList<SqlValue>& args = {});
    // Runs a query and hands each row to `visit` as it is stepped, without gathering the rows: for long reads whose
    // values go straight into something else. `visit` may run other statements, not this one.
    void forEachRow(const QString& sql, const QList<SqlValue>& args, const std::function<void(const RowCursor&)>& visit);
    // The first column of the first row, or NULL when there is no row.
    SqlValue selectValue(const QString& sql, const QList<SqlValue>& args = {});
    int changes() const;
    qint64 lastInsertRowId() const;

    // --- typed statements --------------------------------------------------------------------------------------
    template <class T>
    SelectStatement<T> select(const T& table) {
        return SelectStatement<T>(*this, table);
    }
    // Validates, then inserts the present values; returns the new row id.
    template <class T>
    qint64 insert(const T& table, const typename T::Companion& companion) {
        ColumnMap columns = companion.toColumns();
        table.ensureValid(companion, columns, true);
        return insertColumns(table, columns, false);
    }
    // As insert, but a row that breaks a uniqueness rule is skipped; returns whether a row was written.
    template <class T>
    bool insertOrIgnore(const T& table, const typename T::Companion& companion) {
        ColumnMap columns = companion.toColumns();
        table.ensureValid(companion, columns, true);
        insertColumns(table, columns, true);
        return changes() > 0;
    }
    // Validates every row, then inserts them all in their order with multi-row statements: each run of rows that
    // set the same columns is written by one statement per full batch (plus one for the rest), so a long list costs
    // a few statements instead of one per row, and a full-text index behind the table is updated once per batch.
    template <class T>
    void insertAll(const T& table, const QList<typename T::Companion>& rows) {
        QList<ColumnMap> columns;
        columns.reserve(rows.size());
        for (const auto& row : rows) {
            columns.append(row.toColumns());
            table.ensureValid(row, columns.constLast(), true);
        }
        insertRows(table, columns);
    }
    // Inserts, or on a conflict of `target` (the primary key when empty) updates every present column from the
    // proposed row ("excluded").
    template <class T>
    void upsert(const T& table, const typename T::Companion& companion, const QList<ColumnInfo>& target = {}) {
        ColumnMap columns = companion.toColumns();
        table.ensureValid(companion, columns, true);
        upsertColumns(table, columns, target.isEmpty() ? table.primaryKey() : target);
    }
    // Writes the present values of `companion` to the rows `where` selects; returns the number changed.
    template <class T>
    int update(const T& table, const Expr& where, const typename T::Companion& companion) {
        ColumnMap columns = companion.toColumns();
        table.ensureValid(companion, columns, false);
        return updateColumns(table, where, columns);
    }
    template <class T>
    int deleteWhere(const T& table, const Expr& where) {
        return deleteRows(table, where);
    }

    // Runs `body` in a transaction; nested calls become savepoints. An exception rolls back and propagates.
    template <class F>
    decltype(auto) transaction(F&& body) {
        begin();
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
                body();
                commit();
            } else {
                auto result = body();
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }
    bool inTransaction() const { return depth_ > 0; }

    // Called with every SQLite failure of a statement on this connection (before it is thrown as SqlError), so the
    // owner can notice what a caller might swallow: a damaged page met by a read, say. On the worker.
    void setFailureHook(std::function<void(const SqlError&)> hook) { failureHook_ = std::move(hook); }

    // Tables written since the last take; the database reads this after every job.
    void markUpdated(const QSet<QString>& tables) { updated_ += tables; }
    QSet<QString> takeUpdatedTables();

    // Building blocks of the typed statements.
    QList<ResultRow> runSelect(const SelectSpec& spec);
    qint64 insertColumns(const TableInfo& table, const ColumnMap& columns, bool orIgnore);
    void insertRows(const TableInfo& table, const QList<ColumnMap>& rows);

    // --- the statement cache -----------------------------------------------------------------------------------
    // Prepared statements are kept by their text, the most recently used first. Past the capacity the least recently
    // used one is finalized, so statements run once (the schema of a first start, one-off look-ups) do not stay
    // prepared for the life of the connection while the ones in steady use stay cached.
    static constexpr int defaultStatementCacheCapacity = 64;
    // At least one; a smaller capacity lets go of the statements used longest ago at once.
    void setStatementCacheCapacity(int capacity);
    int statementCacheCapacity() const { return cacheCapacity_; }
    int cachedStatementCount() const { return int(statements_.size()); }
    bool isStatementCached(const QString& sql) const { return statementIndex_.contains(sql); }
    // Rows one multi-row insert of `columnCount` values per row writes at most.
    int insertBatchRows(int columnCount) const;
    void upsertColumns(const TableInfo& table, const ColumnMap& columns, const QList<ColumnInfo>& target);
    int updateColumns(const TableInfo& table, const Expr& where, const ColumnMap& columns);
    int deleteRows(const TableInfo& table, const Expr& where);

private:
    explicit Connection(sqlite3* db);
    sqlite3_stmt* prepare(const QString& sql);
    // Runs `sql` with `args`; collects rows only when `rows` is given, hands them to `visit` when that is.
    void run(const QString& sql, const QList<SqlValue>& args, QList<ResultRow>* rows,
             const std::function<void(const RowCursor&)>* visit = nullptr);
    [[noreturn]] void fail(int code, const QString& sql) const;
    void begin();
    void commit();
    void rollback();

    sqlite3* db_;
    std::function<void(const SqlError&)> failureHook_;
    struct CachedStatement {
        QString sql;
        sqlite3_stmt* stmt;
        // The labels of the statement's result columns as its rows carry them, made at its first row and shared
        // by every row it gives after that; `columnNames` are the names they were made from.
        std::shared_ptr<const ResultRow::Index> columnIndex;
        QList<QByteArray> columnNames;
        int preparedAgain = 0;  // SQLite's count of its own re-prepares when the labels were made
        qsizetype lastRowCount = 0;  // the rows its last gathering run gave
    };
    // The label index for the rows of `entry`'s statement now (made again should a re-prepare after a change of
    // the schema have changed its columns).
    std::shared_ptr<const ResultRow::Index> columnIndexOf(CachedStatement& entry);
    void evictStatements();

    // Most recently used first; the index finds an entry by its text.
    std::list<CachedStatement> statements_;
    QHash<QString, std::list<CachedStatement>::iterator> statementIndex_;
    int cacheCapacity_ = defaultStatementCacheCapacity;
    struct ColumnTexts;
    std::unique_ptr<ColumnTexts> texts_;  // the gathered rows' short texts, shared from one row to the next
    int depth_ = 0;
    QSet<QString> updated_;
    QList<QSet<QString>> updatedAtBegin_;
};

// Holds the connection's page cache to at most `kib` KiB for its life, then gives it back the size it had. For a long
// write of pages nothing reads again soon (a library install): once the small cache is full, changed pages go out to
// the write-ahead log as the write goes on instead of the cache growing to its full size with them.
class PageCacheLimit {
public:
    PageCacheLimit(Connection& connection, int kib);
    ~PageCacheLimit();
    PageCacheLimit(const PageCacheLimit&) = delete;
    PageCacheLimit& operator=(const PageCacheLimit&) = delete;

private:
    Connection& connection_;
    qint64 previous_;
};

// Writes the rows of one table as they come, one multi-row statement per full batch (the statements insertAll uses),
// so that a long list never sits whole in memory; finish() writes the rest. Each row is validated as it is added.
// Meant for a transaction: the rows of batches already written stay when a later row fails.
template <class T>
class BatchInsert {
public:
    BatchInsert(Connection& connection, const T& table) : connection_(connection), table_(table) {}
    BatchInsert(const BatchInsert&) = delete;
    BatchInsert& operator=(const BatchInsert&) = delete;

    void add(const typename T::Companion& row) {
        ColumnMap columns = row.toColumns();
        table_.ensureValid(row, columns, true);
        pending_.append(std::move(columns));
        if (pending_.size() >= connection_.insertBatchRows(int(pending_.constFirst().size()))) finish();
    }
    void finish() {
        if (pending_.isEmpty()) return;
        connection_.insertRows(table_, pending_);
        pending_.clear();
    }

private:
    Connection& connection_;
    const T& table_;
    QList<ColumnMap> pending_;
};

template <class T>
QList<typename T::Row> SelectStatement<T>::get() {
    const QList<ResultRow> rows = connection_.runSelect(spec_);
    QList<Row> out;
    out.reserve(rows.size());
    const QString prefix = spec_.prefixedLabels ? table_.aliasedName() : QString();
    for (const ResultRow& r : rows) out.append(table_.map(r, prefix));
    return out;
}

template <class T>
typename T::Row SelectStatement<T>::getSingle() {
    QList<Row> rows = get();
    if (rows.size() != 1) {
        throw StateError(QStringLiteral("Expected exactly one row from %1, found %2")
                             .arg(table_.entityName())
                             .arg(rows.size()));
    }
    return rows.takeFirst();
}

template <class T>
std::optional<typename T::Row> SelectStatement<T>::getSingleOrNull() {
    QList<Row> rows = get();
    if (rows.size() > 1) {
        throw StateError(QStringLiteral("Expected at most one row from %1, found %2")
                             .arg(table_.entityName())
                             .arg(rows.size()));
    }
    if (rows.isEmpty()) return std::nullopt;
    return rows.takeFirst();
}

template <class T>
QList<JoinedRow> SelectStatement<T>::getJoined() {
    SelectSpec spec = spec_;
    spec.prefixedLabels = true;
    const QList<ResultRow> rows = connection_.runSelect(spec);
    QList<JoinedRow> out;
    out.reserve(rows.size());
    for (const ResultRow& r : rows) out.append(JoinedRow(r));
    return out;
}

}  // namespace tvl
