#include "data/repositories/nutrition/food_search_cache.h"

#include "platform/sql/connection.h"

#include <sqlite3.h>

namespace tvl {

std::optional<FoodSummary> FoodSearchCache::libraryFood(qint64 fdcId) {
    if (const FoodSummary* kept = library_.object(fdcId)) return *kept;
    return std::nullopt;
}

void FoodSearchCache::keepLibraryFood(qint64 fdcId, const FoodSummary& summary) {
    library_.insert(fdcId, new FoodSummary(summary));
}

bool FoodSearchCache::follow(Connection& c) {
    // Counts every row inserted, changed or deleted through the connection, triggers and rolled-back work included,
    // so it only ever moves on.
    const qint64 changes = sqlite3_total_changes64(c.handle());
    if (changes != changes_) {
        changes_ = changes;
        favourites_.reset();
        own_.clear();
    }
    return sqlite3_get_autocommit(c.handle()) != 0;
}

std::optional<QList<FoodSummary>> FoodSearchCache::ownFoods(const QString& text) {
    if (const QList<FoodSummary>* kept = own_.object(text)) return *kept;
    return std::nullopt;
}

void FoodSearchCache::keepOwnFoods(const QString& text, const QList<FoodSummary>& foods) {
    own_.insert(text, new QList<FoodSummary>(foods));
}

}  // namespace tvl
