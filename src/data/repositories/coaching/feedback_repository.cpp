/*
 * Takes feedback from a coach's draft to the receiver's profile: entries gather under a package, a
 * payload is built from the live ones, and an imported payload is kept as one row whose text is
 * decoded again when its items are wanted. The database methods draw any new uuid first, then hand
 * a lambda owning its arguments to the database's run or watch. One shared query decides which
 * entries are live and in what order, so lists, new positions and payloads agree. Building a
 * payload does not record an export; markExported is a separate call for once there is a path to
 * store.
 */
#include "data/repositories/coaching/feedback_repository.h"

#include "data/database/tvl_database.h"
#include "coaching_tables.g.h"
#include "data/repositories/common/soft_delete.h"
#include "platform/errors.h"

namespace tvl {

namespace {

// The one reading of a package's entries, used for the plain list, the watched list, the next free
// position and the payload. A change to its filter or order reaches all four.
QList<FeedbackEntry> liveEntriesOn(Connection& c, const TvlDatabase& db, const QString& packageUuid) {
    const FeedbackEntriesTable& t = db.feedbackEntries();
    return c.select(t)
        .where(t.packageUuid.equals(packageUuid) && t.deletedAt.isNull())
        .orderBy({t.sortOrder.asc()})
        .get();
}

// Whether the note may be copied into the package: live, shareable, and the same coach's note about the same client.
bool isShareableFor(Connection& c, const TvlDatabase& db, const QString& noteUuid, const QString& packageUuid) {
    const FeedbackPackagesTable& p = db.feedbackPackages();
    // The coach and client to compare with come from the stored package, not from the caller, so a
    // note about another client fails however addEntry is called.
    const std::optional<FeedbackPackage> package = c.select(p).where(p.uuid.equals(packageUuid)).getSingleOrNull();
    // With no package there is nothing to match against, so the note is refused.
    if (!package) return false;
    const CoachNotesTable& n = db.coachNotes();
    return c.select(n)
        .where(n.uuid.equals(noteUuid) && n.deletedAt.isNull() && n.visibility.equals(NoteVisibility::shareable) &&
               n.coachUuid.equals(package->coachUuid) && n.clientUuid.equals(package->clientUuid))
        .getSingleOrNull()
        .has_value();
}

// Writes a companion holding just the changed fields and adds the update time, so callers need not
// set it. The companion is taken by value because it is altered here, and Table is deduced from
// the table argument alone.
template <class Table>
void stampFeedbackRow(Connection& c, const TvlDatabase& db, const Table& t, const QString& uuid,
                   typename Table::Companion write) {
    write.updatedAt = db.clock().nowMs();
    c.update(t, t.uuid.equals(uuid), write);
}

}  // namespace

QFuture<QString> FeedbackRepository::createPackage(QString clientUuid, QString coachUuid, QDateTime feedbackDate,
                                                   std::optional<QString> summary,
                                                   std::optional<QString> title) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, uuid = uuids_(), clientUuid = std::move(clientUuid), coachUuid = std::move(coachUuid),
                     dateMs = feedbackDate.toMSecsSinceEpoch(), summary = std::move(summary),
                     title = std::move(title)](Connection& c) {
        const qint64 now = db->clock().nowMs();
        // The coach goes before the client here, the reverse of this method's own parameters. Both
        // are strings, so a swap would compile and file the package under the wrong people.
        FeedbackPackagesCompanion row = FeedbackPackagesCompanion::insert(uuid, now, now, coachUuid, clientUuid, dateMs);
        row.title = title;
        row.summary = summary;
        row.exportedAt = std::nullopt;
        row.exportedPath = std::nullopt;
        c.insert(db->feedbackPackages(), row);
        return uuid;
    });
}

QFuture<QString> FeedbackRepository::addEntry(QString packageUuid, QString body, std::optional<QString> refUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, uuid = uuids_(), packageUuid = std::move(packageUuid), body = std::move(body),
                     refUuid = std::move(refUuid)](Connection& c) {
        // The note check, the search for a position and the insert form one transaction, so the
        // note cannot turn private after passing the check and two entries added together cannot
        // take the same position.
        c.transaction([&] {
            if (refUuid && !isShareableFor(c, *db, *refUuid, packageUuid))
                throw StateError(QStringLiteral("Only a note marked shareable can go into a feedback package"));
            // The first entry gets 0. With live positions 0 and 2 the new one gets 3, which puts
            // it last even after a removal.
            qint64 position = 0;
            for (const FeedbackEntry& e : liveEntriesOn(c, *db, packageUuid)) position = std::max(position, e.sortOrder + 1);
            const qint64 now = db->clock().nowMs();
            FeedbackEntriesCompanion row =
                FeedbackEntriesCompanion::insert(uuid, now, now, packageUuid, QStringLiteral("comment"));
            // The text is the caller's and the reference is only kept beside it, so a later edit
            // of the note does not change the entry.
            row.body = body;
            row.refUuid = refUuid;
            row.sortOrder = position;
            c.insert(db->feedbackEntries(), row);
        });
        return uuid;
    });
}

