#pragma once

#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/settings/settings_providers.h"
#include "support/temp_database.h"

#include <memory>

namespace tvl::test {

// A provider scope over a database in a temporary directory, as the start-up would make it.
class AppScope {
public:
    AppScope() {
        // The scope shares the fixture's database; the fixture closes it.
        std::shared_ptr<TvlDatabase> db(&temp_.db(), [](TvlDatabase*) {});
        scope_.override(databaseProvider.overrideWithValue(db));
    }
    ProviderScope& scope() { return scope_; }
    TvlDatabase& db() { return temp_.db(); }
    SettingsRepository& settings() { return *scope_.read(settingsRepositoryProvider); }
    // Stores `text` as the theme mode exactly as given, as another version of the program might have left it.
    QFuture<void> storeThemeModeText(const QString& text) {
        return db().run([text](Connection& c) {
            c.customStatement(QStringLiteral("UPDATE app_settings SET theme_mode = ?, revision = revision + 1"),
                              {SqlValue(text)}, {QStringLiteral("app_settings")});
        });
    }
    // Waits until the settings row has arrived in the scope.
    bool settingsLoaded() {
        return waitUntil([this] { return !scope_.read(settingsProvider).isLoading(); });
    }

private:
    TempDatabase temp_;
    ProviderScope scope_;
};

}  // namespace tvl::test
