/*
 * Reads and writes a profile's measurement readings, progress photos and already achieved goals
 * through the database worker. The public methods capture their arguments and hand a Connection to
 * shared readers: `readPhotos` serves both `photos` and `watchPhotos`, `readTracks` both `tracks`
 * and `watchTracks`, and `liveRecords` feeds `readTracks` and `watchRecords`, so a single read and
 * its live form apply the same rules. Deletion stamps `deletedAt` and keeps the row, and the photo
 * and reading lists filter on that column. A photo row and its reference to the attachment change
 * in one transaction, so the two stay in step.
 */
#include "data/repositories/progress/progress_repository.h"
#include "profile_tables.g.h"
#include "platform/futures.h"
#include "system_tables.g.h"

namespace tvl {

namespace {

// Changes whenever either table changes for the profile; the stream re-reads on every emission whatever the value,
// so the token only ties the watch to the two tables and the profile.
const char* const kTrackToken =
    "SELECT MAX(x) AS token FROM (  SELECT MAX(updated_at) AS x FROM measurement_definitions   "
    "WHERE profile_uuid = ?1  UNION ALL  SELECT MAX(updated_at) AS x FROM measurement_records   "
    "WHERE profile_uuid = ?1)";

// Oldest first is part of the contract: `readTracks` takes the last element as the newest reading,
// so another order here would change `latest` without any error.
QList<MeasurementRecord> liveRecords(Connection& c, const MeasurementRecordsTable& t, const QString& definitionUuid,
                                     const QString& profileUuid) {
    return c.select(t)
        .where(t.profileUuid.equals(profileUuid) && t.definitionUuid.equals(definitionUuid) && t.deletedAt.isNull())
        .orderBy({t.recordedAt.asc()})
        .get();
}

}  // namespace

namespace {

const char* const kNoStore =
    "This ProgressRepository was built without an attachment store, so it cannot handle photos.";

// Null covers two cases: the repository was built without a reader, or the reader has no store to
// give at the moment. The reader is tested first because calling an empty one would itself throw.
std::shared_ptr<AttachmentStore> storeOrNull(const AttachmentStoreReader& reader) {
    return reader ? reader() : nullptr;
}

// Runs on the worker and joins photo rows to their attachments one by one over the same
// connection, so a list of 20 photos makes 21 queries. Without a pose the list covers every pose;
// a given pose is compared with `equals`, so an empty string is still a filter and not the same as
// no pose.
QList<ProgressPhoto> readPhotos(Connection& c, const TvlDatabase& db, const std::shared_ptr<AttachmentStore>& store,
                                const QString& profileUuid, const std::optional<QString>& pose) {
    const MeasurementPhotosTable& t = db.measurementPhotos();
    Expr where = t.profileUuid.equals(profileUuid) && t.deletedAt.isNull();
    if (pose) where = where && t.pose.equals(*pose);
    QList<ProgressPhoto> out;
    for (const MeasurementPhoto& row : c.select(t).where(where).orderBy({t.takenAt.desc()}).get()) {
        // Checked inside the loop, so a missing store is an error only once there is a photo to
        // show. A profile without photos gets an empty list either way.
        if (!store) throw StateError(QString::fromLatin1(kNoStore));
        const std::optional<Attachment> attachment = AttachmentStore::byUuidIn(c, db, row.attachmentUuid);
        if (!attachment) continue;
        out.append(ProgressPhoto{row, store->fileOf(*attachment), store->thumbnailOf(*attachment)});
    }
    return out;
}

}  // namespace

// For callers that cannot go on without a store: it throws at once on the calling thread. The list
// reads and `deletePhoto` use `storeOrNull` instead and raise the same error later, on the worker,
// when they find that they need the store.
std::shared_ptr<AttachmentStore> ProgressRepository::attachments() const {
    std::shared_ptr<AttachmentStore> store = storeOrNull(attachmentStore_);
    if (!store) throw StateError(QString::fromLatin1(kNoStore));
    return store;
}

QFuture<QStringList> ProgressRepository::posesUsed(QString profileUuid) const {
    // Needs no store, since it looks at photo rows alone. NOCASE applies to the sort and not to
    // DISTINCT: "Side", "back" and "front" come out as back, front, Side.
    return db_->run([profileUuid = std::move(profileUuid)](Connection& c) {
        QStringList poses;
        for (const ResultRow& row :
             c.customSelect(QStringLiteral("SELECT DISTINCT pose FROM measurement_photos WHERE profile_uuid = ? AND "
                                           "deleted_at IS NULL ORDER BY pose COLLATE NOCASE"),
                            {SqlValue(profileUuid)}))
            poses.append(row.values().first().toText());
        return poses;
    });
}

QFuture<QList<ProgressPhoto>> ProgressRepository::photos(QString profileUuid, std::optional<QString> pose) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, store = storeOrNull(attachmentStore_), profileUuid = std::move(profileUuid),
                     pose = std::move(pose)](Connection& c) { return readPhotos(c, *db, store, profileUuid, pose); });
}

