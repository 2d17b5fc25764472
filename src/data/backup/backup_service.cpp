/*
 * Writes the program's database and media folder into one zip archive with a manifest of SHA-256
 * digests, and puts such an archive back in place of the live data. A backup takes a snapshot of
 * the database, hashes it and the media files, and writes the archive once the manifest is
 * complete. A restore first judges the archive by its manifest and directory, unpacks it into a
 * staging folder beside the database while hashing, checks the staged database against this
 * build's schema, and swaps it in by renames. A marker file in the staging folder records how far
 * that swap came, and both the error path of a restore and the recovery of an interrupted one read
 * it to decide whether old data has to be moved back. The asynchronous calls run the blocking ones
 * on a pool thread, with a shared flag as the way to cancel.
 */
#include "data/backup/backup_service.h"

#include "platform/files/private_files.h"
#include "platform/sql/connection.h"
#include "platform/zip/zip_archive.h"

#include <nlohmann/json.hpp>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <numeric>

#include <sqlite3.h>
#include <zip.h>

namespace tvl {

using nlohmann::ordered_json;

namespace {

// These names serve twice: as entry names in the archive and as file names in the staging folder,
// where the swap and rollBack() look for them. safeEntryPath() lets in these two files and what
// lies below the media prefix, nothing else.
const QString kManifestEntry = QStringLiteral("manifest.json");
const QString kDatabaseEntry = QStringLiteral("database.sqlite");
const QString kMediaPrefix = QStringLiteral("media/");
// Staging folders beside the database file; recoverInterruptedRestore() looks for these prefixes.
const QString kRestoreStagingPrefix = QStringLiteral(".tvl_restore-");
// A folder with this prefix holds a mere copy of the database, so recovery deletes it outright. A
// folder with the restore prefix may hold the old live data and has to go through rollBack().
const QString kBackupStagingPrefix = QStringLiteral(".tvl_backup-");
// The marker file's content tells how far a swap came. No marker means that no live file has been
// moved yet.
const QString kSwapMarker = QStringLiteral("swap");
// Written before the first live file is moved.
const QByteArray kSwapStarted = QByteArrayLiteral("started");
// Written after the last new item is in place; from then on the old data in the staging folder is
// waste.
const QByteArray kSwapDone = QByteArrayLiteral("done");
// An entry that unpacks to this size or less is not measured against the ratio limit in plan(),
// since a small file of repeated text may pack very tightly without doing harm.
constexpr qint64 kBombFloor = 1024 * 1024;
// The buffer size for hashing a file. failedToUnpack() also uses it as the amount of free space
// below which a failed write is put down to a full disk.
constexpr qint64 kReadChunk = 1024 * 1024;

QString quotedName(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// A name as a message quotes it: at most 80 characters, a longer one cut with an ellipsis.
QString shownName(const QString& name) {
    return quotedName(name.size() > 80 ? name.left(80) + QChar(0x2026) : name);
}

// A size for a message about disk space, in megabytes with one decimal.
QString megabytes(qint64 bytes) {
    // A megabyte here is 1024 * 1024 bytes, so 1572864 bytes read "1.5 MB".
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

// The longest file or folder name the file systems of the data folder take, in bytes of UTF-8.
constexpr qsizetype kMaxNameBytes = 255;

// What a backup on a full disk says: the disk, not the data or the backup file, is at fault.
[[noreturn]] void diskFull(const QString& folder) {
    throw BackupException(QStringLiteral("The disk that holds ") + QDir::toNativeSeparators(folder) +
                          QStringLiteral(" is full, so the backup could not be written. Free some space there or "
                                         "choose another folder, then back up again."));
}

// EDQUOT is a user's quota running out: the disk may have room, but the remedy is the same, so
// both get the message about a full disk.
bool isDiskFullErrno(int code) { return code == ENOSPC || code == EDQUOT; }

// Since it does not return, callers can use a value right after the check that guards it, as the
// lambdas in BackupManifest::fromJson() do with a looked-up member.
[[noreturn]] void damaged(const QString& reason) {
    throw BackupException(QStringLiteral("The manifest in that backup is damaged: ") + reason);
}

// Hashes the file piece by piece, so memory stays at one chunk whatever the file's size, and gives
// the digest in lower-case hex. `bytesRead` receives the count of the bytes that went into the
// digest, which makes size and digest agree even if the file's size is changing; it is left alone
// when an exception is thrown.
QString sha256OfFile(const QString& path, qint64* bytesRead = nullptr) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw TvlError(QStringLiteral("Could not read ") + path + QStringLiteral(": ") + file.errorString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray buffer(kReadChunk, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 n = file.read(buffer.data(), buffer.size());
        // A negative count is an error and zero is the end of the file. Taking both as the end
        // would give a valid-looking digest of a file read only in part.
        if (n < 0) throw TvlError(QStringLiteral("Could not read ") + path + QStringLiteral(": ") + file.errorString());
        if (n == 0) break;
        hash.addData(QByteArrayView(buffer.constData(), n));
        total += n;
    }
    if (bytesRead) *bytesRead = total;
    return QString::fromLatin1(hash.result().toHex());
}

// Whether anything at all stands at `path`, a dangling link included.
bool present(const QString& path) {
    // exists() follows a link and says no when its target is gone; isSymLink() looks at the link
    // itself. Both are needed to see that a name is taken.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Removes a file, a link (never what it points at) or a folder with everything in it.
bool removeBackupEntry(const QString& path) {
    const QFileInfo info(path);
    // isDir() is true for a link to a folder as well. Without the second test the contents of the
    // folder it points at would be deleted.
    if (info.isDir() && !info.isSymLink()) return QDir(path).removeRecursively();
    // Nothing there counts as success, so a caller need not look first.
    if (!present(path)) return true;
    return QFile::remove(path);
}

// Turns a refused move into an exception, which is what sends a half-done swap to its roll-back.
// QFile::rename() does not replace an existing file, so callers clear the target name beforehand:
// the swap moves the old item away, and rollBack() deletes the new one.
void rename(const QString& from, const QString& to) {
    if (!QFile::rename(from, to))
        throw TvlError(QStringLiteral("Could not move ") + QDir::toNativeSeparators(from) + QStringLiteral(" to ") +
                       QDir::toNativeSeparators(to) + QStringLiteral("."));
}

// QSaveFile writes under a temporary name and renames on commit. A reader therefore finds the
// earlier state or the new one, not half a word, also when "started" is replaced by "done".
void writeMarker(const QString& staging, const QByteArray& state) {
    QSaveFile marker(QDir(staging).filePath(kSwapMarker));
    if (!marker.open(QIODevice::WriteOnly) || marker.write(state) != state.size() || !marker.commit())
        throw TvlError(QStringLiteral("Could not write ") + marker.fileName() + QStringLiteral(": ") +
                       marker.errorString());
}

// A missing or unreadable marker gives an empty array, which equals neither state, so rollBack()
// takes it as a swap that did not begin. The limit of 64 bytes is well above the length of both
// words.
QByteArray readMarker(const QString& staging) {
    QFile marker(QDir(staging).filePath(kSwapMarker));
    if (!marker.open(QIODevice::ReadOnly)) return {};
    return marker.read(64);
}

// The live files a swap moves, each with the name it has in the staging folder's "old" folder. The database's
// companions go with it so that a -wal of the old file is never replayed into the new one.
QList<std::pair<QString, QString>> liveItems(const QString& databaseFile, const QString& mediaDirectory) {
    // The swap and rollBack() both walk this list, so a file moved away under one name is found
    // again under the same name. Items that do not exist, often the companions, are skipped by
    // both.
    return {{databaseFile, QStringLiteral("database")},
            {databaseFile + QStringLiteral("-wal"), QStringLiteral("database-wal")},
            {databaseFile + QStringLiteral("-shm"), QStringLiteral("database-shm")},
            {databaseFile + QStringLiteral("-journal"), QStringLiteral("database-journal")},
            {mediaDirectory, QStringLiteral("media")}};
}

// Puts the old data back after a swap that began and did not finish, then removes the staging folder. A staged
// item that is no longer in the staging folder was moved into place, so what stands there now is new and goes.
// Safe to run again after a crash of its own.
void rollBack(const QString& staging, const QString& databaseFile, const QString& mediaDirectory) {
    const QDir dir(staging);
    const QByteArray state = readMarker(staging);
    // Old data has to come back in the "started" state alone. With no marker the live files were
    // not touched, and with "done" the new data is complete; in both cases only the staging folder
    // is removed.
    if (state == kSwapStarted) {
        if (!present(dir.filePath(kDatabaseEntry))) removeBackupEntry(databaseFile);
        if (!present(dir.filePath(QStringLiteral("media")))) removeBackupEntry(mediaDirectory);
        for (const auto& [live, oldName] : liveItems(databaseFile, mediaDirectory)) {
            const QString kept = dir.filePath(QStringLiteral("old/") + oldName);
            // Not in the "old" folder: either there was no such item before the swap or the swap
            // had not come to it yet, so nothing is put back under its name.
            if (!present(kept)) continue;
            removeBackupEntry(live);
            rename(kept, live);
        }
    }
    QDir(staging).removeRecursively();
}

// --- the staged database --------------------------------------------------------------------------------------

struct SchemaObject {
    QString type;
    QString name;
    // Empty where SQLite stores no statement, as for the indexes it creates by itself for UNIQUE
    // and PRIMARY KEY.
    QString sql;
};

// One column as PRAGMA table_info gives it: what a reader of the table relies on.
struct ColumnFact {
    QString name;
    // In upper case, as factsOf() stores it, so that "text" and "TEXT" compare equal.
    QString type;
    bool notNull = false;
    bool primaryKey = false;
    bool operator==(const ColumnFact&) const = default;
};

// What the checks of a staged database look at: its version, its schema objects, and the columns of every table
// this build declares that the file has.
struct SchemaFacts {
    // The file's user_version; SQLite gives 0 for a file that never set one.
    qint64 version = 0;
    QList<SchemaObject> objects;
    // Keyed by table name. A declared table that the file lacks has no key here, which
    // refuseOtherTables() reads as a missing table.
    QHash<QString, QList<ColumnFact>> columns;
};

// Reads the staged file and the reference database alike, so that the checks compare two results
// of the same queries. The schema objects come first because the names of the real tables are
// taken from them.
SchemaFacts factsOf(Connection& c) {
    SchemaFacts facts;
    facts.version = c.selectValue(QStringLiteral("PRAGMA user_version")).toInteger();
    for (const ResultRow& row : c.customSelect(QStringLiteral(
             "SELECT type AS type, name AS name, sql AS sql FROM sqlite_schema ORDER BY type, name")))
        facts.objects.append({row.readText(QStringLiteral("type")), row.readText(QStringLiteral("name")),
                              row.readOptionalText(QStringLiteral("sql")).value_or(QString())});
    QSet<QString> tables;
    for (const SchemaObject& o : facts.objects)
        if (o.type == QStringLiteral("table")) tables.insert(o.name);
    for (const char* declared : TvlDatabase::schemaEntityNames()) {
        const QString table = QLatin1String(declared);
        // A declared name that is no table in this file is left out rather than stored with an
        // empty column list.
        if (!tables.contains(table)) continue;
        QList<ColumnFact> columns;
        for (const ResultRow& row :
             c.customSelect(QStringLiteral("SELECT name, type, \"notnull\" AS nn, pk FROM pragma_table_info(?)"),
                            {SqlValue(table)}))
            columns.append({row.values().value(0).toText(), row.values().value(1).toText().toUpper(),
                            row.values().value(2).toInteger() != 0, row.values().value(3).toInteger() != 0});
        facts.columns.insert(table, columns);
    }
    return facts;
}

// The schema a new database of this build has, made once per run of the program in a folder of its own.
const SchemaFacts& referenceSchema(const QString& scratchParent) {
    // The reference comes from letting the program create an empty database and reading it back,
    // so there is no second description of the schema to keep in step. The lock is held while it
    // is made: a second caller waits and then shares the result. If the creation throws,
    // `reference` stays empty and the next call tries again. `scratchParent` matters only when the
    // reference still has to be made.
    static std::mutex mutex;
    static std::optional<SchemaFacts> reference;
    std::lock_guard lock(mutex);
    if (!reference) {
        QTemporaryDir scratch(QDir(scratchParent).filePath(QStringLiteral("reference-XXXXXX")));
        if (!scratch.isValid()) throw TvlError(QStringLiteral("Could not create a folder in ") + scratchParent);
        {
            // The inner block ends the life of `fresh` before its file is opened again read-only
            // below.
            TvlDatabase::Options options;
            options.directory = scratch.path();
            TvlDatabase fresh(std::move(options));
            // The job itself does nothing. Waiting for it ensures that the database has been
            // opened, and its schema created, before the file is read.
            fresh.run([](Connection&) {}).waitForFinished();
        }
        std::unique_ptr<Connection> c = Connection::openReadOnly(QDir(scratch.path()).filePath(QString::fromLatin1(TvlDatabase::kFileName)));
        // The facts are copies, so they outlive the scratch folder, which is removed at the end of
        // this block.
        reference = factsOf(*c);
    }
    return *reference;
}

// Statement text as written by different versions of the same creation step: blanks collapsed, case folded and
// "IF NOT EXISTS" left out.
QString comparableSql(const QString& sql) {
    // For example, "CREATE TRIGGER  IF NOT EXISTS t" becomes "create trigger if not exists t" and
    // then "create trigger t". Blanks and case have to be evened out first, or the phrase to
    // remove would not be found in every spelling.
    QString s = sql.simplified().toLower();
    s.replace(QStringLiteral(" if not exists"), QString());
    return s;
}

// The beginning shared by the messages about the staged file; each continues it with a verb.
const QString kStagedDatabase = QStringLiteral("The database in that backup ");

// Reads the staged file through a read-only connection that runs none of its code; a file that fails its quick
// check or cannot be read is refused.
SchemaFacts readStaged(const QString& file) {
    try {
        std::unique_ptr<Connection> c = Connection::openReadOnly(file);
        const QList<ResultRow> check = c->customSelect(QStringLiteral("PRAGMA quick_check"));
        // SQLite answers with the single row "ok" for a sound file and otherwise with rows that
        // describe the problems, so both the number of rows and the text are tested.
        if (check.size() != 1 || check.first().values().value(0).toText() != QStringLiteral("ok"))
            throw BackupException(kStagedDatabase + QStringLiteral("fails its integrity check, so it has not been restored."));
        return factsOf(*c);
    } catch (const SqlError& e) {
        throw BackupException(kStagedDatabase + QStringLiteral("could not be read: ") + e.message());
    }
}

// Triggers and views run code whenever the program reads or writes; only those this build creates itself, word
// for word, are let in.
void refuseForeignCode(const SchemaFacts& staged, const SchemaFacts& reference) {
    // The check goes one way: a trigger or view in the staged file must have its match in the
    // reference, while one that the staged file lacks is not reported here. Type and name must be
    // equal, the statement text only as comparableSql() sees it.
    for (const SchemaObject& o : staged.objects) {
        if (o.type != QStringLiteral("trigger") && o.type != QStringLiteral("view")) continue;
        const bool known = std::any_of(reference.objects.begin(), reference.objects.end(), [&](const SchemaObject& r) {
            return r.type == o.type && r.name == o.name && comparableSql(r.sql) == comparableSql(o.sql);
        });
        if (!known)
            throw BackupException(kStagedDatabase + QStringLiteral("holds a ") + o.type + QLatin1Char(' ') +
                                  quotedName(o.name) +
                                  QStringLiteral(" that this version does not create, so it has been refused."));
    }
}

// Every table this build declares, column for column: the same names, each of the same type, nullability and key.
// A table that differs would open and then fail the first screen that reads it, after the live data was replaced.
void refuseOtherTables(const SchemaFacts& staged, const SchemaFacts& reference) {
    // Walks the tables of the reference, so further tables in the staged file do not matter.
    // Columns are looked up by name, and a different column order passes.
    for (auto it = reference.columns.begin(); it != reference.columns.end(); ++it) {
        const QString& table = it.key();
        const auto found = staged.columns.constFind(table);
        if (found == staged.columns.constEnd())
            throw BackupException(kStagedDatabase + QStringLiteral("has no table ") + quotedName(table) +
                                  QStringLiteral(", so it is not a Tarvolin database."));
        for (const ColumnFact& want : it.value()) {
            const auto have = std::find_if(found->begin(), found->end(),
                                           [&](const ColumnFact& c) { return c.name == want.name; });
            if (have == found->end())
                throw BackupException(kStagedDatabase + QStringLiteral("lacks the column ") +
                                      quotedName(table + QLatin1Char('.') + want.name) +
                                      QStringLiteral(" that this version reads, so it has not been restored."));
            if (!(*have == want))
                throw BackupException(kStagedDatabase + QStringLiteral("declares the column ") +
                                      quotedName(table + QLatin1Char('.') + want.name) +
                                      QStringLiteral(" otherwise than this version does, so it has not been restored."));
        }
        // The same comparison the other way round, for columns the file has in excess. An extra
        // NOT NULL column without a default, for instance, would make inserts by a program that
        // does not know it fail.
        for (const ColumnFact& have : *found) {
            const bool declared = std::any_of(it.value().begin(), it.value().end(),
                                              [&](const ColumnFact& c) { return c.name == have.name; });
            if (!declared)
                throw BackupException(kStagedDatabase + QStringLiteral("has a column ") +
                                      quotedName(table + QLatin1Char('.') + have.name) +
                                      QStringLiteral(" that this version does not declare, so it has not been "
                                                     "restored."));
        }
    }
}

// Brings a staged file of an older version to this one with the program's own open, in a folder of its own inside
// the staging folder, and leaves it where it was, in rollback-journal mode with no companion files.
void upgradeInStaging(const QString& file, const QString& staging) {
    // The program's own open takes a folder and looks for a fixed file name in it, so the staged
    // file gets a folder to itself and that name for the time of the upgrade.
    const QString folder = QDir(staging).filePath(QStringLiteral("upgrade"));
    if (!QDir().mkpath(folder)) throw TvlError(QStringLiteral("Could not create a folder in ") + staging);
    const QString opened = QDir(folder).filePath(QString::fromLatin1(TvlDatabase::kFileName));
    // Moved rather than copied, which needs no space for a second database. If the upgrade fails,
    // the file stays here and goes with the staging folder.
    rename(file, opened);
    try {
        TvlDatabase::Options options;
        options.directory = folder;
        TvlDatabase db(std::move(options));
        // Leaving write-ahead mode brings the contents of the -wal file into the database and
        // removes the companions. Without it, the rename below could leave recent changes of the
        // upgrade behind.
        db.run([](Connection& c) { c.customSelect(QStringLiteral("PRAGMA journal_mode = DELETE")); }).waitForFinished();
        // Closed before the file is renamed, so that no connection still works on it under the old
        // name.
        db.close();
    } catch (const TvlError& e) {
        throw BackupException(kStagedDatabase + QStringLiteral("could not be brought up to this version, so it has "
                                                                "not been restored: ") +
                              e.message());
    }
    rename(opened, file);
    QDir(folder).removeRecursively();
}

// Takes the staged file through its checks from the general to the particular: integrity, version,
// foreign code, then an upgrade if it is older, and last the columns. It may replace the file by
// its upgraded form, so any check of the file as it was backed up has to come before this call.
void checkStagedDatabase(const QString& file, const BackupManifest& manifest, const QString& staging) {
    SchemaFacts staged = readStaged(file);
    const qint64 version = staged.version;
    if (version > TvlDatabase::kSchemaVersion)
        throw BackupException(kStagedDatabase + QStringLiteral("is of version ") + QString::number(version) +
                              QStringLiteral(", newer than this build understands (version ") +
                              QString::number(TvlDatabase::kSchemaVersion) +
                              QStringLiteral("). Restoring it would lose data, so it is refused."));
    // The manifest has no checksum of its own, so what it says is held against the file itself.
    if (version != manifest.schemaVersion)
        throw BackupException(kStagedDatabase + QStringLiteral("is of version ") + QString::number(version) +
                              QStringLiteral(", but its manifest says version ") +
                              QString::number(manifest.schemaVersion) +
                              QStringLiteral(". The backup has been altered since it was written."));
    // Reached only when the manifest gives the same number. A version of 0 is what an SQLite file
    // has that no program ever marked.
    if (version <= 0)
        throw BackupException(kStagedDatabase + QStringLiteral("records no version, so it is not a Tarvolin database."));

    // Made inside the staging folder, so its scratch files vanish with that folder at the latest.
    const SchemaFacts& reference = referenceSchema(staging);
    // Before anything runs on the file: its code is checked while it is only read.
    refuseForeignCode(staged, reference);
    // An older file may rightly lack tables that came later, so before the upgrade one table is
    // enough to tell whose database this is. The full comparison waits until the file has this
    // build's version.
    if (!staged.columns.contains(QStringLiteral("app_settings")))
        throw BackupException(kStagedDatabase + QStringLiteral("has no table ") + quotedName(QStringLiteral("app_settings")) +
                              QStringLiteral(", so it is not a Tarvolin database."));
    if (version < TvlDatabase::kSchemaVersion) {
        upgradeInStaging(file, staging);
        // The facts read earlier describe the file before its upgrade and must not be used for the
        // checks that follow.
        staged = readStaged(file);
        if (staged.version != TvlDatabase::kSchemaVersion)
            throw BackupException(kStagedDatabase + QStringLiteral("could not be brought up to this version, so it "
                                                                    "has not been restored."));
        // Repeated because an upgrade may have created or replaced triggers and views.
        refuseForeignCode(staged, reference);
    }
    refuseOtherTables(staged, reference);
}

// --- the archive ----------------------------------------------------------------------------------------------

std::unique_ptr<ZipReader> openArchive(const QString& file) {
    if (!QFileInfo(file).isFile()) throw BackupException(QStringLiteral("There is no file at ") + file + QStringLiteral("."));
    try {
        return ZipReader::openFile(file);
    } catch (const ZipError& e) {
        // libzip's consistency check refuses an archive that names one entry twice before its entries can be read.
        if (e.zipCode() == ZIP_ER_EXISTS)
            throw BackupException(QStringLiteral("That backup holds two entries of the same name, so it has been "
                                                 "altered since it was written. It has not been restored."));
        throw BackupException(QStringLiteral("That file could not be read as a backup: ") + e.message());
    }
}

// Finds and parses the manifest but does not judge it: version and encryption are left to
// refuseUnreadable(). That lets inspect() return the manifest of a backup that restoreNow() would
// refuse.
BackupManifest readManifest(const ZipReader& archive, const BackupLimits& limits) {
    const std::optional<qint64> index = archive.find(kManifestEntry);
    if (!index) throw BackupException(QStringLiteral("That file has no manifest, so it is not a Tarvolin backup."));
    const ZipEntryInfo info = archive.entry(*index);
    if (info.size > limits.maxManifestBytes)
        damaged(QStringLiteral("it is larger than ") + QString::number(limits.maxManifestBytes) +
                QStringLiteral(" bytes."));
    QByteArray bytes;
    try {
        // The declared size passed the test above, but it is only what the archive says; the same
        // limit is given to the read, which counts what really comes out.
        bytes = archive.readAll(*index, limits.maxManifestBytes);
    } catch (const ZipLimitError&) {
        damaged(QStringLiteral("it is larger than ") + QString::number(limits.maxManifestBytes) +
                QStringLiteral(" bytes."));
    } catch (const ZipError& e) {
        damaged(e.message());
    }
    if (bytes.isEmpty()) throw BackupException(QStringLiteral("The manifest in that backup is empty."));
    return BackupManifest::fromJson(bytes);
}

// Older formats and older databases pass, since the comparisons refuse only what is greater than
// this build's numbers; an older database is upgraded later in the staging folder. Encryption
// comes first, so an encrypted backup is reported as such whatever its versions are.
void refuseUnreadable(const BackupManifest& m) {
    if (m.encryption != QStringLiteral("none"))
        throw BackupException(QStringLiteral("That backup is encrypted with ") + quotedName(m.encryption) +
                              QStringLiteral(", which this version cannot read."));
    if (m.formatVersion > BackupManifest::kFormatVersion)
        throw BackupException(QStringLiteral("That backup was written by a newer version of Tarvolin (format ") +
                              QString::number(m.formatVersion) + QStringLiteral("). Update the app and try again."));
    // checkStagedDatabase() tests the database's own number again. Testing the manifest's here
    // spares unpacking a backup that cannot be used.
    if (m.schemaVersion > TvlDatabase::kSchemaVersion)
        throw BackupException(QStringLiteral("That backup holds a newer database (version ") +
                              QString::number(m.schemaVersion) +
                              QStringLiteral(") than this build understands (version ") +
                              QString::number(TvlDatabase::kSchemaVersion) +
                              QStringLiteral("). Restoring it would lose data, so it is refused."));
}

struct PlannedEntry {
    ZipEntryInfo info;
    // The form safeEntryPath() returned, with forward slashes; it is joined to the staging folder
    // as it stands.
    QString path;
    // As the manifest spells it; unpack() lowers its case before comparing.
    QString checksum;
};

// Everything that can be told from the central directory, before a byte is unpacked: kinds, names, listing,
// counts and declared sizes against the caps and the free space.
QList<PlannedEntry> plan(const ZipReader& archive, const BackupManifest& manifest, const BackupLimits& limits,
                         const QString& stagingParent) {
    // Counts folders and the manifest too, so the limit applies to the whole directory of the
    // archive.
    const qint64 count = archive.count();
    if (count > limits.maxEntries)
        throw BackupException(QStringLiteral("That backup holds ") + QString::number(count) +
                              QStringLiteral(" entries, more than this version accepts (") +
                              QString::number(limits.maxEntries) + QStringLiteral(")."));
    QList<PlannedEntry> out;
    // Holds the paths of the files, the manifest's included, in the form safeEntryPath() returns.
    // "media\a.png" and "media/a.png" are therefore the same path and count as a repetition.
    QSet<QString> seen;
    QSet<QString> folders;  // every folder the entries' paths pass through or name
    // The unpacked size of what will be written to disk; the manifest is only read into memory and
    // is not added.
    qint64 declared = 0;
    qint64 media = 0;
    for (qint64 i = 0; i < count; ++i) {
        const ZipEntryInfo info = archive.entry(i);
        // The reader shows such a name cut or changed, so the unsafe-name check below could not see it.
        if (info.nameHasNul) throw BackupException(QStringLiteral("Refusing an unsafe entry name: ") + quotedName(info.name));
        // The limit is on bytes, not characters: a piece of 128 letters "é" takes 256 bytes in
        // UTF-8 and is refused, although 128 plain letters would pass. Without this check,
        // creating the file would fail halfway through unpacking.
        for (const QString& piece : QString(info.name).replace(u'\\', u'/').split(u'/'))
            if (piece.toUtf8().size() > kMaxNameBytes)
                throw BackupException(QStringLiteral("Entry ") + shownName(info.name) +
                                      QStringLiteral(" has a name longer than any file this program writes, so the "
                                                     "backup has been altered since it was written. It has not been "
                                                     "restored."));
        if (info.kind == ZipEntryInfo::Kind::symlink || info.kind == ZipEntryInfo::Kind::other)
            throw BackupException(QStringLiteral("Refusing ") + quotedName(info.name) +
                                  QStringLiteral(": a backup holds only plain files, and this entry is not one."));
        if (info.kind == ZipEntryInfo::Kind::directory) {
            // Folder entries end with a slash, which safeEntryPath() refuses, so it is cut off
            // first.
            QString folder = info.name;
            while (folder.endsWith(u'/')) folder.chop(1);
            // The bare name "media" is passed over because safeEntryPath() accepts only names
            // below it. Other folders are remembered for the clash test further down: a folder
            // entry "manifest.json/" is caught there.
            if (folder != QStringLiteral("media")) folders.insert(safeEntryPath(folder));
            // Folder entries are not unpacked. unpack() creates the parents a file needs, so an
            // empty folder in the archive leaves no trace.
            continue;
        }
        const QString path = safeEntryPath(info.name);
        // Notes each folder above the file: "media/a/b.png" adds "media" and "media/a".
        for (qsizetype slash = path.indexOf(u'/'); slash > 0; slash = path.indexOf(u'/', slash + 1))
            folders.insert(path.left(slash));
        if (seen.contains(path))
            throw BackupException(QStringLiteral("That backup holds ") + quotedName(path) +
                                  QStringLiteral(" twice, so it has been altered since it was written."));
        seen.insert(path);
        // The manifest cannot hold its own digest, so it is exempt from the listing test, and it
        // is not unpacked.
        if (path == kManifestEntry) continue;
        const std::optional<QString> checksum = manifest.checksumOf(path);
        if (!checksum)
            throw BackupException(QStringLiteral("Entry ") + quotedName(path) +
                                  QStringLiteral(" is not listed in the manifest, so the backup has been altered "
                                                 "since it was written."));
        if (path.startsWith(kMediaPrefix)) {
            ++media;
            if (info.size > limits.maxMediaEntryBytes)
                throw BackupException(QStringLiteral("Entry ") + quotedName(path) +
                                      QStringLiteral(" is larger than any media file this program writes, so it is "
                                                     "refused."));
        }
        // Both conditions must hold. If the ratio limit were 100, an entry packed into 20000 bytes
        // could declare up to 2000000. An entry above the floor that claims a packed size of 0 is
        // refused under any ratio.
        if (info.size > kBombFloor && info.size > info.compressedSize * limits.maxRatio)
            throw BackupException(QStringLiteral("Entry ") + quotedName(path) +
                                  QStringLiteral(" would unpack to more than ") + QString::number(limits.maxRatio) +
                                  QStringLiteral(" times its packed size, so it is refused."));
        declared += info.size;
        out.append({info, path, *checksum});
    }
    // The reverse of the listing test above: that one finds entries the manifest does not know,
    // this one finds listed files that are gone. Together they make the two sets equal.
    for (const auto& [name, digest] : manifest.checksums) {
        Q_UNUSED(digest);
        if (!seen.contains(name))
            throw BackupException(QStringLiteral("Entry ") + quotedName(name) +
                                  QStringLiteral(" is listed in the manifest but missing from the backup. The backup "
                                                 "is incomplete and has not been restored."));
    }
    // Catches an archive whose manifest does not list a database either, which the tests above
    // would let through.
    if (!seen.contains(kDatabaseEntry)) throw BackupException(QStringLiteral("That backup contains no database."));
    // With entries "media/a" and "media/a/b.png", the name "media/a" would have to be a file and a
    // folder at once. This runs after the loop because the two may come in either order.
    for (const QString& folder : folders)
        if (seen.contains(folder))
            throw BackupException(QStringLiteral("That backup holds ") + shownName(folder) +
                                  QStringLiteral(" both as a file and as a folder, so it has been altered since it was "
                                                 "written. It has not been restored."));
    if (media != manifest.mediaFileCount)
        throw BackupException(QStringLiteral("That backup holds ") + QString::number(media) +
                              QStringLiteral(" media files, but its manifest says ") +
                              QString::number(manifest.mediaFileCount) +
                              QStringLiteral(". The backup is damaged and has not been restored."));
    // A negative value means that the free space is unknown, and the test is then skipped. The
    // live data stays on the disk until the swap is over, so the whole unpacked size must fit
    // beside it.
    const qint64 available = QStorageInfo(stagingParent).bytesAvailable();
    if (available >= 0 && declared + limits.freeSpaceMargin > available)
        throw BackupException(QStringLiteral("That backup needs ") + megabytes(declared + limits.freeSpaceMargin) +
                              QStringLiteral(" of free space to restore (") + megabytes(declared) +
                              QStringLiteral(" to unpack it and ") + megabytes(limits.freeSpaceMargin) +
                              QStringLiteral(" to keep free for the program), but the disk of the data folder has ") +
                              megabytes(available) + QStringLiteral(" free. Free some space and try again; nothing "
                                                                    "was changed."));
    return out;
}

// A write into the staging folder failed: a full disk is said as such, anything else with the file system's reason.
[[noreturn]] void failedToUnpack(const QFile& out, const QString& target) {
    // Guesses the cause from the space left: under 1 MiB the disk is taken as full. If the space
    // cannot be told, the file's own error text is used.
    const qint64 available = QStorageInfo(QFileInfo(target).absolutePath()).bytesAvailable();
    if (available >= 0 && available < kReadChunk)
        throw BackupException(QStringLiteral("The disk of the data folder filled up while the backup was unpacked. "
                                             "Nothing was changed. Free some space and try again."));
    throw TvlError(QStringLiteral("Could not write ") + QDir::toNativeSeparators(target) + QStringLiteral(": ") +
                   out.errorString());
}

// Unpacks one planned entry into the staging folder while hashing it; only file bytes are written.
void unpack(const ZipReader& archive, const PlannedEntry& entry, const QString& staging,
            const std::function<bool()>& cancelled, const std::function<void(qint64)>& advanced) {
    const QString target = QDir(staging).filePath(entry.path);
    const QString parent = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(parent))
        throw TvlError(QStringLiteral("Could not create the folder ") + QDir::toNativeSeparators(parent) +
                       QStringLiteral("."));
    QFile out(target);
    // NewOnly refuses a file that already exists. That covers names which differ for plan() but
    // not for the disk, such as "media/A.png" and "media/a.png" on a file system that ignores
    // case. The permissions are given at creation, so the file does not first appear with the
    // process's default mode.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnlyFile))
        throw TvlError(QStringLiteral("Could not write ") + QDir::toNativeSeparators(target) + QStringLiteral(": ") +
                       out.errorString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 written = 0;
    try {
        // The declared size is the limit for the read, so surplus bytes end it with ZipLimitError.
        // Each piece is hashed and written from the same buffer, so the digest needs no second
        // pass over the file.
        archive.read(entry.info.index, entry.info.size, [&](const char* data, qint64 size) {
            // Asked for every piece, so a cancel takes effect in the middle of a large file. The
            // exception is the way out of the read.
            if (cancelled && cancelled()) throw ZipCancelled(QStringLiteral("Cancelled."));
            hash.addData(QByteArrayView(data, size));
            if (out.write(data, size) != size) failedToUnpack(out, target);
            written += size;
            if (advanced) advanced(size);
        });
    } catch (const ZipCancelled&) {
        // Passed on as it is, so that restoreNow() sees a cancel and not a damaged entry.
        throw;
    } catch (const ZipLimitError&) {
        throw BackupException(QStringLiteral("Entry ") + quotedName(entry.path) +
                              QStringLiteral(" holds more bytes than it declares. The backup is damaged and has not "
                                             "been restored."));
    } catch (const ZipError& e) {
        throw BackupException(QStringLiteral("Entry ") + quotedName(entry.path) +
                              QStringLiteral(" could not be read: ") + e.message() +
                              QStringLiteral(". The backup is damaged and has not been restored."));
    }
    // QFile buffers its writes, so a full disk may show only when the last of them are pushed out.
    if (!out.flush()) failedToUnpack(out, target);
    out.close();
    // An empty database could satisfy both tests below, with 0 bytes declared and the digest of no
    // data in the manifest, and SQLite opens an empty file as an empty database.
    if (written == 0 && entry.info.size == 0 && entry.path == kDatabaseEntry)
        throw BackupException(QStringLiteral("Entry ") + quotedName(entry.info.name) + QStringLiteral(" is empty."));
    // Only too few bytes can get here; too many were stopped by the limit of the read.
    if (written != entry.info.size)
        throw BackupException(QStringLiteral("Entry ") + quotedName(entry.path) +
                              QStringLiteral(" holds fewer bytes than it declares. The backup is damaged and has not "
                                             "been restored."));
    // The computed digest is in lower case, so lowering the manifest's accepts digests written in
    // capitals.
    if (QString::fromLatin1(hash.result().toHex()) != entry.checksum.toLower())
        throw BackupException(QStringLiteral("Entry ") + quotedName(entry.path) +
                              QStringLiteral(" does not match its checksum. The backup is damaged and has not been "
                                             "restored."));
}

// Runs `work` on a thread of the pool with progress 0 to 1000. Its value becomes the result, none leaves the future
// without one (cancelled), and its exception reaches the future as it was thrown (QtConcurrent alone would wrap it).
template <class T, class Work>
QFuture<T> onBackupWorker(Work work) {
    return QtConcurrent::run([work = std::move(work)](QPromise<T>& promise) {
        promise.setProgressRange(0, 1000);
        try {
            // After a cancel the future finishes with no result, so a caller has to check for one
            // before taking it.
            if (const std::optional<T> value = work(promise)) promise.addResult(*value);
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

}  // namespace

// --- the manifest ---------------------------------------------------------------------------------------------

QByteArray BackupManifest::toJson() const {
    // The ordered variant keeps keys in the order they are added, so the checksums stay in the
    // order createNow() listed them.
    ordered_json sums = ordered_json::object();
    for (const auto& [name, digest] : checksums) sums[name.toStdString()] = digest.toStdString();
    ordered_json j;
    j["formatVersion"] = formatVersion;
    j["schemaVersion"] = schemaVersion;
    j["appVersion"] = appVersion.toStdString();
    // Written without a UTC offset. fromJson() therefore reads it as local time of the machine it
    // runs on.
    j["createdAt"] = createdAt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
    j["checksums"] = std::move(sums);
    j["mediaFileCount"] = mediaFileCount;
    j["databaseBytes"] = databaseBytes;
    j["encryption"] = encryption.toStdString();
    return QByteArray::fromStdString(j.dump(2));
}

// Every member must be present and of the right type, with "encryption" as the one exception;
// unknown members are ignored. Versions are read but not compared, and whatever is wrong ends in
// damaged() with the name of the member.
BackupManifest BackupManifest::fromJson(const QByteArray& bytes) {
    // A proper manifest needs only two levels, the object itself and "checksums" inside it. The
    // limit is tested during parsing, so a deeply nested text is given up before it is read to the
    // end.
    constexpr int kMaxDepth = 8;
    ordered_json j;
    try {
        j = ordered_json::parse(bytes.constData(), bytes.constData() + bytes.size(),
                                [](int depth, ordered_json::parse_event_t, ordered_json&) {
                                    // std::length_error is not one of the parser's own exceptions,
                                    // hence the separate handler below.
                                    if (depth > kMaxDepth) throw std::length_error("nested too deeply");
                                    return true;
                                });
    } catch (const ordered_json::exception& e) {
        damaged(QString::fromUtf8(e.what()));
    } catch (const std::length_error&) {
        damaged(QStringLiteral("it is nested too deeply."));
    }
    if (!j.is_object()) damaged(QStringLiteral("it is not a JSON object."));
    auto member = [&](const char* key) -> const ordered_json& {
        const auto it = j.find(key);
        if (it == j.end()) damaged(QStringLiteral("\"") + QString::fromLatin1(key) + QStringLiteral("\" is missing."));
        return *it;
    };
    auto integer = [&](const char* key) {
        const ordered_json& v = member(key);
        // A number written as 1.0 is a floating-point value to the parser and is refused, even
        // though it is whole.
        if (!v.is_number_integer())
            damaged(QStringLiteral("\"") + QString::fromLatin1(key) + QStringLiteral("\" is not a whole number."));
        return v.get<qint64>();
    };
    auto text = [&](const char* key) {
        const ordered_json& v = member(key);
        if (!v.is_string()) damaged(QStringLiteral("\"") + QString::fromLatin1(key) + QStringLiteral("\" is not text."));
        return QString::fromStdString(v.get<std::string>());
    };
    BackupManifest m;
    m.formatVersion = integer("formatVersion");
    m.schemaVersion = integer("schemaVersion");
    m.appVersion = text("appVersion");
    const QString created = text("createdAt");
    m.createdAt = QDateTime::fromString(created, Qt::ISODateWithMs);
    if (!m.createdAt.isValid()) damaged(QStringLiteral("\"createdAt\" is not a date and time: ") + created);
    const ordered_json& sums = member("checksums");
    if (!sums.is_object()) damaged(QStringLiteral("\"checksums\" is not an object."));
    // The names are taken over unchecked. They are not used as paths: plan() only compares them
    // with entry paths that safeEntryPath() has accepted.
    for (const auto& [name, digest] : sums.items()) {
        if (!digest.is_string())
            damaged(QStringLiteral("the checksum of ") + quotedName(QString::fromStdString(name)) +
                    QStringLiteral(" is not text."));
        m.checksums.append({QString::fromStdString(name), QString::fromStdString(digest.get<std::string>())});
    }
    m.mediaFileCount = integer("mediaFileCount");
    m.databaseBytes = integer("databaseBytes");
    const auto enc = j.find("encryption");
    // A missing or null member is read as "none", meaning not encrypted. Any other text is kept,
    // and refuseUnreadable() names it in its message.
    if (enc == j.end() || enc->is_null()) {
        m.encryption = QStringLiteral("none");
    } else if (enc->is_string()) {
        m.encryption = QString::fromStdString(enc->get<std::string>());
    } else {
        damaged(QStringLiteral("\"encryption\" is not text."));
    }
    return m;
}

// The comparison is exact and minds the case. If a name were listed twice, the first digest would
// count.
std::optional<QString> BackupManifest::checksumOf(const QString& name) const {
    for (const auto& [entry, digest] : checksums)
        if (entry == name) return digest;
    return std::nullopt;
}

// --- entry names ----------------------------------------------------------------------------------------------

QString safeEntryPath(const QString& storedName) {
    QString path = storedName;
    // Done before the tests, so that they need to know one separator only: "media\..\x" becomes
    // "media/../x" and is refused for its dots. The result is also what is returned, so callers
    // must go on with it and not with the stored name.
    path.replace(u'\\', u'/');
    const bool control = std::any_of(path.begin(), path.end(), [](QChar ch) {
        return ch.unicode() < 0x20 || ch.unicode() == 0x7f || ch.category() == QChar::Other_Control;
    });
    // "media/a//b" and "media/./b" would name a file that another spelling names too.
    const bool uncanonical = path.contains(QStringLiteral("//")) || path.endsWith(u'/') ||
                             path.split(u'/').contains(QStringLiteral("."));
    // Two dots are refused wherever they stand, so "media/a..b.png" fails as well as
    // "media/../b.png". The colon is there for Windows, where it marks a drive or an alternate
    // stream.
    if (path.isEmpty() || path.startsWith(u'/') || path.contains(QStringLiteral("..")) || path.contains(u':') ||
        control || uncanonical)
        throw BackupException(QStringLiteral("Refusing an unsafe entry name: ") + quotedName(storedName));
    // What passed the tests above still has to be a name this format knows; the function accepts
    // by list and refuses the rest.
    if (path == kManifestEntry || path == kDatabaseEntry) return path;
    if (path.startsWith(kMediaPrefix) && path.size() > kMediaPrefix.size()) return path;
    throw BackupException(QStringLiteral("A backup should not contain ") + quotedName(storedName) +
                          QStringLiteral(". Refusing to extract it."));
}

// --- the service ----------------------------------------------------------------------------------------------

BackupService::BackupService(std::shared_ptr<TvlDatabase> db, QString databaseFile, QString mediaDirectory,
                             std::shared_ptr<const Clock> clock)
    : db_(std::move(db)),
      databaseFile_(std::move(databaseFile)),
      mediaDirectory_(std::move(mediaDirectory)),
      clock_(clock ? std::move(clock) : systemClock()) {}

// removeUnfinishedBackups() recognises leftovers by this pattern, so a change here must be made
// there too. The time goes down to the minute, with five past four in the morning written as 0405,
// and two calls within one minute give the same name.
QString BackupService::defaultName(const QDateTime& local) {
    return QStringLiteral("tarvolin-") + QString::number(local.date().year()) + local.toString(QStringLiteral("-MM-dd-HHmm")) +
           QStringLiteral(".tvlbackup");
}

// Unpacks nothing but the manifest and does not ask whether this build could restore the backup.
BackupManifest BackupService::inspect(const QString& file, const BackupLimits& limits) {
    std::unique_ptr<ZipReader> archive = openArchive(file);
    return readManifest(*archive, limits);
}

// Blocks until the backup is finished. Returns the path of the archive, or none after a cancel;
// failures come as exceptions. The order of the steps is fixed by the manifest, which needs the
// digest of every file before the archive is written.
std::optional<QString> BackupService::createNow(const QString& folder, const std::function<bool()>& cancelled,
                                               const std::function<void(double)>& progress) const {
    if (!db_) throw StateError(QStringLiteral("There is no database to back up."));
    if (!QDir().mkpath(folder))
        throw TvlError(QStringLiteral("Could not create the folder ") + QDir::toNativeSeparators(folder) + QStringLiteral("."));
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock_->nowMs());
    const QString destination = QDir(folder).absoluteFilePath(defaultName(now));
    // Done before anything is written, so the space taken by leftovers is free again for this
    // backup.
    removeUnfinishedBackups(folder);

    const QString dataDirectory = QFileInfo(databaseFile_).absolutePath();
    // Lies in the data folder, where recoverInterruptedRestore() finds it by its prefix if the
    // program dies. On every ordinary way out of this function QTemporaryDir removes it.
    QTemporaryDir staging(QDir(dataDirectory).filePath(kBackupStagingPrefix + QStringLiteral("XXXXXX")));
    if (!staging.isValid())
        throw TvlError(QStringLiteral("Could not create a staging folder in ") + QDir::toNativeSeparators(dataDirectory));
    const QString snapshot = QDir(staging.path()).filePath(kDatabaseEntry);
    try {
        // VACUUM INTO writes a consistent copy in a single file, with committed changes that are
        // still in the -wal file, while the live database stays open. The target must not hold
        // data yet, which the new staging folder ensures.
        db_->run([snapshot](Connection& c) {
               c.customStatement(QStringLiteral("VACUUM INTO ?"), {snapshot});
           }).waitForFinished();
    } catch (const SqlError& e) {
        // The snapshot is written into the data folder first.
        if (e.primaryCode() == SQLITE_FULL) diskFull(dataDirectory);
        throw;
    }
    restrictToOwner(snapshot);
    if (cancelled && cancelled()) return std::nullopt;

    BackupManifest manifest;
    manifest.createdAt = now;
    qint64 databaseBytes = 0;
    // Size and digest come from one pass over the snapshot. A restore compares both with the
    // unpacked file.
    manifest.checksums.append({kDatabaseEntry, sha256OfFile(snapshot, &databaseBytes)});
    manifest.databaseBytes = databaseBytes;

    QList<std::pair<QString, QString>> media;  // entry name, file
    qint64 mediaBytes = 0;
    // Without a media folder the backup is still valid and records 0 media files.
    if (QFileInfo(mediaDirectory_).isDir()) {
        const QDir root(mediaDirectory_);
        // Hidden files are taken along, links are not: a restore refuses entries that are links.
        QDirIterator it(mediaDirectory_, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // With the media folder /data/media, the file /data/media/a/b.png becomes
            // "media/a/b.png", the form safeEntryPath() asks for when it is restored.
            media.append({kMediaPrefix + root.relativeFilePath(file).replace(u'\\', u'/'), file});
            mediaBytes += it.fileInfo().size();
        }
    }
    // Hashing is the first half of the work, writing the archive the second. Pictures are hashed on several
    // threads at once: hashing runs slower than the disk reads, and the archive cannot start before the manifest
    // with every digest is known.
    QList<QString> digests(media.size());
    std::atomic<qint64> hashed{0};
    // The workers look at it before each file. A file already begun is hashed to its end, so a
    // cancel waits for those few.
    std::atomic<bool> stopped{false};
    // map() needs a sequence to walk, so it gets the indexes 0 to n - 1. This list, `media`,
    // `digests` and the counters are used by reference from other threads, and must stay alive
    // until the hashing has finished.
    QList<int> order(media.size());
    std::iota(order.begin(), order.end(), 0);
    QFuture<void> hashing = QtConcurrent::map(order, [&](int i) {
        if (stopped.load()) return;
        qint64 read = 0;
        digests[i] = sha256OfFile(media[i].second, &read);
        hashed += read;
    });
    // Polls about fifty times a second, so the callbacks for cancel and progress are called from
    // this thread and not from the workers. With 30 of 120 MB hashed the progress is 0.5 * 0.25 =
    // 0.125; with no media bytes it is not reported, which avoids a division by zero.
    while (!hashing.isFinished()) {
        if (cancelled && cancelled()) stopped = true;
        if (progress && mediaBytes > 0) progress(0.5 * double(hashed.load()) / double(mediaBytes));
        QThread::msleep(20);
    }
    hashing.waitForFinished();  // rethrows a file that could not be read
    // Asks once more, for a cancel that came after the last round of the loop.
    if (stopped.load() || (cancelled && cancelled())) return std::nullopt;
    for (qsizetype i = 0; i < media.size(); ++i) manifest.checksums.append({media[i].first, digests[i]});
    manifest.mediaFileCount = media.size();

    try {
        ZipWriter zip(destination);
        zip.addBytes(kManifestEntry, manifest.toJson(), now);
        zip.addFile(kDatabaseEntry, snapshot);
        // Pictures are JPEG or PNG already; deflating them again costs time and saves nothing.
        for (const auto& [name, file] : media) zip.addFile(name, file, ZipWriter::Compression::store);
        // The writer's own progress from 0 to 1 fills the second half: 0.5 becomes 0.75. Returning
        // false asks for a stop, which arrives below as ZipCancelled.
        zip.close([&](double done) {
            if (progress) progress(0.5 + 0.5 * done);
            return !(cancelled && cancelled());
        });
    } catch (const ZipCancelled&) {
        return std::nullopt;
    } catch (const ZipError& e) {
        // Here the full disk is that of the destination; a full data folder was dealt with at the
        // snapshot.
        if (isDiskFullErrno(e.systemCode())) diskFull(folder);
        throw TvlError(e.message());
    }
    restrictToOwner(destination);
    return destination;
}

QFuture<QString> BackupService::create(const QString& folder, std::shared_ptr<std::atomic<bool>> stop) const {
    // The job works on a copy of the service, which shares the database pointer, so the service
    // object may go away while it runs. An empty `stop` means that the job cannot be cancelled.
    return onBackupWorker<QString>([self = *this, folder, stop](QPromise<QString>& promise) {
        return self.createNow(folder, [stop] { return stop && stop->load(); },
                              [&promise](double done) { promise.setProgressValue(int(done * 1000)); });
    });
}

// Blocks until the data is replaced, the restore is cancelled (none) or it fails with an
// exception. The swap moves the live files by name and does not go through db_, so no connection
// may have the database open while it runs.
std::optional<BackupManifest> BackupService::restoreNow(const QString& file, const std::function<bool()>& cancelled,
                                                        const std::function<void(double)>& progress) const {
    std::unique_ptr<ZipReader> archive = openArchive(file);
    const BackupManifest manifest = readManifest(*archive, limits_);
    refuseUnreadable(manifest);

    const QString dataDirectory = QFileInfo(databaseFile_).absolutePath();
    // Has to exist before plan() measures the free space of its disk and before the staging folder
    // is made in it.
    if (!makePrivateFolder(dataDirectory))
        throw TvlError(QStringLiteral("Could not create the folder ") + QDir::toNativeSeparators(dataDirectory));
    const QList<PlannedEntry> entries = plan(*archive, manifest, limits_, dataDirectory);

    // Placed beside the database, so that the staged file can be moved into place by a rename on
    // the same file system, and where recoverInterruptedRestore() looks.
    QTemporaryDir holder(QDir(dataDirectory).filePath(kRestoreStagingPrefix + QStringLiteral("XXXXXX")));
    if (!holder.isValid())
        throw TvlError(QStringLiteral("Could not create a staging folder in ") + QDir::toNativeSeparators(dataDirectory));
    // The staging folder is removed by hand: once the swap has begun it holds the old data until the end.
    holder.setAutoRemove(false);
    const QString staging = holder.path();
    // Tells the handler below which clean-up is right: before the swap the staging folder can
    // simply go, afterwards it may hold the old data.
    bool swapping = false;
    try {
        // Always present until the swap moves it, so that a roll-back can tell a new media folder from an old one.
        if (!QDir().mkpath(QDir(staging).filePath(QStringLiteral("media"))))
            throw TvlError(QStringLiteral("Could not create a folder in ") + staging);
        qint64 total = 0;
        for (const PlannedEntry& e : entries) total += e.info.size;
        qint64 done = 0;
        for (const PlannedEntry& e : entries) {
            if (cancelled && cancelled()) {
                QDir(staging).removeRecursively();
                return std::nullopt;
            }
            try {
                unpack(*archive, e, staging, cancelled, [&](qint64 n) {
                    done += n;
                    // Unpacking counts for nine tenths: half of the bytes give 0.45. The rest is
                    // left for the checks and the swap. `total` is 0 only if every entry is empty,
                    // and then nothing is reported.
                    if (progress && total > 0) progress(0.9 * double(done) / double(total));
                });
            } catch (const ZipCancelled&) {
                QDir(staging).removeRecursively();
                return std::nullopt;
            }
        }
        const QString stagedDatabase = QDir(staging).filePath(kDatabaseEntry);
        // unpack() compared the file with the size in the archive's directory; this compares it
        // with the manifest. It has to come before the next call, since an upgrade may change the
        // size.
        if (QFileInfo(stagedDatabase).size() != manifest.databaseBytes)
            throw BackupException(QStringLiteral("The database in that backup is ") +
                                  QString::number(QFileInfo(stagedDatabase).size()) +
                                  QStringLiteral(" bytes, but its manifest says ") +
                                  QString::number(manifest.databaseBytes) +
                                  QStringLiteral(". The backup is damaged and has not been restored."));
        checkStagedDatabase(stagedDatabase, manifest, staging);
        // The last point at which a cancel is heard; the live data has not been touched so far.
        if (cancelled && cancelled()) {
            QDir(staging).removeRecursively();
            return std::nullopt;
        }
        archive.reset();

        // The swap: from here on a cancel is no longer heard.
        swapping = true;
        // Must be on disk before the first rename. A crash earlier finds no marker and drops the
        // staging folder, a crash later finds "started" and moves the old data back. If this write
        // itself fails, rollBack() finds no marker and leaves the live files alone.
        writeMarker(staging, kSwapStarted);
        const QDir dir(staging);
        if (!dir.mkpath(QStringLiteral("old"))) throw TvlError(QStringLiteral("Could not create a folder in ") + staging);
        // Clears all the live names first, because rename() does not overwrite. From here until
        // the end the old data exists only in the "old" folder.
        for (const auto& [live, oldName] : liveItems(databaseFile_, mediaDirectory_))
            if (present(live)) rename(live, dir.filePath(QStringLiteral("old/") + oldName));
        rename(stagedDatabase, databaseFile_);
        // For a backup without media this moves the empty folder made at the start, so the old
        // pictures do not stay behind with the new database.
        rename(dir.filePath(QStringLiteral("media")), mediaDirectory_);
        // The point of no return: after it, recovery keeps the new data and deletes the old. If
        // writing it fails, the handler rolls the whole swap back.
        writeMarker(staging, kSwapDone);
    } catch (...) {
        if (swapping) {
            rollBack(staging, databaseFile_, mediaDirectory_);
        } else {
            QDir(staging).removeRecursively();
        }
        throw;
    }
    // Only now is the old data deleted, together with the staging folder that holds it.
    QDir(staging).removeRecursively();
    // The unpacked folders were made with the process's default mode; the data folder's files are the owner's.
    restrictTreeToOwner(mediaDirectory_);
    if (progress) progress(1.0);
    // This is the manifest as stored in the backup, so its schemaVersion is the one before any
    // upgrade.
    return manifest;
}

// A stop that is set once the swap has begun has no effect, and the future then ends with a result
// as usual.
QFuture<BackupManifest> BackupService::restore(const QString& file, std::shared_ptr<std::atomic<bool>> stop) const {
    return onBackupWorker<BackupManifest>([self = *this, file, stop](QPromise<BackupManifest>& promise) {
        return self.restoreNow(file, [stop] { return stop && stop->load(); },
                               [&promise](double done) { promise.setProgressValue(int(done * 1000)); });
    });
}

// Needs no service object, as it only reads the given file. It cannot be cancelled, and its
// progress stays at 0.
QFuture<BackupManifest> BackupService::inspectLater(const QString& file) {
    return onBackupWorker<BackupManifest>([file](QPromise<BackupManifest>&) { return std::optional(inspect(file)); });
}

// Returns how many files were removed; one that cannot be deleted is left and not counted, and a
// folder that does not exist gives 0. The pattern is tied to both ends of the name, so a finished
// backup, which ends in ".tvlbackup" without the six characters, does not match.
int removeUnfinishedBackups(const QString& folder) {
    // The archive writer's temporary name: the backup's own name, a point and six letters or digits.
    static const QRegularExpression unfinished(
        QStringLiteral("^tarvolin-[0-9]{4,}-[0-9]{2}-[0-9]{2}-[0-9]{4}\\.tvlbackup\\.[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& file : files)
        if (unfinished.match(file.fileName()).hasMatch() && QFile::remove(file.absoluteFilePath())) ++removed;
    return removed;
}

// Has to run before the database is opened, since it may replace the database file and the media
// folder. Links are left out of the search, so a link that carries such a prefix is not followed.
bool recoverInterruptedRestore(const QString& dataDirectory) {
    const QDir dir(dataDirectory);
    // Compared by prefix rather than by name filters, which would compile a pattern for each at every start.
    QStringList found = dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    found.removeIf([](const QString& name) {
        return !name.startsWith(kRestoreStagingPrefix) && !name.startsWith(kBackupStagingPrefix);
    });
    for (const QString& name : found) {
        const QString staging = dir.filePath(name);
        if (name.startsWith(kRestoreStagingPrefix)) {
            // The live paths are derived from the data folder here, while restoreNow() uses those
            // given to the constructor. They must be the same, or the old data would be put back
            // in another place.
            rollBack(staging, dir.filePath(QString::fromLatin1(TvlDatabase::kFileName)), dir.filePath(QStringLiteral("media")));
        } else {
            QDir(staging).removeRecursively();
        }
    }
    // True when a staging folder was found, even if it held no begun swap and was only deleted.
    return !found.isEmpty();
}

}  // namespace tvl
