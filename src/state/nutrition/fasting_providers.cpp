/*
 * Tracks the running fast of the primary profile and lets the screens start, end or discard one.
 * The active fast switches a one-second timer on and off, and each tick makes the progress
 * provider compute elapsed time afresh from the clock, so no counter is kept that could drift.
 * History is a stream, and it also triggers the summaries to be calculated again. The actions look
 * up profile and repository at each call and answer at once, without writing, when there is no
 * profile.
 */
#include "state/nutrition/fasting_providers.h"

#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"
#include "platform/futures.h"

#include <QTimer>

namespace tvl {

namespace {

// One second between updates of the elapsed time.
constexpr std::chrono::milliseconds kTick{1000};

// The running fast as read now, or none while it loads or without one.
std::optional<FastingSession> runningFast(const AsyncValue<std::optional<FastingSession>>& value) {
    // Two levels are flattened: the outer one says whether a value has arrived, the inner one
    // whether a fast is running.
    const auto& v = value.valueOrNull();
    return v ? *v : std::nullopt;
}

}  // namespace

const Provider<std::shared_ptr<FastingRepository>> fastingRepositoryProvider(
    "fastingRepositoryProvider",
    [](Ref& ref) { return std::make_shared<FastingRepository>(ref.watch(databaseProvider)); });

const StreamProvider<std::optional<FastingSession>> activeFastProvider("activeFastProvider", [](Ref& ref) {
    std::shared_ptr<FastingRepository> repo = ref.watch(fastingRepositoryProvider);
    const std::optional<QString> profile = ref.watch(primaryProfileUuidProvider);
    if (!profile) return Stream<std::optional<FastingSession>>::just(std::nullopt);
    return Stream<std::optional<FastingSession>>::from(repo->watchActive(*profile));
});

const StreamProvider<QDateTime> fastTickProvider("fastTickProvider", [](Ref& ref) {
    // Reduced to yes or no, but the active fast is still watched, so its changes build this stream
    // again and start or drop the timer.
    const bool running = runningFast(ref.watch(activeFastProvider)).has_value();
    std::shared_ptr<const Clock> clock = ref.watch(clockProvider);
    if (!running) {
        // A stream that emits nothing and has no handle to hold, so no timer wakes the program
        // while nobody fasts.
        return Stream<QDateTime>{[](QObject*, std::function<void(const QDateTime&)>,
                                    std::function<void(std::exception_ptr)>) { return std::shared_ptr<void>(); }};
    }
    return Stream<QDateTime>{[clock](QObject* context, std::function<void(const QDateTime&)> onData,
                                     std::function<void(std::exception_ptr)>) {
        auto timer = std::make_shared<QTimer>();
        timer->setInterval(kTick);
        // With context as receiver the handler runs on its thread and is disconnected when it is
        // destroyed. The first tick comes after a full second, not at once.
        QObject::connect(timer.get(), &QTimer::timeout, context,
                         [clock, onData] { onData(QDateTime::fromMSecsSinceEpoch(clock->nowMs()).toLocalTime()); });
        timer->start();
        // The handle owns the timer; releasing it destroys the timer and thereby stops the ticks.
        return std::static_pointer_cast<void>(timer);
    }};
});

const Provider<std::optional<FastProgress>> fastProgressProvider("fastProgressProvider", [](Ref& ref) {
    const std::optional<FastingSession> fast = runningFast(ref.watch(activeFastProvider));
    // Watched for its rhythm alone. The tick's time is not used, so progress is already right in
    // the first second, before any tick has arrived.
    ref.watch(fastTickProvider);
    if (!fast) return std::optional<FastProgress>();
    const qint64 now = ref.read(clockProvider)->nowMs();
    FastProgress p;
    p.elapsed = fastElapsed(now, fast->startedAt);
    // The stored goal is in whole seconds: 57600 becomes a goal of 16 hours.
    p.goal = std::chrono::seconds(fast->goalSeconds);
    return std::optional<FastProgress>(p);
});

const StreamProvider<QList<FastingSession>> fastHistoryProvider("fastHistoryProvider", [](Ref& ref) {
    std::shared_ptr<FastingRepository> repo = ref.watch(fastingRepositoryProvider);
    const std::optional<QString> profile = ref.watch(primaryProfileUuidProvider);
    if (!profile) return Stream<QList<FastingSession>>::just({});
    return Stream<QList<FastingSession>>::from(repo->watchHistory(*profile));
});

const ProviderFamily<FastingRangeKey, FutureProvider<FastingSummary>> fastingSummaryProvider(
    [](const FastingRangeKey& key) {
        return std::make_unique<FutureProvider<FastingSummary>>("fastingSummaryProvider", [key](Ref& ref) {
            std::shared_ptr<FastingRepository> repo = ref.watch(fastingRepositoryProvider);
            const std::optional<QString> profile = ref.watch(primaryProfileUuidProvider);
            // The summary below is a single read; watching the history repeats it when a fast is
            // added, ended or removed.
            ref.watch(fastHistoryProvider);
            if (!profile) return QtFuture::makeReadyFuture(FastingSummary{});
            // The key's two parts are the bounds of the range, in that order.
            return repo->summary(*profile, DateRange(key.first, key.second));
        });
    });

const Provider<FastGoalReachedHook> fastGoalReachedProvider("fastGoalReachedProvider",
                                                            [](Ref&) { return FastGoalReachedHook(); });

const Provider<FastingActions> fastingActionsProvider("fastingActionsProvider",
                                                      [](Ref& ref) { return FastingActions(ref.scope()); });

QFuture<std::optional<FastingSession>> FastingActions::start(std::chrono::seconds goal, FastKind kind) const {
    const std::optional<QString> profile = scope_->read(primaryProfileUuidProvider);
    if (!profile) return QtFuture::makeReadyFuture(std::optional<FastingSession>());
    // The repository answers with a plain session; it is wrapped so that an empty result can mean
    // "no profile".
    return scope_->read(fastingRepositoryProvider)
        ->start(goal, kind, *profile)
        .then([](const FastingSession& s) { return std::optional<FastingSession>(s); });
}

QFuture<std::optional<FastingSession>> FastingActions::end() const {
    const std::optional<QString> profile = scope_->read(primaryProfileUuidProvider);
    if (!profile) return QtFuture::makeReadyFuture(std::optional<FastingSession>());
    // The pointer is copied out so that the continuation does not depend on this object still
    // existing.
    ProviderScope* scope = scope_;
    return thenOn(scope_->read(fastingRepositoryProvider)->end(*profile), scope->context(),
                  [scope](const std::optional<FastingSession>& ended) {
            // Without a fast to end, or with one ended short of its goal, the result passes
            // through and the hook stays silent.
            if (ended && ended->reachedGoal) {
                if (const FastGoalReachedHook& hook = scope->read(fastGoalReachedProvider); hook && *hook) {
                    (*hook)(*scope);
                }
            }
            // Returned after the hook, so a caller's own continuation finds the hook's work
            // already begun.
            return ended;
        });
}

// Unlike end(), this does not consult the goal hook, so throwing a fast away announces nothing
// even if its goal was reached.
QFuture<void> FastingActions::discard() const {
    const std::optional<QString> profile = scope_->read(primaryProfileUuidProvider);
    if (!profile) return QtFuture::makeReadyFuture();
    return scope_->read(fastingRepositoryProvider)->discard(*profile);
}

}  // namespace tvl
