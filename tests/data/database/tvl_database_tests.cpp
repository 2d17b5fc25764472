/*
 * Checks how a TvlDatabase opens: what a new file holds, which files are refused and under which
 * DatabaseProblem, and how damaged pages, full disks, locks and file permissions are handled.
 * Fixtures come first, written with raw SQLite calls or created by a TvlDatabase and then edited
 * as rows or bytes. A test then builds a TvlDatabase on the folder and awaits a job, where a
 * failed open surfaces as a DatabaseOpenError. Two helper classes replace SQLite's process-wide
 * default VFS while they live, so they are created after the fixture and must outlive the database
 * opened through them.
 */
#include "support/file_permissions.h"
#include "support/small_disk.h"
#include "support/temp_database.h"
#include "system_tables.g.h"
#include "training_tables.g.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <cerrno>
#include <mutex>
#include <optional>
#include <utility>

namespace tvl {
namespace {

using test::await;

// Runs the query as a job and blocks until its result is there. A failure inside the job is thrown
// again here, which is how the damaged-page tests below get their SqlError.
qint64 scalar(TvlDatabase& db, const QString& sql) {
    return await(db.run([sql](Connection& c) { return c.selectValue(sql).toInteger(); }));
}

// Writes a small SQLite file with the given statements, outside any database object.
void writeFile(const QString& path, const QStringList& statements) {
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper alone: the calling test records the failure but
    // runs on.
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    for (const QString& s : statements) {
        // Each statement commits by itself unless the list brings its own BEGIN and COMMIT, as the
        // bulk inserts below do.
        ASSERT_EQ(sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << s.toStdString();
    }
    sqlite3_close(db);
}

TEST(TvlDatabaseOpen, ANewFileGetsTheSettingsRowVersionAndWal) {
    test::TempDatabase temp;
    TvlDatabase& db = temp.db();
    const AppSetting row = await(db.run([&](Connection& c) { return c.select(db.appSettings()).getSingle(); }));
    EXPECT_EQ(row.uuid, QStringLiteral("00000000-0000-4000-8000-000000000001"));
    // The row has just been made and never edited, so both times agree and the revision further
    // down is still 1.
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
    // The version is written out as a number here, and the "newer version" fixture below uses 16,
    // one above it. A new schema version means changing both.
    EXPECT_EQ(scalar(db, QStringLiteral("PRAGMA user_version")), 15);
    EXPECT_EQ(await(db.run([](Connection& c) { return c.selectValue(QStringLiteral("PRAGMA journal_mode")).toText(); })),
              QStringLiteral("wal"));
    // SQLite keeps this setting per connection and not in the file, so it shows what the open did
    // to this connection. The WAL mode above, in contrast, is stored in the file.
    EXPECT_EQ(scalar(db, QStringLiteral("PRAGMA foreign_keys")), 1);
}

TEST(TvlDatabaseOpen, ReopeningLeavesTheSettingsRowAsItWas) {
    test::TempDatabase temp;
    const AppSetting before = await(temp.db().run([&](Connection& c) { return c.select(temp.db().appSettings()).getSingle(); }));
    temp.reopen();
    // With an empty list value(0) gives a default row, which fails the comparison instead of
    // throwing. It would also hide a second row, which is why the rows are counted afterwards.
    const AppSetting after = await(temp.db().run([&](Connection& c) { return c.select(temp.db().appSettings()).get(); })).value(0);
    EXPECT_EQ(after, before);
    EXPECT_EQ(scalar(temp.db(), QStringLiteral("SELECT COUNT(*) FROM app_settings")), 1);
}

TEST(TvlDatabaseOpen, AFileThatLostItsSettingsRowGetsItBack) {
    test::TempDatabase temp;
    // Only the row goes, the table stays. A file without the table itself is refused as damaged,
    // as a case further down shows.
    await(temp.db().run([](Connection& c) { c.customStatement(QStringLiteral("DELETE FROM app_settings")); }));
    temp.reopen();
    EXPECT_EQ(scalar(temp.db(), QStringLiteral("SELECT COUNT(*) FROM app_settings")), 1);
}

// --- files the open refuses ------------------------------------------------------------------------------------------

QByteArray bytesOf(const QString& path) {
    // A missing file, or a folder in its place, gives the same empty array as an empty file.
    // Comparisons of "before" and "after" therefore also work for cases without a file, and the
    // folder listing tells the difference.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void overwrite(const QString& path, qint64 offset, const QByteArray& bytes) {
    // ReadWrite keeps the rest of the file; WriteOnly alone would truncate it on opening.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(offset));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Reads one integer through a connection of its own, so it works on files the program would
// refuse. The result is -1 if the statement cannot be prepared or gives no row; finalize and close
// both accept null.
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

// A VFS over the default one that behaves as a full disk: every write fails with SQLITE_FULL and the -shm file can
// be created but not grown (SQLITE_IOERR_SHMSIZE), each with ENOSPC beneath it, as SQLite's own Unix layer reports
// them. Registered as the default for the life of the object, so the program's own open goes through it.
class FullDiskVfs {
public:
    FullDiskVfs() {
        base_ = sqlite3_vfs_find(nullptr);
        // Copying the whole struct keeps the default VFS's other methods, such as deleting files
        // and resolving paths, so only what is set below differs.
        vfs_ = *base_;
        vfs_.zName = "full_disk_test";
        // SQLite allocates this many bytes for each file it opens. The ShimFile takes the front
        // and the default VFS's own file object lies directly behind it, so the size has to cover
        // both.
        vfs_.szOsFile = int(sizeof(ShimFile)) + base_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &FullDiskVfs::open;
        // SQLite asks for this after an I/O or open failure and hands it out through
        // sqlite3_system_errno, so code that looks at the system error sees a full disk too.
        vfs_.xGetLastError = [](sqlite3_vfs*, int, char*) { return ENOSPC; };
        // The 1 makes it the default VFS. SQLite keeps the address of vfs_, so the object must
        // stay where it is, which is why copying is deleted and the test builds it in place with
        // emplace.
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FullDiskVfs() {
        // Unregistering first takes the pointer to vfs_ out of SQLite's list before the memory
        // goes. Connections opened through it must be closed by then.
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(base_, 1);
    }
    FullDiskVfs(const FullDiskVfs&) = delete;
    FullDiskVfs& operator=(const FullDiskVfs&) = delete;

private:
    // The memory SQLite hands to open. `file` must stay the first member, because SQLite passes a
    // sqlite3_file* that is cast back to the whole struct. The method table is kept per file,
    // since the default VFS may choose different methods for different files.
    struct ShimFile {
        sqlite3_file file;
        sqlite3_io_methods methods;
        sqlite3_file* real;
    };
    static sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        auto* self = static_cast<FullDiskVfs*>(vfs->pAppData);
        auto* shim = reinterpret_cast<ShimFile*>(file);
        // One ShimFile further on is the space that szOsFile added for the default VFS's file
        // object.
        shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
        // The default VFS is given its own struct and not this copy, whose pAppData now points to
        // the test object.
        const int rc = self->base_->xOpen(self->base_, name, shim->real, flags, outFlags);
        if (rc != SQLITE_OK || !shim->real->pMethods) {
            // SQLite calls xClose only on a file whose pMethods is set, so null tells it that
            // there is nothing to close.
            file->pMethods = nullptr;
            return rc;
        }
        sqlite3_io_methods& m = shim->methods;
        // The copy brings iVersion along, so SQLite uses the same set of features as on the real
        // file. The methods themselves cannot stay as copied: they would receive the shim and take
        // it for the default VFS's own file. Hence each one is replaced by a forwarder that passes
        // realOf(f).
        m = *shim->real->pMethods;
        m.xClose = [](sqlite3_file* f) { return realOf(f)->pMethods->xClose(realOf(f)); };
        m.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xRead(realOf(f), b, n, o); };
        // No byte reaches the file, not even one that would overwrite existing data. Reads still
        // work, so an intact file can be looked at before the first write fails.
        m.xWrite = [](sqlite3_file*, const void*, int, sqlite3_int64) {
            errno = ENOSPC;
            return SQLITE_FULL;
        };
        m.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return realOf(f)->pMethods->xTruncate(realOf(f), n); };
        m.xSync = [](sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); };
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return realOf(f)->pMethods->xFileSize(realOf(f), n); };
        m.xLock = [](sqlite3_file* f, int l) { return realOf(f)->pMethods->xLock(realOf(f), l); };
        m.xUnlock = [](sqlite3_file* f, int l) { return realOf(f)->pMethods->xUnlock(realOf(f), l); };
        m.xCheckReservedLock = [](sqlite3_file* f, int* r) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), r); };
        m.xFileControl = [](sqlite3_file* f, int op, void* a) { return realOf(f)->pMethods->xFileControl(realOf(f), op, a); };
        m.xSectorSize = [](sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); };
        m.xDeviceCharacteristics = [](sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); };
        // The shared-memory methods exist from version 2 of the table and the memory-mapping ones
        // from version 3. In an older table those fields must not be read.
        if (m.iVersion >= 2) {
            // The -shm file is made, as on a full disk; growing it is what fails.
            m.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
                // Passing 0 for `extend` keeps the default VFS from growing the file: a region
                // that is not there yet comes back as SQLITE_OK with a null pointer. If SQLite
                // asked to extend, as for region 0 of an empty -shm, that becomes the failure. If
                // it did not, null with SQLITE_OK is the proper answer and passes through.
                const int rc = realOf(f)->pMethods->xShmMap(realOf(f), page, size, 0, out);
                if (rc == SQLITE_OK && !*out && extend) {
                    errno = ENOSPC;
                    return SQLITE_IOERR_SHMSIZE;
                }
                return rc;
            };
            m.xShmLock = [](sqlite3_file* f, int o, int n, int fl) { return realOf(f)->pMethods->xShmLock(realOf(f), o, n, fl); };
            m.xShmBarrier = [](sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); };
            m.xShmUnmap = [](sqlite3_file* f, int d) { return realOf(f)->pMethods->xShmUnmap(realOf(f), d); };
        }
        if (m.iVersion >= 3) {
            m.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return realOf(f)->pMethods->xFetch(realOf(f), o, n, p); };
            m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) { return realOf(f)->pMethods->xUnfetch(realOf(f), o, p); };
        }
        // The table lies inside the shim, so it lives exactly as long as the file object that
        // points to it.
        file->pMethods = &m;
        return SQLITE_OK;
    }

    sqlite3_vfs* base_;
    sqlite3_vfs vfs_;
};

