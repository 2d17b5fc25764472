#pragma once

// A provider scope over a temporary database for the diary's screens and providers: a manual clock at noon of a
// fixed local day, scripted platform services, optionally an attached food library, and helpers that make the
// primary profile and own foods.

#include "data/database/tables/common.h"
#include "data/nutrition/own_foods.h"
#include "platform/services/scripted_platform_services.h"
#include "state/database/database_providers.h"
#include "state/nutrition/nutrition_providers.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"
#include "support/local_time.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tvl::test {

class NutritionScope {
public:
    explicit NutritionScope(std::optional<QString> libraryPath = std::nullopt)
        : clock_(std::make_shared<ManualClock>(localTime(2026, 3, 14, 12, 0).toMSecsSinceEpoch())),
          temp_(std::move(libraryPath), clock_) {
        scope_.override(databaseProvider.overrideWithValue(temp_.database()));
        scope_.override(clockProvider.overrideWithValue(clock_));
        scope_.override(platformServicesProvider.overrideWithValue(services_));
    }

    ProviderScope& scope() { return scope_; }
    TempDatabase& temp() { return temp_; }
    TvlDatabase& db() { return temp_.db(); }
    ManualClock& clock() { return *clock_; }
    ScriptedPlatformServices& services() { return *services_; }
    NutritionActions& actions() { return *scope_.read(nutritionActionsProvider); }
    NutritionRepository& repo() { return *scope_.read(nutritionRepositoryProvider); }

    // Creates the primary profile and waits until the scope has it.
    QString createProfile(UnitSystemValue units = UnitSystemValue::metric) {
        CreateProfileRequest request;
        request.displayName = QStringLiteral("Alex");
        request.unitSystem = units;
        const QString uuid = await(scope_.read(profileRepositoryProvider)->createProfile(request));
        EXPECT_TRUE(waitUntil([&] { return scope_.read(primaryProfileUuidProvider) == uuid; }));
        EXPECT_TRUE(waitUntil([&] { return scope_.read(unitSystemProvider) == (units == UnitSystemValue::metric
                                                                                  ? UnitSystem::metric
                                                                                  : UnitSystem::usCustomary); }));
        return uuid;
    }
    // An own food that search finds by its name.
    QString searchableFood(const QString& name, const QList<std::pair<QString, double>>& amounts) {
        const QString uuid = addFood(temp_, name, amounts);
        execute(temp_, QStringLiteral("UPDATE foods SET search_text = ? WHERE uuid = ?"),
                {SqlValue(normaliseForSearch(name)), SqlValue(uuid)});
        return uuid;
    }
    // Waits until the primary profile has been read (and found missing).
    bool noProfile() {
        return waitUntil([&] { return scope_.read(primaryProfileProvider).hasData(); }) &&
               !scope_.read(primaryProfileProvider).value();
    }

    // The diary day once it holds `items` entries.
    const DiaryDay& dayWith(int items) {
        EXPECT_TRUE(waitUntil([&] {
            const auto& v = scope_.read(diaryDayProvider);
            return v.hasData() && v.value() && v.value()->items.size() == items;
        })) << "the diary day never held " << items << " entries";
        static const DiaryDay none;
        const auto& v = scope_.read(diaryDayProvider);
        return v.hasData() && v.value() ? *v.value() : none;
    }

private:
    std::shared_ptr<ManualClock> clock_;
    std::shared_ptr<ScriptedPlatformServices> services_ = std::make_shared<ScriptedPlatformServices>();
    TempDatabase temp_;
    ProviderScope scope_;
};

}  // namespace tvl::test
