#pragma once

// The medical record of a profile: health entries and their medication schedules.

#include "data/database/tvl_database.h"
#include "data/repositories/profile_repository.h"
#include "domain/health/health_entry.h"
#include "domain/health/medication_schedule.h"
#include "profile_tables.g.h"

#include <QDateTime>
#include <QMap>

namespace tvl {

struct HealthEntry {
    QString uuid;
    QString name;
    HealthEntryKind kind = HealthEntryKind::condition;
    bool active = true;  // false: no longer current
    std::optional<QString> catalogueKey;
    std::optional<QDateTime> since;  // local date and time of `diagnosed_at`
    std::optional<QString> notes;

    bool operator==(const HealthEntry&) const = default;
};

struct DashboardMedication {
    HealthEntry entry;
    MedicationSchedule schedule;
    bool operator==(const DashboardMedication&) const = default;
};

class HealthRepository {
public:
    HealthRepository(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids)
        : db_(std::move(db)), uuids_(std::move(uuids)) {}

    // The profile's live entries, current ones first, then by name without regard to case.
    Watched<QList<HealthEntry>> watchForProfile(const QString& profileUuid) const;
    // Entry uuid -> schedule, for the live schedules of the profile's live entries (current or not).
    Watched<QMap<QString, MedicationSchedule>> watchSchedulesForProfile(const QString& profileUuid) const;
    // The profile's live, current entries with a live schedule marked for the dashboard, by name without case.
    Watched<QList<DashboardMedication>> watchDashboardMedications(const QString& profileUuid) const;

    static HealthEntry entryFromRow(const HealthCondition& row);
    static MedicationSchedule scheduleFromRow(const MedicationScheduleRow& row);

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