Watched<QList<ProgressPhoto>> ProgressRepository::watchPhotos(QString profileUuid, std::optional<QString> pose) const {
    TvlDatabase* db = db_.get();
    // Any write to the photos table triggers a new read, so a list can arrive again unchanged
    // after a write for another profile or pose. The lambda keeps the store it was given, so a
    // watch made while there was none goes on without one and has to be made anew once a store
    // exists.
    return db_->watch<QList<ProgressPhoto>>(
        {QString::fromLatin1(MeasurementPhotosTable::kName)},
        [db, store = storeOrNull(attachmentStore_), profileUuid = std::move(profileUuid),
         pose = std::move(pose)](Connection& c) { return readPhotos(c, *db, store, profileUuid, pose); });
}

QFuture<ProgressPhoto> ProgressRepository::addPhoto(QByteArray bytes, QString fileName, QString pose,
                                                    QString profileUuid, QDateTime takenAt) const {
    // The lambda captures by reference and moves from the parameters, which requires `futureFrom`
    // to run it before this method returns. What the later steps need is therefore copied or moved
    // into their own captures, and they do not touch `this`.
    return futureFrom([&] {
        const std::shared_ptr<AttachmentStore> store = attachments();
        std::shared_ptr<TvlDatabase> database = db_;
        const UuidGenerator uuids = uuids_;
        // The picture is imported first because the photo row needs the attachment's uuid. The
        // database work starts in the continuation, once the import has succeeded; a failed import
        // leaves no photo row.
        return store->importImage(std::move(bytes), std::move(fileName))
            .then([database, store, uuids, pose = std::move(pose), profileUuid = std::move(profileUuid),
                   takenAt = std::move(takenAt)](const Attachment& attachment) {
                TvlDatabase* db = database.get();
                // Captured by copy: the enclosing lambda is not mutable, so its captures are const
                // and cannot be moved on.
                return database->run([db, store, uuids, pose, profileUuid, takenAt, attachment](Connection& c) {
                    const MeasurementPhotosTable& t = db->measurementPhotos();
                    const qint64 now = db->clock().nowMs();
                    const QString uuid = uuids();
                    // The row and its reference go in together. A row without the reference could
                    // lose its picture when another holder releases it, and a reference without a
                    // row would never be given back by `deletePhoto`.
                    c.transaction([&] {
                        MeasurementPhotosCompanion row = MeasurementPhotosCompanion::insert(
                            uuid, now, now, profileUuid, attachment.uuid, takenAt.toMSecsSinceEpoch());
                        row.pose = pose;
                        row.notes = std::nullopt;
                        c.insert(t, row);
                        AttachmentStore::retainIn(c, *db, attachment.uuid);
                    });
                    // Read back instead of built from the companion, because the insert leaves
                    // columns such as `isBefore` unset and the caller should get the values the
                    // table really holds.
                    const MeasurementPhoto stored = c.select(t).where(t.uuid.equals(uuid)).getSingle();
                    return ProgressPhoto{stored, store->fileOf(attachment), store->thumbnailOf(attachment)};
                });
            })
            .unwrap();
    });
}

// Looks the photo up first, as it needs the stored revision and attachment uuid. An unknown uuid
// ends quietly, without needing a store.
QFuture<void> ProgressRepository::deletePhoto(QString photoUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, store = storeOrNull(attachmentStore_), photoUuid = std::move(photoUuid)](Connection& c) {
        const MeasurementPhotosTable& t = db->measurementPhotos();
        const std::optional<MeasurementPhoto> row = c.select(t).where(t.uuid.equals(photoUuid)).limit(1).getSingleOrNull();
        // A repeat delete releases nothing: the reference went with the first one.
        if (!row || row->deletedAt) return;
        const qint64 now = db->clock().nowMs();
        c.transaction([&] {
            MeasurementPhotosCompanion changes;
            changes.deletedAt = now;
            changes.updatedAt = now;
            changes.revision = row->revision + 1;
            c.update(t, t.uuid.equals(photoUuid), changes);
            // Thrown inside the transaction, so the update above is rolled back and the photo
            // stays live with its reference. Moving this check after the transaction would leave a
            // deleted photo whose reference was never released.
            if (!store) throw StateError(QString::fromLatin1(kNoStore));
            AttachmentStore::releaseIn(c, *db, row->attachmentUuid);
        });
    });
}

