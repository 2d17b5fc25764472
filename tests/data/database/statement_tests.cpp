// The connection's statement cache and its multi-row inserts.

#include "support/temp_database.h"
#include "system_tables.g.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tvl {
namespace {

using test::await;

// Prepared statements SQLite itself still holds on the connection: what the cache has not finalized.
int preparedStatements(sqlite3* db) {
    int n = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) ++n;
    return n;
}

QString selectOf(int n) { return QStringLiteral("SELECT %1").arg(n); }

class StatementCache : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<Connection> c = Connection::open(dir.filePath(QStringLiteral("cache.sqlite")));
};

TEST_F(StatementCache, KeepsTheMostRecentlyUsedAndFinalizesTheRest) {
    c->setStatementCacheCapacity(4);
    for (int i = 0; i < 4; ++i) c->selectValue(selectOf(i));
    // Using the oldest again makes it the newest: the next new statement pushes out SELECT 1 instead.
    c->selectValue(selectOf(0));
    c->selectValue(selectOf(10));
    EXPECT_TRUE(c->isStatementCached(selectOf(0)));
    EXPECT_FALSE(c->isStatementCached(selectOf(1)));
    EXPECT_TRUE(c->isStatementCached(selectOf(10)));

    // A long run of one-off statements never holds more than the capacity, in the cache or in SQLite.
    for (int i = 100; i < 400; ++i) EXPECT_EQ(c->selectValue(selectOf(i)).toInteger(), i);
    EXPECT_EQ(c->cachedStatementCount(), 4);
    EXPECT_EQ(preparedStatements(c->handle()), 4);
    // A statement that was let go is prepared again and gives the same answer.
    EXPECT_EQ(c->selectValue(selectOf(1)).toInteger(), 1);
}

TEST_F(StatementCache, ASmallerCapacityLetsGoAtOnceAndIsNeverBelowOne) {
    for (int i = 0; i < 20; ++i) c->selectValue(selectOf(i));
    EXPECT_EQ(c->statementCacheCapacity(), Connection::defaultStatementCacheCapacity);
    EXPECT_EQ(c->cachedStatementCount(), 20);
    c->setStatementCacheCapacity(3);
    EXPECT_EQ(preparedStatements(c->handle()), 3);
    EXPECT_TRUE(c->isStatementCached(selectOf(19)));
    EXPECT_FALSE(c->isStatementCached(selectOf(16)));
    c->setStatementCacheCapacity(0);
    EXPECT_EQ(c->statementCacheCapacity(), 1);
    EXPECT_EQ(c->cachedStatementCount(), 1);
    EXPECT_EQ(c->selectValue(selectOf(5)).toInteger(), 5);
}

TEST_F(StatementCache, AStatementStillSteppingIsNotFinalizedUnderIt) {
    c->customStatement(QStringLiteral("CREATE TABLE t (n INTEGER)"));
    for (int i = 0; i < 3; ++i) c->customStatement(QStringLiteral("INSERT INTO t VALUES (?)"), {SqlValue(qint64(i))});
    c->setStatementCacheCapacity(1);
    // A function called for each row prepares other statements while the outer select is still stepping.
    Connection* connection = c.get();
    sqlite3_create_function_v2(
        c->handle(), "nested", 1, SQLITE_UTF8, connection,
        [](sqlite3_context* ctx, int, sqlite3_value** argv) {
            auto* inner = static_cast<Connection*>(sqlite3_user_data(ctx));
            const qint64 n = sqlite3_value_int64(argv[0]);
            sqlite3_result_int64(ctx, inner->selectValue(QStringLiteral("SELECT ? * 10"), {SqlValue(n)}).toInteger() +
                                          inner->selectValue(QStringLiteral("SELECT 1")).toInteger());
        },
        nullptr, nullptr, nullptr);
    const QList<ResultRow> rows = c->customSelect(QStringLiteral("SELECT nested(n) AS v FROM t ORDER BY n"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).at(QStringLiteral("v")).toInteger(), 1);
    EXPECT_EQ(rows.at(2).at(QStringLiteral("v")).toInteger(), 21);
}

