#include "platform/text/error_text.h"
#include "support/temp_database.h"
#include "system_tables.g.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <semaphore>

namespace tvl {
namespace {

using test::await;

const QString kWorkerRowUuid = QStringLiteral("0b0e4a34-5a7a-4b8f-9c39-2d5f0c7e1a01");

DataPacksCompanion pack(const QString& uuid, const QString& key) {
    return DataPacksCompanion::insert(uuid, 1, 1, key, QStringLiteral("Pack"), QStringLiteral("exercise"),
                                      QStringLiteral("1"));
}

qint64 packCount(TvlDatabase& db) {
    return await(db.run([](Connection& c) {
        return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM data_packs")).toInteger();
    }));
}

TEST(SqlWorker, NothingTouchesTheDiskBeforeTheFirstStatement) {
    QTemporaryDir root;
    const QString dir = QDir(root.path()).filePath(QStringLiteral("nested/app-support"));
    {
        TvlDatabase db(TvlDatabase::Options{std::nullopt, dir});
        EXPECT_FALSE(QFileInfo::exists(dir));
        EXPECT_FALSE(db.libraryAttached());
    }
    EXPECT_FALSE(QFileInfo::exists(dir));
    TvlDatabase db(TvlDatabase::Options{std::nullopt, dir});
    await(db.run([](Connection& c) { c.selectValue(QStringLiteral("SELECT 1")); }));
    EXPECT_TRUE(QFileInfo(QDir(dir).filePath(QStringLiteral("tarvolin.sqlite"))).isFile());
    EXPECT_EQ(db.databaseFile(), QDir(dir).absoluteFilePath(QStringLiteral("tarvolin.sqlite")));
}

TEST(SqlWorker, TheTemporaryDirectoryIsSetOncePerProcess) {
    test::TempDatabase first;
    await(first.db().run([](Connection& c) { c.selectValue(QStringLiteral("SELECT 1")); }));
    const char* const setByFirst = sqlite3_temp_directory;
    ASSERT_NE(setByFirst, nullptr);
    EXPECT_EQ(QString::fromUtf8(setByFirst), QDir::toNativeSeparators(QDir::tempPath()));
    first.db().close();
    test::TempDatabase second;
    await(second.db().run([](Connection& c) { c.selectValue(QStringLiteral("SELECT 1")); }));
    EXPECT_EQ(sqlite3_temp_directory, setByFirst);
}

TEST(SqlWorker, JobsRunOnTheWorkerAndDeliverToTheCallersThread) {
    test::TempDatabase temp;
    QThread* const ui = QThread::currentThread();
    QThread* ranOn = nullptr;
    QThread* deliveredOn = nullptr;
    QObject context;
    bool done = false;
    temp.db()
        .run([&](Connection&) {
            ranOn = QThread::currentThread();
            return 7;
        })
        .then(&context, [&](int v) {
            deliveredOn = QThread::currentThread();
            done = v == 7;
        });
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_NE(ranOn, ui);
    EXPECT_EQ(deliveredOn, ui);
}

TEST(SqlWorker, AJobCancelledBeforeItStartsIsNotRunAndOneUnderWayRunsToItsEnd) {
    test::TempDatabase temp;
    std::binary_semaphore started(0);
    std::binary_semaphore release(0);
    int ran = 0;
    QFuture<int> first = temp.db().run([&](Connection&) {
        started.release();
        release.acquire();  // holds the worker until the test lets it go
        ++ran;
        return 1;
    });
    QFuture<int> queued = temp.db().run([&](Connection&) {
        ++ran;
        return 2;
    });
    started.acquire();
    first.cancel();   // already under way
    queued.cancel();  // still waiting behind it
    release.release();
    EXPECT_EQ(await(temp.db().run([&](Connection&) { return ran; })), 1);
    EXPECT_TRUE(queued.isCanceled());
    EXPECT_EQ(queued.resultCount(), 0);
}

TEST(SqlWorker, AFailingJobsExceptionReachesTheCaller) {
    test::TempDatabase temp;
    try {
        await(temp.db().run([](Connection&) -> int { throw ArgumentError(QStringLiteral("A weight must be greater than zero")); }));
        ADD_FAILURE() << "no exception";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("A weight must be greater than zero"));
    }
    try {
        await(temp.db().run([](Connection& c) { c.customStatement(QStringLiteral("SELECT * FROM no_such_table")); }));
        ADD_FAILURE() << "no exception";
    } catch (const SqlError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no_such_table")));
    }
    // The worker keeps serving later jobs.
    EXPECT_EQ(await(temp.db().run([](Connection&) { return 1; })), 1);
}

// Texts come back exactly as bound. A U+FEFF at the start is the case to watch: Qt's UTF-8 reading takes it for a
// byte-order mark and drops it, at the start only.
TEST(SqlWorker, TextsReadBackExactly) {
    test::TempDatabase temp;
    const QString feff(QChar(0xFEFF));
    const QString cases[] = {QString(),       feff,         feff + QStringLiteral("Gym"), feff + feff + QStringLiteral("x"),
                             QStringLiteral("a") + feff,    QStringLiteral("Übung 🏋")};
    for (const QString& text : cases) {
        const QString read = await(temp.db().run([text](Connection& c) {
            return c.selectValue(QStringLiteral("SELECT ?"), {SqlValue(text)}).text();
        }));
        EXPECT_EQ(read, text) << read.size() << " of " << text.size() << " code units";
    }
}

// A column that gives the same text in row after row shares one string: each row still reads its own value when
// the text changes only in length, in its last letter, to an empty text or NULL, or back again.
TEST(SqlWorker, RepeatedTextsOfAColumnReadBackRowByRow) {
    test::TempDatabase temp;
    const QString feff(QChar(0xFEFF));
    const QList<SqlValue> column = {SqlValue(QStringLiteral("press")), SqlValue(QStringLiteral("press")),
                                    SqlValue(QStringLiteral("pres")),  SqlValue(QStringLiteral("presS")),
                                    SqlValue(QString()),               SqlValue(),
                                    SqlValue(QStringLiteral("presS")), SqlValue(feff + QStringLiteral("x")),
                                    SqlValue(feff + QStringLiteral("x")), SqlValue(qint64(7)),
                                    SqlValue(QStringLiteral("7"))};
    QStringList values;
    QList<SqlValue> args;
    for (qsizetype i = 0; i < column.size(); ++i) {
        values << QStringLiteral("(%1, ?, ?)").arg(i);
        // The second column runs the other way, so the two never repeat together.
        args << column.at(i) << column.at(column.size() - 1 - i);
    }
    const auto rows = await(temp.db().run([&](Connection& c) {
        return c.customSelect(QStringLiteral("WITH t(n, a, b) AS (VALUES ") + values.join(QLatin1Char(',')) +
                                  QStringLiteral(") SELECT a, b FROM t ORDER BY n"),
                              args);
    }));
    ASSERT_EQ(rows.size(), column.size());
    for (qsizetype i = 0; i < column.size(); ++i) {
        EXPECT_EQ(rows.at(i).values().at(0), column.at(i)) << "row " << i;
        EXPECT_EQ(rows.at(i).values().at(1), column.at(column.size() - 1 - i)) << "row " << i;
    }
}

// A column shares the string of a text up to 64 bytes long, and the connection keeps what one statement's last row
// left for the next statement: texts at that length and just past it (in letters of one byte and of two) read back
// exactly, and a second statement that meets the first one's texts in its other column reads its own values.
TEST(SqlWorker, TextsAroundTheSharedLengthReadBackAcrossStatements) {
    test::TempDatabase temp;
    const QString a64(64, QLatin1Char('a'));
    const QString e32(32, QChar(0xE9));  // 64 bytes of UTF-8
    const QList<SqlValue> column = {SqlValue(a64),
                                    SqlValue(a64),
                                    SqlValue(a64.left(63) + QLatin1Char('b')),
                                    SqlValue(a64 + QLatin1Char('a')),
                                    SqlValue(a64 + QLatin1Char('a')),
                                    SqlValue(a64),
                                    SqlValue(e32),
                                    SqlValue(e32.left(31) + QChar(0xEA)),
                                    SqlValue(e32 + QLatin1Char('e')),
                                    SqlValue(e32)};
    QStringList values;
    QList<SqlValue> args;
    for (qsizetype i = 0; i < column.size(); ++i) {
        values << QStringLiteral("(%1, ?, ?)").arg(i);
        args << column.at(i) << column.at(column.size() - 1 - i);
    }
    const QString table = QStringLiteral("WITH t(n, a, b) AS (VALUES ") + values.join(QLatin1Char(',')) + QLatin1Char(')');
    const auto runs = await(temp.db().run([&](Connection& c) {
        return QList<QList<ResultRow>>{c.customSelect(table + QStringLiteral(" SELECT a, b FROM t ORDER BY n"), args),
                                       c.customSelect(table + QStringLiteral(" SELECT b, a FROM t ORDER BY n"), args)};
    }));
    for (qsizetype run = 0; run < runs.size(); ++run) {
        ASSERT_EQ(runs.at(run).size(), column.size());
        for (qsizetype i = 0; i < column.size(); ++i) {
            const ResultRow& row = runs.at(run).at(i);
            EXPECT_EQ(row.at(QStringLiteral("a")), column.at(i)) << "run " << run << ", row " << i;
            EXPECT_EQ(row.at(QStringLiteral("b")), column.at(column.size() - 1 - i)) << "run " << run << ", row " << i;
        }
    }
}

TEST(SqlWorker, ATransactionThatThrowsLeavesNothingWritten) {
    test::TempDatabase temp;
    TvlDatabase& db = temp.db();
    EXPECT_THROW(await(db.transaction([&](Connection& c) {
                     c.insert(db.dataPacks(), pack(kWorkerRowUuid, QStringLiteral("a")));
                     throw StateError(QStringLiteral("refused"));
                 })),
                 StateError);
    EXPECT_EQ(packCount(db), 0);

    // A nested transaction is a savepoint: its rollback keeps what the outer one wrote.
    await(db.transaction([&](Connection& c) {
        c.insert(db.dataPacks(), pack(kWorkerRowUuid, QStringLiteral("outer")));
        try {
            c.transaction([&] {
                c.insert(db.dataPacks(), pack(QStringLiteral("1b0e4a34-5a7a-4b8f-9c39-2d5f0c7e1a01"), QStringLiteral("inner")));
                throw StateError(QStringLiteral("inner refused"));
            });
        } catch (const StateError&) {
        }
    }));
    const auto keys = await(db.run([&](Connection& c) {
        QStringList out;
        for (const DataPack& p : c.select(db.dataPacks()).get()) out << p.packKey;
        return out;
    }));
    EXPECT_EQ(keys, QStringList{QStringLiteral("outer")});
}

TEST(SqlWorker, WatchedQueriesRerunAfterTypedWritesOnly) {
    test::TempDatabase temp;
    TvlDatabase& db = temp.db();
    const Watched<qint64> watched = db.watch<qint64>({QStringLiteral("data_packs")}, [](Connection& c) {
        return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM data_packs")).toInteger();
    });
    QObject context;
    QList<qint64> seen;
    WatchSubscription sub = watched.listen(&context, [&](const qint64& v) { seen << v; });
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen.last(), 0);

