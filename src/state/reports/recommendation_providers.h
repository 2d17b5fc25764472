#pragma once

// What the "Goals and what to change" and "What the app noticed" parts of the reports are worked out from: the
// open goals with where each stands, the calorie-target suggestion for the chosen aim, the target in force, and the
// observations of the span; and the one write the reports make, adopting a suggested target.
//
// Thread: read and called on the UI thread. The goals and the target in force are read once and again only when
// the primary profile changes or they are refreshed (applySuggestedTarget refreshes the target).

#include "domain/coaching/goal_progress.h"
#include "domain/coaching/intake_adjustment.h"
#include "domain/coaching/observations.h"
#include "nutrition_tables.g.h"
#include "platform/reactive/provider_scope.h"
#include "profile_tables.g.h"

#include <QFuture>
#include <QList>

#include <optional>
#include <utility>

namespace tvl {

// The aim of the calorie-target suggestion and its weekly rate in kg (negative to lose); starts at (maintain, 0)
// and lasts for the run, never stored.
class IntakeGoalNotifier final : public Notifier<std::pair<IntakeGoal, double>> {
public:
    std::pair<IntakeGoal, double> build(Ref&) override { return {IntakeGoal::maintain, 0.0}; }
    // The aim at its starting rate: lose -0.5, maintain 0, gain 0.25 kg a week.
    void setGoal(IntakeGoal goal);
    void setRate(double kgPerWeek);
};

// Counts the refreshes of the target in force.
class ActiveMacroGoalRefresh final : public Notifier<int> {
public:
    int build(Ref&) override { return 0; }
    void bump() { setState(state() + 1); }
};

// The primary profile's open goals, read once; empty without a profile.
extern const FutureProvider<QList<UserGoal>> reportGoalsProvider;
// One standing per open goal, its weekly rate the slope of its measurement's readings in the span.
extern const FutureProvider<QList<GoalStanding>> goalStandingsProvider;
extern const NotifierProvider<IntakeGoalNotifier> intakeGoalProvider;
extern const NotifierProvider<ActiveMacroGoalRefresh> activeMacroGoalRefreshProvider;
// The primary profile's target in force; none without a profile or a target.
extern const FutureProvider<std::optional<MacroGoal>> activeMacroGoalProvider;
// The suggestion for the chosen aim over the span; without a profile the blocker noCurrentTarget, "No profile yet.".
extern const FutureProvider<AdjustmentResult> intakeAdjustmentProvider;
// The observations of the span; empty without a profile.
extern const FutureProvider<QList<Observation>> observationsProvider;

// Makes `suggestedKcal` the target: the target in force's macros scaled to it in proportion (or split 30/40/30
// without any), its fibre kept; then the nutrition figures and the target in force are read again. Nothing
// without a primary profile. The future fails with the write's error.
QFuture<void> applySuggestedTarget(ProviderScope& scope, double suggestedKcal);
// "Calorie target set to 2150 kcal. Macros were scaled to match, keeping their proportions."
QString appliedTargetMessage(double suggestedKcal);

}  // namespace tvl