// A file of the current version as the program leaves it, in `dir`; with `rollback`, switched back to a rollback
// journal, as a file copied from a backup is.
QString makeCurrentFile(const QString& dir, bool rollback, const QStringList& changes = {}) {
    {
        // The empty job makes the call wait until the open is done, and the scope closes the
        // database before the raw connection below touches the file.
        TvlDatabase db(TvlDatabase::Options{std::nullopt, dir});
        await(db.run([](Connection&) {}));
    }
    const QString file = QDir(dir).filePath(QStringLiteral("tarvolin.sqlite"));
    QStringList statements = changes;
    // The switch must come first: SQLite cannot change into or out of WAL within a transaction,
    // and the changes that follow then go into the main file itself. The tests that overwrite
    // bytes rely on finding the data there.
    if (rollback) statements.prepend(QStringLiteral("PRAGMA journal_mode = DELETE"));
    writeFile(file, statements);
    return file;
}

TEST(TvlDatabaseOpen, EveryRefusedFileIsNamedByItsProblemAndLeftAsItWas) {
    // One refused file: how to make it, the problem the open must report and the path the error
    // must name. The defaults suit the common case, a file at fault on an ordinary disk.
    struct Case {
        const char* name;
        // Makes the fixture in the database folder (which does not exist yet).
        std::function<void(const QString& dir)> make;
        DatabaseProblem problem;
        bool folderNamed = false;  // the error names the folder rather than the file
        // Handed to Options::configureConnection. The last case uses it to limit the file to one
        // page, so that creating tables, which need further pages, fails with SQLITE_FULL without
        // a special VFS.
        std::function<void(Connection&)> configure = {};
        bool fullDisk = false;  // the open runs on a disk that takes no more bytes
    };
    const auto file = [](const QString& dir) { return QDir(dir).filePath(QStringLiteral("tarvolin.sqlite")); };
    const auto mkdir = [](const QString& dir) { ASSERT_TRUE(QDir().mkpath(dir)); };
    const auto readOnly = [](const QString& path) {
        // The execute bit stays, as a folder without it could not even be entered. What is missing
        // is the right to create, rename or delete entries.
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner));
    };
    const Case cases[] = {
        {"not SQLite",
         [&](const QString& dir) {
             mkdir(dir);
             QFile f(file(dir));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // Without the SQLite header text at its start, the file is not taken for a database
             // at all.
             f.write(QByteArray(4096, 'x'));
         },
         DatabaseProblem::notADatabase},
        {"another program's database",
         [&](const QString& dir) {
             mkdir(dir);
             // This one is valid SQLite, but its user_version stays 0 although it holds a table.
             // It gets the same answer as a file that is no database.
             writeFile(file(dir), {QStringLiteral("CREATE TABLE notes (body TEXT)")});
         },
         DatabaseProblem::notADatabase},
        {"version 14 without its settings table",
         [&](const QString& dir) {
             mkdir(dir);
             // user_version still says current, so the missing table counts as damage and is not
             // created anew.
             makeCurrentFile(dir, true, {QStringLiteral("DROP TABLE app_settings")});
         },
         DatabaseProblem::damaged},
        {"a damaged schema page",
         [&](const QString& dir) {
             mkdir(dir);
             // The first 100 bytes of a SQLite file are its header, and the schema's root page
             // begins right after them. Overwriting bytes 100 to 163 leaves the header readable,
             // so the file is still known as a database, but its schema is not. That is why the
             // answer is damaged and not notADatabase.
             overwrite(makeCurrentFile(dir, true), 100, QByteArray(64, '\xff'));
         },
         DatabaseProblem::damaged},
        {"version 13 with a damaged table page, before its upgrade",
         [&](const QString& dir) {
             mkdir(dir);
             // Undoing the column and the version number turns a current file into one that the
             // open wants to upgrade.
             const QString path = makeCurrentFile(
                 dir, true, {QStringLiteral("ALTER TABLE macro_goals DROP COLUMN source"), QStringLiteral("PRAGMA user_version = 13")});
             const qint64 page = rawValue(path, "PRAGMA page_size");
             // Page numbers start at 1, so page N begins at (N - 1) * page size: with 4096-byte
             // pages, root page 7 begins at byte 24576. The first byte there holds the page type.
             // The schema still reads, so the damage shows only when the table's pages are
             // checked.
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
             // The folder stays writable, so the refusal comes from the file's own mode.
             ASSERT_TRUE(QFile::setPermissions(makeCurrentFile(dir, true), QFile::ReadOwner));
         },
         DatabaseProblem::readOnlyFile},
        {"a file in a read-only folder",
         [&](const QString& dir) {
             mkdir(dir);
             // The file itself remains writable, but in WAL mode SQLite has to create -wal and
             // -shm next to it. The folder is locked last, since the fixture could not be made in
             // it otherwise.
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
             // The database folder is never made here, and its parent does not allow making it.
             // The error must still name the database folder and not the parent.
             const QString parent = QFileInfo(dir).absolutePath();
             mkdir(parent);
             readOnly(parent);
         },
         DatabaseProblem::readOnlyFolder, true},
        {"a folder in the file's place",
         [&](const QString& dir) { mkdir(file(dir)); },
         DatabaseProblem::pathIsFolder},
        {"a file cut short after its schema",
         [&](const QString& dir) {
             mkdir(dir);
             const QString path = makeCurrentFile(dir, true);
             // Its last pages go: the schema still reads, the tables whose pages were there lose them.
             QFile f(path);
             // With 4096-byte pages this cuts off 12288 bytes, while the header at the front still
             // gives the old page count.
             ASSERT_TRUE(f.resize(f.size() - 3 * rawValue(path, "PRAGMA page_size")));
         },
         DatabaseProblem::damaged},
        {"an intact file on a full disk",
         [&](const QString& dir) {
             mkdir(dir);
             makeCurrentFile(dir, false);
         },
         DatabaseProblem::diskFull, false, {}, true},
        {"an intact file on a full disk, in rollback mode",
         [&](const QString& dir) {
             mkdir(dir);
             // A file in rollback mode can be read without a -shm file, so here a failing write
             // can be what meets the full disk, unlike in the WAL case above.
             makeCurrentFile(dir, true);
         },
         DatabaseProblem::diskFull, false, {}, true},
        {"a full disk while creating",
         [&](const QString& dir) { mkdir(dir); },
         DatabaseProblem::diskFull, false,
         [](Connection& c) { c.customSelect(QStringLiteral("PRAGMA max_page_count = 1")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        // Two levels below the temporary root, so that a case can take rights away from "outer"
        // without touching the root.
        const QString dir = QDir(root.path()).filePath(QStringLiteral("outer/data"));
        c.make(dir);
        // Taken after the fixture is complete and before the open, so any difference later is the
        // open's doing.
        const QByteArray before = bytesOf(file(dir));
        const QStringList filesBefore = QDir(dir).entryList(QDir::Files | QDir::Hidden);
        {
            // Declared before the database, so it is destroyed after it and the connection's files
            // are closed while the VFS still exists. It also starts after make(), whose fixture
            // could not be written on a full disk.
            std::optional<FullDiskVfs> fullDisk;
            if (c.fullDisk) fullDisk.emplace();
            test::OrdinaryFilePermissions ordinary;
            TvlDatabase::Options options{std::nullopt, dir};
            options.configureConnection = c.configure;
            TvlDatabase db(options);
            try {
                await(db.run([](Connection&) { return 1; }));
                ADD_FAILURE() << "opened";
            } catch (const DatabaseOpenError& e) {
                // As plain integers, the two problems are printed as readable numbers when they
                // differ.
                EXPECT_EQ(int(e.problem()), int(c.problem)) << e.message().toStdString();
                EXPECT_EQ(e.path(), c.folderNamed ? dir : file(dir));
            }
            // Every later job gets the same failure.
            EXPECT_THROW(await(db.run([](Connection&) { return 1; })), DatabaseOpenError);
        }
        // Compared once the database object is gone, so that anything its closing might write or
        // leave behind counts too.
        EXPECT_EQ(bytesOf(file(dir)), before);
        // A failed open leaves no file of its own behind (-wal, -shm, an empty database).
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), filesBefore);
        // Gives the owner full rights back, without which QTemporaryDir could not remove the tree.
        // For a folder that was never made the call just returns false.
        for (const QString& path : {dir, QFileInfo(dir).absolutePath()})
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// A file that opens whole but has a zeroed page: the read that meets it fails, and the database says so once, so
// that the program can stop showing screens with rows silently missing.
TEST(TvlDatabaseOpen, AReadThatMeetsADamagedPageIsReportedOnce) {
    QTemporaryDir dir;
    // The file keeps the current version and opens despite the damage made below, whereas the
    // version-13 file with a damaged table page is refused.
    const QString path = makeCurrentFile(dir.path(), true);
    QStringList rows{QStringLiteral("BEGIN")};
    // The number is padded to twelve digits, so row 7 gets a uuid ending in 000000000007 and no
    // two rows share one. The names alone come to 16,000 bytes.
    for (int i = 0; i < 200; ++i)
        rows << QStringLiteral("INSERT INTO gyms (uuid, created_at, updated_at, name) VALUES ('%1', 1, 1, '%2')")
                    .arg(QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')))
                    .arg(QString(80, QLatin1Char('g')));
    rows << QStringLiteral("COMMIT");
    writeFile(path, rows);
    const qint64 page = rawValue(path, "PRAGMA page_size");
    const qint64 root = rawValue(path, "SELECT rootpage FROM sqlite_schema WHERE name = 'gyms'");
    // Zeroes the table's whole root page, which every walk through its rows starts from.
    overwrite(path, (root - 1) * page, QByteArray(int(page), '\0'));

    std::atomic<int> reports{0};
    std::optional<DatabaseOpenError> reported;
    // The mutex guards `reported`, as the callback may run on another thread than the test's. All
    // three variables are declared before the database, so they outlive the callback that refers
    // to them.
    std::mutex mutex;
    TvlDatabase::Options options{std::nullopt, dir.path()};
    options.onDamage = [&](const DatabaseOpenError& e) {
        std::lock_guard lock(mutex);
        ++reports;
        reported = e;
    };
    TvlDatabase db(options);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM app_settings")), 1) << "the file opens";
    // Opening and reading another table does not touch the zeroed page, so nothing has been
    // reported yet.
    EXPECT_EQ(reports.load(), 0);
    // Both attempts fail, yet one report is expected in the end. The sum needs the names and so
    // reads the rows themselves, while a COUNT(*) could be answered from an index without meeting
    // the damaged page.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_THROW(scalar(db, QStringLiteral("SELECT SUM(length(name)) FROM gyms")), SqlError);
    // Closing before the count is checked includes a report made during the close.
    db.close();
    EXPECT_EQ(reports.load(), 1);
    ASSERT_TRUE(reported.has_value());
    // damagedPage stands for damage met after a successful open, as opposed to damaged, with which
    // the open itself refuses a file.
    EXPECT_EQ(int(reported->problem()), int(DatabaseProblem::damagedPage));
    EXPECT_EQ(reported->path(), path);
}

// A damaged page of the attached food library is the library's: the user's database is not reported damaged.
TEST(TvlDatabaseOpen, ADamagedPageOfTheFoodLibraryIsNotTheDatabases) {
    QTemporaryDir dir;
    const QString library = QDir(dir.path()).filePath(QStringLiteral("library.sqlite"));
    QStringList rows{QStringLiteral("BEGIN"), QStringLiteral("CREATE TABLE foods (uuid TEXT, name TEXT)")};
    // 400 names of 80 letters take 32,000 bytes, at least eight pages of 4096, so the first row
    // does not share a page with the last ones.
    for (int i = 0; i < 400; ++i)
        rows << QStringLiteral("INSERT INTO foods VALUES ('%1', '%2')").arg(i).arg(QString(80, QLatin1Char('f')));
    rows << QStringLiteral("COMMIT");
    writeFile(library, rows);
    const qint64 page = rawValue(library, "PRAGMA page_size");
    // The last page holds the last rows: the attach's probe of the first row still answers.
    overwrite(library, QFileInfo(library).size() - page, QByteArray(int(page), '\0'));

    std::atomic<int> reports{0};
    TvlDatabase::Options options{library, QDir(dir.path()).filePath(QStringLiteral("data"))};
    options.onDamage = [&](const DatabaseOpenError&) { ++reports; };
    TvlDatabase db(options);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM app_settings")), 1);
    // Must hold before going on: without the attached library the query below would also throw,
    // for want of the table, and would prove nothing about damage.
    ASSERT_TRUE(db.libraryAttached());
    EXPECT_THROW(scalar(db, QStringLiteral("SELECT SUM(length(name)) FROM library.foods")), SqlError);
    db.close();
    EXPECT_EQ(reports.load(), 0);
}

// The same on a real full disk: an intact file of the program's own, in WAL mode, on a file system with no byte
// left. The open says the disk is full, leaves no file of its own behind, and the file opens whole once space is
// freed.
TEST(TvlDatabaseOpen, AnIntactFileOnARealFullDiskSaysTheDiskIsFull) {
    test::SmallDisk disk(8 * 1024 * 1024);
    // Not every machine lets a test mount a file system; the test is then skipped with the reason
    // and does not count as failed.
    if (!disk.mounted()) GTEST_SKIP() << "no small disk to fill: " << disk.why().toStdString();
    const QString dir = QDir(disk.path()).filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(dir));
    // Made and recorded while there is still room; the disk is filled only afterwards.
    const QString path = makeCurrentFile(dir, false);
    const QStringList before = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    const QByteArray bytes = bytesOf(path);
    disk.fill();
    {
        TvlDatabase db(TvlDatabase::Options{std::nullopt, dir});
        try {
            await(db.run([](Connection&) { return 1; }));
            ADD_FAILURE() << "opened";
        } catch (const DatabaseOpenError& e) {
            EXPECT_EQ(int(e.problem()), int(DatabaseProblem::diskFull)) << e.message().toStdString();
        }
    }
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), before);
    EXPECT_EQ(bytesOf(path), bytes);
    disk.unfill();
    // A new object is needed, because one whose open failed gives the same failure to its later
    // jobs.
    TvlDatabase again(TvlDatabase::Options{std::nullopt, dir});
    EXPECT_EQ(scalar(again, QStringLiteral("SELECT COUNT(*) FROM app_settings")), 1);
    // quick_check answers with the single row "ok" when it finds nothing, and otherwise with a
    // description of the first problem.
    EXPECT_EQ(await(again.run([](Connection& c) { return c.selectValue(QStringLiteral("PRAGMA quick_check")).toText(); })),
              QStringLiteral("ok"));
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
    // Read through a raw connection after the scope has closed the database, so it is the version
    // stored in the file.
    EXPECT_EQ(rawValue(path, "PRAGMA user_version"), TvlDatabase::kSchemaVersion);
}

