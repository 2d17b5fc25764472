#pragma once

// What the gym screens read: the gym list, one gym with its equipment, how much of the exercise library a gym's
// equipment makes possible, and the equipment catalogue the chips are made from.

#include "data/repositories/training/gym_repository.h"
#include "platform/reactive/provider_scope.h"

#include <optional>

namespace tvl {

// Live, unarchived gyms: the default first, then by name.
extern const StreamProvider<QList<Gym>> gymsProvider;
// The same gyms with their equipment counts and coverage (what the gyms page shows), from one watched job.
extern const StreamProvider<QList<GymSummary>> gymSummariesProvider;
// One gym with its live equipment; none when no gym row has the uuid.
extern const ProviderFamily<QString, StreamProvider<std::optional<GymDetail>>> gymDetailProvider;
// Worked out again whenever the gym's detail emits, that is after every tick and untick.
extern const ProviderFamily<QString, FutureProvider<GymCoverage>> gymCoverageProvider;
// Every live equipment type, by name.
extern const FutureProvider<QList<EquipmentType>> equipmentCatalogueProvider;

}  // namespace tvl