    // One job with two typed writes notifies once.
    await(db.run([&](Connection& c) {
        c.insert(db.dataPacks(), pack(kWorkerRowUuid, QStringLiteral("a")));
        c.insert(db.dataPacks(), pack(QStringLiteral("1b0e4a34-5a7a-4b8f-9c39-2d5f0c7e1a01"), QStringLiteral("b")));
    }));
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen.last(), 2);

    // A custom statement notifies nobody, nor does a typed write to another table or a rolled-back write.
    await(db.run([](Connection& c) { c.customStatement(QStringLiteral("DELETE FROM data_packs")); }));
    await(db.run([&](Connection& c) {
        c.insert(db.auditEvents(),
                 AuditEventsCompanion::insert(kWorkerRowUuid, 1, 1, 1, QStringLiteral("k"), QStringLiteral("s")));
    }));
    EXPECT_THROW(await(db.transaction([&](Connection& c) {
                     c.insert(db.dataPacks(), pack(kWorkerRowUuid, QStringLiteral("c")));
                     throw StateError(QStringLiteral("no"));
                 })),
                 StateError);
    await(db.run([](Connection&) {}));
    QCoreApplication::processEvents();
    EXPECT_FALSE(test::waitUntil([&] { return seen.size() > 2; }, 200));

    // A custom statement that names its tables does notify.
    await(db.run([](Connection& c) {
        c.customStatement(QStringLiteral("DELETE FROM data_packs"), {}, {QStringLiteral("data_packs")});
    }));
    ASSERT_TRUE(test::waitUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen.last(), 0);

    // After the subscription ends nothing more arrives.
    sub.cancel();
    await(db.run([&](Connection& c) { c.insert(db.dataPacks(), pack(kWorkerRowUuid, QStringLiteral("d"))); }));
    EXPECT_FALSE(test::waitUntil([&] { return seen.size() > 3; }, 200));
}

