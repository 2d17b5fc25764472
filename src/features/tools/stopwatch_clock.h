#pragma once

// A stopwatch over the monotonic clock: the one source of time of the interval timer and the stopwatch. Their
// periodic ticks only repaint, so a late or missed tick never changes the measured time.

#include "domain/training/interval_plan.h"
#include "platform/clock/clock.h"

#include <QTimer>

#include <functional>
#include <memory>

namespace tvl {

class StopwatchClock {
public:
    explicit StopwatchClock(std::shared_ptr<const Clock> clock);

    // Starts counting, or resumes after a stop; no effect while running.
    void start();
    // Freezes the elapsed time; no effect while stopped.
    void stop();
    // Back to zero. Callers stop the clock first, so it stays stopped at zero.
    void reset();
    bool isRunning() const { return running_; }
    // The time counted while running.
    Duration elapsed() const;

private:
    std::shared_ptr<const Clock> clock_;
    bool running_ = false;
    qint64 startedAtMs_ = 0;   // monotonic time of the latest start
    Duration banked_{0};       // time counted before the latest start
};

// How often a timer page repaints while it keeps time.
inline constexpr int kTimerTickMs = 50;

// A started periodic timer of kTimerTickMs that runs `onTick` with `receiver` as its context.
std::unique_ptr<QTimer> startTicking(QObject* receiver, std::function<void()> onTick);

}  // namespace tvl
