/*
 * Checks backing up, inspecting and restoring against a real database file and media folder. Many
 * refusal cases take a good backup apart, change one thing, bring the manifest back in line with
 * the change so that other checks still pass, and write the archive again by hand. Tests of whole
 * restores compare fingerprints or table contents taken before and after, with the database closed
 * for both readings. Other tests lay out interrupted swaps on disk, judge restored locks, and feed
 * the manifest parser and the entry name check directly.
 */
#include "data/backup/backup_service.h"

#include "data/backup/backup_fixture.h"
#include "data/backup/restored_lock.h"
#include "data/security/app_lock.h"
#include "platform/clock/clock.h"
#include "platform/sql/connection.h"
#include "platform/zip/zip_archive.h"
#include "support/small_disk.h"
#include "support/temp_database.h"

#include <nlohmann/json.hpp>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

namespace tvl {
namespace {

using nlohmann::ordered_json;
using test::TempDatabase;

// One entry of an archive a test builds by hand.
struct Entry {
    QString name;
    QByteArray bytes;
    bool symlink = false;
};

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_* leaves only this function, and needs it to return void; after a failed write the caller
// runs on with the failure recorded.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QString hexSha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Writes entries with libzip directly, so a test can add what the program's writer never would (links).
void writeArchive(const QString& path, const QList<Entry>& entries) {
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(za, nullptr);
    for (const Entry& e : entries) {
        // The last argument 0 leaves the buffer with the caller, and libzip reads it only in
        // zip_close, so the entries must stay alive and unchanged until then.
        zip_source_t* src = zip_source_buffer(za, e.bytes.constData(), zip_uint64_t(e.bytes.size()), 0);
        const QByteArray name = e.name.toUtf8();
        const zip_int64_t index = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8);
        // libzip refuses a second entry of the same name here, so archives with duplicate names
        // are written with a different name first and patched afterwards.
        ASSERT_GE(index, 0) << e.name.toStdString();
        // The upper 16 bits of the external attributes hold the Unix file mode: S_IFLNK | 0777 is
        // 0xA1FF, stored as 0xA1FF0000. The host system must be set to Unix for a reader to take
        // those bits as a mode.
        if (e.symlink)
            zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    ASSERT_EQ(zip_close(za), 0);
}

// A backup taken apart: its manifest as JSON and its other entries in order, to be changed and put together again.
struct Parts {
    ordered_json manifest;
    QList<Entry> entries;

    // Recomputes the hash listed for a name, or adds the name when it is not listed yet. A changed
    // entry that skips this would be refused for its checksum, whatever else the case meant to
    // show.
    void relist(const QString& name, const QByteArray& bytes) {
        manifest["checksums"][name.toStdString()] = hexSha256(bytes).toStdString();
    }
    // Gives the first entry of that name, or null. The pointer goes into the list, so appending or
    // removing entries can make it invalid.
    Entry* find(const QString& name) {
        for (Entry& e : entries)
            if (e.name == name) return &e;
        return nullptr;
    }
    QList<Entry> all() const {
        QList<Entry> out{{QStringLiteral("manifest.json"), QByteArray::fromStdString(manifest.dump(2))}};
        out += entries;
        return out;
    }
};

// The manifest goes into its own field and is left out of entries, so entries[0] is the database
// and the media files follow.
Parts takeApart(const QString& file) {
    Parts parts;
    std::unique_ptr<ZipReader> zip = ZipReader::openFile(file);
    for (qint64 i = 0; i < zip->count(); ++i) {
        const ZipEntryInfo info = zip->entry(i);
        const QByteArray bytes = zip->readAll(i, -1);
        if (info.name == QStringLiteral("manifest.json"))
            parts.manifest = ordered_json::parse(bytes.toStdString());
        else
            parts.entries.append({info.name, bytes});
    }
    return parts;
}

// Changes the database entry through SQLite (the statements in order) and lists it again, so that only the
// database checks can refuse it.
void changeDatabaseWith(Parts& p, const QString& scratch, const QStringList& statements) {
    Entry* db = p.find(QStringLiteral("database.sqlite"));
    ASSERT_NE(db, nullptr);
    const QString file = QDir(scratch).filePath(QStringLiteral("changed.sqlite"));
    QFile::remove(file);
    writeFile(file, db->bytes);
    {
        // The connection closes at the end of this block, before the file is read back, so that
        // its changes are complete in the bytes taken up.
        std::unique_ptr<Connection> c = Connection::open(file);
        for (const QString& sql : statements) c->customStatement(sql);
    }
    db->bytes = readFile(file);
    p.relist(db->name, db->bytes);
    // The size is stated apart from the checksum, and SQL may change it. The schema version is
    // left to the caller, since one case wants it to disagree.
    p.manifest["databaseBytes"] = db->bytes.size();
}

void changeDatabase(Parts& p, const QString& scratch, const QString& sql) { changeDatabaseWith(p, scratch, {sql}); }

// What a file of version 9 holds: the current one without what the later upgrade steps add.
const QStringList kBackToVersion9 = {
    QStringLiteral("DROP INDEX idx_user_profiles_one_primary"),
    QStringLiteral("DROP TABLE medication_schedules"),
    QStringLiteral("DROP TABLE water_entries"),
    QStringLiteral("DROP TABLE water_goals"),
    QStringLiteral("ALTER TABLE macro_goals DROP COLUMN source"),
    QStringLiteral("ALTER TABLE measurement_photos DROP COLUMN is_before"),
    QStringLiteral("PRAGMA user_version = 9"),
};

// Replaces every occurrence of `from` in the file's bytes (local header and central directory alike).
void patchBytes(const QString& path, const QByteArray& from, const QByteArray& to) {
    // Both texts must have the same length: the archive stores name lengths and offsets that this
    // does not adjust. Entry names stand uncompressed in the file, so a byte search finds them.
    QByteArray bytes = readFile(path);
    ASSERT_TRUE(bytes.contains(from));
    bytes.replace(from, to);
    writeFile(path, bytes);
}

// Gives each test a live database and three media files, both filled from the seed "old", a clock
// that moves when told, and an empty folder for backups. The database is open when a test begins.
// The restore helper closes it first and opens it afterwards, so a test that then compares files
// closes it again itself.
class BackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(out.isValid());
        ASSERT_TRUE(test::fillEveryTable(temp.db(), QStringLiteral("old")).size() < 20);
        test::writeMediaFiles(mediaDirectory(), 3, QStringLiteral("old"));
    }

