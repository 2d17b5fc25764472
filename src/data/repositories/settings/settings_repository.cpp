/*
 * Reads and changes the single app settings row, which is found by one fixed uuid. Reads, watched
 * or one-off, all go through the same row lookup. Each setter fills a companion with just the
 * fields it changes, and all of them end in touchIn, which adds the next revision and the current
 * time before updating the row. The forms ending in In work on a connection the caller already
 * holds, while the others queue a job on the database and return a future.
 */
#include "data/repositories/settings/settings_repository.h"

#include "data/database/tables/common.h"
#include "system_tables.g.h"

namespace tvl {

namespace {

QString settingsKey() { return QString::fromLatin1(TvlDatabase::kSettingsUuid); }

AppSetting readRow(TvlDatabase& db, Connection& c) {
    return c.select(db.appSettings()).where(db.appSettings().uuid.equals(settingsKey())).getSingle();
}

}  // namespace

Watched<AppSetting> SettingsRepository::watch() const {
    TvlDatabase* db = db_.get();
    return db_->watch<AppSetting>({QString::fromLatin1(AppSettingsTable::kName)},
                                 [db](Connection& c) { return readRow(*db, c); });
}

QFuture<AppSetting> SettingsRepository::read() const {
    TvlDatabase* db = db_.get();
    return db_->run([db](Connection& c) { return readRow(*db, c); });
}

// Reads the row first because the new revision is counted from the stored one: a row at revision 7
// is written back as 8. Any revision or updatedAt the caller put in the companion is overwritten.
// The count moves even when the new value equals the old one.
void SettingsRepository::touchIn(Connection& c, AppSettingsCompanion fields) const {
    const AppSetting current = readRow(*db_, c);
    fields.revision = current.revision + 1;
    fields.updatedAt = db_->clock().nowMs();
    c.update(db_->appSettings(), db_->appSettings().uuid.equals(settingsKey()), fields);
}

// The job captures a copy of the repository, not this, so it can still run after the object it was
// called on is gone.
QFuture<void> SettingsRepository::touch(AppSettingsCompanion fields) {
    return db_->run([repo = *this, fields](Connection& c) { repo.touchIn(c, fields); });
}

AppSetting SettingsRepository::readIn(Connection& c) const { return readRow(*db_, c); }

void SettingsRepository::completeOnboardingIn(Connection& c) const {
    AppSettingsCompanion f;
    f.onboardingComplete = true;
    touchIn(c, f);
}

void SettingsRepository::setWorkspaceModeIn(Connection& c, WorkspaceMode mode) const {
    AppSettingsCompanion f;
    f.workspaceMode = mode;
    touchIn(c, f);
}

QFuture<void> SettingsRepository::completeOnboarding() {
    return db_->run([repo = *this](Connection& c) { repo.completeOnboardingIn(c); });
}

QFuture<void> SettingsRepository::reopenOnboarding() {
    return db_->run([repo = *this](Connection& c) {
        AppSettingsCompanion f;
        f.onboardingComplete = false;
        repo.touchIn(c, f);
    });
}

QFuture<void> SettingsRepository::setWorkspaceMode(WorkspaceMode mode) {
    return db_->run([repo = *this, mode](Connection& c) { repo.setWorkspaceModeIn(c, mode); });
}

QFuture<void> SettingsRepository::setThemeMode(ThemeMode mode) {
    AppSettingsCompanion f;
    f.themeMode = themeModeName(mode);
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

// The field is assigned even when scale is empty, so a call without a scale still writes to the
// row.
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

// Both fields travel in one companion, so the flag and its parameters change in the same update
// and cost one revision step, not two. The parameters are assigned on every call, so a caller that
// only flips the flag must pass them along too.
QFuture<void> SettingsRepository::setAppLock(bool enabled, std::optional<QString> kdfParams) {
    AppSettingsCompanion f;
    f.appLockEnabled = enabled;
    f.appLockKdfParams = Value<QString>(kdfParams);
    return touch(f);
}

}  // namespace tvl