// The remaining entries are not renumbered. Removing the middle one of 0, 1 and 2 leaves 0 and 2,
// which still sort correctly.
QFuture<void> FeedbackRepository::removeEntry(QString entryUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, entryUuid = std::move(entryUuid)](Connection& c) {
        softDeleteByUuid(c, *db, db->feedbackEntries(), entryUuid);
    });
}

QFuture<QList<FeedbackEntry>> FeedbackRepository::entries(QString packageUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run(
        [db, packageUuid = std::move(packageUuid)](Connection& c) { return liveEntriesOn(c, *db, packageUuid); });
}

Watched<QList<FeedbackEntry>> FeedbackRepository::watchEntries(QString packageUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->watch<QList<FeedbackEntry>>(
        {QString::fromLatin1(FeedbackEntriesTable::kName)},
        [db, packageUuid = std::move(packageUuid)](Connection& c) { return liveEntriesOn(c, *db, packageUuid); });
}

// Depends on package rows alone. Adding an entry writes no package row, so a view that shows
// entries needs watchEntries as well.
Watched<QList<FeedbackPackage>> FeedbackRepository::watchPackages(QString clientUuid, QString coachUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->watch<QList<FeedbackPackage>>(
        {QString::fromLatin1(FeedbackPackagesTable::kName)},
        [db, clientUuid = std::move(clientUuid), coachUuid = std::move(coachUuid)](Connection& c) {
            const FeedbackPackagesTable& t = db->feedbackPackages();
            return c.select(t)
                .where(t.coachUuid.equals(coachUuid) && t.clientUuid.equals(clientUuid) && t.deletedAt.isNull())
                .orderBy({t.feedbackDate.desc()})
                .get();
        });
}

// Applies the same conditions on coach, client, visibility and deletion as isShareableFor. They
// have to change together, or a note offered here would be refused by addEntry.
QFuture<QList<CoachNote>> FeedbackRepository::shareableNotes(QString clientUuid, QString coachUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, clientUuid = std::move(clientUuid), coachUuid = std::move(coachUuid)](Connection& c) {
        const CoachNotesTable& n = db->coachNotes();
        return c.select(n)
            .where(n.coachUuid.equals(coachUuid) && n.clientUuid.equals(clientUuid) &&
                   n.visibility.equals(NoteVisibility::shareable) && n.deletedAt.isNull())
            .orderBy({n.createdAt.desc()})
            .get();
    });
}

QFuture<std::optional<FeedbackPayload>> FeedbackRepository::buildPayload(QString packageUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, packageUuid = std::move(packageUuid)](Connection& c) -> std::optional<FeedbackPayload> {
        const FeedbackPackagesTable& p = db->feedbackPackages();
        const std::optional<FeedbackPackage> package =
            c.select(p).where(p.uuid.equals(packageUuid) && p.deletedAt.isNull()).getSingleOrNull();
        // Only a missing or deleted package gives no payload. One without usable entries still
        // gives a payload, with an empty item list.
        if (!package) return std::nullopt;
        const ClientsTable& clients = db->clients();
        // The coach is matched as well as the uuid, so a client who belongs to someone else yields
        // no name. That leaves the name unset and does not stop the payload.
        const std::optional<Client> client =
            c.select(clients)
                .where(clients.uuid.equals(package->clientUuid) && clients.coachUuid.equals(package->coachUuid))
                .getSingleOrNull();
        const CoachProfilesTable& profiles = db->coachProfiles();
        const std::optional<CoachProfile> coach =
            c.select(profiles).where(profiles.uuid.equals(package->coachUuid)).getSingleOrNull();

        FeedbackPayload payload;
        for (const FeedbackEntry& entry : liveEntriesOn(c, *db, packageUuid)) {
            // An entry without a body is read as empty and then skipped like a blank one. Trimming
            // affects the payload only; the stored entry keeps its text.
            const QString body = entry.body.value_or(QString()).trimmed();
            // The entry's refUuid is not passed on, so the payload does not reveal which note an
            // item came from.
            if (!body.isEmpty()) payload.items << FeedbackItem{entry.kind, body, std::nullopt};
        }
        // The moment of building, as distinct from the feedback date the coach chose when creating
        // the package.
        payload.generatedAt = QDateTime::fromMSecsSinceEpoch(db->clock().nowMs());
        payload.feedbackDate = QDateTime::fromMSecsSinceEpoch(package->feedbackDate);
        if (coach) {
            payload.coachName = coach->coachName;
            payload.coachBusiness = coach->businessName;
        }
        if (client) payload.clientName = client->displayName;
        payload.title = package->title;
        payload.summary = package->summary;
        return payload;
    });
}

