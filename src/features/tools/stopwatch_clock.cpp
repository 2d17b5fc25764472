/*
 * Counts elapsed time as a banked total plus, while running, the monotonic time since the latest
 * start, and supplies the periodic timer that repaints pages.
 */
#include "features/tools/stopwatch_clock.h"

namespace tvl {

StopwatchClock::StopwatchClock(std::shared_ptr<const Clock> clock) : clock_(std::move(clock)) {}

void StopwatchClock::start() {
    if (running_) return;
    startedAtMs_ = clock_->monotonicMs();
    running_ = true;
}

void StopwatchClock::stop() {
    if (!running_) return;
    // elapsed() must be read while running_ is still true; once it is false, only the old bank
    // comes back and this run is lost.
    banked_ = elapsed();
    running_ = false;
}

void StopwatchClock::reset() {
    banked_ = Duration{0};
    startedAtMs_ = clock_->monotonicMs();
}

Duration StopwatchClock::elapsed() const {
    if (!running_) return banked_;
    return banked_ + std::chrono::milliseconds(clock_->monotonicMs() - startedAtMs_);
}

std::unique_ptr<QTimer> startTicking(QObject* receiver, std::function<void()> onTick) {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(kTimerTickMs);
    QObject::connect(timer.get(), &QTimer::timeout, receiver, std::move(onTick));
    timer->start();
    return timer;
}

}  // namespace tvl
