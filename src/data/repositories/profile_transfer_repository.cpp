/*
 * Finds or makes the profile that holds a client's imported records. One transaction reads the
 * client's row, follows its link to a profile and, if that profile is live, only stamps the import
 * time. Otherwise it inserts a profile and points the client's row at it, so a new profile is not
 * left without its link.
 */
#include "data/repositories/profile_transfer_repository.h"

#include "data/database/tvl_database.h"
#include "coaching_tables.g.h"
#include "profile_tables.g.h"
#include "platform/errors.h"
#include "platform/text/text_cut.h"

namespace tvl {

namespace {

// A profile's name is at most 120 characters; a client's may be longer.
constexpr qsizetype kProfileNameLength = 120;

void touchImport(Connection& c, const TvlDatabase& db, const QString& clientUuid, qint64 now) {
    const ClientsTable& t = db.clients();
    ClientsCompanion write;
    write.lastImportAt = now;
    write.updatedAt = now;
    c.update(t, t.uuid.equals(clientUuid), write);
}

}  // namespace

QFuture<QString> ProfileTransferRepository::ensureClientProfile(QString clientUuid) const {
    const TvlDatabase* db = db_.get();
    // The uuid is drawn when the method is called, before the job runs, and goes unused when the
    // linked profile is reused.
    return db_->run([db, uuid = uuids_(), clientUuid = std::move(clientUuid)](Connection& c) {
        return c.transaction([&] {
            const ClientsTable& clients = db->clients();
            const std::optional<Client> client =
                c.select(clients).where(clients.uuid.equals(clientUuid)).getSingleOrNull();
            // Thrown before any write, so an unknown client leaves both tables as they were.
            if (!client) throw StateError(QStringLiteral("No such client"));
            const qint64 now = db->clock().nowMs();
            const UserProfilesTable& profiles = db->userProfiles();
            // A link alone is not enough: when its profile is deleted or gone, control falls
            // through and the link is overwritten with the new profile's uuid.
            if (client->importedProfileUuid) {
                const bool live = c.select(profiles)
                                      .where(profiles.uuid.equals(*client->importedProfileUuid) &&
                                             profiles.deletedAt.isNull())
                                      .getSingleOrNull()
                                      .has_value();
                if (live) {
                    touchImport(c, *db, clientUuid, now);
                    return *client->importedProfileUuid;
                }
            }
            const QString name = leftWithoutSplitting(client->displayName, kProfileNameLength);
            UserProfilesCompanion row = UserProfilesCompanion::insert(uuid, now, now, name);
            // Taken from the shortened name, so the search text matches the name that is stored.
            row.searchText = name.toLower();
            row.birthDate = client->birthDate;
            row.isPrimary = false;
            c.insert(profiles, row);
            ClientsCompanion link;
            link.importedProfileUuid = uuid;
            link.lastImportAt = now;
            link.updatedAt = now;
            c.update(clients, clients.uuid.equals(clientUuid), link);
            return uuid;
        });
    });
}

}  // namespace tvl
