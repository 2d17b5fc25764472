#pragma once

#include "data/repositories/nutrition/food_library_status.h"
#include "platform/reactive/provider_scope.h"

#include <memory>

namespace tvl {

extern const Provider<std::shared_ptr<FoodLibraryStatusRepository>> foodLibraryStatusRepositoryProvider;
// Recomputed when the database, the library's path or its preparation error changes.
extern const FutureProvider<FoodLibraryStatus> foodLibraryStatusProvider;

}  // namespace tvl
