/*
 * Creates and edits profiles, gives each new one its set of measurement definitions, and records
 * readings against those definitions. Most writes come in two forms: one queues a job, and the one
 * ending in In works on the connection of a job already running. Both call the same helper in the
 * unnamed namespace, so a rule changed there holds for either route. A definition must exist
 * before readings can refer to it, which is why inserting a profile also inserts its definitions.
 */
#include "data/repositories/profile/profile_repository.h"
#include "profile_tables.g.h"

#include <QUuid>

namespace tvl {

namespace {

// Key, name, kind and unit are all plain text, so a swapped pair in the catalogue would still
// compile.
DefaultMeasurement builtin(const char* key, const char* name, const char* kind, const char* unit, bool enabled) {
    return DefaultMeasurement{QString::fromUtf8(key), QString::fromUtf8(name), QString::fromUtf8(kind),
                              QString::fromUtf8(unit), enabled};
}

// The database holds at most one live primary profile; the fixed order still decides should a file ever hold more.
std::optional<UserProfile> selectPrimary(Connection& c, const UserProfilesTable& t) {
    // The uuid settles the order between profiles created in the same millisecond, so repeated
    // reads pick the same one.
    return c.select(t)
        .where(t.isPrimary.equals(true) && t.deletedAt.isNull())
        .orderBy({t.createdAt.asc(), t.uuid.asc()})
        .limit(1)
        .getSingleOrNull();
}

// The details a person gives about themselves, as one set of column values for an insert or an update.
void applyDetails(UserProfilesCompanion& profile, const CreateProfileRequest& request) {
    // Every detail is written, also an absent one: a request without a birth date or height sets
    // that column to null. On an update this clears what was stored, so the request has to carry
    // the full set of details, not just the changed ones.
    profile.displayName = request.displayName;
    profile.searchText = normaliseForSearch(request.displayName);
    profile.sex = request.sex;
    // Spelled out in two branches because the date has to be converted to milliseconds first,
    // which an absent date cannot be.
    profile.birthDate =
        request.birthDate ? Value<qint64>(request.birthDate->toMSecsSinceEpoch()) : Value<qint64>(std::nullopt);
    profile.heightCm = Value<double>(request.heightCm);
    profile.unitSystem = request.unitSystem;
}

// The jobs below capture the database and a copy of the generator, never the repository: a repository that its
// provider drops while a write is still queued must not leave that write holding a dangling pointer.
QString insertProfile(Connection& c, const TvlDatabase& db, const UuidGenerator& uuids,
                      const CreateProfileRequest& request) {
    const QString profileUuid = uuids();
    // The profile and all its definitions share this one time.
    const qint64 now = db.clock().nowMs();
    // The profile and its definitions are stored together or not at all, so a failure halfway
    // leaves no profile with part of its measurements.
    return c.transaction([&] {
        UserProfilesCompanion profile = UserProfilesCompanion::insert(profileUuid, now, now, request.displayName);
        applyDetails(profile, request);
        // The first profile becomes the primary one, and later ones do not while a live primary
        // exists. The look-up must come before the insert and in the same transaction, as this is
        // what keeps the primary single.
        profile.isPrimary = !selectPrimary(c, db.userProfiles()).has_value();
        profile.avatarAttachmentUuid = std::nullopt;
        profile.notes = std::nullopt;
        c.insert(db.userProfiles(), profile);

        const QList<DefaultMeasurement>& catalogue = ProfileRepository::defaultMeasurements();
        for (qsizetype i = 0; i < catalogue.size(); ++i) {
            const DefaultMeasurement& m = catalogue.at(i);
            MeasurementDefinitionsCompanion d = MeasurementDefinitionsCompanion::insert(
                uuids(), now, now, profileUuid, m.name, m.quantityKind, m.canonicalUnit);
            d.provenance = Provenance::builtin;
            // Ties the row to its catalogue entry by a key that does not depend on the displayed
            // name.
            d.builtinKey = m.key;
            d.enabled = m.enabled;
            // The position in the catalogue becomes the order shown: weight gets 0, body_fat 1 and
            // waist 2.
            d.sortOrder = static_cast<qint64>(i);
            c.insert(db.measurementDefinitions(), d);
        }
        return profileUuid;
    });
}

QString savePrimary(Connection& c, const TvlDatabase& db, const UuidGenerator& uuids,
                    const CreateProfileRequest& request) {
    // The look-up and the write share this transaction. On the insert path insertProfile opens its
    // own inside it, so this relies on the connection accepting nested transactions.
    return c.transaction([&] {
        const UserProfilesTable& t = db.userProfiles();
        const std::optional<UserProfile> primary = selectPrimary(c, t);
        // No live primary exists at this point, so the inserted profile becomes the primary one.
        if (!primary) return insertProfile(c, db, uuids, request);
        UserProfilesCompanion changes;
        // Only the details are set here, so the avatar, the notes and the primary flag keep their
        // stored values.
        applyDetails(changes, request);
        changes.updatedAt = db.clock().nowMs();
        // Counted up from the row read in this same transaction: revision 4 becomes 5.
        changes.revision = primary->revision + 1;
        c.update(t, t.uuid.equals(primary->uuid), changes);
        return primary->uuid;
    });
}

// Touches the flag and the update time alone, so readings already recorded for the definition stay
// when it is switched off.
void writeEnabled(Connection& c, const TvlDatabase& db, const QString& definitionUuid, bool enabled) {
    const MeasurementDefinitionsTable& t = db.measurementDefinitions();
    MeasurementDefinitionsCompanion changes;
    changes.enabled = enabled;
    changes.updatedAt = db.clock().nowMs();
    c.update(t, t.uuid.equals(definitionUuid), changes);
}

// Keeps one row per profile, definition and day, so a second reading on a day replaces the first.
// Recording 80.5 in the morning and 80.2 in the evening leaves a single row with 80.2 and its
// revision one higher.
void writeReading(Connection& c, const TvlDatabase& db, const UuidGenerator& uuids, const QString& definitionUuid,
                  const QString& profileUuid, const QDateTime& day, double value,
                  const MeasurementReadingExtras& extras) {
    // The time of day is dropped here, and the look-up, the insert and the unique constraint all
    // work on the resulting key.
    const qint64 dayKey = ProfileRepository::readingDayKey(day);
    const qint64 now = db.clock().nowMs();
    const MeasurementRecordsTable& t = db.measurementRecords();
    // The look-up and the write share one transaction, so two recordings of one day cannot both insert.
    c.transaction([&] {
        // Deleted rows count: the unique constraint holds them to their day, so a deleted reading is revived.
        const std::optional<MeasurementRecord> existing =
            c.select(t)
                .where(t.profileUuid.equals(profileUuid) && t.definitionUuid.equals(definitionUuid) &&
                       t.recordedAt.equals(dayKey))
                .limit(1)
                .getSingleOrNull();
        if (!existing) {
            MeasurementRecordsCompanion row =
                MeasurementRecordsCompanion::insert(uuids(), now, now, profileUuid, definitionUuid, dayKey, value);
            row.valueSecondary = Value<double>(extras.valueSecondary);
            row.context = Value<QString>(extras.context);
            row.notes = Value<QString>(extras.notes);
            c.insert(t, row);
            return;
        }
        MeasurementRecordsCompanion changes;
        changes.value = value;
        // An omitted second value keeps the stored one, as an omitted note does below, while the
        // context is always overwritten. After 120 with a second value of 80, recording 118 alone
        // leaves the 80 in place.
        if (extras.valueSecondary) changes.valueSecondary = *extras.valueSecondary;
        // A reading without a context is one the user entered, so it stops counting as an estimate.
        changes.context = Value<QString>(extras.context);
        if (extras.notes) changes.notes = *extras.notes;
        changes.updatedAt = now;
        changes.revision = existing->revision + 1;
        // Brings a deleted reading back to life; on a live row it changes nothing.
        changes.deletedAt = std::nullopt;
        c.update(t, t.uuid.equals(existing->uuid), changes);
    });
}

}  // namespace

// The default generator of the repositories, each of which takes it as a constructor argument, so
// a caller can pass one with predictable results instead.
UuidGenerator randomUuids() {
    return [] { return newUuid(); };
}

// Built once, on the first call, and kept for the life of the program, so the returned reference
// stays valid. The order of the entries matters, because insertProfile stores each position as the
// sort order. It copies the entries into rows of the new profile, so a profile's definitions do
// not follow later edits of this list by themselves.
const QList<DefaultMeasurement>& ProfileRepository::defaultMeasurements() {
    static const QList<DefaultMeasurement> list{
        builtin("weight", "Body weight", "mass", "kg", true),
        builtin("body_fat", "Body fat", "percent", "%", false),
        builtin("waist", "Waist", "length", "cm", true),
        builtin("chest", "Chest", "length", "cm", true),
        builtin("chest_under", "Under bust", "length", "cm", false),
        builtin("hips", "Hips", "length", "cm", true),
        builtin("upper_arm_left", "Left bicep", "length", "cm", false),
        builtin("upper_arm_right", "Right bicep", "length", "cm", false),
        builtin("thigh_left", "Left thigh", "length", "cm", false),
        builtin("thigh_right", "Right thigh", "length", "cm", false),
        builtin("neck", "Neck", "length", "cm", true),
        builtin("calf_left", "Left calf", "length", "cm", false),
        builtin("calf_right", "Right calf", "length", "cm", false),
        builtin("forearm_left", "Left forearm", "length", "cm", false),
        builtin("forearm_right", "Right forearm", "length", "cm", false),
        builtin("shoulders", "Shoulders", "length", "cm", false),
        builtin("blood_pressure", "Blood pressure", "bloodPressure", "mmHg", false),
        builtin("resting_heart_rate", "Resting heart rate", "heartRate", "bpm", false),
        builtin("heart_rate_variability", "Heart rate variability", "duration", "ms", false),
        builtin("blood_glucose", "Blood glucose", "glucose", "mmol/L", false),
        builtin("blood_oxygen", "Blood oxygen", "percent", "%", false),
        // The unit text doubles as the metric label, which is why it stays "degC" rather than a degree sign.
        builtin("body_temperature", "Body temperature", "temperature", "degC", false),
        builtin("respiratory_rate", "Respiratory rate", "count", "breaths/min", false),
    };
    return list;
}

// Gives none while there is no live primary profile, and reads again after writes to the profiles
// table, so a newly created primary shows up without a new watch.
Watched<std::optional<UserProfile>> ProfileRepository::watchPrimary() const {
    TvlDatabase* db = db_.get();
    return db_->watch<std::optional<UserProfile>>({QString::fromLatin1(UserProfilesTable::kName)},
                                                 [db](Connection& c) { return selectPrimary(c, db->userProfiles()); });
}

QFuture<std::optional<UserProfile>> ProfileRepository::readPrimary() const {
    TvlDatabase* db = db_.get();
    return db_->run([db](Connection& c) { return selectPrimary(c, db->userProfiles()); });
}

QFuture<QString> ProfileRepository::createProfile(CreateProfileRequest request) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, uuids = uuids_, request = std::move(request)](Connection& c) {
        return insertProfile(c, *db, uuids, request);
    });
}

