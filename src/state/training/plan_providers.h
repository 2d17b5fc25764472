#pragma once

// What every plan screen reads: the watched list of plans and the watched detail of one plan. The plan repository
// itself is planRepositoryProvider (training_providers.h).

#include "data/repositories/training/plan_repository.h"
#include "platform/reactive/provider_scope.h"
#include "state/training/training_providers.h"

#include <optional>

namespace tvl {

// The live plans, active ones first, then by name.
extern const StreamProvider<QList<WorkoutPlan>> plansProvider;
// The same plans with their day counts (what the plans page shows), from one watched job.
extern const StreamProvider<QList<PlanSummary>> planSummariesProvider;
// One plan with its days, exercises and sets; none when the plan does not exist.
extern const ProviderFamily<QString, StreamProvider<std::optional<PlanDetail>>> planDetailProvider;

}  // namespace tvl
