#include "state/training/rest_timer.h"

#include <algorithm>

namespace tvl {

using std::chrono::milliseconds;
using std::chrono::seconds;

double RestTimerState::progress() const {
    const auto totalSeconds = std::chrono::duration_cast<seconds>(total).count();
    if (totalSeconds < 1) return 0.0;
    const auto remainingSeconds = std::chrono::duration_cast<seconds>(remaining).count();
    const double left = static_cast<double>(remainingSeconds) / static_cast<double>(totalSeconds);
    return 1.0 - std::clamp(left, 0.0, 1.0);
}

RestTimerNotifier::RestTimerNotifier(milliseconds tickInterval) : timer_(std::make_unique<QTimer>()) {
    timer_->setInterval(tickInterval);
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { tick(); });
}
RestTimerNotifier::~RestTimerNotifier() = default;

RestTimerState RestTimerNotifier::build(Ref& ref) {
    ref.onDispose([this] { cancelTimer(); });
    return RestTimerState{};
}

void RestTimerNotifier::start(milliseconds duration) {
    cancelTimer();
    const milliseconds length = std::max(duration, milliseconds(0));
    setState(RestTimerState{length, length, true});
    startTicking();
}

void RestTimerNotifier::add() {
    const RestTimerState current = state();
    if (current.idle()) return;
    setState(RestTimerState{current.remaining + kAddedTime, current.total + kAddedTime, current.running});
    // A finished rest has no timer any more; without one the added time would sit there and never count down.
    if (!ticking()) startTicking();
}

void RestTimerNotifier::stop() {
    cancelTimer();
    setState(RestTimerState{});
}

void RestTimerNotifier::tick() {
    const RestTimerState current = state();
    if (current.idle() || current.finished()) {
        // Nothing left to count (a rest of length zero, or a late tick after a stop or the finish).
        cancelTimer();
        return;
    }
    const milliseconds next = current.remaining - seconds(1);
    if (next.count() > 0) {
        setState(RestTimerState{next, current.total, true});
        return;
    }
    cancelTimer();
    setState(RestTimerState{milliseconds(0), current.total, true});
}

void RestTimerNotifier::startTicking() {
    // The first tick comes one full second after this, so the whole length shows for the first second.
    timer_->start();
}

void RestTimerNotifier::cancelTimer() { timer_->stop(); }

}  // namespace tvl
