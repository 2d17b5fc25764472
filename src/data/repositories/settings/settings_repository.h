#pragma once

// The only reader and writer of the one settings row. Every setter writes its own columns, raises `revision` by
// one and stamps `updated_at`; no value is checked here, the readers map unknown texts to their defaults.

#include "core/theme/theme_mode.h"
#include "data/database/tvl_database.h"
#include "system_tables.g.h"

#include <QFuture>

#include <optional>

namespace tvl {

class SettingsRepository {
public:
    explicit SettingsRepository(std::shared_ptr<TvlDatabase> db) : db_(std::move(db)) {}

    // The settings row now and after every write to `app_settings`; an error when the row cannot be read.
    Watched<AppSetting> watch() const;
    // The row once; fails when it is missing.
    QFuture<AppSetting> read() const;

    QFuture<void> completeOnboarding();
    // Marks onboarding as not done, so that it shows again: for a file whose onboarding is done but which holds no
    // profile.
    QFuture<void> reopenOnboarding();
    QFuture<void> setWorkspaceMode(WorkspaceMode mode);
    QFuture<void> setThemeMode(ThemeMode mode);
    QFuture<void> setThemeName(const QString& id);
    QFuture<void> setExperienceMode(const QString& key);
    QFuture<void> setTextScaleOverride(std::optional<double> scale);
    QFuture<void> setChartPalette(const QString& key);
    QFuture<void> setAlwaysShowFocus(bool on);
    QFuture<void> setHighContrast(bool on);
    QFuture<void> setReduceMotion(bool on);
    QFuture<void> setAppLockTimeout(qint64 seconds);
    QFuture<void> setAppLock(bool enabled, std::optional<QString> kdfParams);

    const std::shared_ptr<TvlDatabase>& database() const { return db_; }

    // The same writes inside a job that is already running (so that a caller's transaction can hold them).
    void completeOnboardingIn(Connection& c) const;
    void setWorkspaceModeIn(Connection& c, WorkspaceMode mode) const;
    AppSetting readIn(Connection& c) const;

private:
    // The single write path: reads the revision and writes the given fields with revision + 1 and updated_at now.
    // Both statements run in one job on the database's worker, so overlapping setters each raise the revision by
    // exactly one.
    QFuture<void> touch(AppSettingsCompanion fields);
    void touchIn(Connection& c, AppSettingsCompanion fields) const;

    std::shared_ptr<TvlDatabase> db_;
};

}  // namespace tvl
