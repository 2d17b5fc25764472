#pragma once

// Where a client's own records go when the coach opens the client's profile package: a user profile that belongs to
// that client, never the coach's primary profile. Made the first time and linked from the client's row, then
// reused. Every operation is one job on the database worker.

#include "data/repositories/profile_repository.h"

#include <QFuture>
#include <QString>

#include <memory>

namespace tvl {

class TvlDatabase;

class ProfileTransferRepository {
public:
    explicit ProfileTransferRepository(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids = randomUuids())
        : db_(std::move(db)), uuids_(std::move(uuids)) {}

    // The uuid of the profile that holds the client's imported records, stamping the client's last import. The
    // linked profile while it is live; otherwise a new profile (not primary) named after the client, with the
    // client's birth date, made and linked in one transaction. A StateError when no client row has the uuid.
    QFuture<QString> ensureClientProfile(QString clientUuid) const;

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