    QString mediaDirectory() const { return QDir(temp.directory()).filePath(QStringLiteral("media")); }
    BackupService service() const {
        return BackupService(temp.database(), temp.file(), mediaDirectory(), clock);
    }
    QString backUp() {
        const std::optional<QString> file = service().createNow(out.path());
        EXPECT_TRUE(file.has_value());
        return file.value_or(QString());
    }
    // Restores with the database closed, as the card does, and opens it again whatever happened.
    std::optional<BackupManifest> restore(const QString& file, const BackupLimits& limits = {}) {
        temp.db().close();
        BackupService s = service();
        s.setLimits(limits);
        // The destructor opens the database on every way out, including a BackupException from
        // restoreNow, so the refusal cases can go on using it.
        struct Reopen {
            TempDatabase& t;
            ~Reopen() { t.reopen(); }
        } reopen{temp};
        return s.restoreNow(file);
    }
    // Staging folders start with a dot, so QDir::Hidden is needed to see them; without it this
    // would be empty even with one left behind.
    QStringList stagingLeft() const {
        return QDir(temp.directory())
            .entryList({QStringLiteral(".tvl_*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Members are built in the order they are declared, so the clock must stand above temp, which
    // takes it. The local time 09:05:07.250 has seconds and milliseconds so that tests can tell
    // which parts the name and the manifest keep.
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7, 250)).toMSecsSinceEpoch());
    TempDatabase temp{clock};
    QTemporaryDir out;
};

TEST_F(BackupTest, RoundTripBringsBackEveryTableAndEveryMediaFile) {
    const QString file = backUp();
    temp.db().close();
    const QMap<QString, QStringList> before = test::tableContents(temp.file());
    const QMap<QString, QByteArray> mediaBefore = test::fileHashes(mediaDirectory());
    temp.reopen();

    // Other data replaces the old, and a -wal of the other database is left beside it.
    QFile::remove(temp.file());
    QDir(mediaDirectory()).removeRecursively();
    temp.reopen();
    test::fillEveryTable(temp.db(), QStringLiteral("new"));
    test::writeMediaFiles(mediaDirectory(), 5, QStringLiteral("new"));
    // SQLite finds a rollback journal by its file name alone, so one left beside a replaced
    // database could be taken for the new file's own. The restore has to clear it, which the
    // suffix loop below checks.
    writeFile(temp.file() + QStringLiteral("-journal"), "stale");

    const std::optional<BackupManifest> manifest = restore(file);
    ASSERT_TRUE(manifest.has_value());
    // Three is the count from the "old" fill; the five files written since are not in the backup
    // and must be gone as well, which the comparison of hashes shows.
    EXPECT_EQ(manifest->mediaFileCount, 3);
    temp.db().close();
    EXPECT_EQ(test::tableContents(temp.file()), before);
    EXPECT_EQ(test::fileHashes(mediaDirectory()), mediaBefore);
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFileInfo::exists(temp.file() + QLatin1String(suffix))) << suffix;
    EXPECT_TRUE(stagingLeft().isEmpty());
    // What was unpacked is the owner's alone, folders and files.
    QDirIterator it(mediaDirectory(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) EXPECT_FALSE(test::openToOthers(it.next())) << it.filePath().toStdString();
    EXPECT_FALSE(test::openToOthers(temp.file()));
    // The restored file opens as the program's database.
    temp.reopen();
    EXPECT_NO_THROW(test::await(temp.db().run([](Connection& c) { return c.selectValue(QStringLiteral("SELECT 1")); })));
}

TEST_F(BackupTest, BackupIsNamedByItsLocalTimeAndListsEveryEntryInOrder) {
    const QString file = backUp();
    // 09:05:07.250 becomes 0905 in the name: seconds are dropped there, while createdAt keeps them
    // down to the millisecond.
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("tarvolin-2026-03-04-0905.tvlbackup"));

