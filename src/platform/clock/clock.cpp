/*
 * Reads the system's clocks, shares one SystemClock across the process and moves a ManualClock on.
 */
#include "platform/clock/clock.h"

#include <QElapsedTimer>

#include <algorithm>

namespace tvl {

qint64 SystemClock::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }

qint64 SystemClock::monotonicMs() const {
    // Started once, by the first call, so all SystemClock objects measure from the same moment and
    // their readings can be compared.
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

std::shared_ptr<const Clock> systemClock() {
    static const std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

void ManualClock::advance(std::chrono::milliseconds step) {
    const qint64 ms = std::max<qint64>(step.count(), 0);
    now_.fetch_add(ms);
    monotonic_.fetch_add(ms);
}

}  // namespace tvl