// Runs on the caller's connection, so the new profile can be part of a transaction that holds the
// caller's other writes.
QString ProfileRepository::createProfileIn(Connection& c, const CreateProfileRequest& request) const {
    return insertProfile(c, *db_, uuids_, request);
}

// Updates the live primary profile or creates it when there is none, and returns its uuid in both
// cases.
QString ProfileRepository::savePrimaryProfileIn(Connection& c, const CreateProfileRequest& request) const {
    return savePrimary(c, *db_, uuids_, request);
}

QFuture<void> ProfileRepository::updateProfile(QString profileUuid, UserProfilesCompanion changes) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, profileUuid = std::move(profileUuid), changes = std::move(changes)](Connection& c) {
        const UserProfilesTable& t = db->userProfiles();
        // The row has to exist, since its revision is the base for the next one.
        const UserProfile stored = c.select(t).where(t.uuid.equals(profileUuid)).getSingle();
        // A copy is needed because the captured changes are const inside the job.
        UserProfilesCompanion write = changes;
        // The search text follows the name, so a renamed profile is found by its new name.
        if (write.displayName.hasValue()) write.searchText = normaliseForSearch(write.displayName.value());
        // Set after the caller's changes are taken over, so a revision or update time given in
        // them does not survive.
        write.revision = stored.revision + 1;
        write.updatedAt = db->clock().nowMs();
        c.update(t, t.uuid.equals(profileUuid), write);
    });
}