    std::unique_ptr<ZipReader> zip = ZipReader::openFile(file);
    // One manifest, one database and the three pictures make five. The manifest does not list
    // itself, so four checksums are expected, and checksum i - 1 belongs to entry i.
    ASSERT_EQ(zip->count(), 5);
    EXPECT_EQ(zip->entry(0).name, QStringLiteral("manifest.json"));
    EXPECT_EQ(zip->entry(1).name, QStringLiteral("database.sqlite"));
    const BackupManifest m = BackupService::inspect(file);
    EXPECT_EQ(m.createdAt, QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7, 250)));
    EXPECT_EQ(m.schemaVersion, TvlDatabase::kSchemaVersion);
    ASSERT_EQ(m.checksums.size(), 4);
    for (qint64 i = 1; i < zip->count(); ++i) {
        EXPECT_EQ(m.checksums[i - 1].first, zip->entry(i).name);
        EXPECT_EQ(m.checksums[i - 1].second, hexSha256(zip->readAll(i, -1)));
    }
    EXPECT_EQ(m.databaseBytes, zip->entry(1).size);

    // The manifest's keys in their fixed order.
    const ordered_json j = ordered_json::parse(zip->readAll(0, -1).toStdString());
    QStringList keys;
    for (const auto& [key, value] : j.items()) keys << QString::fromStdString(key);
    EXPECT_EQ(keys, (QStringList{"formatVersion", "schemaVersion", "appVersion", "createdAt", "checksums",
                                 "mediaFileCount", "databaseBytes", "encryption"}));
    EXPECT_EQ(j["createdAt"], "2026-03-04T09:05:07.250");

    // A second backup in the same minute replaces the first.
    clock->advance(std::chrono::seconds(20));
    // 20 seconds after 09:05:07.250 is 09:05:27.250, still minute 0905, so the name is the same
    // and one file remains. An advance of 53 seconds would reach 0906 and give a second file.
    EXPECT_EQ(backUp(), file);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(BackupTest, AnEmptyMediaFolderGivesOnlyTheManifestAndTheDatabase) {
    QDir(mediaDirectory()).removeRecursively();
    const QString file = backUp();
    const BackupManifest m = BackupService::inspect(file);
    EXPECT_EQ(m.mediaFileCount, 0);
    EXPECT_EQ(m.checksums.size(), 1);
    EXPECT_EQ(ZipReader::openFile(file)->count(), 2);
    ASSERT_TRUE(restore(file).has_value());
    // The folder was removed before the backup, yet it must exist, empty, after a restore from an
    // archive without pictures.
    EXPECT_TRUE(QFileInfo(mediaDirectory()).isDir());
    EXPECT_TRUE(test::fileHashes(mediaDirectory()).isEmpty());
}