// An unknown uuid is ignored. The row is read first because its profile and pose decide which
// other photos lose their mark.
QFuture<void> ProgressRepository::setPhotoIsBefore(QString photoUuid, bool isBefore) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, photoUuid = std::move(photoUuid), isBefore](Connection& c) {
        const MeasurementPhotosTable& t = db->measurementPhotos();
        const std::optional<MeasurementPhoto> row = c.select(t).where(t.uuid.equals(photoUuid)).limit(1).getSingleOrNull();
        if (!row) return;
        c.transaction([&] {
            const qint64 now = db->clock().nowMs();
            // Clearing must come before marking: the clear also matches this photo if it is
            // already the "before", and in the other order it would wipe the mark just set.
            // Unmarking skips this step, so it leaves the other photos of the pose alone.
            if (isBefore) {
                MeasurementPhotosCompanion clear;
                clear.isBefore = false;
                clear.updatedAt = now;
                c.update(t,
                         t.profileUuid.equals(row->profileUuid) && t.pose.equals(row->pose) && t.isBefore.equals(true),
                         clear);
            }
            MeasurementPhotosCompanion mark;
            mark.isBefore = isBefore;
            mark.updatedAt = now;
            c.update(t, t.uuid.equals(photoUuid), mark);
        });
    });
}

// Builds one track per definition, in the order `selectDefinitions` returns them, with one query
// for the readings of each. A definition without readings still gets a track, with an empty series
// and no `latest`.
QList<MeasurementTrack> ProgressRepository::readTracks(Connection& c, const TvlDatabase& db, const QString& profileUuid,
                                                       const DateRange& range, bool enabledOnly) {
    // Readings sit at their day's local midnight, so the range's first and last midnights bound them inclusively.
    const std::optional<QDateTime> from = range.fromTime();
    const QDateTime to = range.toTime();
    QList<MeasurementTrack> out;
    const QList<MeasurementDefinition> definitions =
        ProfileRepository::selectDefinitions(c, db.measurementDefinitions(), profileUuid, enabledOnly);
    for (const MeasurementDefinition& definition : definitions) {
        // Every reading is read, not only the span's, because `latest` looks at all dates.
        const QList<MeasurementRecord> records =
            liveRecords(c, db.measurementRecords(), definition.uuid, profileUuid);
        QList<SeriesPoint> points;
        points.reserve(records.size());
        for (const MeasurementRecord& r : records) {
            points.append(SeriesPoint{QDateTime::fromMSecsSinceEpoch(r.recordedAt, Qt::LocalTime), r.value});
        }
        MeasurementTrack track;
        track.definition = definition;
        // Cuts the points to the span, while `latest` below comes from the uncut records. With
        // readings on days 1, 5 and 9 and a span of days 4 to 6, the series holds day 5 and
        // `latest` is day 9.
        track.series = MeasurementSeries(std::move(points)).within(from, to);
        // The guard is needed because `last()` must not be called on an empty list.
        if (!records.isEmpty()) track.latest = records.last();
        out.append(std::move(track));
    }
    return out;
}

QFuture<QList<MeasurementTrack>> ProgressRepository::tracks(QString profileUuid, DateRange range,
                                                            bool enabledOnly) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, profileUuid = std::move(profileUuid), range = std::move(range), enabledOnly](Connection& c) {
        return readTracks(c, *db, profileUuid, range, enabledOnly);
    });
}

Watched<QList<MeasurementTrack>> ProgressRepository::watchTracks(QString profileUuid, DateRange range,
                                                                 bool enabledOnly) const {
    TvlDatabase* db = db_.get();
    // The watch re-runs on the database worker, one run after another, so the lists arrive in the order of the
    // writes that caused them.
    return db_->watch<QList<MeasurementTrack>>(
        {QString::fromLatin1(MeasurementDefinitionsTable::kName), QString::fromLatin1(MeasurementRecordsTable::kName)},
        [db, profileUuid, range, enabledOnly](Connection& c) {
            c.customSelect(QString::fromLatin1(kTrackToken), {SqlValue(profileUuid)});
            return readTracks(c, *db, profileUuid, range, enabledOnly);
        });
}