QList<MeasurementDefinition> ProfileRepository::selectDefinitions(Connection& c, const MeasurementDefinitionsTable& t,
                                                                  const QString& profileUuid, bool enabledOnly) {
    // Deleted definitions are left out in either mode; enabledOnly narrows the result further and
    // never widens it.
    Expr where = t.profileUuid.equals(profileUuid) && t.deletedAt.isNull();
    if (enabledOnly) where = where && t.enabled.equals(true);
    return c.select(t).where(where).orderBy({t.sortOrder.asc()}).get();
}

QFuture<QList<MeasurementDefinition>> ProfileRepository::readMeasurementDefinitions(QString profileUuid,
                                                                                     bool enabledOnly) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, profileUuid = std::move(profileUuid), enabledOnly](Connection& c) {
        return selectDefinitions(c, db->measurementDefinitions(), profileUuid, enabledOnly);
    });
}

QList<MeasurementDefinition> ProfileRepository::readMeasurementDefinitionsIn(Connection& c, const QString& profileUuid,
                                                                             bool enabledOnly) const {
    return selectDefinitions(c, db_->measurementDefinitions(), profileUuid, enabledOnly);
}

QFuture<void> ProfileRepository::setMeasurementEnabled(QString definitionUuid, bool enabled) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, definitionUuid = std::move(definitionUuid), enabled](Connection& c) {
        writeEnabled(c, *db, definitionUuid, enabled);
    });
}

