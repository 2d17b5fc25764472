#pragma once

// Installs the packaged exercise library ("assets/seed/exercise_library.json") into the user's database: muscle
// regions, muscles, movement patterns, equipment types, exercises with their aliases, muscle targets, equipment
// links and substitutions, and the research notes with their sources.
//
// An install replaces every built-in library row in one transaction and leaves user rows alone. Exercises get
// name-based identifiers of their library key, so plans, sessions and logs that point at a built-in exercise keep
// pointing at it after a reinstall; what the user set on a built-in exercise (favourite, archived, notes) is carried
// over to the new row. The data-pack row "exercise_library" marks the installed version: the same version again is
// skipped.

#include "data/database/tvl_database.h"
#include "platform/errors.h"

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <functional>
#include <optional>

namespace tvl {

// A packaged library file whose content does not have the shape its installer reads. The message names the entry
// and the key, for whoever maintains the file.
class SeedFormatError : public TvlError {
public:
    using TvlError::TvlError;
};

// A packaged library file that could not be read at all (missing, unreadable). The message is the reader's.
class SeedReadError : public TvlError {
public:
    using TvlError::TvlError;
};

// What one call of ExerciseSeedLoader::installIfNeeded did.
struct SeedInstallResult {
    bool installed = false;
    QString libraryVersion;
    // Installed: entries of "exercises"; skipped: the record count of the installed data pack.
    qint64 exerciseCount = 0;
    // Installed: entries of all "muscles" and "substitutions" lists, before de-duplication; skipped: 0.
    qint64 muscleTargetCount = 0;
    qint64 substitutionCount = 0;
    // From the start of the call to the end of the install's work (before the commit), in milliseconds of the
    // database clock's monotonic clock.
    qint64 elapsedMs = 0;
    // Skipped: "version <v> already installed"; installed: none.
    std::optional<QString> reason;

    // "Installed exercise library <v>: <n> exercises, <m> muscle targets, <s> substitutions in <ms> ms", or
    // "Exercise library not installed: <reason>".
    QString toString() const;
    bool operator==(const SeedInstallResult&) const = default;
};

class ExerciseSeedLoader {
public:
    // Reads a packaged asset by its path ("assets/seed/...") as bytes: its first `maxBytes` bytes, or all of it when
    // `maxBytes` is wholeAsset. A reader may give more than it was asked for (one that holds the asset in memory
    // gives all of it). Called on the database worker; throws when the asset cannot be read.
    using AssetReader = std::function<QByteArray(const QString& assetPath, qint64 maxBytes)>;
    static constexpr qint64 wholeAsset = -1;

    static inline const QString assetPath = QStringLiteral("assets/seed/exercise_library.json");
    static inline const QString packKey = QStringLiteral("exercise_library");

    // The reader of packaged assets below `assetRoot`: the asset "assets/x" is the file `assetRoot` + "/assets/x"
    // (a Qt resource root ":" works as well as a folder). A missing or unreadable file throws SeedReadError.
    static AssetReader fileAssetReader(QString assetRoot);

    // The name-based (version 5, DNS namespace) identifier of `name`, in lower-case 8-4-4-4-12 form.
    static QString deterministicUuid(const QString& name);

    ExerciseSeedLoader(TvlDatabase& db, AssetReader reader);

    // Reads the asset and installs it unless the same version is installed. One job on the database worker; every
    // failure reaches the future (SeedReadError for an asset that cannot be read, SeedFormatError for malformed
    // JSON or content, SqlError from the database), and a failed install leaves the library and its data-pack row
    // as they were.
    QFuture<SeedInstallResult> installIfNeeded();

    // The same work, run on `c` by a caller that is already on the database worker.
    SeedInstallResult installIfNeeded(Connection& c);

private:
    TvlDatabase& db_;
    AssetReader reader_;
};

}  // namespace tvl
