/*
 * Supplies the random uuid generator and a watched query for the live primary profile; the watch
 * names `user_profiles`, the one table the query reads.
 */
#include "data/repositories/profile_repository.h"

#include <QUuid>

namespace tvl {

UuidGenerator randomUuids() {
    return [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
}

Watched<std::optional<UserProfile>> ProfileRepository::watchPrimary() const {
    // The query captures the database pointer instead of `this`, so it needs the database to
    // outlive it, not the repository.
    TvlDatabase* db = &db_;
    return db_.watch<std::optional<UserProfile>>(
        {QString::fromLatin1(UserProfilesTable::kName)}, [db](Connection& c) {
            const UserProfilesTable& t = db->userProfiles();
            return c.select(t).where(t.isPrimary.equals(true) && t.deletedAt.isNull()).limit(1).getSingleOrNull();
        });
}

}  // namespace tvl
