/*
 * Derives the food library's status from watched inputs: a repository built on the current
 * database, the library's path and its preparation error. Replacing the database rebuilds the
 * repository first, and the status then follows from it.
 */
#include "state/nutrition/food_library_providers.h"

#include "state/database/database_providers.h"

namespace tvl {

const Provider<std::shared_ptr<FoodLibraryStatusRepository>> foodLibraryStatusRepositoryProvider(
    "foodLibraryStatusRepositoryProvider", [](Ref& ref) {
        std::shared_ptr<TvlDatabase> db = ref.watch(databaseProvider);
        return std::make_shared<FoodLibraryStatusRepository>(db);
    });

const FutureProvider<FoodLibraryStatus> foodLibraryStatusProvider("foodLibraryStatusProvider", [](Ref& ref) {
    return ref.watch(foodLibraryStatusRepositoryProvider)
        ->status(ref.watch(foodLibraryPathProvider), ref.watch(foodLibraryErrorProvider));
});

}  // namespace tvl
