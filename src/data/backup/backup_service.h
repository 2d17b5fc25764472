#pragma once

// Backups: one ZIP file ("tvlbackup") with a manifest, a snapshot of the database and every file of the media
// folder, each checksummed in the manifest. A restore trusts nothing in the file: it unpacks every entry into a
// staging folder inside the data folder while hashing it, checks the unpacked database read-only, and only then
// swaps the database and the media folder for the staged ones. The swap is a handful of renames on one file
// system with a marker file that says how far it got, so a failure rolls back and a crash at any moment is
// finished or undone by recoverInterruptedRestore() at the next start: the data folder holds either the old data
// or the new, never a mix.
//
// Thread: create() and restore() run on a worker thread of their own (the snapshot itself on the database's
// worker) and report progress through their QFuture (0 to 1000); setting their stop flag stops them before
// anything of the live data is touched, and the future then finishes without a result. inspect() is a plain
// function for any thread.

#include "data/database/tvl_database.h"
#include "platform/errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <utility>

namespace tvl {

// A refused or failed backup or restore; the message is shown as it is.
class BackupException : public TvlError {
public:
    using TvlError::TvlError;
};

struct BackupManifest {
    static constexpr int kFormatVersion = 1;
    static constexpr const char* kAppVersion = "1.0.0";

    qint64 formatVersion = kFormatVersion;
    qint64 schemaVersion = TvlDatabase::kSchemaVersion;
    QString appVersion = QString::fromLatin1(kAppVersion);
    QDateTime createdAt;
    // Entry name -> lower-case hex SHA-256, "database.sqlite" first, then the media entries in archive order.
    QList<std::pair<QString, QString>> checksums;
    qint64 mediaFileCount = 0;
    qint64 databaseBytes = 0;
    QString encryption = QStringLiteral("none");

    // The manifest as UTF-8 JSON indented by two spaces, keys in their fixed order.
    QByteArray toJson() const;
    // Reads a manifest; anything that is not one (bad UTF-8 or JSON, a missing key, a key of the wrong type, a
    // date that does not read) throws BackupException "The manifest in that backup is damaged: " + the reason.
    static BackupManifest fromJson(const QByteArray& bytes);

    // The checksum listed for `name`, if any.
    std::optional<QString> checksumOf(const QString& name) const;

    bool operator==(const BackupManifest&) const = default;
};

// The limits a restore holds an archive to before it writes a byte of it.
struct BackupLimits {
    // A manifest larger than this is refused unread.
    qint64 maxManifestBytes = 1024 * 1024;
    // The most entries an archive may hold.
    qint64 maxEntries = 200000;
    // The largest media file; pictures are stored at 2048 pixels at most, far below this.
    qint64 maxMediaEntryBytes = 256LL * 1024 * 1024;
    // An entry whose declared size is more than this many times its stored size (and over a mebibyte) is refused.
    qint64 maxRatio = 1000;
    // Space that must stay free on the data folder's disk after the whole archive is unpacked.
    qint64 freeSpaceMargin = 64LL * 1024 * 1024;
};

class BackupService {
public:
    // `databaseFile` and `mediaDirectory` are where the live data lies; the staging folders go beside the
    // database file, on the same file system. `db` may be null for a service that only inspects and restores.
    BackupService(std::shared_ptr<TvlDatabase> db, QString databaseFile, QString mediaDirectory,
                  std::shared_ptr<const Clock> clock = {});

    // "tarvolin-" + year-month-day + "-" + hour minute + ".tvlbackup", local time.
    static QString defaultName(const QDateTime& local);

    const QString& databaseFile() const { return databaseFile_; }
    const QString& mediaDirectory() const { return mediaDirectory_; }
    void setLimits(const BackupLimits& limits) { limits_ = limits; }

    // Writes a backup into `folder` (created when missing) and answers the file. The archive is written under a
    // temporary name and renamed into place, so a failure or a cancel leaves an earlier file of that name as it
    // was; the snapshot's staging folder is always removed.
    QFuture<QString> create(const QString& folder, std::shared_ptr<std::atomic<bool>> stop = {}) const;

    // The manifest of a backup file; reads nothing else. Throws BackupException.
    static BackupManifest inspect(const QString& file, const BackupLimits& limits = {});
    // inspect() on a worker thread.
    static QFuture<BackupManifest> inspectLater(const QString& file);

    // Replaces the database file (with its -wal, -shm and -journal files) and the media folder with the backup's,
    // after every check has passed. The database must be closed before and reopened after. Fails with
    // BackupException for a refused backup; the live data is then as it was.
    QFuture<BackupManifest> restore(const QString& file, std::shared_ptr<std::atomic<bool>> stop = {}) const;

    // The same, run on the calling thread. `cancelled` is asked between steps until the swap begins; `progress`
    // gets the share done (0 to 1). Answers none when cancelled.
    std::optional<BackupManifest> restoreNow(const QString& file, const std::function<bool()>& cancelled = {},
                                             const std::function<void(double)>& progress = {}) const;
    // create() on the calling thread, with the same hooks; none when cancelled.
    std::optional<QString> createNow(const QString& folder, const std::function<bool()>& cancelled = {},
                                     const std::function<void(double)>& progress = {}) const;

private:
    std::shared_ptr<TvlDatabase> db_;
    QString databaseFile_;
    QString mediaDirectory_;
    std::shared_ptr<const Clock> clock_;
    BackupLimits limits_;
};

// The entry name with "\" turned into "/", checked: throws BackupException for a name that is empty, starts with
// "/", holds "..", ":", a NUL or another control character ("Refusing an unsafe entry name: ...") and for a name
// that is not the manifest, the database or a file below "media/" ("A backup should not contain ...").
QString safeEntryPath(const QString& storedName);

// Removes what backups that were killed while writing left in `folder`: the archive writer's temporary files,
// named like a backup followed by a point and six letters or digits. Nothing else is touched; answers how many
// went. create() runs it on its folder before it writes.
int removeUnfinishedBackups(const QString& folder);

// Finishes or undoes what a restore or backup interrupted by a crash left in `dataDirectory`: a swap that had
// begun is rolled back to the old data unless it had finished, and every staging folder is removed. Answers
// whether anything was found. Run it before the database is opened.
bool recoverInterruptedRestore(const QString& dataDirectory);

}  // namespace tvl