// Every way a backup can be broken: each is refused with its own message and leaves the live data as it was.
TEST_F(BackupTest, BrokenBackupsAreRefusedAndTheLiveDataStaysAsItWas) {
    // The good backup is made once. Each case writes its own file from it, restores that through
    // the fixture, and must get a BackupException whose text starts as given. After each one the
    // live files must equal the fingerprint taken before the loop and no staging folder may
    // remain, so a case that does harm shows up under its own trace.
    const QString good = backUp();
    QTemporaryDir scratch;
    const QString media0 = takeApart(good).entries[1].name;

    struct Case {
        const char* what;
        // Writes the broken file to the path; the loop counts a throw from here as a failure to
        // build the case, not as a refusal.
        std::function<void(const QString& path)> make;
        QString message;  // the start of the refusal
        BackupLimits limits = {};
    };
    // Wraps a change to the parts into a maker that takes the good backup apart anew, so cases do
    // not build on each other. The inner lambda copies change because it runs after fromParts has
    // returned.
    auto fromParts = [good](std::function<void(Parts&)> change) {
        return [good, change](const QString& path) {
            Parts p = takeApart(good);
            change(p);
            writeArchive(path, p.all());
        };
    };
    const QString scratchPath = scratch.path();
    BackupLimits tightRatio;
    // Deflate packs the 4 MiB of zeros below close to a thousand to one, far over a cap of 100.
    tightRatio.maxRatio = 100;
    BackupLimits noSpace;
    // Twice the free space plus 1 GiB cannot fit, and the added gibibyte keeps the margin well
    // above the free space even when the disk is nearly full or some room is freed during the
    // test.
    noSpace.freeSpaceMargin = QStorageInfo(temp.directory()).bytesAvailable() * 2 + (qint64(1) << 30);

    const QList<Case> cases = {
        {"truncated",
         [good](const QString& path) { writeFile(path, readFile(good).left(int(QFileInfo(good).size() / 2))); },
         "That file could not be read as a backup: "},
        {"not a zip", [](const QString& path) { writeFile(path, "just some text"); },
         "That file could not be read as a backup: "},
        {"wrong hash", fromParts([&](Parts& p) { p.find(media0)->bytes[3] = 'Z'; }),
         "Entry \"" + media0 + "\" does not match its checksum."},
        {"missing listed entry", fromParts([&](Parts& p) {
             // The entry goes but its checksum stays listed. The count drops from 3 to 2 so that
             // the number of media files still agrees and only the missing entry is wrong.
             p.entries.removeIf([&](const Entry& e) { return e.name == media0; });
             p.manifest["mediaFileCount"] = 2;
         }),
         "Entry \"" + media0 + "\" is listed in the manifest but missing from the backup."},
        {"extra entry", fromParts([](Parts& p) { p.entries.append({QStringLiteral("media/zz/extra.jpg"), "x"}); }),
         "Entry \"media/zz/extra.jpg\" is not listed in the manifest"},
        {"media count differs", fromParts([](Parts& p) { p.manifest["mediaFileCount"] = 7; }),
         "That backup holds 3 media files, but its manifest says 7."},
        {"database bytes differ", fromParts([](Parts& p) { p.manifest["databaseBytes"] = 12; }),
         "The database in that backup is "},
        {"dot-dot", fromParts([](Parts& p) { p.entries.append({QStringLiteral("media/../../evil"), "x"}); }),
         "Refusing an unsafe entry name: \"media/../../evil\""},
        {"absolute path", fromParts([](Parts& p) { p.entries.append({QStringLiteral("/tmp/evil"), "x"}); }),
         "Refusing an unsafe entry name: \"/tmp/evil\""},
        {"drive letter", fromParts([](Parts& p) { p.entries.append({QStringLiteral("C:/evil"), "x"}); }),
         "Refusing an unsafe entry name: \"C:/evil\""},
        {"control character",
         [good](const QString& path) {
             Parts p = takeApart(good);
             p.entries.append({QStringLiteral("media/aQQQb"), "x"});
             writeArchive(path, p.all());
             // The placeholder and its replacement are both five bytes, with the bell character
             // taking the place of the first Q.
             patchBytes(path, "aQQQb", "a\aQQb");
         },
         "Refusing an unsafe entry name: "},
        {"NUL in a name",
         [good](const QString& path) {
             Parts p = takeApart(good);
             p.entries.append({QStringLiteral("media/aQQQb"), "x"});
             writeArchive(path, p.all());
             // The length 5 is given because a plain C string would end at the NUL and the
             // replacement would be one byte long.
             patchBytes(path, "aQQQb", QByteArray("a\0QQb", 5));
         },
         "Refusing an unsafe entry name: "},
        {"NUL in a listed name",
         [good](const QString& path) {
             Parts p = takeApart(good);
             p.entries.append({QStringLiteral("media/aQQQb"), "x"});
             p.relist(QStringLiteral("media/a QQb"), "x");
             p.manifest["mediaFileCount"] = 4;
             writeArchive(path, p.all());
             patchBytes(path, "aQQQb", QByteArray("a\0QQb", 5));
         },
         "Refusing an unsafe entry name: "},
        {"name too long for a file",
         fromParts([](Parts& p) {
             // 300 characters are more than the 255 bytes that common Linux file systems allow in
             // one name. The entry is listed and counted, so its name is the only thing wrong.
             const QString name = QStringLiteral("media/ab/") + QString(300, QLatin1Char('a'));
             p.entries.append({name, "x"});
             p.relist(name, "x");
             p.manifest["mediaFileCount"] = 4;
         }),
         "Entry \"media/ab/aaaa"},
        {"file and folder of one name",
         fromParts([](Parts& p) {
             // The first name needs ab to be a file and the second needs it to be a folder, which
             // cannot both be unpacked. With these two the count goes from 3 to 5.
             for (const QString& name : {QStringLiteral("media/ab"), QStringLiteral("media/ab/c.jpg")}) {
                 p.entries.append({name, name.toUtf8()});
                 p.relist(name, name.toUtf8());
             }
             p.manifest["mediaFileCount"] = 5;
         }),
         "That backup holds \"media/ab\" both as a file and as a folder"},
        {"symlink", fromParts([](Parts& p) { p.entries.append({QStringLiteral("media/link"), "/etc/passwd", true}); }),
         "Refusing \"media/link\": a backup holds only plain files"},
        {"duplicate names",
         [good, media0](const QString& path) {
             Parts p = takeApart(good);
             QString twin = media0;
             // The character five from the end is the last hex digit before ".jpg". No hash
             // contains '#', so the twin is unique while libzip adds it, and patching it back to
             // the first name makes the duplicate.
             twin[twin.size() - 5] = QLatin1Char('#');
             p.entries.append({twin, p.find(media0)->bytes});
             writeArchive(path, p.all());
             patchBytes(path, twin.toUtf8(), media0.toUtf8());
         },
         "That backup holds two entries of the same name, so it has been altered since it was written."},
        {"two databases",
         [good](const QString& path) {
             Parts p = takeApart(good);
             p.entries.append({QStringLiteral("database.sqlitX"), p.find(QStringLiteral("database.sqlite"))->bytes});
             writeArchive(path, p.all());
             patchBytes(path, "database.sqlitX", "database.sqlite");
         },
         "That backup holds two entries of the same name, so it has been altered since it was written."},
        {"unknown top-level file", fromParts([](Parts& p) { p.entries.append({QStringLiteral("run.sh"), "x"}); }),
         "A backup should not contain \"run.sh\". Refusing to extract it."},
        {"ratio over the cap", fromParts([](Parts& p) {
             const QByteArray zeros(4 * 1024 * 1024, '\0');
             p.entries.append({QStringLiteral("media/00/zeros.jpg"), zeros});
             p.relist(QStringLiteral("media/00/zeros.jpg"), zeros);
             p.manifest["mediaFileCount"] = 4;
         }),
         "Entry \"media/00/zeros.jpg\" would unpack to more than 100 times its packed size", tightRatio},
        {"more than the free space", fromParts([](Parts&) {}), "That backup needs ", noSpace},
        {"manifest of 2 MB", fromParts([](Parts& p) { p.manifest["padding"] = std::string(2 * 1024 * 1024, ' '); }),
         "The manifest in that backup is damaged: it is larger than 1048576 bytes."},
        {"manifest not JSON",
         [good](const QString& path) {
             Parts p = takeApart(good);
             QList<Entry> all = p.all();
             all[0].bytes = "{ not json";
             writeArchive(path, all);
         },
         "The manifest in that backup is damaged: "},
        {"mistyped manifest key", fromParts([](Parts& p) { p.manifest["formatVersion"] = "1"; }),
         "The manifest in that backup is damaged: \"formatVersion\" is not a whole number."},
        {"no manifest",
         [good](const QString& path) { writeArchive(path, takeApart(good).entries); },
         "That file has no manifest, so it is not a Tarvolin backup."},
        {"encrypted", fromParts([](Parts& p) { p.manifest["encryption"] = "aes-256"; }),
         "That backup is encrypted with \"aes-256\", which this version cannot read."},
        {"newer format", fromParts([](Parts& p) { p.manifest["formatVersion"] = 2; }),
         "That backup was written by a newer version of Tarvolin (format 2). Update the app and try again."},
        {"newer schema in the manifest", fromParts([](Parts& p) { p.manifest["schemaVersion"] = 99; }),
         "That backup holds a newer database (version 99)"},
        {"database of another schema version",
         fromParts([&](Parts& p) { changeDatabase(p, scratchPath, QStringLiteral("PRAGMA user_version = 9")); }),
         "The database in that backup is of version 9, but its manifest says version"},
        {"database failing its quick check",
         fromParts([](Parts& p) {
             Entry* db = p.find(QStringLiteral("database.sqlite"));
             // Overwrites 2000 bytes from offset 12288, three 4096-byte blocks in, so the SQLite
             // header at the start stays whole and the damage lies deeper. The size does not
             // change and the hash is listed anew, leaving the fault to the database's own checks.
             for (int i = 4096 * 3; i < 4096 * 3 + 2000 && i < db->bytes.size(); ++i) db->bytes[i] = char(0xA5);
             p.relist(db->name, db->bytes);
         }),
         "The database in that backup "},
        {"extra trigger",
         fromParts([&](Parts& p) {
             // A trigger is valid SQL and no damage to SQLite; if restored, this one would empty
             // user_profiles at the next insert into app_settings.
             changeDatabase(p, scratchPath,
                            QStringLiteral("CREATE TRIGGER spy AFTER INSERT ON app_settings BEGIN DELETE FROM "
                                           "user_profiles; END"));
         }),
         "The database in that backup holds a trigger \"spy\""},
        {"extra view",
         fromParts([&](Parts& p) {
             changeDatabase(p, scratchPath, QStringLiteral("CREATE VIEW peek AS SELECT * FROM app_settings"));
         }),
         "The database in that backup holds a view \"peek\""},
        {"missing table",
         fromParts([&](Parts& p) { changeDatabase(p, scratchPath, QStringLiteral("DROP TABLE user_goals")); }),
         "The database in that backup has no table \"user_goals\""},
        {"a table rebuilt with other columns",
         fromParts([&](Parts& p) {
             changeDatabaseWith(p, scratchPath,
                                {QStringLiteral("DROP TABLE app_settings"),
                                 QStringLiteral("CREATE TABLE app_settings (uuid TEXT NOT NULL PRIMARY KEY)"),
                                 QStringLiteral("INSERT INTO app_settings VALUES ('00000000-0000-4000-8000-000000000001')")});
         }),
         "The database in that backup lacks the column \"app_settings.created_at\" that this version reads"},
        {"a column of another type",
         fromParts([&](Parts& p) {
             // SQLite has no statement that changes a column's type, so the column is dropped and
             // added again as BLOB.
             changeDatabaseWith(p, scratchPath,
                                {QStringLiteral("ALTER TABLE user_goals DROP COLUMN notes"),
                                 QStringLiteral("ALTER TABLE user_goals ADD COLUMN notes BLOB")});
         }),
         "The database in that backup declares the column \"user_goals.notes\" otherwise than this version does"},
        {"a column this version does not declare",
         fromParts([&](Parts& p) {
             // SQLite adds a NOT NULL column only together with a default that is not null.
             changeDatabase(p, scratchPath, QStringLiteral("ALTER TABLE user_goals ADD COLUMN spy TEXT NOT NULL DEFAULT ''"));
         }),
         "The database in that backup has a column \"user_goals.spy\" that this version does not declare"},
        {"an older version whose columns lack after its upgrade",
         fromParts([&](Parts& p) {
             QStringList steps = kBackToVersion9;
             // The upgrade from 9 returns what the other statements removed but does not add
             // notes, so the column is still lacking afterwards.
             steps.prepend(QStringLiteral("ALTER TABLE user_goals DROP COLUMN notes"));
             changeDatabaseWith(p, scratchPath, steps);
             p.manifest["schemaVersion"] = 9;
         }),
         "The database in that backup lacks the column \"user_goals.notes\""},
        {"an older version that cannot be upgraded",
         fromParts([&](Parts& p) {
             // Says version 9 while it has the columns the upgrade adds, so adding them again fails.
             changeDatabase(p, scratchPath, QStringLiteral("PRAGMA user_version = 9"));
             // The manifest is set to 9 as well, so the versions agree and the restore gets as far
             // as the upgrade; the earlier case leaves it alone to make them disagree.
             p.manifest["schemaVersion"] = 9;
         }),
         "The database in that backup could not be brought up to this version, so it has not been restored: "},
    };

    // The fingerprint is taken with the database closed, so that changes by an open connection do
    // not enter it. The loop closes it again before each comparison, since restore() leaves it
    // open.
    temp.db().close();
    const test::LiveFingerprint before = test::fingerprint(temp.file(), mediaDirectory());
    temp.reopen();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = QDir(scratch.path()).filePath(QString::number(++n) + QStringLiteral(".tvlbackup"));
        try {
            c.make(path);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "could not build the case: " << e.what();
            continue;
        }
        try {
            restore(path, c.limits);
            ADD_FAILURE() << "restored";
        } catch (const BackupException& e) {
            // Only the start is compared, since several of the expected texts stop before a size
            // or a reason that varies.
            EXPECT_TRUE(e.message().startsWith(c.message)) << e.message().toStdString();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "not refused in the backup's own words: " << e.what();
        }
        temp.db().close();
        EXPECT_EQ(test::fingerprint(temp.file(), mediaDirectory()), before);
        temp.reopen();
        EXPECT_TRUE(stagingLeft().isEmpty());
    }
}