void ProfileRepository::setMeasurementEnabledIn(Connection& c, const QString& definitionUuid, bool enabled) const {
    writeEnabled(c, *db_, definitionUuid, enabled);
}

QFuture<void> ProfileRepository::recordMeasurement(QString definitionUuid, QString profileUuid, QDateTime day,
                                                   double value, MeasurementReadingExtras extras) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, uuids = uuids_, definitionUuid = std::move(definitionUuid),
                    profileUuid = std::move(profileUuid), day = std::move(day), value,
                    extras = std::move(extras)](Connection& c) {
        writeReading(c, *db, uuids, definitionUuid, profileUuid, day, value, extras);
    });
}

// For callers that record several readings in one job: the day is reduced to its key in the same
// way, so mixing this with recordMeasurement still gives one row per day.
void ProfileRepository::recordMeasurementIn(Connection& c, const QString& definitionUuid, const QString& profileUuid,
                                            const QDateTime& day, double value,
                                            const MeasurementReadingExtras& extras) const {
    writeReading(c, *db_, uuids_, definitionUuid, profileUuid, day, value, extras);
}

// Takes the calendar date as the given time reads it in its own zone, then the start of that date
// in the local zone. So 08:00 and 21:00 of one date share a key, and 23:30 UTC on 5 March is filed
// under 5 March even where local clocks already show the 6th.
qint64 ProfileRepository::readingDayKey(const QDateTime& day) {
    // startOfDay rather than a 00:00 time: in a zone whose clocks jump at midnight it gives the first moment the
    // day really has.
    return day.date().startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
}

}  // namespace tvl
