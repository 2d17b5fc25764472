#include "support/file_permissions.h"
#include "support/temp_database.h"
#include "system_tables.g.h"
#include "training_tables.g.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tvl {
namespace {

using test::await;

qint64 scalar(TvlDatabase& db, const QString& sql) {
    return await(db.run([sql](Connection& c) { return c.selectValue(sql).toInteger(); }));
}

// Writes a small SQLite file with the given statements, outside any database object.
void writeFile(const QString& path, const QStringList& statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    for (const QString& s : statements) {
        ASSERT_EQ(sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << s.toStdString();
    }
    sqlite3_close(db);
}

TEST(TvlDatabaseOpen, ANewFileGetsTheSettingsRowVersionAndWal) {
    test::TempDatabase temp;
    TvlDatabase& db = temp.db();
    const AppSetting row = await(db.run([&](Connection& c) { return c.select(db.appSettings()).getSingle(); }));
    EXPECT_EQ(row.uuid, QStringLiteral("00000000-0000-4000-8000-000000000001"));
    EXPECT_EQ(row.createdAt, row.updatedAt);
    EXPECT_EQ(row.workspaceMode, WorkspaceMode::individual);
    EXPECT_EQ(row.themeMode, QStringLiteral("dark"));
    EXPECT_EQ(row.themeName, QStringLiteral("graphite"));
    EXPECT_EQ(row.experienceMode, QStringLiteral("basic"));
    EXPECT_FALSE(row.onboardingComplete);
    EXPECT_EQ(row.deviceId, QString());
    EXPECT_FALSE(row.appLockEnabled);
    EXPECT_EQ(row.appLockKdfParams, std::nullopt);
    EXPECT_EQ(row.appLockTimeoutSeconds, 300);
    EXPECT_FALSE(row.scheduledBackupEnabled);
    EXPECT_EQ(row.backupRetentionCount, 5);
    EXPECT_EQ(row.textScaleOverride, std::nullopt);
    EXPECT_FALSE(row.reduceMotion || row.highContrast || row.alwaysShowFocus);
    EXPECT_EQ(row.chartPalette, QStringLiteral("default"));
    EXPECT_EQ(row.revision, 1);
    EXPECT_EQ(scalar(db, QStringLiteral("PRAGMA user_version")), 15);
    EXPECT_EQ(await(db.run([](Connection& c) { return c.selectValue(QStringLiteral("PRAGMA journal_mode")).toText(); })),
              QStringLiteral("wal"));
    EXPECT_EQ(scalar(db, QStringLiteral("PRAGMA foreign_keys")), 1);
}

TEST(TvlDatabaseOpen, ReopeningLeavesTheSettingsRowAsItWas) {
    test::TempDatabase temp;
    const AppSetting before = await(temp.db().run([&](Connection& c) { return c.select(temp.db().appSettings()).getSingle(); }));
    temp.reopen();
    const AppSetting after = await(temp.db().run([&](Connection& c) { return c.select(temp.db().appSettings()).get(); })).value(0);
    EXPECT_EQ(after, before);
    EXPECT_EQ(scalar(temp.db(), QStringLiteral("SELECT COUNT(*) FROM app_settings")), 1);
}

TEST(TvlDatabaseOpen, AFileThatLostItsSettingsRowGetsItBack) {
    test::TempDatabase temp;
    await(temp.db().run([](Connection& c) { c.customStatement(QStringLiteral("DELETE FROM app_settings")); }));
    temp.reopen();
    EXPECT_EQ(scalar(temp.db(), QStringLiteral("SELECT COUNT(*) FROM app_settings")), 1);
}

// --- files the open refuses ------------------------------------------------------------------------------------------

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void overwrite(const QString& path, qint64 offset, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(offset));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

qint64 rawValue(const QString& path, const char* sql) {
    sqlite3* raw = nullptr;
    sqlite3_open(path.toUtf8().constData(), &raw);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr);
    const qint64 value = stmt && sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    return value;
}

// A file of the current version as the program leaves it, in `dir`; with `rollback`, switched back to a rollback
// journal, as a file copied from a backup is.
QString makeCurrentFile(const QString& dir, bool rollback, const QStringList& changes = {}) {
    {
        TvlDatabase db(TvlDatabase::Options{std::nullopt, dir});
        await(db.run([](Connection&) {}));
    }
    const QString file = QDir(dir).filePath(QStringLiteral("tarvolin.sqlite"));
    QStringList statements = changes;
    if (rollback) statements.prepend(QStringLiteral("PRAGMA journal_mode = DELETE"));
    writeFile(file, statements);
    return file;
}

TEST(TvlDatabaseOpen, EveryRefusedFileIsNamedByItsProblemAndLeftAsItWas) {
    struct Case {
        const char* name;
        // Makes the fixture in the database folder (which does not exist yet).
        std::function<void(const QString& dir)> make;
        DatabaseProblem problem;
        bool folderNamed = false;  // the error names the folder rather than the file
        std::function<void(Connection&)> configure = {};
    };
    const auto file = [](const QString& dir) { return QDir(dir).filePath(QStringLiteral("tarvolin.sqlite")); };
    const auto mkdir = [](const QString& dir) { ASSERT_TRUE(QDir().mkpath(dir)); };
    const auto readOnly = [](const QString& path) {
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner));
    };
    const Case cases[] = {
        {"not SQLite",
         [&](const QString& dir) {
             mkdir(dir);
             QFile f(file(dir));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(4096, 'x'));
         },
         DatabaseProblem::notADatabase},
        {"another program's database",
         [&](const QString& dir) {
             mkdir(dir);
             writeFile(file(dir), {QStringLiteral("CREATE TABLE notes (body TEXT)")});
         },
         DatabaseProblem::notADatabase},
        {"version 14 without its settings table",
         [&](const QString& dir) {
             mkdir(dir);
             makeCurrentFile(dir, true, {QStringLiteral("DROP TABLE app_settings")});
         },
         DatabaseProblem::damaged},
        {"a damaged schema page",
         [&](const QString& dir) {
             mkdir(dir);
             overwrite(makeCurrentFile(dir, true), 100, QByteArray(64, '\xff'));
         },
         DatabaseProblem::damaged},
        {"version 13 with a damaged table page, before its upgrade",
         [&](const QString& dir) {
             mkdir(dir);
             const QString path = makeCurrentFile(
                 dir, true, {QStringLiteral("ALTER TABLE macro_goals DROP COLUMN source"), QStringLiteral("PRAGMA user_version = 13")});
             const qint64 page = rawValue(path, "PRAGMA page_size");
             const qint64 root = rawValue(path, "SELECT rootpage FROM sqlite_schema WHERE name = 'exercises'");
             overwrite(path, (root - 1) * page, QByteArray(1, '\x00'));  // no valid page type
         },
         DatabaseProblem::damaged},
        {"a newer version",
         [&](const QString& dir) {
             mkdir(dir);
             writeFile(file(dir), {QStringLiteral("CREATE TABLE future (x)"), QStringLiteral("PRAGMA user_version = 16")});
         },
         DatabaseProblem::newerVersion},
        {"a read-only file",
         [&](const QString& dir) {
             mkdir(dir);
             ASSERT_TRUE(QFile::setPermissions(makeCurrentFile(dir, true), QFile::ReadOwner));
         },
         DatabaseProblem::readOnlyFile},
        {"a file in a read-only folder",
         [&](const QString& dir) {
             mkdir(dir);
             makeCurrentFile(dir, false);
             readOnly(dir);
         },
         DatabaseProblem::readOnlyFolder, true},
        {"a new file in a read-only folder",
         [&](const QString& dir) {
             mkdir(dir);
             readOnly(dir);
         },
         DatabaseProblem::readOnlyFolder, true},
        {"a missing folder in a read-only one",
         [&](const QString& dir) {
             const QString parent = QFileInfo(dir).absolutePath();
             mkdir(parent);
             readOnly(parent);
         },
         DatabaseProblem::readOnlyFolder, true},
        {"a folder in the file's place",
         [&](const QString& dir) { mkdir(file(dir)); },
         DatabaseProblem::pathIsFolder},
        {"a full disk while creating",
         [&](const QString& dir) { mkdir(dir); },
         DatabaseProblem::diskFull, false,
         [](Connection& c) { c.customSelect(QStringLiteral("PRAGMA max_page_count = 1")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString dir = QDir(root.path()).filePath(QStringLiteral("outer/data"));
        c.make(dir);
        const QByteArray before = bytesOf(file(dir));
        {
            test::OrdinaryFilePermissions ordinary;
            TvlDatabase::Options options{std::nullopt, dir};
            options.configureConnection = c.configure;
            TvlDatabase db(options);
            try {
                await(db.run([](Connection&) { return 1; }));
                ADD_FAILURE() << "opened";
            } catch (const DatabaseOpenError& e) {
                EXPECT_EQ(int(e.problem()), int(c.problem)) << e.message().toStdString();
                EXPECT_EQ(e.path(), c.folderNamed ? dir : file(dir));
            }
            // Every later job gets the same failure.
            EXPECT_THROW(await(db.run([](Connection&) { return 1; })), DatabaseOpenError);
        }
        EXPECT_EQ(bytesOf(file(dir)), before);
        for (const QString& path : {dir, QFileInfo(dir).absolutePath()})
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST(TvlDatabaseOpen, AnOlderFileThatPassesTheQuickCheckIsUpgraded) {
    // The counterpart of the damaged version-13 file above: the same file undamaged opens and is upgraded.
    QTemporaryDir dir;
    const QString path = makeCurrentFile(
        dir.path(), true, {QStringLiteral("ALTER TABLE macro_goals DROP COLUMN source"), QStringLiteral("PRAGMA user_version = 13")});
    {
        TvlDatabase db(TvlDatabase::Options{std::nullopt, dir.path()});
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('macro_goals') WHERE name = 'source'")), 1);
    }
    EXPECT_EQ(rawValue(path, "PRAGMA user_version"), TvlDatabase::kSchemaVersion);
}

#if defined(Q_OS_UNIX)
// Health data must not be readable by other accounts of the machine. SQLite gives the -wal and -shm files the
// database file's mode, so these are checked while the database is open.
TEST(TvlDatabaseFiles, TheFoldersAndEveryFileOfTheDatabaseAreTheOwnersAlone) {
    QTemporaryDir root;
    const QString parent = QDir(root.path()).filePath(QStringLiteral("support"));
    const QString dir = QDir(parent).filePath(QStringLiteral("Tarvolin"));
    TvlDatabase db(TvlDatabase::Options{std::nullopt, dir});
    await(db.run([&](Connection& c) {
        c.insert(db.gyms(), GymsCompanion::insert(QStringLiteral("00000000-0000-4000-8000-0000000000aa"), 1, 1,
                                                  QStringLiteral("Iron")));
    }));
    for (const char* name : {"tarvolin.sqlite", "tarvolin.sqlite-wal", "tarvolin.sqlite-shm"}) {
        const QString file = QDir(dir).filePath(QLatin1String(name));
        ASSERT_TRUE(QFileInfo::exists(file)) << name;
        EXPECT_FALSE(test::openToOthers(file)) << name;
    }
    EXPECT_FALSE(test::openToOthers(dir));
    EXPECT_FALSE(test::openToOthers(parent));
}

// 0644 and, with the search bits, 0755: what earlier versions left under the common umask.
constexpr QFileDevice::Permissions kReadableByAll =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
constexpr QFileDevice::Permissions kEnterableByAll = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;

TEST(TvlDatabaseFiles, AnOpenTightensWhatAnEarlierVersionLeftOpenButNothingALinkLeadsTo) {
    QTemporaryDir root;
    const QString dir = QDir(root.path()).filePath(QStringLiteral("data"));
    { TvlDatabase(TvlDatabase::Options{std::nullopt, dir}).run([](Connection&) {}).waitForFinished(); }
    const QString outside = QDir(root.path()).filePath(QStringLiteral("shared.txt"));
    const QStringList files{QDir(dir).filePath(QStringLiteral("tarvolin.sqlite")),
                            QDir(dir).filePath(QStringLiteral("media/ab/abcd.jpg")),
                            QDir(dir).filePath(QStringLiteral("food_library/food_library.sqlite")), outside};
    for (const QString& file : files) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.close();
        ASSERT_TRUE(QFile::setPermissions(file, kReadableByAll));
    }
    const QStringList folders{dir, QDir(dir).filePath(QStringLiteral("media")),
                              QDir(dir).filePath(QStringLiteral("media/ab")),
                              QDir(dir).filePath(QStringLiteral("food_library"))};
    for (const QString& folder : folders)
        ASSERT_TRUE(QFile::setPermissions(folder, kReadableByAll | kEnterableByAll));
    ASSERT_TRUE(QFile::link(outside, QDir(dir).filePath(QStringLiteral("media/ab/linked.jpg"))));
    ASSERT_TRUE(test::openToOthers(files.first()));

    TvlDatabase db(TvlDatabase::Options{std::nullopt, dir});
    await(db.run([](Connection&) {}));
    for (const QString& path : files.mid(0, 3) + folders) EXPECT_FALSE(test::openToOthers(path)) << path.toStdString();
    EXPECT_TRUE(test::openToOthers(outside));
}
#endif

TEST(TvlDatabaseOpen, TheFoodLibraryAttachesOnlyWhenItAnswers) {
    QTemporaryDir dir;
    const QString valid = QDir(dir.path()).filePath(QStringLiteral("food library's copy.sqlite"));
    writeFile(valid, {QStringLiteral("CREATE TABLE foods (uuid TEXT)")});
    const QString noFoods = QDir(dir.path()).filePath(QStringLiteral("empty.sqlite"));
    writeFile(noFoods, {QStringLiteral("CREATE TABLE other (x)")});
    const QString notADatabase = QDir(dir.path()).filePath(QStringLiteral("junk.sqlite"));
    {
        QFile f(notADatabase);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2048, 'j'));
    }
    struct Case {
        std::optional<QString> path;
        bool attached;
    };
    for (const Case& c : {Case{valid, true}, Case{std::nullopt, false}, Case{QDir(dir.path()).filePath(QStringLiteral("missing.sqlite")), false},
                          Case{noFoods, false}, Case{notADatabase, false}}) {
        test::TempDatabase temp(c.path);
        EXPECT_FALSE(temp.db().libraryAttached());
        EXPECT_EQ(scalar(temp.db(), QStringLiteral("SELECT COUNT(*) FROM app_settings")), 1);  // the open succeeded
        EXPECT_EQ(temp.db().libraryAttached(), c.attached) << c.path.value_or(QStringLiteral("<none>")).toStdString();
    }
}

}  // namespace
}  // namespace tvl
