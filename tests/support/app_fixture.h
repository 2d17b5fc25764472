#pragma once

#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"
#include "state/settings/settings_providers.h"
#include "support/temp_database.h"

#include <memory>

namespace tvl::test {

// A provider scope over a database in a temporary directory, as the start-up would make it, with a manual clock
// (which also stamps the database's rows).
class AppScope {
public:
    AppScope() {
        scope_.override(databaseProvider.overrideWithValue(temp_.database()));
        scope_.override(clockProvider.overrideWithValue(clock_));
    }
    ProviderScope& scope() { return scope_; }
    TvlDatabase& db() { return temp_.db(); }
    ManualClock& clock() { return *clock_; }
    SettingsRepository& settings() { return *scope_.read(settingsRepositoryProvider); }
    // Waits until the settings row has arrived in the scope.
    bool settingsLoaded() {
        return waitUntil([this] { return !scope_.read(settingsProvider).isLoading(); });
    }

private:
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    TempDatabase temp_{clock_};
    ProviderScope scope_;
};

}  // namespace tvl::test
