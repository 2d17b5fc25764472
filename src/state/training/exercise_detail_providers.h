#pragma once

// One exercise as its detail page reads it: the row, followed as it changes, and everything the page shows about
// it, read again whenever the row changes (a favourite toggle reloads the whole detail).
//
// Thread: the UI thread, like every provider.

#include "data/repositories/training/exercise_repository.h"
#include "platform/reactive/provider_scope.h"

#include <optional>

namespace tvl {

// The exercise row with that uuid whatever its state, or none.
extern const ProviderFamily<QString, StreamProvider<std::optional<Exercise>>> exerciseRowProvider;
// The live exercise with its aliases, muscles, equipment, substitutions and research notes, or none.
extern const ProviderFamily<QString, FutureProvider<std::optional<ExerciseDetail>>> exerciseDetailProvider;

}  // namespace tvl
