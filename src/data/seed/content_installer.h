#pragma once

// Installs the content packaged with the program (the libraries that ship as files) into the database at every
// start, strictly one after the other: the exercise library first, then the libraries added as further steps. Each
// library's own loader skips work already done, so a start with everything installed is quick.
//
// A library that cannot be installed (its file missing or broken, the disk full) does not stop the program: its
// install rolls back, the version installed before stays in use, its data-pack row is not written, so the next start
// tries again, and the report says what failed.

#include "data/database/tvl_database.h"
#include "data/seed/exercise_seed_loader.h"

#include <QFuture>
#include <QStringList>

#include <functional>
#include <optional>

namespace tvl {

// Why a packaged library was not installed.
enum class ContentProblem {
    unreadable,  // the packaged file is missing or cannot be read
    malformed,   // the packaged file is not the library its installer reads
    diskFull,
    database,    // any other failure of the database
};

struct ContentInstallFailure {
    QString library;  // "Exercise library"
    ContentProblem problem = ContentProblem::database;
    QString detail;  // the failure's own message
    // The version of the library that stays installed; none when no version of it is installed.
    std::optional<QString> installedVersion;

    // "<library> not installed: <detail>".
    QString toString() const;
    bool operator==(const ContentInstallFailure&) const = default;
};

struct ContentInstallReport {
    // What the exercise-library installer did; none when it failed.
    std::optional<SeedInstallResult> exercise;
    // The library whose install failed; the libraries after it were not tried.
    std::optional<ContentInstallFailure> failure;
    QStringList results;  // one result text per library tried, in install order, the failed one's included
    qint64 elapsedMs = 0;

    // "Content install in <ms> ms", then each library's result text on its own line after two blanks.
    QString toString() const;
    bool operator==(const ContentInstallReport&) const = default;
};

class ContentInstaller {
public:
    // One further library's install: runs on the database worker and returns its result text; throws as the
    // exercise library's installer does.
    struct Step {
        QString library;
        QString packKey;
        std::function<QString(TvlDatabase&, Connection&)> install;
    };

    // Reads the packaged assets with `reader` (see ExerciseSeedLoader::fileAssetReader).
    ContentInstaller(TvlDatabase& db, ExerciseSeedLoader::AssetReader reader);
    // Reads the packaged assets below `assetRoot`.
    ContentInstaller(TvlDatabase& db, const QString& assetRoot);

    // Runs every packaged library's install in order, all in one job on the database worker. A library's failure
    // ends the run and is reported in the result, not thrown; only a database that cannot be opened fails the
    // future.
    QFuture<ContentInstallReport> installAll();

private:
    TvlDatabase& db_;
    ExerciseSeedLoader::AssetReader reader_;
    QList<Step> steps_;
};

}  // namespace tvl
