#pragma once

// What food search keeps between searches on one database, so that a search reads little more than the library's
// full-text matches: the library foods it has listed (the attached library cannot change while it stays attached)
// and, for the file exactly as it is now, the favourites and the own foods found for recent texts. The database
// object owns it; it is used on the database's worker only.

#include "data/repositories/nutrition/food_summary.h"

#include <QCache>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace tvl {

class Connection;

class FoodSearchCache {
public:
    // Library foods kept at most, the least recently listed let go first; one search lists at most 50.
    static constexpr int libraryCapacity = 4096;
    // Texts whose own foods are kept at most.
    static constexpr int ownTextCapacity = 64;

    // --- the attached library ----------------------------------------------------------------------------------
    // Called whenever a library is attached: nothing kept from an earlier file is listed again.
    void forgetLibrary() { library_.clear(); }
    // Looking a food up makes it the most recently listed one.
    std::optional<FoodSummary> libraryFood(qint64 fdcId);
    void keepLibraryFood(qint64 fdcId, const FoodSummary& summary);

    // --- the user's own data -----------------------------------------------------------------------------------
    // Brings the cache up to the connection's state before a search: once the connection has written any row since
    // the last search (every write to the file goes through this one connection), what was kept of the user's data
    // is dropped. Returns false while a transaction is open, since what is read then may still be rolled back: the
    // search then neither uses nor keeps the user's data.
    bool follow(Connection& c);
    std::optional<QSet<QString>> favourites() const { return favourites_; }
    void keepFavourites(const QSet<QString>& uuids) { favourites_ = uuids; }
    // The own foods found for a trimmed text, deduplicated, in the order the statement gave them.
    std::optional<QList<FoodSummary>> ownFoods(const QString& text);
    void keepOwnFoods(const QString& text, const QList<FoodSummary>& foods);

private:
    QCache<qint64, FoodSummary> library_{libraryCapacity};
    // sqlite3_total_changes64 of the connection when the user's data below was read.
    qint64 changes_ = -1;
    std::optional<QSet<QString>> favourites_;
    QCache<QString, QList<FoodSummary>> own_{ownTextCapacity};
};

}  // namespace tvl
