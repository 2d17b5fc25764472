#pragma once

#include "platform/sql/sql_database.h"
#include "tvl_database.g.h"

#include <atomic>
#include <optional>

namespace tvl {

// The program's one database: "tarvolin.sqlite" in the application-support directory, opened on the first
// statement on its own worker thread, created at or upgraded to the current schema version before any other
// statement runs. Construct it on the UI thread; it touches no disk until the first job. Its folder and every
// file in it (the database, its -wal and -shm files, the media folder, the food library) are the owner's alone:
// folders 0700, files 0600, tightened at every open.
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
    };

    explicit TvlDatabase(Options options);
    explicit TvlDatabase(std::optional<QString> foodLibraryPath = std::nullopt);
    ~TvlDatabase() override;

    int schemaVersion() const { return kSchemaVersion; }

    // The upgrade steps a file recorded at `from` gets, in the order they run, each named by the version bound it
    // is guarded by (a step for bound N runs when `from` is below N). Empty for the current version and above.
    static QList<int> upgradeStepsFrom(int from);
    const std::optional<QString>& foodLibraryPath() const { return options_.foodLibraryPath; }
    // True once the open-time set-up attached the food library and its probe answered.
    bool libraryAttached() const { return libraryAttached_.load(); }

    // The directory of the database file, created owner-only with any missing parents.
    QString databaseDirectory() const;
    // databaseDirectory() joined with "tarvolin.sqlite".
    QString databaseFile() const;

protected:
    std::unique_ptr<Connection> openConnection() override;

private:
    void keepFilesPrivate() const;
    void onCreate(Connection& c);
    void onUpgrade(Connection& c, int from);
    void applyUpgradeStep(Connection& c, int bound);
    void createFullTextSearch(Connection& c);
    void createIndexes(Connection& c);
    void copyFavouriteFoods(Connection& c);
    void beforeOpen(Connection& c);
    void attachFoodLibrary(Connection& c);

    Options options_;
    std::atomic<bool> libraryAttached_{false};
};

// Renames the two built-in upper-arm measurements and gives every profile the disabled "Under bust" measurement
// it lacks. Part of the upgrade from files older than version 10.
void runMeasurementBackfill(Connection& c);

}  // namespace tvl
