#pragma once

// The profile and health repositories and the primary profile's streams.

#include "data/repositories/health/health_repository.h"
#include "data/repositories/profile/profile_repository.h"
#include "domain/units/units.h"
#include "platform/reactive/provider_scope.h"
#include "profile_tables.g.h"

#include <memory>

namespace tvl {

extern const Provider<std::shared_ptr<ProfileRepository>> profileRepositoryProvider;
extern const Provider<std::shared_ptr<HealthRepository>> healthRepositoryProvider;
extern const StreamProvider<std::optional<UserProfile>> primaryProfileProvider;
// The primary profile's uuid; none while it loads, when there is none and when reading it failed.
extern const Provider<std::optional<QString>> primaryProfileUuidProvider;
extern const StreamProvider<QList<HealthEntry>> profileHealthEntriesProvider;
extern const StreamProvider<QMap<QString, MedicationSchedule>> profileMedicationSchedulesProvider;
extern const StreamProvider<QList<DashboardMedication>> dashboardMedicationsProvider;
// The primary profile's unit system: US customary when the profile says so, metric otherwise and without one.
extern const Provider<UnitSystem> unitSystemProvider;

}  // namespace tvl
