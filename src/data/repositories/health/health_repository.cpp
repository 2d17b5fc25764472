/*
 * Reads and writes health entries held in two tables, one owned by a profile and one by a coaching
 * client, together with the medication schedule attached to an entry. Public methods pick the
 * table and pass a lambda to run for one operation or to watch for a query tied to named tables;
 * templates over the table or row type do the shared work. Removing sets a deletion time instead
 * of dropping the row, so the list queries test for a null deletedAt. Setting a schedule relies on
 * this, since it revives a cleared row.
 */
#include "data/repositories/health/health_repository.h"
#include "coaching_tables.g.h"
#include "data/database/tables/common.h"
#include "profile_tables.g.h"

namespace tvl {

namespace {

// The joined watches read both tables, so both must be named; with one left out, a change to it
// would not refresh their results.
QSet<QString> bothTables() {
    return {QString::fromLatin1(HealthConditionsTable::kName), QString::fromLatin1(MedicationSchedulesTable::kName)};
}

// SQLite's NOCASE folds ASCII letters alone: "aspirin" and "Aspirin" compare equal, while "É" and
// "é" do not.
OrderingTerm nameWithoutCase(const ColumnInfo& name) {
    return OrderingTerm{name.qualified() + QStringLiteral(" COLLATE NOCASE"), false};
}

// Both entry tables have the same columns after their owner; these write either.
template <class Table>
QString insertEntry(Connection& c, const TvlDatabase& db, const Table& t, const QString& uuid, const QString& owner,
                    const NewHealthEntry& entry) {
    // One clock reading fills both timestamps, so a fresh row starts with equal values.
    const qint64 now = db.clock().nowMs();
    auto row = Table::Companion::insert(uuid, now, now, owner, entry.name);
    row.provenance = Provenance::user;
    // The search text is derived from the name and stored beside it, so whatever writes the name
    // must write this too, as updateEntry does.
    row.searchText = normaliseForSearch(entry.name);
    row.kind = HealthEntryKinds::id(entry.kind);
    row.catalogueKey = entry.catalogueKey;
    // Stored as milliseconds since the epoch in UTC, so the time zone of the given date is lost:
    // 01:00 on 1 January 1970 at UTC+1 becomes 0. No date is stored as null, not as 0.
    row.diagnosedAt = entry.diagnosedAt ? std::optional<qint64>(entry.diagnosedAt->toMSecsSinceEpoch()) : std::nullopt;
    row.notes = entry.notes;
    c.insert(t, row);
    return uuid;
}

template <class Table>
void updateEntry(Connection& c, const TvlDatabase& db, const Table& t, const QString& uuid,
                 const HealthEntryChanges& changes) {
    // Starts empty, and a field that stays unassigned keeps its stored value. Assigning nullopt is
    // different: it writes null.
    typename Table::Companion write;
    // Set even when no change is given, so an empty update still moves the timestamp of the
    // matched row.
    write.updatedAt = db.clock().nowMs();
    if (changes.name) {
        write.name = *changes.name;
        write.searchText = normaliseForSearch(*changes.name);
    }
    if (changes.kind) write.kind = HealthEntryKinds::id(*changes.kind);
    if (changes.active) write.active = *changes.active;
    // An empty diagnosedAt already means "leave the date alone", so emptying the column needs its
    // own flag. It is tested first, which makes it win when both are given.
    if (changes.clearDiagnosedAt) {
        write.diagnosedAt = std::nullopt;
    } else if (changes.diagnosedAt) {
        write.diagnosedAt = changes.diagnosedAt->toMSecsSinceEpoch();
    }
    if (changes.notes) write.notes = *changes.notes;
    // Matches on the uuid alone, so a removed row is written as well; it stays removed because
    // deletedAt is not assigned here.
    c.update(t, t.uuid.equals(uuid), write);
}

// Marks the row and leaves its other columns as they were. An entry's schedule row is not touched;
// the joined queries hide it by testing the entry's deletedAt as well as the schedule's.
template <class Table>
void removeHealthEntry(Connection& c, const TvlDatabase& db, const Table& t, const QString& uuid) {
    typename Table::Companion write;
    const qint64 now = db.clock().nowMs();
    write.deletedAt = now;
    write.updatedAt = now;
    c.update(t, t.uuid.equals(uuid), write);
}

template <class Row>
HealthEntry entryOf(const Row& row) {
    HealthEntry e;
    e.uuid = row.uuid;
    e.name = row.name;
    e.kind = HealthEntryKinds::byId(row.kind);
    e.active = row.active;
    e.catalogueKey = row.catalogueKey;
    // A null column leaves since empty, whereas a stored 0 is a real date, midnight UTC on 1
    // January 1970, shown in local time.
    if (row.diagnosedAt) e.since = QDateTime::fromMSecsSinceEpoch(*row.diagnosedAt).toLocalTime();
    e.notes = row.notes;
    return e;
}

}  // namespace

// Both overloads go through entryOf, so a field added there has to exist in the profile row and
// the client row alike.
HealthEntry HealthRepository::entryFromRow(const ClientHealthCondition& row) { return entryOf(row); }

QFuture<QString> HealthRepository::addForProfile(QString profileUuid, NewHealthEntry entry) const {
    TvlDatabase* db = db_.get();
    // The uuid is drawn while the lambda is being built, in the caller, and not during the
    // database work. The strings are moved into the lambda because the parameters end with this
    // call, and the bare db pointer does not keep the database alive by itself.
    return db_->run([db, uuid = uuids_(), profileUuid = std::move(profileUuid), entry = std::move(entry)](Connection& c) {
        return insertEntry(c, *db, db->healthConditions(), uuid, profileUuid, entry);
    });
}

QFuture<void> HealthRepository::updateForProfile(QString entryUuid, HealthEntryChanges changes) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, entryUuid = std::move(entryUuid), changes = std::move(changes)](Connection& c) {
        updateEntry(c, *db, db->healthConditions(), entryUuid, changes);
    });
}

