/*
 * Supplies the default destinations of the Train page and builds the library page that uses them.
 */
#include "features/training/train/train_routes.h"

#include "features/training/detail/exercise_detail_screen.h"
#include "features/training/library/exercise_library_screen.h"
#include "features/training/plans/add_to_plan_sheet.h"
#include "features/training/plans/plans_screen.h"

namespace tvl {

const Provider<std::shared_ptr<const TrainRoutes>> trainRoutesProvider("trainRoutesProvider", [](Ref&) {
    TrainRoutes routes;
    routes.plans = [](ProviderScope& scope) -> QWidget* { return new PlansScreen(scope); };
    // The name goes unused here, as openExerciseDetail needs only the uuid.
    routes.exercise = [](QWidget* from, ProviderScope& scope, const QString& uuid, const QString&) {
        openExerciseDetail(from, scope, uuid);
    };
    return std::make_shared<const TrainRoutes>(std::move(routes));
});

QWidget* makeBrowsingLibrary(ProviderScope& scope) {
    auto* library = new ExerciseLibraryScreen(scope, false);
    ProviderScope* s = &scope;
    // Read once, when the page is made. The handler copies the function out, so a library already
    // open keeps its route.
    if (const std::shared_ptr<const TrainRoutes> routes = scope.read(trainRoutesProvider); routes->exercise) {
        library->setOpenExercise([s, open = routes->exercise](QWidget* from, const QString& uuid, const QString& name) {
            open(from, *s, uuid, name);
        });
    }
    library->setAddToPlan([s](QWidget* from, const QString& uuid, const QString& name) {
        // The name comes before the uuid here, the reverse of the handler's own order; both are
        // QString, so a swap would compile.
        showAddToPlanSheet(from, *s, name, uuid);
    });
    return library;
}

}  // namespace tvl