// The rows of a cached statement share the labels made at its first run; a change of the schema that SQLite prepares
// the statement again for changes its columns, and the rows after it carry the new ones.
// Rows stepped one at a time read as the gathered rows of the same query do, conversions and NULL rules included.
TEST_F(StatementCache, RowsSteppedOneByOneReadAsGatheredRowsDo) {
    c->customStatement(QStringLiteral("CREATE TABLE t (k INTEGER, a, b)"));
    c->customStatement(QStringLiteral("INSERT INTO t VALUES (1, 'h\u00e9', 2.5), (2, 7, NULL), (3, NULL, '3')"));
    const QString sql = QStringLiteral("SELECT k, a, b FROM t ORDER BY k");
    const QList<ResultRow> gathered = c->customSelect(sql);
    int n = 0;
    c->forEachRow(sql, {}, [&](const RowCursor& row) {
        const ResultRow& same = gathered.at(n++);
        EXPECT_EQ(row.readInt(QStringLiteral("k")), same.readInt(QStringLiteral("k")));
        EXPECT_EQ(row.readOptionalText(QStringLiteral("a")), same.readOptionalText(QStringLiteral("a")));
        EXPECT_EQ(row.readOptionalReal(QStringLiteral("b")), same.readOptionalReal(QStringLiteral("b")));
        EXPECT_EQ(row.readOptionalBool(QStringLiteral("b")), same.readOptionalBool(QStringLiteral("b")));
        EXPECT_EQ(row.isNull(QStringLiteral("a")), same.at(QStringLiteral("a")).isNull());
        // Only a stored text has its bytes handed out; a number in the column does not.
        const std::optional<std::string_view> bytes = row.textBytes(QStringLiteral("a"));
        if (row.readInt(QStringLiteral("k")) == 1) {
            EXPECT_EQ(bytes, std::optional<std::string_view>("h\xc3\xa9"));
        } else {
            EXPECT_FALSE(bytes.has_value());
        }
        if (row.isNull(QStringLiteral("a"))) {
            EXPECT_THROW(row.readText(QStringLiteral("a")), StateError);
        }
        EXPECT_THROW(row.readInt(QStringLiteral("missing")), StateError);
    });
    EXPECT_EQ(n, 3);
}

// A visit may run other statements, even ones that push the stepping statement to the end of a small cache.
TEST_F(StatementCache, AVisitMayRunOtherStatements) {
    c->setStatementCacheCapacity(1);
    c->customStatement(QStringLiteral("CREATE TABLE t (k INTEGER)"));
    c->customStatement(QStringLiteral("INSERT INTO t VALUES (1), (2), (3)"));
    QList<qint64> seen;
    c->forEachRow(QStringLiteral("SELECT k FROM t ORDER BY k"), {}, [&](const RowCursor& row) {
        const qint64 k = row.readInt(QStringLiteral("k"));
        seen << k * 10 + c->selectValue(selectOf(int(k))).toInteger();
    });
    EXPECT_EQ(seen, (QList<qint64>{11, 22, 33}));
}

TEST_F(StatementCache, RowsAfterAChangeOfTheSchemaCarryTheColumnsTheStatementHasNow) {
    c->customStatement(QStringLiteral("CREATE TABLE t (a INTEGER)"));
    c->customStatement(QStringLiteral("INSERT INTO t VALUES (1)"));
    const QString all = QStringLiteral("SELECT * FROM t");
    EXPECT_EQ(c->customSelect(all).first().labels(), QList<QString>{QStringLiteral("a")});
    c->customStatement(QStringLiteral("ALTER TABLE t ADD COLUMN b TEXT DEFAULT 'x'"));
    ASSERT_TRUE(c->isStatementCached(all));
    const ResultRow row = c->customSelect(all).first();
    EXPECT_EQ(row.values().size(), 2);
    EXPECT_EQ(row.readInt(QStringLiteral("a")), 1);
    EXPECT_EQ(row.readText(QStringLiteral("b")), QStringLiteral("x"));
    // Renamed in place (same count of columns): the labels follow the new name.
    c->customStatement(QStringLiteral("ALTER TABLE t RENAME COLUMN a TO n"));
    const ResultRow renamed = c->customSelect(all).first();
    EXPECT_TRUE(renamed.contains(QStringLiteral("n")));
    EXPECT_FALSE(renamed.contains(QStringLiteral("a")));
}

