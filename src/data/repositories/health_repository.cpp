/*
 * Supplies live views of a profile's health entries, their medication schedules and the
 * medications meant for the dashboard; nothing here writes. Each watch names the tables it reads
 * and runs a query that filters by profile and skips rows with a deletion time. The two static
 * converters turn table rows into domain values, so the views build an entry or a schedule in the
 * same way.
 */
#include "data/repositories/health_repository.h"
#include "profile_tables.g.h"

namespace tvl {

namespace {

// Used by the two joined watches. An entry can leave their results through its own row or its
// schedule's, so both tables have to be listed.
QSet<QString> bothTables() {
    return {QString::fromLatin1(HealthConditionsTable::kName), QString::fromLatin1(MedicationSchedulesTable::kName)};
}

// The collation is part of the sort text, so the stored name keeps its capitals and just the
// comparison ignores ASCII case.
OrderingTerm nameWithoutCase(const ColumnInfo& name) {
    return OrderingTerm{name.qualified() + QStringLiteral(" COLLATE NOCASE"), false};
}

}  // namespace

HealthEntry HealthRepository::entryFromRow(const HealthCondition& row) {
    HealthEntry e;
    e.uuid = row.uuid;
    e.name = row.name;
    e.kind = HealthEntryKinds::byId(row.kind);
    e.active = row.active;
    e.catalogueKey = row.catalogueKey;
    // The check keeps an unknown date empty; dereferencing an empty optional would be undefined
    // behaviour.
    if (row.diagnosedAt) e.since = QDateTime::fromMSecsSinceEpoch(*row.diagnosedAt).toLocalTime();
    e.notes = row.notes;
    return e;
}

MedicationSchedule HealthRepository::scheduleFromRow(const MedicationScheduleRow& row) {
    MedicationSchedule s;
    s.dose = row.dose;
    // Expects the text form that decodeTimes understands, so a change of format must take stored
    // rows into account.
    s.timesOfDay = MedicationSchedule::decodeTimes(row.timesOfDay);
    s.daysMask = static_cast<int>(row.daysMask);
    s.onDashboard = row.onDashboard;
    s.notify = row.notify;
    return s;
}

Watched<QList<HealthEntry>> HealthRepository::watchForProfile(const QString& profileUuid) const {
    TvlDatabase* db = db_.get();
    return db_->watch<QList<HealthEntry>>(
        {QString::fromLatin1(HealthConditionsTable::kName)}, [db, profileUuid](Connection& c) {
            const HealthConditionsTable& t = db->healthConditions();
            QList<HealthEntry> out;
            // Past entries are kept in the list but come last, because true sorts before false in
            // descending order.
            for (const HealthCondition& row : c.select(t)
                                                  .where(t.profileUuid.equals(profileUuid) && t.deletedAt.isNull())
                                                  .orderBy({t.active.desc(), nameWithoutCase(t.name)})
                                                  .get()) {
                out.append(entryFromRow(row));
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
        // The profile is known from the entry alone, hence the join. Both deletion times are
        // tested, as either row can be marked without the other. Past entries pass, since active
        // is not tested.
        for (const JoinedRow& r : c.select(s)
                                      .join(JoinKind::inner, e, s.healthEntryUuid.equalsColumn(e.uuid))
                                      .where(e.profileUuid.equals(profileUuid) && e.deletedAt.isNull() &&
                                             s.deletedAt.isNull())
                                      .getJoined()) {
            const MedicationScheduleRow row = r.readTable(s);
            // insert replaces the value under an existing key, so the map holds one schedule per
            // entry.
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
        // An entry without a schedule has no partner in the inner join and drops out, so each item
        // has both halves.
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
