/*
 * Turns the plan repository's watch calls into streams for the screens. Each provider watches
 * planRepositoryProvider, so a new repository makes it start a new stream there.
 */
#include "state/training/plan_providers.h"

namespace tvl {

const StreamProvider<QList<WorkoutPlan>> plansProvider("plansProvider", [](Ref& ref) {
    return Stream<QList<WorkoutPlan>>::from(ref.watch(planRepositoryProvider)->watchPlans());
});

const StreamProvider<QList<PlanSummary>> planSummariesProvider("planSummariesProvider", [](Ref& ref) {
    return Stream<QList<PlanSummary>>::from(ref.watch(planRepositoryProvider)->watchPlanSummaries());
});

const ProviderFamily<QString, StreamProvider<std::optional<PlanDetail>>> planDetailProvider(
    [](const QString& planUuid) {
        // Each uuid gets its own provider, which keeps a copy of it for later builds.
        return std::make_unique<StreamProvider<std::optional<PlanDetail>>>(
            "planDetailProvider", [planUuid](Ref& ref) {
                return Stream<std::optional<PlanDetail>>::from(ref.watch(planRepositoryProvider)->watchDetail(planUuid));
            });
    });

}  // namespace tvl
