#pragma once

#include "platform/services/scripted_platform_services.h"
#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"
#include "state/settings/settings_providers.h"
#include "support/temp_database.h"

#include <memory>

namespace tvl::test {

// A provider scope over a database in a temporary directory, as the start-up would make it, with a manual clock
// (which also stamps the database's rows) and scripted platform services in place of the desktop's.
class AppScope {
public:
    AppScope() {
        scope_.override(databaseProvider.overrideWithValue(temp_.database()));
        scope_.override(clockProvider.overrideWithValue(clock_));
        scope_.override(platformServicesProvider.overrideWithValue(services_));
    }
    ProviderScope& scope() { return scope_; }
    TvlDatabase& db() { return temp_.db(); }
    ManualClock& clock() { return *clock_; }
    ScriptedPlatformServices& services() { return *services_; }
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
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::shared_ptr<ScriptedPlatformServices> services_ = std::make_shared<ScriptedPlatformServices>();
    TempDatabase temp_{clock_};
    ProviderScope scope_;
};

}  // namespace tvl::test
