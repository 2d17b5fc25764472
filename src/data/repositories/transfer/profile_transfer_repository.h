#pragma once

// Moves one person's records between copies of the program. The read side builds a profile package from a user
// profile and the chosen categories; the import side compares a package with what is already here for one target
// profile (preview, which writes nothing) and merges the chosen categories in one transaction (apply).
//
// What an import may touch: the target profile's own rows, and the shared foods and recipes. A record's uuid from
// the package is used only when it is a well-formed uuid that names no row here but the records the import matched
// (or a deleted row of the target profile's own); otherwise the record is written under a new uuid, so a package
// can never take over another profile's rows or packaged rows. When the target is not the primary profile (a
// coach's client), foods and recipes here are never replaced: a record that is here is skipped or added as a copy.
//
// Thread: the methods are called on the UI thread and run their SQL as one job each on the database worker; the
// `…On` building blocks run on a connection the caller holds.

#include "data/repositories/profile/profile_repository.h"
#include "data/transfer/profile_package.h"

#include <QFuture>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <map>
#include <memory>

namespace tvl {

class Connection;
class TvlDatabase;

// What an import does with a record that is already here.
enum class ImportStrategy { keepMine, takeTheirs, importCopy };

// "Keep mine", "Take theirs", "Import a copy".
QString importStrategyLabel(ImportStrategy strategy);
// "ImportStrategy." and the value's name.
QString importStrategyText(ImportStrategy strategy);
// Whether a copy of a record that is here may be imported: every category but the profile and measurements.
bool categoryCopyAllowed(ImportCategory category);

struct ImportPlan {
    QString profileUuid;
    // One entry per category to import; a category without one is not touched.
    std::map<ImportCategory, ImportStrategy> strategies;
};

struct CategoryPreview {
    ImportCategory category = ImportCategory::profile;
    qsizetype inFile = 0;
    qsizetype alreadyHere = 0;  // the record's uuid is here
    qsizetype lookSame = 0;     // its uuid is not, its natural key is
    QStringList examples;       // labels of the first new records, at most five, in package order
    bool copyAllowed = false;

    qsizetype newRecords() const { return inFile - alreadyHere - lookSame; }
    bool operator==(const CategoryPreview&) const = default;
};

struct ImportPreview {
    PackageProfile profile;
    QDateTime generatedAt;
    QList<CategoryPreview> categories;  // one per section of the package, in category order
    QStringList unreadSections;

    qsizetype totalRecords() const;
    bool carriesHealthInformation() const;
};

struct CategoryOutcome {
    ImportCategory category = ImportCategory::profile;
    qsizetype imported = 0;
    qsizetype replaced = 0;
    qsizetype skipped = 0;
    QStringList notes;  // without repeats, sorted by character code

    bool operator==(const CategoryOutcome&) const = default;
};

struct ImportResult {
    QList<CategoryOutcome> outcomes;  // one per category of the plan, in category order

    qsizetype imported() const;
    qsizetype replaced() const;
    qsizetype skipped() const;
};

// Shared with a running build or import: how far it got, and the wish to stop it. An import asked to stop before
// it finished rolls back and fails with ImportCancelled; a build stops reading and fails the same way.
struct TransferProgress {
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> stop{false};
};

class ImportCancelled : public TvlError {
public:
    ImportCancelled() : TvlError(QStringLiteral("The import was cancelled. Nothing was changed.")) {}
};

class ProfileTransferRepository {
public:
    explicit ProfileTransferRepository(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids = randomUuids())
        : db_(std::move(db)), uuids_(std::move(uuids)) {}

    // The package of `profileUuid` with the chosen categories (the profile itself is always in it); fails with the
    // database's error when there is no such profile. Held behind a pointer, as preview and apply take it: the
    // future's result, and every step the package passes through after it (encoding, writing), share the one
    // payload instead of copying up to 200,000 records.
    QFuture<std::shared_ptr<const ProfilePayload>> buildPackage(QString profileUuid, QSet<ImportCategory> categories,
                                         std::shared_ptr<TransferProgress> progress = nullptr) const;
    // What the package would do for `profileUuid`; reads only.
    QFuture<ImportPreview> preview(std::shared_ptr<const ProfilePayload> payload, QString profileUuid,
                                   QStringList unreadSections) const;
    // Merges the categories of the plan in one transaction: every one of them or, on any failure, nothing.
    QFuture<ImportResult> apply(std::shared_ptr<const ProfilePayload> payload, ImportPlan plan,
                                std::shared_ptr<TransferProgress> progress = nullptr) const;

    static ProfilePayload buildPackageOn(Connection& c, const TvlDatabase& db, const QString& profileUuid,
                                         const QSet<ImportCategory>& categories, TransferProgress* progress = nullptr);
    static ImportPreview previewOn(Connection& c, const TvlDatabase& db, const ProfilePayload& payload,
                                   const QString& profileUuid,
                                   const QStringList& unreadSections);
    // Runs inside the caller's transaction.
    static ImportResult applyOn(Connection& c, const TvlDatabase& db, const UuidGenerator& uuids,
                                const ProfilePayload& payload, const ImportPlan& plan,
                                TransferProgress* progress = nullptr);
    // The records of one category as a package carries them; `keysOnly` reads uuids and natural keys alone.
    static QList<PackageRecord> readCategoryOn(Connection& c, const TvlDatabase& db, ImportCategory category,
                                               const QString& profileUuid, bool keysOnly = false);

    // The folding names are matched by on both sides: surrounding white space removed, fully lower-cased.
    static QString foldName(const QString& name);
    // A label's short number: 72 for 72.0, 72.3 for 72.25.
    static QString trimNumber(double value);

    // The uuid of the profile that holds a client's imported records, stamping the client's last import. The
    // linked profile while it is live; otherwise a new profile (not primary) named after the client, with the
    // client's birth date, made and linked in one transaction. A StateError when no client row has the uuid.
    QFuture<QString> ensureClientProfile(QString clientUuid) const;

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
