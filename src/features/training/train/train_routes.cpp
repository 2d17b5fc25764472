#include "features/training/train/train_routes.h"

#include "features/training/library/exercise_library_screen.h"
#include "features/training/plans/add_to_plan_sheet.h"

namespace tvl {

const Provider<std::shared_ptr<const TrainRoutes>> trainRoutesProvider("trainRoutesProvider", [](Ref&) {
    return std::make_shared<const TrainRoutes>();
});

QWidget* makeBrowsingLibrary(ProviderScope& scope) {
    auto* library = new ExerciseLibraryScreen(scope, false);
    ProviderScope* s = &scope;
    if (const std::shared_ptr<const TrainRoutes> routes = scope.read(trainRoutesProvider); routes->exercise) {
        library->setOpenExercise([s, open = routes->exercise](QWidget* from, const QString& uuid, const QString& name) {
            open(from, *s, uuid, name);
        });
    }
    library->setAddToPlan([s](QWidget* from, const QString& uuid, const QString& name) {
        showAddToPlanSheet(from, *s, name, uuid);
    });
    return library;
}

}  // namespace tvl