TEST(SqlWorker, AWatchedQueryReportsItsError) {
    test::TempDatabase temp;
    const Watched<int> watched = temp.db().watch<int>({QStringLiteral("data_packs")}, [](Connection&) -> int {
        throw StateError(QStringLiteral("unreadable"));
    });
    QObject context;
    QString error;
    WatchSubscription sub = watched.listen(
        &context, [](const int&) {},
        [&](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const StateError& s) {
                error = s.message();
            }
        });
    ASSERT_TRUE(test::waitUntil([&] { return !error.isEmpty(); }));
    EXPECT_EQ(error, QStringLiteral("unreadable"));
}

TEST(SqlWorker, AFileThatIsNotADatabaseFailsEveryStatement) {
    QTemporaryDir dir;
    QFile junk(QDir(dir.path()).filePath(QStringLiteral("tarvolin.sqlite")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    TvlDatabase db(TvlDatabase::Options{std::nullopt, dir.path()});
    EXPECT_THROW(await(db.run([](Connection& c) { return c.selectValue(QStringLiteral("SELECT 1")).toInteger(); })),
                 DatabaseOpenError);
    EXPECT_THROW(await(db.run([](Connection&) { return 1; })), DatabaseOpenError);
}

TEST(SqlWorker, JobsAfterCloseFail) {
    test::TempDatabase temp;
    EXPECT_EQ(await(temp.db().run([](Connection&) { return 1; })), 1);
    temp.db().close();
    EXPECT_THROW(await(temp.db().run([](Connection&) { return 1; })), StateError);
}

// closeLater does close's work without the caller waiting: the jobs sent before still run, later ones fail at
// once, the future ends when the thread is gone, and a close() meanwhile waits for that.
TEST(SqlWorker, ClosingLaterRunsTheQueuedJobsAndFailsTheRest) {
    for (const bool closeAgain : {false, true}) {
        SCOPED_TRACE(closeAgain ? "close() called meanwhile" : "closeLater alone");
        test::TempDatabase temp;
        std::binary_semaphore held(0);
        std::atomic<bool> ranBehind = false;
        QFuture<void> holding = temp.db().run([&held](Connection&) { held.acquire(); });
        QFuture<void> behind = temp.db().run([&ranBehind](Connection&) { ranBehind = true; });
        QFuture<void> closed = temp.db().closeLater();
        EXPECT_TRUE(temp.db().isClosed());
        EXPECT_THROW(await(temp.db().run([](Connection&) { return 1; })), StateError);
        EXPECT_FALSE(closed.isFinished());  // the first job still holds the worker
        held.release();
        if (closeAgain) {
            temp.db().close();
            EXPECT_TRUE(ranBehind);
        }
        await(closed);
        await(holding);
        await(behind);
        EXPECT_TRUE(ranBehind);
    }
}

// The last owner of the database may be a job on its own worker. Destroying the database there cannot wait for its
// own thread; the jobs queued behind it fail, since they may use the object that is gone, and nothing aborts.
TEST(SqlWorker, TheLastOwnerLettingGoOnTheWorkerEndsTheDatabaseCleanly) {
    for (const bool insideTheJob : {true, false}) {
        SCOPED_TRACE(insideTheJob ? "released inside the job" : "released with the job's end");
        QTemporaryDir dir;
        auto db = std::make_shared<TvlDatabase>(TvlDatabase::Options{std::nullopt, dir.path()});
        const std::weak_ptr<TvlDatabase> alive = db;
        TvlDatabase* raw = db.get();
        const Watched<qint64> watched = raw->watch<qint64>({QStringLiteral("data_packs")}, [](Connection& c) {
            return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM data_packs")).toInteger();
        });
        std::binary_semaphore queued(0);
        QFuture<void> last = raw->run([owner = std::move(db), insideTheJob, &queued](Connection& c) mutable {
            queued.acquire();  // until the job behind this one is queued
            c.selectValue(QStringLiteral("SELECT 1"));
            if (insideTheJob) owner.reset();
        });
        QFuture<int> behind = raw->run([](Connection&) { return 1; });
        queued.release();
        await(last);
        EXPECT_THROW(await(behind), StateError);
        ASSERT_TRUE(test::waitUntil([&] { return alive.expired(); }));

        // A query that outlived its database is told so.
        QObject context;
        QString error;
        WatchSubscription sub = watched.listen(
            &context, [](const qint64&) {}, [&](std::exception_ptr e) { error = errorText(e); });
        EXPECT_TRUE(test::waitUntil([&] { return error == QStringLiteral("The database is closed"); }))
            << error.toStdString();
    }
}

}  // namespace
}  // namespace tvl
