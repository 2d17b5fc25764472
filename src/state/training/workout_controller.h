#pragma once

// The seam between the live-workout screens and the training data: the providers through which those screens
// reach the open session, one session's details, progression suggestions, the action object and the shared rest
// timer, and SessionActions, the object every live-workout command goes through. No SQL here: each action is one
// repository call plus what belongs to the live workout (stopping the rest timer when a workout ends or is thrown
// away, and recomputing the progression suggestions when a set changes).

#include "data/repositories/training/workout_repository.h"
#include "domain/training/progression.h"
#include "platform/reactive/provider_scope.h"
#include "state/training/rest_timer.h"
#include "state/training/training_providers.h"
#include "training_tables.g.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace tvl {

// The set kinds the logger offers, in the order it shows them.
enum class SetKindChoice { warmUp, working, dropSet, amrap, backoff };

const QList<SetKindChoice>& setKindChoices();
// "Warm-up", "Working", "Drop set", "AMRAP", "Back-off".
QString setKindChoiceLabel(SetKindChoice choice);
// The kind that is stored for the choice.
SetKind setKindOf(SetKindChoice choice);

// One member of progressionSuggestionProvider: an exercise, and the planned exercise it was copied from, if any.
struct ProgressionKey {
    QString exerciseUuid;
    std::optional<QString> workoutExerciseUuid;

    bool operator==(const ProgressionKey&) const = default;
    bool operator<(const ProgressionKey& o) const {
        if (exerciseUuid != o.exerciseUuid) return exerciseUuid < o.exerciseUuid;
        return workoutExerciseUuid < o.workoutExerciseUuid;
    }
};

// Every live-workout command. It keeps nothing but the scope: each call reads the workout repository (and the rest
// timer) at the moment it runs, so the object is safe to keep. No operation throws: a failed repository call, or a
// repository that cannot be had, fails the returned future with its own error.
class SessionActions {
public:
    explicit SessionActions(ProviderScope& scope) : scope_(&scope) {}

    // Starts (or returns the already open) session of the primary profile; none without a primary profile.
    QFuture<std::optional<WorkoutSession>> start() const;
    // As start, copying the plan day's exercises into a new session.
    QFuture<std::optional<WorkoutSession>> startFromPlanDay(QString dayUuid, std::optional<QString> name,
                                                            QString planUuid) const;

    // The set changes complete only after every progression suggestion has been set to recompute, so the
    // recomputation sees the new set.
    QFuture<void> logSet(QString exerciseSessionUuid, SetKindChoice kind, std::optional<double> loadKg = std::nullopt,
                         std::optional<qint64> reps = std::nullopt,
                         std::optional<qint64> durationSeconds = std::nullopt,
                         std::optional<double> distanceMetres = std::nullopt) const;
    // A value absent from `edit` leaves its column as it is; a present null clears it.
    QFuture<void> editSet(QString setLogUuid, SetLogEdit edit) const;
    QFuture<void> deleteSet(QString setLogUuid) const;

    QFuture<ExerciseSession> addExercise(QString sessionUuid, QString exerciseUuid) const;
    QFuture<void> removeExercise(QString exerciseSessionUuid) const;
    QFuture<void> rename(QString sessionUuid, QString name) const;

    // Both stop the rest timer first, so it is idle even when the repository call then fails.
    QFuture<void> discard(QString sessionUuid) const;
    // The personal records the session set.
    QFuture<QList<NewRecord>> finish(QString sessionUuid,
                                     std::optional<std::chrono::milliseconds> adjustedDuration = std::nullopt) const;

private:
    std::shared_ptr<WorkoutRepository> repo() const;
    // The primary profile's uuid as it is now; none while there is none or it is still loading.
    std::optional<QString> primaryProfileUuid() const;

    ProviderScope* scope_;
};

// The primary profile's open session; none without a primary profile (also while it loads).
extern const StreamProvider<std::optional<WorkoutSession>> activeSessionProvider;
// One session with its exercises and sets, by session uuid; none once the session no longer exists.
extern const ProviderFamily<QString, StreamProvider<std::optional<SessionDetail>>> sessionDetailProvider;
// What to do next time with an exercise. Recomputed when the primary profile, the open session or the unit system
// changes, and after every logged, edited or deleted set.
extern const ProviderFamily<ProgressionKey, FutureProvider<ProgressionSuggestion>> progressionSuggestionProvider;
extern const Provider<std::shared_ptr<SessionActions>> sessionActionsProvider;
// The one rest countdown of the application.
extern const NotifierProvider<RestTimerNotifier> restTimerProvider;

}  // namespace tvl
