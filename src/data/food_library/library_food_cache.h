#pragma once

// Copies foods of the attached food library into the user's tables before anything refers to them, so that every
// stored reference names a row of `foods` and the user's data does not depend on the library file.

#include <QFuture>
#include <QStringList>

#include <memory>

namespace tvl {

class Connection;
class TvlDatabase;

class LibraryFoodCache {
public:
    explicit LibraryFoodCache(std::shared_ptr<TvlDatabase> db) : db_(std::move(db)) {}

    // Afterwards every library food identifier among `uuids` whose library row exists has a row in `foods`, with
    // its nutrients and servings. A food copied once (even when its copy was deleted later) is not copied again.
    // Other uuids are ignored; without an attached library nothing happens.
    QFuture<void> ensureLocal(QStringList uuids) const;
    QFuture<void> ensureLocalOne(QString uuid) const;

    // The same, inside a job that already runs on the database's worker (a writer's own transaction, say).
    static void ensureLocalOn(Connection& c, const TvlDatabase& db, const QStringList& uuids);

private:
    std::shared_ptr<TvlDatabase> db_;
};

}  // namespace tvl