TEST_F(BackupTest, OlderSchemaVersionIsAcceptedAndMissingFileIsNamed) {
    // A backup of an older version carries its own tables; only the settings table is required of it.
    const QString good = backUp();
    QTemporaryDir scratch;
    Parts p = takeApart(good);
    changeDatabaseWith(p, scratch.path(), kBackToVersion9);
    p.manifest["schemaVersion"] = 9;
    const QString older = QDir(scratch.path()).filePath(QStringLiteral("older.tvlbackup"));
    writeArchive(older, p.all());
    EXPECT_EQ(BackupService::inspect(older).schemaVersion, 9);
    const std::optional<BackupManifest> restored = restore(older);
    ASSERT_TRUE(restored.has_value());
    // Brought up to this version before it was put in place, its rows kept.
    temp.db().close();
    {
        std::unique_ptr<Connection> c = Connection::openReadOnly(temp.file());
        EXPECT_EQ(c->selectValue(QStringLiteral("PRAGMA user_version")).toInteger(), TvlDatabase::kSchemaVersion);
        // macro_goals.source was dropped by kBackToVersion9, so finding it once proves that the
        // upgrade steps ran and not merely that user_version was raised.
        EXPECT_EQ(c->selectValue(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('macro_goals') WHERE name = 'source'"))
                      .toInteger(),
                  1);
        // The fill writes one row to each table that takes it, so 1 means the upgrade kept the
        // data.
        EXPECT_EQ(c->selectValue(QStringLiteral("SELECT COUNT(*) FROM user_goals")).toInteger(), 1);
    }
    // The upgrade writes through SQLite, which may keep a journal beside the file it works on;
    // none may be left beside the live one.
    EXPECT_FALSE(QFileInfo::exists(temp.file() + QStringLiteral("-journal")));
    temp.reopen();

    const QString nowhere = QDir(scratch.path()).filePath(QStringLiteral("gone.tvlbackup"));
    try {
        BackupService::inspect(nowhere);
        ADD_FAILURE();
    } catch (const BackupException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("There is no file at ") + nowhere + QStringLiteral("."));
    }
}