// Records an export done elsewhere and writes no file itself. Time and path are replaced together,
// so a second export leaves only the latest of each.
QFuture<void> FeedbackRepository::markExported(QString packageUuid, QString path) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, packageUuid = std::move(packageUuid), path = std::move(path)](Connection& c) {
        FeedbackPackagesCompanion write;
        write.exportedAt = db->clock().nowMs();
        write.exportedPath = path;
        stampFeedbackRow(c, *db, db->feedbackPackages(), packageUuid, write);
    });
}

QFuture<QString> FeedbackRepository::importPayload(FeedbackPayload payload, QString profileUuid) const {
    const TvlDatabase* db = db_.get();
    // Encoded before the payload is moved into the job below; after the move there would be
    // nothing reliable left to encode.
    const QString text = payload.encode();
    return db_->run([db, uuid = uuids_(), payload = std::move(payload), profileUuid = std::move(profileUuid),
                     text](Connection& c) {
        const qint64 now = db->clock().nowMs();
        ReceivedFeedbackCompanion row = ReceivedFeedbackCompanion::insert(
            uuid, now, now, profileUuid, payload.feedbackDate.toMSecsSinceEpoch(), now);
        // These columns repeat what the text holds so that a list can be shown without decoding
        // each row. The items have no column and live only in the text.
        row.coachName = payload.coachName;
        row.coachBusiness = payload.coachBusiness;
        row.title = payload.title;
        row.summary = payload.summary;
        row.payloadJson = text;
        c.insert(db->receivedFeedback(), row);
        return uuid;
    });
}

Watched<QList<ReceivedFeedbackData>> FeedbackRepository::watchReceived(QString profileUuid,
                                                                       bool includeArchived) const {
    const TvlDatabase* db = db_.get();
    return db_->watch<QList<ReceivedFeedbackData>>(
        {QString::fromLatin1(ReceivedFeedbackTable::kName)},
        [db, profileUuid = std::move(profileUuid), includeArchived](Connection& c) {
            const ReceivedFeedbackTable& t = db->receivedFeedback();
            auto query = c.select(t);
            query.where(t.profileUuid.equals(profileUuid) && t.deletedAt.isNull());
            // Archived rows are dropped only when the caller has not asked for them; the deletion
            // test above applies either way.
            if (!includeArchived) query.where(t.archived.equals(false));
            return query.orderBy({t.feedbackDate.desc()}).get();
        });
}

// Works on a row already read, such as one from watchReceived, and needs no database.
QList<FeedbackItem> FeedbackRepository::itemsOf(const ReceivedFeedbackData& row) {
    if (!row.payloadJson) return {};
    try {
        // Only the items are read, so the time a missing date would take does not matter.
        return FeedbackPayload::decode(*row.payloadJson, QDateTime::fromMSecsSinceEpoch(row.importedAt)).items;
    } catch (const FeedbackFormatException&) {
        // A refused text looks the same to the caller as a package without items. Exceptions of
        // other types are not caught and go on to the caller.
        return {};
    }
}

QFuture<void> FeedbackRepository::setReviewed(QString receivedUuid, bool reviewed) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, receivedUuid = std::move(receivedUuid), reviewed](Connection& c) {
        ReceivedFeedbackCompanion write;
        write.reviewed = reviewed;
        stampFeedbackRow(c, *db, db->receivedFeedback(), receivedUuid, write);
    });
}

// Archiving is independent of the reviewed flag and can be undone by passing false.
QFuture<void> FeedbackRepository::setArchived(QString receivedUuid, bool archived) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, receivedUuid = std::move(receivedUuid), archived](Connection& c) {
        ReceivedFeedbackCompanion write;
        write.archived = archived;
        stampFeedbackRow(c, *db, db->receivedFeedback(), receivedUuid, write);
    });
}

// A deleted row disappears from watchReceived even when archived ones are included.
QFuture<void> FeedbackRepository::deleteReceived(QString receivedUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, receivedUuid = std::move(receivedUuid)](Connection& c) {
        softDeleteByUuid(c, *db, db->receivedFeedback(), receivedUuid);
    });
}

}  // namespace tvl