// The default VFS with its sleep replaced: SQLite sleeps through it while a connection waits for another's lock, and
// the first sleep hands the waiting over to `onFirstSleep`. Registered as the default for the life of the object.
class LockWaitVfs {
public:
    explicit LockWaitVfs(std::function<void()> onFirstSleep) {
        // Set before the VFS is registered, so the first sleep cannot find the slot empty. The
        // slot is static and shared by all objects of the class, so just one may live at a time.
        firstSleep() = std::move(onFirstSleep);
        base_ = sqlite3_vfs_find(nullptr);
        vfs_ = *base_;  // its own data stays: the default VFS finds its file methods through it
        vfs_.zName = "lock_wait_test";
        // SQLite takes a plain function pointer here, so the lambda cannot capture anything and
        // has to reach its state through the static functions below.
        vfs_.xSleep = [](sqlite3_vfs*, int) {
            // exchange empties the slot before the call is made, so the callback runs once, even
            // if it led to another sleep itself.
            if (auto call = std::exchange(firstSleep(), nullptr)) call();
            sleeps().fetch_add(1);
            // Returns at once, reporting no time slept, so SQLite retries the lock without a real
            // delay.
            return 0;
        };
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~LockWaitVfs() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(base_, 1);
        firstSleep() = nullptr;
        // The count starts again at zero for the next object, so a test has to read it while the
        // object is alive.
        sleeps() = 0;
    }
    LockWaitVfs(const LockWaitVfs&) = delete;
    LockWaitVfs& operator=(const LockWaitVfs&) = delete;