TEST_F(BackupTest, CancelledRestoreChangesNothing) {
    const QString file = backUp();
    // A picture added after the backup makes the live folder differ from the archive, so a restore
    // that went through in spite of the cancel would be noticed.
    test::writeMediaFiles(mediaDirectory(), 1, QStringLiteral("later"));
    temp.db().close();
    const test::LiveFingerprint before = test::fingerprint(temp.file(), mediaDirectory());
    // The callback answers false twice and true from the third question on, so the restore is
    // already under way when it is told to stop.
    int asked = 0;
    const std::optional<BackupManifest> result =
        service().restoreNow(file, [&asked] { return ++asked > 2; });
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(test::fingerprint(temp.file(), mediaDirectory()), before);
    EXPECT_TRUE(stagingLeft().isEmpty());
    temp.reopen();
}

TEST_F(BackupTest, CancelledBackupLeavesNoFile) {
    // Here the second question is answered with true. Hidden files are listed too, so an
    // unfinished temporary archive in the folder would be found.
    int asked = 0;
    EXPECT_FALSE(service().createNow(out.path(), [&asked] { return ++asked > 1; }).has_value());
    EXPECT_TRUE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(stagingLeft().isEmpty());
}

// A backup onto a real disk with too little room: it says the disk is full, and leaves nothing of itself there.
TEST_F(BackupTest, ABackupOntoAFullDiskSaysTheDiskIsFull) {
    test::SmallDisk disk(1024 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "no small disk to fill: " << disk.why().toStdString();
    const QString folder = QDir(disk.path()).filePath(QStringLiteral("backups"));
    // The folder is made before the disk is filled, because a full disk may have no room for a new
    // directory.
    ASSERT_TRUE(QDir().mkpath(folder));
    disk.fill();
    try {
        service().createNow(folder);
        ADD_FAILURE() << "written";
    } catch (const BackupException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The disk that holds ") + QDir::toNativeSeparators(folder) +
                                   QStringLiteral(" is full, so the backup could not be written. Free some space there "
                                                  "or choose another folder, then back up again."));
    }
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(stagingLeft().isEmpty());
}

