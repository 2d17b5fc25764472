#pragma once

// Profiles of the people whose training and body data the program keeps.

#include "data/database/tvl_database.h"

#include <functional>
#include <optional>

namespace tvl {

using UuidGenerator = std::function<QString()>;
// Random version-4 UUIDs in their 36-character form.
UuidGenerator randomUuids();

class ProfileRepository {
public:
    ProfileRepository(TvlDatabase& db, UuidGenerator uuids) : db_(db), uuids_(std::move(uuids)) {}

    // The live profile marked primary, or none; again after every change to `user_profiles`.
    Watched<std::optional<UserProfile>> watchPrimary() const;

    TvlDatabase& database() const { return db_; }

private:
    TvlDatabase& db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
