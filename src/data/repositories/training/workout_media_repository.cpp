/*
 * Links pictures in the attachment store to workout sessions and keeps the store's reference
 * counts in step with those links. Attaching first imports the picture, then writes the link and
 * takes a reference in one transaction; removing stamps the link deleted and releases the
 * reference in the same way. Reading joins the links of a session with those of its exercise
 * entries and resolves each to an image file. The store is fetched on the calling thread before a
 * job is queued, and the job works on its own copy.
 */
#include "data/repositories/training/workout_media_repository.h"

#include "data/database/tables/common.h"
#include "system_tables.g.h"
#include "training_tables.g.h"

namespace tvl {

namespace {

// The jobs hold a copy of the store, never the shared pointer the reader hands out: that pointer may own the
// database, whose last owner must not let go of it on the database's own worker.
std::optional<AttachmentStore> currentStore(const AttachmentStoreReader& reader) {
    // Both an empty reader and a reader that answers null end up as "no store". The shared pointer
    // lives only until this function returns.
    const std::shared_ptr<AttachmentStore> store = reader ? reader() : nullptr;
    if (!store) return std::nullopt;
    return *store;
}

// For use inside a job, where throwing makes the job fail; noStore serves the callers that have
// not started one yet.
const AttachmentStore& require(const std::optional<AttachmentStore>& store) {
    if (!store) throw StateError(WorkoutMediaRepository::noStoreMessage());
    return *store;
}

QList<WorkoutPhoto> readMediaSession(Connection& c, const TvlDatabase& db, const std::optional<AttachmentStore>& store,
                                const QString& sessionUuid) {
    // The join must be a left outer one: a photo attached to the session itself has no exercise
    // entry and an inner join would drop it. The uuid settles the order of links created in the
    // same millisecond.
    const WorkoutAttachmentsTable& t = db.workoutAttachments();
    const ExerciseSessionsTable& es = db.exerciseSessions();
    const QList<JoinedRow> rows =
        c.select(t)
            .join(JoinKind::leftOuter, es, es.uuid.equalsColumn(t.exerciseSessionUuid))
            .where(t.deletedAt.isNull() && (t.sessionUuid.equals(sessionUuid) || es.sessionUuid.equals(sessionUuid)))
            .orderBy({t.createdAt.asc(), t.uuid.asc()})
            .getJoined();
    QList<WorkoutPhoto> photos;
    photos.reserve(rows.size());
    for (const JoinedRow& joined : rows) {
        const WorkoutAttachment link = joined.readTable(t);
        const std::optional<Attachment> picture = AttachmentStore::byUuidIn(c, db, link.attachmentUuid);
        // Skipping comes before the store is asked for, so a missing store matters only once there
        // is a picture to show.
        if (!picture) continue;
        photos.append(WorkoutPhoto{link, require(store).thumbnailOf(*picture)});
    }
    return photos;
}

template <class T>
QFuture<T> noStore() {
    // Gives the error through the future, so callers meet a missing store in the same place as a
    // failed import.
    return QtFuture::makeExceptionalFuture<T>(
        std::make_exception_ptr(StateError(WorkoutMediaRepository::noStoreMessage())));
}

// Once the import has answered its row: the link and its reference in one transaction, then the link as stored.
QFuture<WorkoutPhoto> linkToSession(TvlDatabase* db, const AttachmentStore& store, const UuidGenerator& uuids,
                                    QString sessionUuid, QFuture<Attachment> imported) {
    // If the import fails, the continuation is skipped and its exception passes through to the
    // returned future. The continuation itself returns a future, which unwrap flattens into one.
    return imported
        .then([db, store, uuids, sessionUuid = std::move(sessionUuid)](const Attachment& picture) {
            const QString uuid = uuids();
            return db->run([db, store, uuid, sessionUuid, picture](Connection& c) {
                // The link and its reference stand or fall together. A link without a reference
                // would let the count drop too early, and a reference without a link would have
                // nothing to give it back.
                return c.transaction([&] {
                    const WorkoutAttachmentsTable& t = db->workoutAttachments();
                    const qint64 now = db->clock().nowMs();
                    WorkoutAttachmentsCompanion row = WorkoutAttachmentsCompanion::insert(uuid, now, now, picture.uuid);
                    // The photo belongs to the session as a whole, so the narrower links to an
                    // exercise entry and a set are left empty.
                    row.sessionUuid = sessionUuid;
                    row.exerciseSessionUuid = std::nullopt;
                    row.setLogUuid = std::nullopt;
                    row.caption = std::nullopt;
                    c.insert(t, row);
                    AttachmentStore::retainIn(c, *db, picture.uuid);
                    // Read back instead of built from the companion, so the caller also gets the
                    // values the table fills in by itself.
                    const WorkoutAttachment link = c.select(t).where(t.uuid.equals(uuid)).getSingle();
                    return WorkoutPhoto{link, store.thumbnailOf(picture)};
                });
            });
        })
        .unwrap();
}

}  // namespace

QString WorkoutMediaRepository::noStoreMessage() {
    return QStringLiteral(
        "This WorkoutMediaRepository was built without an attachment store, so it cannot handle photos.");
}

QFuture<WorkoutPhoto> WorkoutMediaRepository::attach(QByteArray bytes, QString originalName,
                                                     QString sessionUuid) const {
    const std::optional<AttachmentStore> store = currentStore(attachmentStore_);
    // Tested before the import starts, so without a store no picture is brought in that could not
    // be linked.
    if (!store) return noStore<WorkoutPhoto>();
    return linkToSession(db_.get(), *store, uuids_, std::move(sessionUuid),
                         store->importImage(std::move(bytes), std::move(originalName)));
}

QFuture<WorkoutPhoto> WorkoutMediaRepository::attachFile(QString path, QString sessionUuid) const {
    const std::optional<AttachmentStore> store = currentStore(attachmentStore_);
    if (!store) return noStore<WorkoutPhoto>();
    return linkToSession(db_.get(), *store, uuids_, std::move(sessionUuid), store->importImageFile(std::move(path)));
}

QFuture<QList<WorkoutPhoto>> WorkoutMediaRepository::forSession(QString sessionUuid) const {
    const TvlDatabase* db = db_.get();
    // The capture list is evaluated here and not on the worker, which is what keeps the reader on
    // the calling thread.
    return db_->run([db, store = currentStore(attachmentStore_), sessionUuid = std::move(sessionUuid)](Connection& c) {
        return readMediaSession(c, *db, store, sessionUuid);
    });
}

Watched<QList<WorkoutPhoto>> WorkoutMediaRepository::watchSession(QString sessionUuid) const {
    const TvlDatabase* db = db_.get();
    // The exercise entries are watched too because a photo can reach the session through one. The
    // store is captured once, when the watch is created, and later runs use that same copy.
    return db_->watch<QList<WorkoutPhoto>>(
        {QString::fromLatin1(WorkoutAttachmentsTable::kName), QString::fromLatin1(ExerciseSessionsTable::kName)},
        [db, store = currentStore(attachmentStore_), sessionUuid = std::move(sessionUuid)](Connection& c) {
            return readMediaSession(c, *db, store, sessionUuid);
        });
}

QFuture<void> WorkoutMediaRepository::remove(QString workoutAttachmentUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run(
        [db, store = currentStore(attachmentStore_), uuid = std::move(workoutAttachmentUuid)](Connection& c) {
            const WorkoutAttachmentsTable& t = db->workoutAttachments();
            const std::optional<WorkoutAttachment> link = c.select(t).where(t.uuid.equals(uuid)).getSingleOrNull();
            // A link removed before has given its reference back already; a second release would take one from
            // another link of the same picture.
            if (!link || link->deletedAt) return;
            // The stamp and the release share one transaction, so the early return above can trust
            // the deletion stamp to mean that the reference was returned.
            c.transaction([&] {
                const qint64 now = db->clock().nowMs();
                WorkoutAttachmentsCompanion values;
                values.deletedAt = now;
                values.updatedAt = now;
                c.update(t, t.uuid.equals(uuid), values);
                // Throws when there is no store, and from inside the transaction, so the stamp
                // written just above does not remain without its release.
                require(store);
                AttachmentStore::releaseIn(c, *db, link->attachmentUuid);
            });
        });
}

}  // namespace tvl