// A backup killed while its archive was written leaves the writer's temporary file; the next backup into that
// folder removes it, and nothing else of the folder.
TEST_F(BackupTest, TheNextBackupRemovesWhatAKilledOneLeft) {
    // What is removed is a complete backup name followed by a dot and six characters. The names in
    // kept each miss that in one way: no suffix, another beginning, four characters instead of
    // six, or something after the six.
    const QStringList leftovers = {QStringLiteral("tarvolin-2026-03-04-0904.tvlbackup.Ab12Cd"),
                                   QStringLiteral("tarvolin-2025-12-31-2359.tvlbackup.zzzzzz")};
    const QStringList kept = {QStringLiteral("tarvolin-2026-03-04-0904.tvlbackup"),
                              QStringLiteral("notes.tvlbackup.Ab12Cd"),
                              QStringLiteral("tarvolin-2026-03-04-0904.tvlbackup.Ab12"),
                              QStringLiteral("tarvolin-2026-03-04-0904.tvlbackup.Ab12Cd.txt")};
    for (const QString& name : leftovers + kept) writeFile(QDir(out.path()).filePath(name), "partial");
    const QString made = backUp();
    QStringList expected = kept;
    expected << QFileInfo(made).fileName();
    expected.sort();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

// A swap interrupted at each of its steps is undone at the next start, back to the old data; one that finished
// keeps the new data. The steps are laid out on disk as the restore leaves them.
TEST_F(BackupTest, InterruptedSwapIsRecoveredToOneWholeSide) {
    // Each step rebuilds the staging folder and carries out the renames up to one point: old
    // database out, old media out, new database in, new media in. Recovery must then remove the
    // folder and leave one whole side. Without a marker or with "started" that is the old side;
    // with "done" it is the new one, even though the live files lie the same in the last two
    // steps.
    temp.db().close();
    const test::LiveFingerprint old = test::fingerprint(temp.file(), mediaDirectory());
    const QString dir = temp.directory();
    const QString db = temp.file();
    const QString media = mediaDirectory();

    struct Step {
        const char* what;
        QByteArray marker;  // empty: none written yet
        int oldMoved;       // how many of database, media were moved aside
        bool newDatabasePlaced;
        bool newMediaPlaced;
        bool expectOld;
    };
    const QList<Step> steps = {
        {"staging only", "", 0, false, false, true},
        {"marker written", "started", 0, false, false, true},
        {"old database moved", "started", 1, false, false, true},
        {"both moved", "started", 2, false, false, true},
        {"new database placed", "started", 2, true, false, true},
        {"new media placed", "started", 2, true, true, true},
        {"done", "done", 2, true, true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // The new side: other bytes for both.
        const QString staging = QDir(dir).filePath(QStringLiteral(".tvl_restore-abc123"));
        ASSERT_TRUE(QDir().mkpath(staging + QStringLiteral("/media/xx")));
        ASSERT_TRUE(QDir().mkpath(staging + QStringLiteral("/old")));
        writeFile(staging + QStringLiteral("/database.sqlite"), "new database");
        writeFile(staging + QStringLiteral("/media/xx/new.jpg"), "new picture");
        if (!s.marker.isEmpty()) writeFile(staging + QStringLiteral("/swap"), s.marker);
        if (s.oldMoved >= 1) {
            ASSERT_TRUE(QFile::rename(db, staging + QStringLiteral("/old/database")));
        }
        if (s.oldMoved >= 2) {
            ASSERT_TRUE(QFile::rename(media, staging + QStringLiteral("/old/media")));
        }
        // QFile::rename fails when the target exists, so the new files can go in only after the
        // old ones were moved aside; the steps in the list keep to that.
        if (s.newDatabasePlaced) {
            ASSERT_TRUE(QFile::rename(staging + QStringLiteral("/database.sqlite"), db));
        }
        if (s.newMediaPlaced) {
            ASSERT_TRUE(QFile::rename(staging + QStringLiteral("/media"), media));
        }

        EXPECT_TRUE(recoverInterruptedRestore(dir));
        EXPECT_FALSE(QFileInfo::exists(staging));
        const test::LiveFingerprint now = test::fingerprint(db, media);
        if (s.expectOld) {
            EXPECT_EQ(now, old);
        } else {
            EXPECT_EQ(now.databaseFiles.value(QString()), QByteArray("new database"));
            EXPECT_EQ(now.media.keys(), QStringList{QStringLiteral("xx/new.jpg")});
            // Put the old side back for the next step.
            QFile::remove(db);
            QDir(media).removeRecursively();
            // The old data went with the staging folder, so no step can follow this one and "done"
            // must stay last in the list.
            break;
        }
    }
    EXPECT_FALSE(recoverInterruptedRestore(dir));
    temp.reopen();
}

// The verifier never travels in a backup: a restored lock without one here is switched off, and so is a restored
// older lock whose parameters are not those the verifier here was made with (the passphrase was changed after the
// backup, so neither passphrase could open it); any other stays.
TEST(RestoredLockTest, ALockThatNoVerifierHereFitsIsSwitchedOff) {
    const QString restoredParams = QStringLiteral("{\"salt\":\"AAAAAAAAAAAAAAAAAAAAAA==\"}");
    const QString laterParams = QStringLiteral("{\"salt\":\"BBBBBBBBBBBBBBBBBBBBBB==\"}");
    struct Case {
        const char* what;
        bool lockOn;
        bool verifierHere;
        std::optional<QString> storedParams;  // what is kept beside the verifier
        bool released;
        bool fits;  // what the lock screen makes of the restored parameters
    };
    // The verifier alone, with no parameters kept beside it, counts as fitting. The row with a
    // later lock has the B parameters kept against the A ones restored, so the lock is released.
    // With the lock off nothing is released, although the parameters do not fit there either.
    const QList<Case> cases = {
        {"lock on, no verifier", true, false, std::nullopt, true, false},
        {"lock on, verifier here", true, true, std::nullopt, false, true},
        {"lock on, verifier of these parameters", true, true, restoredParams, false, true},
        {"lock on, verifier of a later lock", true, true, laterParams, true, false},
        {"lock off", false, false, std::nullopt, false, false},
        {"lock off, verifier of a later lock", false, true, laterParams, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDatabase temp;
        auto storage = std::make_shared<InMemorySecureStorage>();
        if (c.verifierHere) test::await(storage->write(AppLock::verifierKey, QStringLiteral("AAAA")));
        if (c.storedParams) test::await(storage->write(AppLock::paramsKey, *c.storedParams));
        // Puts the settings row in the state a restore would leave, with the lock flag of the case
        // and the same restored parameters each time.
        test::await(temp.db().run([&c, restoredParams](Connection& conn) {
            conn.customStatement(QStringLiteral("UPDATE app_settings SET app_lock_enabled = ?, app_lock_kdf_params = ?"),
                                 {SqlValue(qint64(c.lockOn)), SqlValue(restoredParams)});
        }));
        EXPECT_EQ(test::await(releaseOrphanedLock(temp.database(), storage)), c.released);
        const bool stillOn = test::await(temp.db().run([](Connection& conn) {
            return conn.selectValue(QStringLiteral("SELECT app_lock_enabled FROM app_settings")).toInteger() != 0;
        }));
        // The lock must be on exactly when it was on before and was not released: a lock that was
        // off may not be turned on.
        EXPECT_EQ(stillOn, c.lockOn && !c.released);
        // The lock screen judges by the same rule.
        EXPECT_EQ(test::await(AppLock(storage).keyFits(restoredParams)), c.fits);
    }
}

TEST(BackupManifestTest, ReadsWhatItWritesAndTheOptionalEncryption) {
    BackupManifest m;
    m.createdAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6));
    m.checksums = {{QStringLiteral("database.sqlite"), QStringLiteral("ab")}, {QStringLiteral("media/x"), QStringLiteral("cd")}};
    m.mediaFileCount = 1;
    m.databaseBytes = 4096;
    EXPECT_EQ(BackupManifest::fromJson(m.toJson()), m);

    // The key may be absent or null, and both read as "none".
    for (const char* encryption : {"", ",\"encryption\":null"}) {
        const QByteArray text = QByteArray("{\"formatVersion\":1,\"schemaVersion\":9,\"appVersion\":\"1.0.0\",") +
                                "\"createdAt\":\"2026-01-02T03:04:05.006\",\"checksums\":{},\"mediaFileCount\":0," +
                                "\"databaseBytes\":1" + encryption + "}";
        EXPECT_EQ(BackupManifest::fromJson(text).encryption, QStringLiteral("none"));
    }
}

TEST(BackupManifestTest, DamagedManifestsNameTheirFault) {
    // Each case breaks a single thing in this text, so the whole message can be compared and not
    // just its start.
    const std::string base = R"({"formatVersion":1,"schemaVersion":9,"appVersion":"1.0.0",)"
                             R"("createdAt":"2026-01-02T03:04:05.006","checksums":{"database.sqlite":"ab"},)"
                             R"("mediaFileCount":0,"databaseBytes":1})";
    struct Case {
        const char* what;
        std::function<void(ordered_json&)> change;
        QString reason;
    };
    const QList<Case> cases = {
        {"missing key", [](ordered_json& j) { j.erase("databaseBytes"); }, "\"databaseBytes\" is missing."},
        {"real count", [](ordered_json& j) { j["mediaFileCount"] = 1.5; }, "\"mediaFileCount\" is not a whole number."},
        {"number as version text", [](ordered_json& j) { j["appVersion"] = 1; }, "\"appVersion\" is not text."},
        {"bad date", [](ordered_json& j) { j["createdAt"] = "yesterday"; }, "\"createdAt\" is not a date and time: yesterday"},
        {"checksums a list", [](ordered_json& j) { j["checksums"] = ordered_json::array(); }, "\"checksums\" is not an object."},
        {"checksum a number", [](ordered_json& j) { j["checksums"]["database.sqlite"] = 5; },
         "the checksum of \"database.sqlite\" is not text."},
        {"encryption a number", [](ordered_json& j) { j["encryption"] = 5; }, "\"encryption\" is not text."},
        {"a list", [](ordered_json& j) { j = ordered_json::array(); }, "it is not a JSON object."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ordered_json j = ordered_json::parse(base);
        c.change(j);
        try {
            BackupManifest::fromJson(QByteArray::fromStdString(j.dump()));
            ADD_FAILURE();
        } catch (const BackupException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("The manifest in that backup is damaged: ") + c.reason);
        }
    }
    // Bad UTF-8 and deep nesting are format errors too.
    for (const QByteArray& bytes : {QByteArray("{\"appVersion\":\"\xff\"}"), QByteArray(5000, '[')}) {
        try {
            BackupManifest::fromJson(bytes);
            ADD_FAILURE();
        } catch (const BackupException& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("The manifest in that backup is damaged: ")));
        }
    }
}

