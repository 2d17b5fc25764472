#pragma once

// The read side of body measurements: each measurement of a profile as a track with its readings over a span of
// days, kept live while the definitions or readings change; the readings of one measurement; the reading in force
// on a day; and the deletion of a reading. Readings are written by ProfileRepository::recordMeasurement.

#include "data/database/tvl_database.h"
#include "data/repositories/common/attachment_store.h"
#include "data/repositories/profile/profile_repository.h"
#include "domain/progress/series.h"
#include "domain/time/date_range.h"
#include "profile_tables.g.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QSet>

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

// A progress photo with its stored picture and thumbnail (the picture itself when the store has no thumbnail).
struct ProgressPhoto {
    MeasurementPhoto row;
    QString file;
    QString thumbnail;

    QDateTime takenAt() const { return QDateTime::fromMSecsSinceEpoch(row.takenAt, Qt::LocalTime); }
    bool operator==(const ProgressPhoto&) const = default;
};

// What a new goal is given. Values are in canonical units; the start value is also the first current value.
struct NewGoal {
    QString profileUuid{};
    QString title{};
    QString kind{};  // "measurement", "strength", "consistency", "custom" or "fasting"
    QDateTime startDate{};
    std::optional<double> startValue = std::nullopt;
    std::optional<double> targetValue = std::nullopt;
    std::optional<QString> unit = std::nullopt;
    std::optional<QString> targetRefUuid = std::nullopt;
    std::optional<QDate> targetDate = std::nullopt;
};

// What an edit of a goal gives: the title always; target and current value when given; the target date as given
// (none removes it).
struct GoalEdit {
    QString title{};
    std::optional<double> currentValue = std::nullopt;
    std::optional<double> targetValue = std::nullopt;
    std::optional<QDate> targetDate = std::nullopt;
};

// Goals: whether a value reaches the target, judged from the start value's side of it.
struct Goals final {
    Goals() = delete;
    // Down (target below start): at or below; up: at or above; level: exactly equal. Not a number never reaches.
    static bool reached(double start, double target, double value);
    // The length of the run of consecutive days in `days` that ends today, or yesterday when today is not in it.
    static int currentRun(const QSet<qint64>& days, qint64 today);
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

    // Progress photos. The store is asked for at each call, on the caller's thread; without one, every operation
    // that needs a picture fails with StateError and writes nothing.

    // The distinct poses of the profile's live photos, ordered without regard to case.
    QFuture<QStringList> posesUsed(QString profileUuid) const;
    // The profile's live photos, newest first, of one pose (exactly) when one is given. A photo whose picture row
    // has gone is left out.
    QFuture<QList<ProgressPhoto>> photos(QString profileUuid, std::optional<QString> pose = std::nullopt) const;
    // `photos` now and after every change to the profile's photos, whatever their pose. The store is the one
    // known when the watch is made.
    Watched<QList<ProgressPhoto>> watchPhotos(QString profileUuid, std::optional<QString> pose = std::nullopt) const;
    // Imports the picture (re-encoded, without its metadata) and adds a photo row holding one reference to it.
    QFuture<ProgressPhoto> addPhoto(QByteArray bytes, QString fileName, QString pose, QString profileUuid,
                                    QDateTime takenAt) const;
    // Marks the photo deleted and gives up its reference to the picture. A photo already deleted is left as it
    // is, so a second delete cannot release a picture another photo still holds.
    QFuture<void> deletePhoto(QString photoUuid) const;
    // Marks (or unmarks) the photo as the "before" of its pose; marking unmarks the pose's earlier before.
    QFuture<void> setPhotoIsBefore(QString photoUuid, bool isBefore) const;
    // The current store; throws StateError while the media folder is not known.
    std::shared_ptr<AttachmentStore> attachments() const;

    // Goals of a profile: open goals first, then by target date (undated first), then newest first.
    Watched<QList<UserGoal>> watchGoals(QString profileUuid, bool includeAchieved) const;
    QFuture<QList<UserGoal>> goals(QString profileUuid) const;  // open goals only
    QFuture<QString> createGoal(NewGoal goal) const;
    // Edits a goal and judges it again: an edit can make it achieved or take the achievement back.
    QFuture<void> updateGoal(QString goalUuid, GoalEdit edit) const;
    // Sets the current value and judges it; an achieved goal stays achieved.
    QFuture<void> updateGoalProgress(QString goalUuid, double value) const;
    // Marks the goal deleted; a second delete raises the revision again and moves the time stamp.
    QFuture<void> deleteGoal(QString goalUuid) const;
    // Bring the open goals of one kind up to date: from the latest reading of the measurement; from the best
    // completed, non-warm-up set of the exercise in live sessions; from the current run of active days.
    QFuture<void> refreshMeasurementGoals(QString profileUuid) const;
    QFuture<void> refreshStrengthGoals(QString profileUuid) const;
    QFuture<void> refreshConsistencyGoals(QString profileUuid) const;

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
