#pragma once

#include "platform/clock/clock.h"
#include "platform/sql/sql_database.h"
#include "tvl_database.g.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;

namespace tvl {

class FoodSearchCache;

// Why the database could not be opened. The start-up page words its advice by it.
enum class DatabaseProblem {
    unknown,
    notADatabase,    // the file is not an SQLite database, or one of another program
    damaged,         // SQLite reports corruption, the quick check fails, or tables of its version are missing
    damagedPage,     // opened, but a later read met a damaged page
    newerVersion,    // recorded by a newer version of the program
    readOnlyFile,    // the file may be read but not written
    readOnlyFolder,  // the folder cannot be created or written (SQLite keeps its journal files beside the file)
    pathIsFolder,    // a folder stands where the file should be
    diskFull,
};

// The failure of an open. The file was left as it was: every check that can refuse it runs before the open's first
// write. `path` is the database file, or the folder when the folder is the problem.
class DatabaseOpenError : public TvlError {
public:
    DatabaseOpenError(DatabaseProblem problem, const QString& message, QString path)
        : TvlError(message), problem_(problem), path_(std::move(path)) {}
    DatabaseProblem problem() const noexcept { return problem_; }
    const QString& path() const noexcept { return path_; }

private:
    DatabaseProblem problem_;
    QString path_;
};

// The program's one database: "tarvolin.sqlite" in the application-support directory, opened on the first
// statement on its own worker thread, created at or upgraded to the current schema version before any other
// statement runs. Construct it on the UI thread; it touches no disk until the first job. Its owners hold it in a
// std::shared_ptr; the last may let go on any thread, the worker included (see SqlDatabase). Its folder and every
// file in it (the database, its -wal and -shm files, the media folder, the food library) are the owner's alone:
// folders 0700, files 0600, tightened at every open. A failed open throws DatabaseOpenError to every job.
class TvlDatabase final : public SqlDatabase, public GeneratedTvlDatabase {
public:
    static constexpr int kSchemaVersion = 15;
    static constexpr const char* kFileName = "tarvolin.sqlite";
    static constexpr const char* kSettingsUuid = "00000000-0000-4000-8000-000000000001";
    // The partial unique index that allows at most one live primary profile.
    static constexpr const char* kOnePrimaryProfileIndex = "idx_user_profiles_one_primary";

    struct Options {
        std::optional<QString> foodLibraryPath;
        // The directory that holds the database file; empty means the platform's application-support directory.
        QString directory;
        // Runs on the worker right after the file is opened, before anything is read from it. Tests bound the
        // file's size here (PRAGMA max_page_count) to stand in for a full disk.
        std::function<void(Connection&)> configureConnection = {};
        // Where every time stamp written to the file comes from; none means the system clock.
        std::shared_ptr<const Clock> clock = {};
        // Writes an empty database file at the current version, made ahead by createSchema (see
        // schema_template.h), into the device it is given: a new file, open for writing at its start. A new file
        // starts as such a copy instead of running the create, which costs tens of milliseconds at a first start;
        // none, or false (whatever was written is then discarded), means the create runs.
        std::function<bool(QIODevice& out)> schemaTemplate = {};
        // Called once, on the worker, when a statement after the open meets a damaged page (SQLITE_CORRUPT): the
        // error says so with the file's path. What the program shows from then on would be incomplete.
        std::function<void(const DatabaseOpenError&)> onDamage = {};
    };

    explicit TvlDatabase(Options options);
    explicit TvlDatabase(std::optional<QString> foodLibraryPath = std::nullopt);
    ~TvlDatabase() override;

    int schemaVersion() const { return kSchemaVersion; }
    // The clock of every time stamp this database writes. Safe to read from any thread.
    const Clock& clock() const { return *clock_; }

    // The upgrade steps a file recorded at `from` gets, in the order they run, each named by the version bound it
    // is guarded by (a step for bound N runs when `from` is below N). Empty for the current version and above.
    static QList<int> upgradeStepsFrom(int from);
    // Creates every table, full-text index, trigger and index of the current version on `c`, a file that has none.
    // The caller records the version (PRAGMA user_version) in the same transaction.
    void createSchema(Connection& c) const;
    const std::optional<QString>& foodLibraryPath() const { return options_.foodLibraryPath; }
    // True once the open-time set-up attached the food library and its probe answered.
    bool libraryAttached() const { return libraryAttached_.load(); }
    // What food search keeps between searches. Worker-only: touch it inside a job.
    FoodSearchCache& foodSearchCache() const { return *foodSearchCache_; }

    // The directory of the database file, created owner-only with any missing parents.
    QString databaseDirectory() const;
    // databaseDirectory() joined with "tarvolin.sqlite".
    QString databaseFile() const;

protected:
    std::unique_ptr<Connection> openConnection() override;

private:
    void keepFilesPrivate() const;
    // Refuses a file whose length is below what its header says, before SQLite reads it as a shorter database.
    static void checkLength(const QString& file);
    // The folder the options ask for, not yet created; empty when the platform has none.
    QString requestedDirectory() const;
    std::unique_ptr<Connection> openChecked(const QString& file);
    // Reads the recorded version and refuses the file when it cannot be used, before anything is written to it.
    std::optional<int> checkBeforeWriting(Connection& c, const QString& file);
    // Writes the schema template into `file`, a new empty file with no journal beside it. True when the file now
    // holds the template; false leaves the file as it was, for the create to make.
    bool startFromTemplate(const QString& file) const;
    void onUpgrade(Connection& c, int from);
    void applyUpgradeStep(Connection& c, int bound);
    static void createFullTextSearch(Connection& c);
    static void createIndexes(Connection& c);
    void copyFavouriteFoods(Connection& c);
    void beforeOpen(Connection& c);
    void attachFoodLibrary(Connection& c);

    Options options_;
    std::shared_ptr<const Clock> clock_;
    std::atomic<bool> libraryAttached_{false};
    std::atomic<bool> damageReported_{false};
    std::unique_ptr<FoodSearchCache> foodSearchCache_;
};

// Renames the two built-in upper-arm measurements and gives every profile the disabled "Under bust" measurement
// it lacks, stamped `now`. Part of the upgrade from files older than version 10.
void runMeasurementBackfill(Connection& c, qint64 now);

}  // namespace tvl