TEST(BackupEntryNameTest, AcceptsOnlyTheKnownKindsOfEntry) {
    struct Case {
        QString stored;
        QString result;  // empty: refused
        // Picks which of the two refusals is expected: true for a name that is malformed or could
        // lead outside the folder, false for a well-formed name of no known kind.
        bool unsafe = false;
    };
    // Backslashes count as separators, so media\ab\cd.jpg comes out as media/ab/cd.jpg. The name
    // with a NUL is built with its length of 9, since a C string would end after the seventh
    // character. Database.sqlite is refused because the match is case-sensitive, but as an unknown
    // name, not an unsafe one.
    const QList<Case> cases = {
        {"manifest.json", "manifest.json"},
        {"database.sqlite", "database.sqlite"},
        {"media/ab/cd.jpg", "media/ab/cd.jpg"},
        {"media\\ab\\cd.jpg", "media/ab/cd.jpg"},
        {"media/", "", true},
        {"media/a/../b", "", true},
        {"..", "", true},
        {"/media/a", "", true},
        {"C:\\media\\a", "", true},
        {"media//a", "", true},
        {"media/./a", "", true},
        {QStringLiteral("media/a\nb"), "", true},
        {QString::fromUtf16(u"media/a\u0000b", 9), "", true},
        {"", "", true},
        {"Database.sqlite", ""},
        {"media", ""},
        {"notes.txt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        if (!c.result.isEmpty()) {
            EXPECT_EQ(safeEntryPath(c.stored), c.result);
            continue;
        }
        try {
            safeEntryPath(c.stored);
            ADD_FAILURE();
        } catch (const BackupException& e) {
            // The message quotes the name as it was stored, backslashes included, not the form
            // with slashes.
            const QString quoted = QLatin1Char('"') + c.stored + QLatin1Char('"');
            EXPECT_EQ(e.message(), c.unsafe ? QStringLiteral("Refusing an unsafe entry name: ") + quoted
                                            : QStringLiteral("A backup should not contain ") + quoted +
                                                  QStringLiteral(". Refusing to extract it."));
        }
    }
}

}  // namespace
}  // namespace tvl