QFuture<void> HealthRepository::removeForProfile(QString entryUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, entryUuid = std::move(entryUuid)](Connection& c) {
        removeHealthEntry(c, *db, db->healthConditions(), entryUuid);
    });
}

Watched<QList<HealthEntry>> HealthRepository::watchForClient(const QString& clientUuid) const {
    TvlDatabase* db = db_.get();
    return db_->watch<QList<HealthEntry>>(
        {QString::fromLatin1(ClientHealthConditionsTable::kName)}, [db, clientUuid](Connection& c) {
            const ClientHealthConditionsTable& t = db->clientHealthConditions();
            QList<HealthEntry> out;
            // Descending on active puts true before false, so a current "Zinc deficiency" comes
            // ahead of a past "asthma"; names decide only within each group.
            for (const ClientHealthCondition& row : c.select(t)
                                                        .where(t.clientUuid.equals(clientUuid) && t.deletedAt.isNull())
                                                        .orderBy({t.active.desc(), nameWithoutCase(t.name)})
                                                        .get()) {
                out.append(entryOf(row));
            }
            return out;
        });
}

QFuture<QString> HealthRepository::addForClient(QString clientUuid, NewHealthEntry entry) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, uuid = uuids_(), clientUuid = std::move(clientUuid), entry = std::move(entry)](Connection& c) {
        return insertEntry(c, *db, db->clientHealthConditions(), uuid, clientUuid, entry);
    });
}

QFuture<void> HealthRepository::updateForClient(QString entryUuid, HealthEntryChanges changes) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, entryUuid = std::move(entryUuid), changes = std::move(changes)](Connection& c) {
        updateEntry(c, *db, db->clientHealthConditions(), entryUuid, changes);
    });
}

QFuture<void> HealthRepository::removeForClient(QString entryUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, entryUuid = std::move(entryUuid)](Connection& c) {
        removeHealthEntry(c, *db, db->clientHealthConditions(), entryUuid);
    });
}

QFuture<std::optional<MedicationSchedule>> HealthRepository::scheduleFor(QString entryUuid) const {
    TvlDatabase* db = db_.get();
    // The return type has to be spelled out: nullopt and a MedicationSchedule are different types,
    // so it could not be deduced from the two returns.
    return db_->run([db, entryUuid = std::move(entryUuid)](Connection& c) -> std::optional<MedicationSchedule> {
        const MedicationSchedulesTable& t = db->medicationSchedules();
        const std::optional<MedicationScheduleRow> row =
            c.select(t).where(t.healthEntryUuid.equals(entryUuid) && t.deletedAt.isNull()).getSingleOrNull();
        if (!row) return std::nullopt;
        return scheduleFromRow(*row);
    });
}

QFuture<void> HealthRepository::setSchedule(QString entryUuid, MedicationSchedule schedule) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, uuid = uuids_(), entryUuid = std::move(entryUuid), schedule = std::move(schedule)](Connection& c) {
        const MedicationSchedulesTable& t = db->medicationSchedules();
        // Unlike scheduleFor, this leaves out the deletedAt test. A cleared row must be found
        // here, or a second row would be inserted for the same entry.
        const std::optional<MedicationScheduleRow> stored =
            c.select(t).where(t.healthEntryUuid.equals(entryUuid)).getSingleOrNull();
        const qint64 now = db->clock().nowMs();
        // For a stored row the companion starts empty, so its uuid and creation time are not
        // overwritten, and the freshly drawn uuid goes unused.
        MedicationSchedulesCompanion row =
            stored ? MedicationSchedulesCompanion{} : MedicationSchedulesCompanion::insert(uuid, now, now, entryUuid);
        row.dose = schedule.dose;
        // The times are stored in encoded form and read back by decodeTimes in scheduleFromRow, so
        // the two formats must change together.
        row.timesOfDay = schedule.encodeTimes();
        row.daysMask = schedule.daysMask;
        row.onDashboard = schedule.onDashboard;
        row.notify = schedule.notify;
        if (!stored) {
            c.insert(t, row);
            return;
        }
        // Needed on this path alone, because an inserted row got its timestamps from insert above.
        row.updatedAt = now;
        row.deletedAt = std::nullopt;  // a cleared schedule comes back
        c.update(t, t.uuid.equals(stored->uuid), row);
    });
}

