#pragma once

// The interval timer: plays an interval plan phase by phase with a large countdown coloured by phase, overall
// progress, an alert cue at every phase change and at the end, preset plans and steppers for work, rest, rounds
// and sets. Time comes from a StopwatchClock; the 50 ms tick only repaints and notices phase changes, so a late tick
// never changes the elapsed time. Nothing is kept after the page closes.

#include "domain/training/interval_plan.h"
#include "features/tools/stopwatch_clock.h"
#include "features/tools/tool_widgets.h"

#include <memory>
#include <optional>

class QLabel;
class QTimer;

namespace tvl {

class PlatformServices;
class TvlButton;
class IntervalStepper;

class IntervalTimerScreen final : public ToolPage {
    Q_OBJECT
public:
    explicit IntervalTimerScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~IntervalTimerScreen() override;

    const IntervalPlan& plan() const { return plan_; }
    bool running() const { return clock_.isRunning(); }
    bool finished() const;
    // Whether the periodic tick is active.
    bool ticking() const;

    // One tick: notices a phase change (an alert cue), ends the plan at its total, repaints. The periodic timer
    // calls it; tests drive it directly after moving their clock on.
    void tick();

protected:
    void rebuild() override;

private:
    void start();
    void pause();
    void reset();
    void apply(const IntervalPlan& plan);
    void choosePreset();
    void stopTicking();

    IntervalPlan plan_;
    StopwatchClock clock_;
    std::shared_ptr<PlatformServices> services_;
    std::unique_ptr<QTimer> tick_;
    std::optional<IntervalPhaseKind> lastKind_;

    QLabel* phaseLabel_ = nullptr;
    QLabel* bigClock_ = nullptr;
    ShareBar* progress_ = nullptr;
    QLabel* footer_ = nullptr;
    TvlButton* resetButton_ = nullptr;
    TvlButton* mainButton_ = nullptr;
    QList<IntervalStepper*> steppers_;
};

}  // namespace tvl
