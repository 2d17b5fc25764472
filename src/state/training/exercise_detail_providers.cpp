/*
 * Serves one exercise by uuid in two layers: a stream of its row, and a detail loaded once per
 * change of that row. The detail depends on the row provider only as a trigger and takes its
 * content from the repository.
 */
#include "state/training/exercise_detail_providers.h"

#include "state/training/training_providers.h"

namespace tvl {

const ProviderFamily<QString, StreamProvider<std::optional<Exercise>>> exerciseRowProvider([](const QString& uuid) {
    // The uuid is captured by value because the inner function runs after the factory's reference
    // may have ended.
    return std::make_unique<StreamProvider<std::optional<Exercise>>>("exerciseRowProvider", [uuid](Ref& ref) {
        return Stream<std::optional<Exercise>>::from(ref.watch(exerciseRepositoryProvider)->watchExercise(uuid));
    });
});

const ProviderFamily<QString, FutureProvider<std::optional<ExerciseDetail>>> exerciseDetailProvider(
    [](const QString& uuid) {
        return std::make_unique<FutureProvider<std::optional<ExerciseDetail>>>(
            "exerciseDetailProvider", [uuid](Ref& ref) {
                // Watched only so that every change of the row loads the detail again.
                ref.watch(exerciseRowProvider(uuid));
                return ref.watch(exerciseRepositoryProvider)->detail(uuid);
            });
    });

}  // namespace tvl