QFuture<void> HealthRepository::clearSchedule(QString entryUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, entryUuid = std::move(entryUuid)](Connection& c) {
        const MedicationSchedulesTable& t = db->medicationSchedules();
        MedicationSchedulesCompanion write;
        const qint64 now = db->clock().nowMs();
        write.deletedAt = now;
        write.updatedAt = now;
        // The dose, times and flags stay in the cleared row, but setSchedule assigns all five
        // again when it brings the row back.
        c.update(t, t.healthEntryUuid.equals(entryUuid), write);
    });
}

HealthEntry HealthRepository::entryFromRow(const HealthCondition& row) { return entryOf(row); }

MedicationSchedule HealthRepository::scheduleFromRow(const MedicationScheduleRow& row) {
    MedicationSchedule s;
    s.dose = row.dose;
    s.timesOfDay = MedicationSchedule::decodeTimes(row.timesOfDay);
    s.daysMask = static_cast<int>(row.daysMask);
    s.onDashboard = row.onDashboard;
    s.notify = row.notify;
    return s;
}

Watched<QList<HealthEntry>> HealthRepository::watchForProfile(const QString& profileUuid) const {
    TvlDatabase* db = db_.get();
    // Schedules are not part of this result, so the entry table is the only one named.
    return db_->watch<QList<HealthEntry>>(
        {QString::fromLatin1(HealthConditionsTable::kName)}, [db, profileUuid](Connection& c) {
            const HealthConditionsTable& t = db->healthConditions();
            QList<HealthEntry> out;
            for (const HealthCondition& row : c.select(t)
                                                  .where(t.profileUuid.equals(profileUuid) && t.deletedAt.isNull())
                                                  .orderBy({t.active.desc(), nameWithoutCase(t.name)})
                                                  .get()) {
                out.append(entryOf(row));
            }
            return out;
        });
}

Watched<QMap<QString, MedicationSchedule>> HealthRepository::watchSchedulesForProfile(
    const QString& profileUuid) const {
    TvlDatabase* db = db_.get();
    return db_->watch<QMap<QString, MedicationSchedule>>(bothTables(), [db, profileUuid](Connection& c) {
        const MedicationSchedulesTable& s = db->medicationSchedules();
        const HealthConditionsTable& e = db->healthConditions();
        QMap<QString, MedicationSchedule> out;
        // The inner join ties a schedule to its owner, as the schedule query has no profile column
        // to test; a schedule whose entry is not in the profile table drops out.
        for (const JoinedRow& r : c.select(s)
                                      .join(JoinKind::inner, e, s.healthEntryUuid.equalsColumn(e.uuid))
                                      .where(e.profileUuid.equals(profileUuid) && e.deletedAt.isNull() &&
                                             s.deletedAt.isNull())
                                      .getJoined()) {
            const MedicationScheduleRow row = r.readTable(s);
            // Keyed by the entry's uuid, not the schedule's own. QMap sorts by key, so an order on
            // the query would be lost.
            out.insert(row.healthEntryUuid, scheduleFromRow(row));
        }
        return out;
    });
}

Watched<QList<DashboardMedication>> HealthRepository::watchDashboardMedications(const QString& profileUuid) const {
    TvlDatabase* db = db_.get();
    return db_->watch<QList<DashboardMedication>>(bothTables(), [db, profileUuid](Connection& c) {
        const HealthConditionsTable& e = db->healthConditions();
        const MedicationSchedulesTable& s = db->medicationSchedules();
        QList<DashboardMedication> out;
        // Stricter than watchSchedulesForProfile: a past entry whose schedule is marked for the
        // dashboard appears there but not here.
        for (const JoinedRow& r : c.select(e)
                                      .join(JoinKind::inner, s, s.healthEntryUuid.equalsColumn(e.uuid))
                                      .where(e.profileUuid.equals(profileUuid) && e.deletedAt.isNull() &&
                                             e.active.equals(true) && s.deletedAt.isNull() &&
                                             s.onDashboard.equals(true))
                                      .orderBy({nameWithoutCase(e.name)})
                                      .getJoined()) {
            out.append({entryFromRow(r.readTable(e)), scheduleFromRow(r.readTable(s))});
        }
        return out;
    });
}

}  // namespace tvl
