/*
 * Reads and changes the single settings row through jobs on the database. A setter fills an
 * AppSettingsCompanion with its own fields and passes it to touch, which adds the revision and the
 * time inside the job and then updates the row. The read, the watch and the write find that row by
 * the same fixed uuid. Setters return the future of touch unchanged, so a failed write reaches the
 * caller through it.
 */
#include "data/repositories/settings_repository.h"

#include "data/database/tables/common.h"

namespace tvl {

namespace {

QString settingsKey() { return QString::fromLatin1(TvlDatabase::kSettingsUuid); }

AppSetting readRow(TvlDatabase& db, Connection& c) {
    return c.select(db.appSettings()).where(db.appSettings().uuid.equals(settingsKey())).getSingle();
}

}  // namespace

Watched<AppSetting> SettingsRepository::watch() const {
    TvlDatabase* db = &db_;
    return db_.watch<AppSetting>({QString::fromLatin1(AppSettingsTable::kName)},
                                 [db](Connection& c) { return readRow(*db, c); });
}

QFuture<AppSetting> SettingsRepository::read() const {
    TvlDatabase* db = &db_;
    return db_.run([db](Connection& c) { return readRow(*db, c); });
}

QFuture<void> SettingsRepository::touch(AppSettingsCompanion fields) {
    TvlDatabase* db = &db_;
    // The job owns a copy of the fields, and `mutable` lets it add to that copy. The row is read
    // first, so when it is missing the job fails before the update is reached.
    return db_.run([db, fields](Connection& c) mutable {
        const AppSetting current = readRow(*db, c);
        // Read and raised within one job: with a stored revision of 7, two setters queued together
        // give 8 and then 9, not 8 twice.
        fields.revision = current.revision + 1;
        fields.updatedAt = nowMs();
        c.update(db->appSettings(), db->appSettings().uuid.equals(settingsKey()), fields);
    });
}

QFuture<void> SettingsRepository::completeOnboarding() {
    AppSettingsCompanion f;
    f.onboardingComplete = true;
    return touch(f);
}

QFuture<void> SettingsRepository::setWorkspaceMode(WorkspaceMode mode) {
    AppSettingsCompanion f;
    f.workspaceMode = mode;
    return touch(f);
}

QFuture<void> SettingsRepository::setThemeMode(const QString& mode) {
    AppSettingsCompanion f;
    f.themeMode = mode;
    return touch(f);
}

QFuture<void> SettingsRepository::setThemeName(const QString& id) {
    AppSettingsCompanion f;
    f.themeName = id;
    return touch(f);
}

QFuture<void> SettingsRepository::setExperienceMode(const QString& key) {
    AppSettingsCompanion f;
    f.experienceMode = key;
    return touch(f);
}

QFuture<void> SettingsRepository::setTextScaleOverride(std::optional<double> scale) {
    AppSettingsCompanion f;
    f.textScaleOverride = Value<double>(scale);
    return touch(f);
}

QFuture<void> SettingsRepository::setChartPalette(const QString& key) {
    AppSettingsCompanion f;
    f.chartPalette = key;
    return touch(f);
}

QFuture<void> SettingsRepository::setAlwaysShowFocus(bool on) {
    AppSettingsCompanion f;
    f.alwaysShowFocus = on;
    return touch(f);
}

QFuture<void> SettingsRepository::setHighContrast(bool on) {
    AppSettingsCompanion f;
    f.highContrast = on;
    return touch(f);
}

QFuture<void> SettingsRepository::setReduceMotion(bool on) {
    AppSettingsCompanion f;
    f.reduceMotion = on;
    return touch(f);
}

QFuture<void> SettingsRepository::setAppLockTimeout(qint64 seconds) {
    AppSettingsCompanion f;
    f.appLockTimeoutSeconds = seconds;
    return touch(f);
}

QFuture<void> SettingsRepository::setAppLock(bool enabled, std::optional<QString> kdfParams) {
    AppSettingsCompanion f;
    // Both fields travel in one companion, so they change in a single update and the revision
    // rises by one, not two.
    f.appLockEnabled = enabled;
    f.appLockKdfParams = Value<QString>(kdfParams);
    return touch(f);
}

}  // namespace tvl
