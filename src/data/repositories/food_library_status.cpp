#include "data/repositories/food_library_status.h"

#include "data/database/tvl_database.h"

#include <QFileInfo>

namespace tvl {

namespace {

// Searchable foods: live own foods (archived ones too) plus, with the library attached, the library's foods less
// the live copies of them, so a library food and its copy count once. The attached flag is read after the first
// statement, which is what opens the database and attaches the library.
FoodLibraryStatus computeStatus(Connection& c, const TvlDatabase& db, const std::optional<QString>& path,
                                const std::optional<QString>& error) {
    FoodLibraryStatus status;
    const qint64 own =
        c.selectValue(QStringLiteral("SELECT COUNT(*) AS n FROM foods WHERE deleted_at IS NULL")).toInteger();
    status.attached = db.libraryAttached();
    status.foodCount = own;
    if (status.attached) {
        const qint64 library = c.selectValue(QStringLiteral("SELECT COUNT(*) AS n FROM library.foods")).toInteger();
        // Library copies carry the library's identifier shape: eight characters, then this fixed marker.
        const qint64 copied = c.selectValue(QStringLiteral("SELECT COUNT(*) AS n FROM foods WHERE deleted_at IS NULL "
                                                           "AND uuid LIKE '________-0000-4000-8000-%'"))
                                  .toInteger();
        status.foodCount = own + library - copied;
    }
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
