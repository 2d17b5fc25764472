#pragma once

// The live workout: the session row, the exercises done in it, the logged sets, the watched queries the live
// screens and the history rebuild from, and the end of a session with its energy estimate and personal records.
// The repository keeps no state between calls; everything it knows is in the database.

#include "data/database/tvl_database.h"
#include "data/repositories/profile/profile_repository.h"
#include "domain/training/record_kind.h"
#include "training_tables.g.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace tvl {

// A set that counts towards a session's work: completed and not a warm-up. Every other kind counts.
bool isWorkingSet(const SetLog& set);

// One exercise done in a session, with its logged sets in ascending set number.
struct SessionExercise {
    ExerciseSession exerciseSession;
    Exercise exercise;
    QList<SetLog> sets;

    // The working sets among `sets`, in the same order.
    QList<SetLog> workingSets() const;
    // Load × reps summed over the working sets; a missing load or reps counts as 0.
    double volumeKg() const;

    friend bool operator==(const SessionExercise&, const SessionExercise&) = default;
};

// One session as the live screens and the session end see it; the exercises in ascending position.
struct SessionDetail {
    WorkoutSession session;
    QList<SessionExercise> exercises;

    // From the start to the end, or to now while the session is open; the adjusted duration plays no part.
    std::chrono::milliseconds elapsed(qint64 nowMs) const;
    // The sum of the exercises' volumes (0 for none).
    double totalVolumeKg() const;
    // The number of working sets over all exercises.
    int completedSets() const;

    friend bool operator==(const SessionDetail&, const SessionDetail&) = default;
};

// One personal record the session end set.
struct NewRecord {
    RecordKind kind = RecordKind::maxWeight;
    double value = 0;
    std::optional<double> previousValue;  // the stored best it beat; none when there was no record of the kind
    QString exerciseName;                 // the exercise's name when the session ended
    RecordUnit unit = RecordUnit::kg;

    friend bool operator==(const NewRecord&, const NewRecord&) = default;
};

// What updateSet changes. An absent value is left as stored; a present null clears the column. The kind cannot be
// cleared, only left as it is or changed.
struct SetLogEdit {
    Value<double> distanceMetres;
    Value<qint64> durationSeconds;
    Value<double> loadKg;
    Value<qint64> reps;
    std::optional<SetKind> setKind;
};

class WorkoutRepository {
public:
    WorkoutRepository(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids)
        : db_(std::move(db)), uuids_(std::move(uuids)) {}

    // --- sessions -----------------------------------------------------------------------------------------------
    // The profile's open session when it has one (nothing written, the arguments ignored); otherwise a new
    // session, started now, whose name is stored exactly as given.
    QFuture<WorkoutSession> startSession(std::optional<QString> name, QString profileUuid,
                                         std::optional<QString> planUuid = std::nullopt,
                                         std::optional<QString> dayUuid = std::nullopt) const;
    // As startSession, and a new session gets one exercise per live planned exercise of the day, in the day's
    // order, with no sets. An open session is returned as it is, with nothing copied. One transaction.
    QFuture<WorkoutSession> startFromPlanDay(QString dayUuid, std::optional<QString> name, QString planUuid,
                                             QString profileUuid) const;
    // The profile's session that has not ended and is not deleted (the latest started when several are), or none.
    QFuture<std::optional<WorkoutSession>> activeSession(QString profileUuid) const;
    Watched<std::optional<WorkoutSession>> watchActiveSession(QString profileUuid) const;
    // The profile's 50 latest ended, undeleted sessions, newest first.
    Watched<QList<WorkoutSession>> watchHistory(QString profileUuid) const;

    // The session by uuid, deleted or not, with its exercises and sets; none for an unknown uuid.
    QFuture<std::optional<SessionDetail>> session(QString sessionUuid) const;
    // session() again after every change to sessions, exercise sessions or set logs.
    Watched<std::optional<SessionDetail>> watchSession(QString sessionUuid) const;

    // Trims the name; a blank one clears it. The search text follows the name ("workout" without one).
    QFuture<void> renameSession(QString sessionUuid, QString name) const;
    // Deletes the session with its exercises and their sets, in one transaction. Photos and personal records stay.
    QFuture<void> discardSession(QString sessionUuid) const;

    // --- exercises and sets -------------------------------------------------------------------------------------
    // Appends the exercise one position past the highest one in the session (0 for the first).
    QFuture<ExerciseSession> addExercise(QString sessionUuid, QString exerciseUuid) const;
    // Deletes the exercise session and its sets, in one transaction; the others keep their positions.
    QFuture<void> removeExercise(QString exerciseSessionUuid) const;
    // Logs a completed set numbered one past the highest number of the exercise session (1 for the first), so a
    // number freed by a deletion is never reused.
    QFuture<SetLog> logSet(QString exerciseSessionUuid, SetKind kind, std::optional<double> loadKg,
                           std::optional<qint64> reps, std::optional<qint64> durationSeconds,
                           std::optional<double> distanceMetres) const;
    // Writes the given values and the update time; the number, the completed flag and the time performed stay.
    QFuture<void> updateSet(QString setLogUuid, SetLogEdit edit) const;
    // Deletes the set; the others keep their numbers.
    QFuture<void> deleteSet(QString setLogUuid) const;

    // --- the end of a session -----------------------------------------------------------------------------------
    // Closes the session now (the adjusted duration in whole seconds when given), stores its energy estimate and
    // records every personal best it beat. Returns those records in the order of the session's exercises and, for
    // one exercise, maxWeight, maxReps, maxVolume, estimatedOneRm. The steps are not one transaction: a session
    // ended again gets a new end and is evaluated again. An unknown uuid ends nothing and returns no records.
    QFuture<QList<NewRecord>> endSession(QString sessionUuid,
                                         std::optional<std::chrono::milliseconds> adjustedDuration) const;
    // The energy of the session from the MET values of its exercises, the latest body weight of its profile and
    // its duration, stored on the session; none (nothing stored) when any of them is missing.
    QFuture<std::optional<double>> estimateSessionEnergy(QString sessionUuid) const;

    // --- bodies for callers already on the database worker ------------------------------------------------------
    static std::optional<SessionDetail> readSession(Connection& c, const TvlDatabase& db, const QString& sessionUuid);
    static std::optional<WorkoutSession> readActiveSession(Connection& c, const TvlDatabase& db,
                                                           const QString& profileUuid);

    const std::shared_ptr<TvlDatabase>& database() const { return db_; }

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