// --- multi-row inserts ---------------------------------------------------------------------------------------------

QString uuidOf(int i) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')); }

DataPacksCompanion packRow(int i) {
    return DataPacksCompanion::insert(uuidOf(i), 1, 1, QStringLiteral("pack%1").arg(i), QStringLiteral("Pack"),
                                      QStringLiteral("exercise"), QStringLiteral("1"));
}

class MultiRowInsert : public ::testing::Test {
protected:
    test::TempDatabase temp;
    TvlDatabase& db = temp.db();

    QList<DataPack> packs() {
        return await(db.run([this](Connection& c) {
            return c.select(db.dataPacks()).orderBy({OrderingTerm{QStringLiteral("rowid"), false}}).get();
        }));
    }
    // Inserts `rows` and counts the statements SQLite ran for it.
    int insertCounting(const QList<DataPacksCompanion>& rows) {
        return await(db.run([this, rows](Connection& c) {
            int statements = 0;
            const test::StatementTrace trace(c, [&statements](const char*) { ++statements; });
            c.insertAll(db.dataPacks(), rows);
            return statements;
        }));
    }
};

TEST_F(MultiRowInsert, WritesEveryRowInOrderWithAStatementPerBatchNotPerRow) {
    const int columns = int(packRow(0).toColumns().size());
    const int batch = await(db.run([columns](Connection& c) { return c.insertBatchRows(columns); }));
    ASSERT_GT(batch, 1);
    // Two and a half batches of one shape, then rows that also set the record count, then the first shape again.
    QList<DataPacksCompanion> rows;
    const int plain = batch * 2 + batch / 2;
    for (int i = 0; i < plain; ++i) rows.append(packRow(i));
    for (int i = plain; i < plain + 3; ++i) {
        DataPacksCompanion row = packRow(i);
        row.recordCount = i;
        rows.append(row);
    }
    rows.append(packRow(plain + 3));

    const int statements = insertCounting(rows);
    EXPECT_EQ(statements, 3 + 1 + 1);

    const QList<DataPack> written = packs();
    ASSERT_EQ(written.size(), rows.size());
    for (int i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(written.at(i).uuid, uuidOf(i));
        EXPECT_EQ(written.at(i).packKey, QStringLiteral("pack%1").arg(i));
        // Columns a row leaves out take their default, also when the rows around it set them.
        EXPECT_EQ(written.at(i).recordCount, i >= plain && i < plain + 3 ? i : 0);
    }
}

