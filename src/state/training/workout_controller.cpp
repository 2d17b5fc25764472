/*
 * Carries out the commands of a live workout and supplies what its screens watch. A command reads
 * the repository from the scope, makes one call on it and returns a future; starting a session
 * first needs the primary profile. Set changes pass through thenOnScope, which bumps a counter
 * before the returned future completes, and the suggestions watch that counter. They also watch
 * the active session, so opening or closing a workout recomputes them too.
 */
#include "state/training/workout_controller.h"

#include "data/repositories/training/progression_repository.h"
#include "platform/futures.h"
#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/settings/settings_providers.h"
#include "training_tables.g.h"

#include <QPromise>

namespace tvl {

namespace {

// Bumped by every set change. Each progression suggestion watches it, so a bump recomputes every suggestion that
// has been read; one not read yet is computed fresh when it is first read anyway.
class SuggestionsGeneration final : public Notifier<int> {
public:
    int build(Ref&) override { return 0; }
    // Only the change matters, not the number: three logged sets take it from 0 to 3, and each
    // step makes the watchers run again.
    void bump() { setState(state() + 1); }
};

const NotifierProvider<SuggestionsGeneration> suggestionsGenerationProvider("suggestionsGenerationProvider");

// Completes once `future` has and `after` has run on the scope's thread; a failure of `future` (or of `after`)
// fails the result. Dropped, as a cancelled future, when the scope ends first.
template <class T>
QFuture<void> thenOnScope(QFuture<T> future, ProviderScope& scope, std::function<void()> after) {
    // Shared because both callbacks need the promise and a QPromise cannot be copied. If neither
    // callback runs, the last copy goes away with them, and the promise's destructor cancels the
    // future.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> result = promise->future();
    promise->start();
    auto succeed = [promise, after = std::move(after)] {
        // A throw from `after` is stored in the promise, and finish() still follows, so whoever
        // waits on the future is told of the failure and does not wait for ever.
        try {
            after();
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    };
    auto fail = [promise](std::exception_ptr e) {
        promise->setException(e);
        promise->finish();
    };
    // A void future has no result to pass on, so `succeed` fits as it is. For other types the
    // lambda takes the result and drops it, since the caller only learns that the work is done.
    if constexpr (std::is_void_v<T>) {
        whenDone(std::move(future), scope.context(), succeed, fail);
    } else {
        whenDone(
            std::move(future), scope.context(), [succeed](T) { succeed(); }, fail);
    }
    return result;
}

// Having no session to give is a normal answer here, so the future succeeds with an empty optional
// and does not fail.
QFuture<std::optional<WorkoutSession>> noSession() {
    return QtFuture::makeReadyFuture(std::optional<WorkoutSession>());
}

// The conversion runs only on success; a failure of `future` passes through to the returned future
// unchanged.
QFuture<std::optional<WorkoutSession>> asOptional(QFuture<WorkoutSession> future) {
    // A plain value conversion: it may run on whichever thread finished the future.
    return future.then([](WorkoutSession s) { return std::optional<WorkoutSession>(std::move(s)); });
}

}  // namespace

const QList<SetKindChoice>& setKindChoices() {
    // Built once, on the first call; later calls return a reference to the same list.
    static const QList<SetKindChoice> all = {SetKindChoice::warmUp, SetKindChoice::working, SetKindChoice::dropSet,
                                             SetKindChoice::amrap, SetKindChoice::backoff};
    return all;
}

QString setKindChoiceLabel(SetKindChoice choice) {
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // out a choice added later. The return after the switch is reached only by a value outside the
    // enum.
    switch (choice) {
        case SetKindChoice::warmUp: return QStringLiteral("Warm-up");
        case SetKindChoice::working: return QStringLiteral("Working");
        case SetKindChoice::dropSet: return QStringLiteral("Drop set");
        case SetKindChoice::amrap: return QStringLiteral("AMRAP");
        case SetKindChoice::backoff: return QStringLiteral("Back-off");
    }
    return QString();
}

SetKind setKindOf(SetKindChoice choice) {
    switch (choice) {
        case SetKindChoice::warmUp: return SetKind::warmUp;
        case SetKindChoice::working: return SetKind::working;
        case SetKindChoice::dropSet: return SetKind::dropSet;
        case SetKindChoice::amrap: return SetKind::amrap;
        case SetKindChoice::backoff: return SetKind::backoff;
    }
    // A value outside the enum is stored as a working set, although its label would be empty.
    return SetKind::working;
}

// --- SessionActions --------------------------------------------------------------------------------------------

std::shared_ptr<WorkoutRepository> SessionActions::repo() const { return scope_->read(workoutRepositoryProvider); }

std::optional<QString> SessionActions::primaryProfileUuid() const {
    const auto& profile = scope_->read(primaryProfileProvider).valueOrNull();
    // Two different absences end here: the provider has no value yet, or it has one that says
    // there is no primary profile.
    if (!profile || !profile->has_value()) return std::nullopt;
    return (*profile)->uuid;
}

QFuture<std::optional<WorkoutSession>> SessionActions::start() const {
    // The lambda captures by reference, so it has to run before this method returns. The provider
    // reads are inside it so that an exception from them fails the future and does not reach the
    // caller.
    return futureFrom([&] {
        const std::optional<QString> profile = primaryProfileUuid();
        if (!profile) return noSession();
        return asOptional(repo()->startSession(std::nullopt, *profile));
    });
}

QFuture<std::optional<WorkoutSession>> SessionActions::startFromPlanDay(QString dayUuid, std::optional<QString> name,
                                                                        QString planUuid) const {
    return futureFrom([&] {
        const std::optional<QString> profile = primaryProfileUuid();
        if (!profile) return noSession();
        return asOptional(repo()->startFromPlanDay(std::move(dayUuid), std::move(name), std::move(planUuid), *profile));
    });
}

QFuture<void> SessionActions::logSet(QString exerciseSessionUuid, SetKindChoice kind, std::optional<double> loadKg,
                                     std::optional<qint64> reps, std::optional<qint64> durationSeconds,
                                     std::optional<double> distanceMetres) const {
    return futureFrom([&] {
        // The callback runs after this method has returned, so it holds the scope pointer and not
        // `this`; the SessionActions object may be gone by then.
        ProviderScope* scope = scope_;
        return thenOnScope(repo()->logSet(std::move(exerciseSessionUuid), setKindOf(kind), loadKg, reps,
                                          durationSeconds, distanceMetres),
                           *scope, [scope] { scope->notifier(suggestionsGenerationProvider).bump(); });
    });
}

QFuture<void> SessionActions::editSet(QString setLogUuid, SetLogEdit edit) const {
    return futureFrom([&] {
        ProviderScope* scope = scope_;
        // If the update fails, the callback is skipped: the suggestions keep their values and the
        // caller gets the error.
        return thenOnScope(repo()->updateSet(std::move(setLogUuid), std::move(edit)), *scope,
                           [scope] { scope->notifier(suggestionsGenerationProvider).bump(); });
    });
}

QFuture<void> SessionActions::deleteSet(QString setLogUuid) const {
    return futureFrom([&] {
        ProviderScope* scope = scope_;
        return thenOnScope(repo()->deleteSet(std::move(setLogUuid)), *scope,
                           [scope] { scope->notifier(suggestionsGenerationProvider).bump(); });
    });
}

QFuture<ExerciseSession> SessionActions::addExercise(QString sessionUuid, QString exerciseUuid) const {
    return futureFrom([&] { return repo()->addExercise(std::move(sessionUuid), std::move(exerciseUuid)); });
}

QFuture<void> SessionActions::removeExercise(QString exerciseSessionUuid) const {
    return futureFrom([&] { return repo()->removeExercise(std::move(exerciseSessionUuid)); });
}

QFuture<void> SessionActions::rename(QString sessionUuid, QString name) const {
    return futureFrom([&] { return repo()->renameSession(std::move(sessionUuid), std::move(name)); });
}

QFuture<void> SessionActions::discard(QString sessionUuid) const {
    return futureFrom([&] {
        scope_->notifier(restTimerProvider).stop();
        return repo()->discardSession(std::move(sessionUuid));
    });
}

QFuture<QList<NewRecord>> SessionActions::finish(QString sessionUuid,
                                                 std::optional<std::chrono::milliseconds> adjustedDuration) const {
    return futureFrom([&] {
        // This needs no check for a running rest: stop() on an idle timer just sets the idle state
        // again.
        scope_->notifier(restTimerProvider).stop();
        return repo()->endSession(std::move(sessionUuid), adjustedDuration);
    });
}

// --- providers -------------------------------------------------------------------------------------------------

const StreamProvider<std::optional<WorkoutSession>> activeSessionProvider("activeSessionProvider", [](Ref& ref) {
    using S = Stream<std::optional<WorkoutSession>>;
    // The uuid alone, so that editing the profile does not restart the stream; only another primary profile does.
    const std::optional<QString> profile = ref.watch(primaryProfileUuidProvider);
    // One empty value, so the screens have an answer at once. The watch above replaces this stream
    // when a primary profile appears.
    if (!profile) return S::just(std::nullopt);
    return S::from(ref.watch(workoutRepositoryProvider)->watchActiveSession(*profile));
});

const ProviderFamily<QString, StreamProvider<std::optional<SessionDetail>>> sessionDetailProvider(
    [](const QString& sessionUuid) {
        // The provider outlives this factory call, so it keeps its own copy of the uuid.
        return std::make_unique<StreamProvider<std::optional<SessionDetail>>>(
            "sessionDetailProvider", [sessionUuid](Ref& ref) {
                return Stream<std::optional<SessionDetail>>::from(
                    ref.watch(workoutRepositoryProvider)->watchSession(sessionUuid));
            });
    });

const ProviderFamily<ProgressionKey, FutureProvider<ProgressionSuggestion>> progressionSuggestionProvider(
    [](const ProgressionKey& key) {
        return std::make_unique<FutureProvider<ProgressionSuggestion>>(
            "progressionSuggestionProvider", [key](Ref& ref) {
                // Watched only so that a bump runs this again; the number is not used.
                ref.watch(suggestionsGenerationProvider);
                const auto& profile = ref.watch(primaryProfileProvider).valueOrNull();
                // Also taken while the profile is still loading. The answer is then provisional,
                // because the watch runs this again once the profile arrives.
                if (!profile || !profile->has_value()) {
                    return QtFuture::makeReadyFuture(ProgressionSuggestion::noHistory());
                }
                const auto& open = ref.watch(activeSessionProvider).valueOrNull();
                // Without an open session, or while that is still loading, nothing is excluded;
                // the watch on the session corrects this when its uuid becomes known.
                const std::optional<QString> excluded =
                    open && open->has_value() ? std::optional<QString>((*open)->uuid) : std::nullopt;
                const std::shared_ptr<WorkoutRepository> repo = ref.watch(workoutRepositoryProvider);
                const UnitSystem units = ref.watch(unitSystemProvider);
                // Uses the workout repository's own database, so suggestions are read from where
                // the sets are written. The ProgressionRepository is a temporary and is gone
                // before the returned future needs to be complete.
                return ProgressionRepository(repo->database())
                    .suggestNext(excluded, key.exerciseUuid, (*profile)->uuid, units,
                                 key.workoutExerciseUuid);
            });
    });

// Watches nothing, so a new database does not replace this object; its methods pick up the new
// repository on their next call.
const Provider<std::shared_ptr<SessionActions>> sessionActionsProvider("sessionActionsProvider", [](Ref& ref) {
    return std::make_shared<SessionActions>(ref.scope());
});

const NotifierProvider<RestTimerNotifier> restTimerProvider("restTimerProvider");

}  // namespace tvl