    static std::atomic<int>& sleeps() {
        static std::atomic<int> n{0};
        return n;
    }

private:
    static std::function<void()>& firstSleep() {
        static std::function<void()> call;
        return call;
    }
    sqlite3_vfs* base_;
    sqlite3_vfs vfs_;
};

// Another process may hold the file's write lock for a moment (a tool reading or copying it). The start waits for it
// instead of reporting the database as one it could not open.
TEST(TvlDatabaseOpen, AWriteLockHeldForAMomentByAnotherConnectionIsWaitedFor) {
    QTemporaryDir dir;
    const QString path = makeCurrentFile(dir.path(), false);
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &holder), SQLITE_OK);
    // IMMEDIATE takes the write lock at once, without changing anything. The holder was opened
    // before the VFS is replaced, so it keeps using the default one.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::atomic<int> released{0};
    {
        LockWaitVfs vfs([&] {
            // Runs within the waiting connection's first sleep and frees the lock it waits for, so
            // the next try can succeed. The release is tied to the wait itself and not to a timer.
            if (sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) released.fetch_add(1);
        });
        TvlDatabase db(TvlDatabase::Options{std::nullopt, dir.path()});
        EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM app_settings")), 1);
        EXPECT_EQ(released.load(), 1);
        // Without a single sleep the open would never have met the lock, and its success would
        // show nothing.
        EXPECT_GE(LockWaitVfs::sleeps().load(), 1);
    }
    sqlite3_close(holder);
}

