/*
 * Builds the training repositories, all in the same way: the watched database and a source of
 * random uuids go into a new repository held by a shared pointer. Code that still holds a
 * repository after a rebuild goes on using the old database, so it has to read the provider again
 * to reach the current one. The media repository also takes a function that fetches the attachment
 * store.
 */
#include "state/training/training_providers.h"

#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/settings/settings_providers.h"

namespace tvl {

const Provider<std::shared_ptr<WorkoutRepository>> workoutRepositoryProvider("workoutRepositoryProvider", [](Ref& ref) {
    std::shared_ptr<TvlDatabase> db = ref.watch(databaseProvider);
    return std::make_shared<WorkoutRepository>(db, randomUuids());
});

const Provider<std::shared_ptr<PlanRepository>> planRepositoryProvider("planRepositoryProvider", [](Ref& ref) {
    std::shared_ptr<TvlDatabase> db = ref.watch(databaseProvider);
    return std::make_shared<PlanRepository>(db, randomUuids());
});

const Provider<std::shared_ptr<ExerciseRepository>> exerciseRepositoryProvider(
    "exerciseRepositoryProvider", [](Ref& ref) {
        std::shared_ptr<TvlDatabase> db = ref.watch(databaseProvider);
        return std::make_shared<ExerciseRepository>(db, randomUuids());
    });

const Provider<std::shared_ptr<GymRepository>> gymRepositoryProvider("gymRepositoryProvider", [](Ref& ref) {
    std::shared_ptr<TvlDatabase> db = ref.watch(databaseProvider);
    return std::make_shared<GymRepository>(db, randomUuids());
});

const Provider<std::shared_ptr<WorkoutMediaRepository>> workoutMediaRepositoryProvider(
    "workoutMediaRepositoryProvider", [](Ref& ref) {
        std::shared_ptr<TvlDatabase> db = ref.watch(databaseProvider);
        // The scope outlives every provider in it; read, not watch, so a new store does not make a new repository.
        ProviderScope* scope = &ref.scope();
        // Captures the scope and not the builder's ref, because the function is called after this
        // builder has returned.
        AttachmentStoreReader store = [scope] { return scope->read(attachmentStoreProvider); };
        return std::make_shared<WorkoutMediaRepository>(db, randomUuids(), std::move(store));
    });

}  // namespace tvl