Watched<QList<MeasurementRecord>> ProgressRepository::watchRecords(QString definitionUuid, QString profileUuid) const {
    TvlDatabase* db = db_.get();
    // Tied to the whole readings table, so writes for other measurements or profiles also cause a
    // new read, which may give the same list.
    return db_->watch<QList<MeasurementRecord>>(
        {QString::fromLatin1(MeasurementRecordsTable::kName)},
        [db, definitionUuid = std::move(definitionUuid), profileUuid = std::move(profileUuid)](Connection& c) {
            return liveRecords(c, db->measurementRecords(), definitionUuid, profileUuid);
        });
}

// Lets the database pick a single row: newest first among the readings up to the bound, limited to
// one. The result is empty when the measurement has no live reading that early.
QFuture<std::optional<MeasurementRecord>> ProgressRepository::latestOnOrBefore(QDateTime date, QString definitionUuid,
                                                                               QString profileUuid) const {
    TvlDatabase* db = db_.get();
    // Readings sit at their day's local midnight, so any bound inside the day finds that day's reading.
    const qint64 bound = QDateTime(date.date(), QTime(23, 59, 59), Qt::LocalTime).toMSecsSinceEpoch();
    return db_->run([db, bound, definitionUuid = std::move(definitionUuid),
                    profileUuid = std::move(profileUuid)](Connection& c) {
        const MeasurementRecordsTable& t = db->measurementRecords();
        return c.select(t)
            .where(t.profileUuid.equals(profileUuid) && t.definitionUuid.equals(definitionUuid) &&
                   t.deletedAt.isNull() && t.recordedAt.lessOrEqual(bound))
            .orderBy({t.recordedAt.desc()})
            .limit(1)
            .getSingleOrNull();
    });
}

// Unlike `deletePhoto` it does not stop at a row already deleted, as there is no reference to
// release twice. A repeat delete moves both time stamps and raises the revision again, say from 3
// to 4.
QFuture<void> ProgressRepository::deleteRecord(QString recordUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, recordUuid = std::move(recordUuid)](Connection& c) {
        const MeasurementRecordsTable& t = db->measurementRecords();
        const std::optional<MeasurementRecord> stored =
            c.select(t).where(t.uuid.equals(recordUuid)).limit(1).getSingleOrNull();
        if (!stored) return;
        const qint64 now = db->clock().nowMs();
        MeasurementRecordsCompanion changes;
        changes.deletedAt = now;
        changes.updatedAt = now;
        changes.revision = stored->revision + 1;
        c.update(t, t.uuid.equals(recordUuid), changes);
    });
}

// Inserts the goal in its finished state. With 16 hours, start, current and target are all 16, so
// `achieved` is set outright and not worked out from the values. `now` stamps the writing of the
// row, while the goal's own dates come from `startedAt` and `achievedAt`, which may lie well
// before it.
void ProgressRepository::recordAchievementOn(Connection& c, const TvlDatabase& db, const QString& uuid,
                                             const QDateTime& achievedAt, const QString& profileUuid,
                                             const QDateTime& startedAt, const QString& title, double hours) {
    const qint64 now = db.clock().nowMs();
    UserGoalsCompanion row = UserGoalsCompanion::insert(uuid, now, now, profileUuid, title, QStringLiteral("fasting"));
    row.startValue = hours;
    row.currentValue = hours;
    row.targetValue = hours;
    row.unit = QStringLiteral("h");
    row.startDate = startedAt.toMSecsSinceEpoch();
    row.targetDate = achievedAt.toMSecsSinceEpoch();
    row.achievedAt = achievedAt.toMSecsSinceEpoch();
    row.achieved = true;
    row.notes = std::nullopt;
    c.insert(db.userGoals(), row);
}

QFuture<QString> ProgressRepository::recordAchievement(QDateTime achievedAt, QString profileUuid, QDateTime startedAt,
                                                       QString title, double hours) const {
    const TvlDatabase* db = db_.get();
    // Made before the work is queued and captured by value, so the uuid returned is the one the
    // row was inserted with. The future yields it after the insert; if the insert throws, the
    // caller gets no uuid.
    const QString uuid = uuids_();
    return db_->run([=](Connection& c) {
        recordAchievementOn(c, *db, uuid, achievedAt, profileUuid, startedAt, title, hours);
        return uuid;
    });
}

}  // namespace tvl
