#pragma once

// The fasting timer's state: the primary profile's running fast, a one-second tick while one runs, its progress,
// the finished fasts and their summary, and the actions that start, end and discard a fast. Every write goes
// through the fasting repository.

#include "data/repositories/nutrition/fasting_repository.h"
#include "domain/time/date_range.h"
#include "platform/reactive/provider_scope.h"

#include <QDateTime>
#include <QFuture>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tvl {

extern const Provider<std::shared_ptr<FastingRepository>> fastingRepositoryProvider;
// The primary profile's running fast; a single none without a primary profile.
extern const StreamProvider<std::optional<FastingSession>> activeFastProvider;
// While a fast runs, the local time once a second (the first a second after listening); otherwise nothing ever.
extern const StreamProvider<QDateTime> fastTickProvider;
// None while no fast runs; otherwise the elapsed time (from the clock, recomputed on every tick) and the goal.
extern const Provider<std::optional<FastProgress>> fastProgressProvider;
// The primary profile's finished fasts, latest start first, at most 60; empty without a primary profile.
extern const StreamProvider<QList<FastingSession>> fastHistoryProvider;
// The summary of the fasts that ended within a range of days (first day, or none for all time, and last day).
using FastingRangeKey = std::pair<std::optional<QDate>, QDate>;
extern const ProviderFamily<FastingRangeKey, FutureProvider<FastingSummary>> fastingSummaryProvider;

// Called on the UI thread after a fast ended at its goal and was kept among the achievements, so the goal views
// that do not watch the goal tables load again. Nothing by default.
using FastGoalReachedHook = std::shared_ptr<const std::function<void(ProviderScope&)>>;
extern const Provider<FastGoalReachedHook> fastGoalReachedProvider;

// The fasting writes. Without a primary profile nothing is written. Nothing is caught.
class FastingActions {
public:
    explicit FastingActions(ProviderScope& scope) : scope_(&scope) {}

    // The running fast when one runs already; none without a profile.
    QFuture<std::optional<FastingSession>> start(std::chrono::seconds goal, FastKind kind) const;
    // The ended fast; none without a profile or when none ran.
    QFuture<std::optional<FastingSession>> end() const;
    QFuture<void> discard() const;

    bool operator==(const FastingActions& other) const { return scope_ == other.scope_; }

private:
    ProviderScope* scope_;
};

extern const Provider<FastingActions> fastingActionsProvider;

}  // namespace tvl
