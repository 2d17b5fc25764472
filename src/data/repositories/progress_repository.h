#pragma once

// The read side of body measurements: each measurement of a profile as a track with its readings over a span of
// days, kept live while the definitions or readings change; the readings of one measurement; the reading in force
// on a day; and the deletion of a reading. Readings are written by ProfileRepository::recordMeasurement.

#include "data/database/tvl_database.h"
#include "data/repositories/attachment_store.h"
#include "data/repositories/profile_repository.h"
#include "domain/progress/series.h"
#include "domain/time/date_range.h"
#include "profile_tables.g.h"

#include <QDateTime>
#include <QFuture>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace tvl {

// One measurement of a profile with its readings inside a span of days and its newest reading of all time.
struct MeasurementTrack {
    MeasurementDefinition definition;
    MeasurementSeries series;                // readings inside the span, dated at their day's local midnight
    std::optional<MeasurementRecord> latest;  // newest live reading of any date; none when there is none at all

    bool hasHistory() const { return !series.isEmpty(); }
    bool operator==(const MeasurementTrack&) const = default;
};

class ProgressRepository {
public:
    ProgressRepository(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids, AttachmentStoreReader attachmentStore = {})
        : db_(std::move(db)), uuids_(std::move(uuids)), attachmentStore_(std::move(attachmentStore)) {}

    // One track per live definition of the profile (only switched-on ones with `enabledOnly`), in `sort_order`,
    // each with its readings from the range's first day to its last, both included.
    QFuture<QList<MeasurementTrack>> tracks(QString profileUuid, DateRange range, bool enabledOnly) const;
    // The tracks now and again, read afresh and in order, after every write to the definitions or readings.
    Watched<QList<MeasurementTrack>> watchTracks(QString profileUuid, DateRange range, bool enabledOnly = true) const;
    // The profile's live readings of one measurement, oldest first; again after every change to the readings.
    Watched<QList<MeasurementRecord>> watchRecords(QString definitionUuid, QString profileUuid) const;
    // The newest live reading whose day is not after the local calendar day `date` is expressed in.
    QFuture<std::optional<MeasurementRecord>> latestOnOrBefore(QDateTime date, QString definitionUuid,
                                                               QString profileUuid) const;
    // Soft-deletes a reading; the row keeps its day, so recording that day again revives it. An unknown uuid is
    // no error.
    QFuture<void> deleteRecord(QString recordUuid) const;

    // Records a goal already achieved at `achievedAt`: a "fasting" goal in hours, begun at `startedAt`, with
    // `hours` as its start, current and target value. Returns the new goal's uuid; nothing is validated.
    QFuture<QString> recordAchievement(QDateTime achievedAt, QString profileUuid, QDateTime startedAt, QString title,
                                       double hours) const;
    // The body of `recordAchievement` for a caller already on the worker, with the uuid to give the goal.
    static void recordAchievementOn(Connection& c, const TvlDatabase& db, const QString& uuid,
                                    const QDateTime& achievedAt, const QString& profileUuid,
                                    const QDateTime& startedAt, const QString& title, double hours);

    // The body of `tracks`, for a caller already on the database worker.
    static QList<MeasurementTrack> readTracks(Connection& c, const TvlDatabase& db, const QString& profileUuid,
                                              const DateRange& range, bool enabledOnly);

    const std::shared_ptr<TvlDatabase>& database() const { return db_; }
    const UuidGenerator& uuids() const { return uuids_; }

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
    AttachmentStoreReader attachmentStore_;
};

}  // namespace tvl