TEST_F(MultiRowInsert, ABadRowFailsTheCallAndNoRowOfTheListIsWritten) {
    struct Case {
        const char* name;
        std::function<void(QList<DataPacksCompanion>&)> spoil;
    };
    const Case cases[] = {
        // Found by validation, before any SQL.
        {"a uuid of the wrong length", [](QList<DataPacksCompanion>& rows) { rows[5].uuid = QStringLiteral("x"); }},
        // Found by SQLite, in the middle of a statement.
        {"a uuid used twice", [](QList<DataPacksCompanion>& rows) { rows[7].uuid = rows[2].uuid; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<DataPacksCompanion> rows;
        for (int i = 0; i < 10; ++i) rows.append(packRow(i));
        c.spoil(rows);
        EXPECT_ANY_THROW(insertCounting(rows));
        EXPECT_TRUE(packs().isEmpty());
    }
    EXPECT_EQ(insertCounting({}), 0);
}

TEST_F(MultiRowInsert, ABatchedInsertWritesEachFullBatchAsItFillsAndTheRestAtTheEnd) {
    const int columns = int(packRow(0).toColumns().size());
    const int batch = await(db.run([columns](Connection& c) { return c.insertBatchRows(columns); }));
    ASSERT_GT(batch, 1);
    // The rows in the table after each add, and after finish.
    const QList<qint64> seen = await(db.run([this, batch](Connection& c) {
        QList<qint64> counts;
        BatchInsert<DataPacksTable> writer(c, db.dataPacks());
        for (int i = 0; i < batch * 2 + 1; ++i) {
            writer.add(packRow(i));
            counts << c.selectValue(QStringLiteral("SELECT COUNT(*) FROM data_packs")).toInteger();
        }
        writer.finish();
        writer.finish();  // nothing left: writes nothing twice
        counts << c.selectValue(QStringLiteral("SELECT COUNT(*) FROM data_packs")).toInteger();
        return counts;
    }));
    ASSERT_EQ(seen.size(), batch * 2 + 2);
    for (int i = 0; i < batch * 2 + 1; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen.at(i), qint64((i + 1) / batch * batch));
    }
    EXPECT_EQ(seen.last(), qint64(batch * 2 + 1));
    const QList<DataPack> written = packs();
    ASSERT_EQ(written.size(), batch * 2 + 1);
    for (int i = 0; i < written.size(); ++i) EXPECT_EQ(written.at(i).uuid, uuidOf(i));

    // A row that fails validation is refused when added, before anything of its batch is written.
    const auto [refused, afterBadRow] = await(db.run([this](Connection& c) {
        BatchInsert<DataPacksTable> writer(c, db.dataPacks());
        writer.add(packRow(1001));
        DataPacksCompanion bad = packRow(1000);
        bad.uuid = QStringLiteral("x");
        bool threw = false;
        try {
            writer.add(bad);
        } catch (const std::exception&) {
            threw = true;
        }
        return std::pair(threw, c.selectValue(QStringLiteral("SELECT COUNT(*) FROM data_packs")).toInteger());
    }));
    EXPECT_TRUE(refused);
    EXPECT_EQ(afterBadRow, qint64(batch * 2 + 1));
}

TEST(PageCacheLimitTest, HoldsTheCacheForItsScopeAndGivesBackTheSizeItHad) {
    QTemporaryDir dir;
    const std::unique_ptr<Connection> c = Connection::open(dir.filePath(QStringLiteral("cache.sqlite")));
    const auto size = [&c] { return c->selectValue(QStringLiteral("PRAGMA cache_size")).toInteger(); };
    for (const qint64 before : {qint64(-2000), qint64(500)}) {  // KiB, then pages
        SCOPED_TRACE(before);
        c->customStatement(QStringLiteral("PRAGMA cache_size = %1").arg(before));
        {
            const PageCacheLimit limit(*c, 256);
            EXPECT_EQ(size(), -256);
            {
                const PageCacheLimit nothing(*c, 0);  // never below one KiB
                EXPECT_EQ(size(), -1);
            }
            EXPECT_EQ(size(), -256);
        }
        EXPECT_EQ(size(), before);
    }
}

TEST(MultiRowInsertBatch, StaysWithinTheValuesOneStatementMayBind) {
    QTemporaryDir dir;
    const std::unique_ptr<Connection> c = Connection::open(dir.filePath(QStringLiteral("limit.sqlite")));
    sqlite3_limit(c->handle(), SQLITE_LIMIT_VARIABLE_NUMBER, 100);
    for (const int columns : {1, 3, 14, 99, 100, 250}) {
        SCOPED_TRACE(columns);
        const int rows = c->insertBatchRows(columns);
        EXPECT_GE(rows, 1);
        if (columns <= 100) {
            EXPECT_LE(rows * columns, 100);
        }
    }
}

}  // namespace
}  // namespace tvl