#if defined(Q_OS_UNIX)
// Health data must not be readable by other accounts of the machine. SQLite gives the -wal and -shm files the
// database file's mode, so these are checked while the database is open.
TEST(TvlDatabaseFiles, TheFoldersAndEveryFileOfTheDatabaseAreTheOwnersAlone) {
    QTemporaryDir root;
    // Neither folder exists yet, so the open has to create both, and both are checked at the end.
    const QString parent = QDir(root.path()).filePath(QStringLiteral("support"));
    const QString dir = QDir(parent).filePath(QStringLiteral("Tarvolin"));
    TvlDatabase db(TvlDatabase::Options{std::nullopt, dir});
    // A written row makes sure that the -wal file is there to be checked.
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
    // The order matters: the first three lie in the database folder and must be tightened, the
    // last lies outside it. The check at the end takes them apart by position.
    const QStringList files{QDir(dir).filePath(QStringLiteral("tarvolin.sqlite")),
                            QDir(dir).filePath(QStringLiteral("media/ab/abcd.jpg")),
                            QDir(dir).filePath(QStringLiteral("food_library/food_library.sqlite")), outside};
    for (const QString& file : files) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile f(file);
        // Append creates a file that is missing but leaves the content of the existing database
        // alone.
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.close();
        ASSERT_TRUE(QFile::setPermissions(file, kReadableByAll));
    }
    const QStringList folders{dir, QDir(dir).filePath(QStringLiteral("media")),
                              QDir(dir).filePath(QStringLiteral("media/ab")),
                              QDir(dir).filePath(QStringLiteral("food_library"))};
    for (const QString& folder : folders)
        ASSERT_TRUE(QFile::setPermissions(folder, kReadableByAll | kEnterableByAll));
    // Changing the mode through a symbolic link changes the file it leads to, so an open that
    // followed this one would alter shared.txt.
    ASSERT_TRUE(QFile::link(outside, QDir(dir).filePath(QStringLiteral("media/ab/linked.jpg"))));
    // Confirms that the fixture really is open to others; otherwise the checks after the open
    // would pass without any tightening.
    ASSERT_TRUE(test::openToOthers(files.first()));

    TvlDatabase db(TvlDatabase::Options{std::nullopt, dir});
    await(db.run([](Connection&) {}));
    for (const QString& path : files.mid(0, 3) + folders) EXPECT_FALSE(test::openToOthers(path)) << path.toStdString();
    EXPECT_TRUE(test::openToOthers(outside));
}
#endif

TEST(TvlDatabaseOpen, TheFoodLibraryAttachesOnlyWhenItAnswers) {
    QTemporaryDir dir;
    // The space and the apostrophe in the name test that the path reaches the attach intact:
    // pasted unescaped into a quoted SQL string, the apostrophe would end it early.
    const QString valid = QDir(dir.path()).filePath(QStringLiteral("food library's copy.sqlite"));
    writeFile(valid, {QStringLiteral("CREATE TABLE foods (uuid TEXT)")});
    const QString noFoods = QDir(dir.path()).filePath(QStringLiteral("empty.sqlite"));
    // A sound SQLite file, but without the foods table, so being a database is not enough to be
    // attached.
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
        // The library is not attached until the open has run, and the query on the next line waits
        // for that. Asking again afterwards gives the real answer.
        EXPECT_FALSE(temp.db().libraryAttached());
        EXPECT_EQ(scalar(temp.db(), QStringLiteral("SELECT COUNT(*) FROM app_settings")), 1);  // the open succeeded
        EXPECT_EQ(temp.db().libraryAttached(), c.attached) << c.path.value_or(QStringLiteral("<none>")).toStdString();
    }
}

}  // namespace
}  // namespace tvl
