#include "state/training/training_providers.h"

#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/settings/settings_providers.h"

namespace tvl {

const Provider<std::shared_ptr<WorkoutRepository>> workoutRepositoryProvider("workoutRepositoryProvider", [](Ref& ref) {
    std::shared_ptr<TvlDatabase> db = ref.watch(databaseProvider);
    return owningWith<WorkoutRepository>(db, *db, randomUuids());
});

const Provider<std::shared_ptr<PlanRepository>> planRepositoryProvider("planRepositoryProvider", [](Ref& ref) {
    std::shared_ptr<TvlDatabase> db = ref.watch(databaseProvider);
    return owningWith<PlanRepository>(db, *db, randomUuids());
});

const Provider<std::shared_ptr<ExerciseRepository>> exerciseRepositoryProvider(
    "exerciseRepositoryProvider", [](Ref& ref) {
        std::shared_ptr<TvlDatabase> db = ref.watch(databaseProvider);
        return owningWith<ExerciseRepository>(db, *db, randomUuids());
    });

const Provider<std::shared_ptr<GymRepository>> gymRepositoryProvider("gymRepositoryProvider", [](Ref& ref) {
    std::shared_ptr<TvlDatabase> db = ref.watch(databaseProvider);
    return owningWith<GymRepository>(db, *db, randomUuids());
});

const Provider<std::shared_ptr<WorkoutMediaRepository>> workoutMediaRepositoryProvider(
    "workoutMediaRepositoryProvider", [](Ref& ref) {
        std::shared_ptr<TvlDatabase> db = ref.watch(databaseProvider);
        // The scope outlives every provider in it; read, not watch, so a new store does not make a new repository.
        ProviderScope* scope = &ref.scope();
        AttachmentStoreReader store = [scope] { return scope->read(attachmentStoreProvider); };
        return owningWith<WorkoutMediaRepository>(db, *db, randomUuids(), std::move(store));
    });

}  // namespace tvl
