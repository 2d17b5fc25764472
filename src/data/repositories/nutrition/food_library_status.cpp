#include "data/repositories/nutrition/food_library_status.h"

#include "data/database/tvl_database.h"
#include "data/repositories/nutrition/nutrition_repository.h"

#include <QFileInfo>

namespace tvl {

namespace {

// Searchable foods: live own foods (archived ones too) plus, with the library attached, the library's foods less
// the live copies of them, so a library food and its copy count once. The attached flag is read after the first
// statement, which is what opens the database and attaches the library.
FoodLibraryStatus computeStatus(Connection& c, const TvlDatabase& db, const std::optional<QString>& path,
                                const std::optional<QString>& error) {
    FoodLibraryStatus status;
    c.selectValue(QStringLiteral("SELECT 1"));
    status.attached = db.libraryAttached();
    status.foodCount = NutritionRepository::librarySizeOn(c, db);
    if (path) {
        const QFileInfo file(*path);
        if (file.isFile()) status.bytesOnDisk = file.size();
    }
    status.error = error;
    return status;
}

}  // namespace

QFuture<FoodLibraryStatus> FoodLibraryStatusRepository::status(std::optional<QString> path,
                                                              std::optional<QString> error) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, path = std::move(path), error = std::move(error)](Connection& c) {
        return computeStatus(c, *db, path, error);
    });
}

}  // namespace tvl
