#pragma once

// The medical record of a profile: health entries and their medication schedules.

#include "data/database/tvl_database.h"
#include "data/repositories/profile/profile_repository.h"
#include "domain/health/health_entry.h"
#include "domain/health/medication_schedule.h"
#include "coaching_tables.g.h"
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

// What a new entry is given; a new entry is always current. The name is stored as given (callers trim it).
struct NewHealthEntry {
    QString name{};
    HealthEntryKind kind = HealthEntryKind::condition;
    std::optional<QString> catalogueKey = std::nullopt;
    std::optional<QDateTime> diagnosedAt = std::nullopt;
    std::optional<QString> notes = std::nullopt;
};

// What an update writes: only what is given. `clearDiagnosedAt` empties the date whatever `diagnosedAt` says.
struct HealthEntryChanges {
    std::optional<QString> name = std::nullopt;
    std::optional<HealthEntryKind> kind = std::nullopt;
    std::optional<bool> active = std::nullopt;
    std::optional<QDateTime> diagnosedAt = std::nullopt;
    bool clearDiagnosedAt = false;
    std::optional<QString> notes = std::nullopt;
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

    // The profile's entries (table health_conditions) and a coaching client's (client_health_conditions) are
    // kept apart, even when the two owners share a uuid. Adds return the new entry's uuid; updates and removes
    // of a uuid that matches no row change nothing. A name that is empty or longer than 160 characters is
    // refused by the table with InvalidDataException.
    QFuture<QString> addForProfile(QString profileUuid, NewHealthEntry entry) const;
    QFuture<void> updateForProfile(QString entryUuid, HealthEntryChanges changes) const;
    QFuture<void> removeForProfile(QString entryUuid) const;
    Watched<QList<HealthEntry>> watchForClient(const QString& clientUuid) const;
    QFuture<QString> addForClient(QString clientUuid, NewHealthEntry entry) const;
    QFuture<void> updateForClient(QString entryUuid, HealthEntryChanges changes) const;
    QFuture<void> removeForClient(QString entryUuid) const;

    // The live schedule of an entry, or none.
    QFuture<std::optional<MedicationSchedule>> scheduleFor(QString entryUuid) const;
    // Writes the entry's schedule: its one row, brought back when it was cleared, else a new row.
    QFuture<void> setSchedule(QString entryUuid, MedicationSchedule schedule) const;
    // Marks the entry's schedule row deleted; nothing happens without a row.
    QFuture<void> clearSchedule(QString entryUuid) const;

    static HealthEntry entryFromRow(const HealthCondition& row);
    static HealthEntry entryFromRow(const ClientHealthCondition& row);
    static MedicationSchedule scheduleFromRow(const MedicationScheduleRow& row);

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
