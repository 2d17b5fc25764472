#pragma once

// The repositories of the training side. Each one watches the database provider, so a new database gives new
// repositories; each repository keeps its database alive for as long as it lives itself.

#include "data/repositories/training/exercise_repository.h"
#include "data/repositories/training/gym_repository.h"
#include "data/repositories/training/plan_repository.h"
#include "data/repositories/training/workout_media_repository.h"
#include "data/repositories/training/workout_repository.h"
#include "platform/reactive/provider_scope.h"

#include <memory>

namespace tvl {

extern const Provider<std::shared_ptr<WorkoutRepository>> workoutRepositoryProvider;
extern const Provider<std::shared_ptr<PlanRepository>> planRepositoryProvider;
extern const Provider<std::shared_ptr<ExerciseRepository>> exerciseRepositoryProvider;
extern const Provider<std::shared_ptr<GymRepository>> gymRepositoryProvider;
// Asks attachmentStoreProvider for the store at every photo operation, so a store that appears later is used.
extern const Provider<std::shared_ptr<WorkoutMediaRepository>> workoutMediaRepositoryProvider;

}  // namespace tvl
