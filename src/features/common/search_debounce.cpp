/*
 * Each new text moves the due time on, and poll() compares it with the clock before delivering.
 */
#include "features/common/search_debounce.h"

#include <algorithm>
#include <utility>

namespace tvl {

SearchDebounce::SearchDebounce(std::shared_ptr<const Clock> clock, std::function<void(const QString&)> deliver,
                               QObject* parent)
    : QObject(parent), clock_(std::move(clock)), deliver_(std::move(deliver)) {
    timer_.setSingleShot(true);
    // A precise timer never fires early, so with the system clock the first wake-up is the one that delivers.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &SearchDebounce::poll);
}

void SearchDebounce::schedule(const QString& text) {
    text_ = text;
    pending_ = true;
    dueMs_ = clock_->monotonicMs() + kQuietMs;
    timer_.start(static_cast<int>(kQuietMs));
}

void SearchDebounce::cancel() {
    pending_ = false;
    text_.clear();
    timer_.stop();
}

void SearchDebounce::poll() {
    if (!pending_) return;
    const qint64 left = dueMs_ - clock_->monotonicMs();
    if (left > 0) {
        // A wake-up 150 ms into the 200 ms waits only the remaining 50.
        timer_.start(static_cast<int>(std::min(left, kQuietMs)));
        return;
    }
    pending_ = false;
    timer_.stop();
    // The held state is cleared before the callback runs, so a callback that calls schedule()
    // keeps its new text and timer.
    const QString text = std::exchange(text_, QString());
    deliver_(text);
}

}  // namespace tvl
