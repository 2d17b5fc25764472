#include "state/training/workout_history_providers.h"

#include "state/profile/profile_providers.h"
#include "state/training/training_providers.h"

namespace tvl {

const StreamProvider<QList<WorkoutSession>> workoutHistoryProvider("workoutHistoryProvider", [](Ref& ref) {
    using S = Stream<QList<WorkoutSession>>;
    // The uuid alone, so that editing the profile does not restart the query; only another primary profile does.
    const std::optional<QString> profile = ref.watch(primaryProfileUuidProvider);
    if (!profile) return S::just({});
    return S::from(ref.watch(workoutRepositoryProvider)->watchHistory(*profile));
});

}  // namespace tvl
