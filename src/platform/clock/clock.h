#pragma once

// Where the program learns the time. Every reading of "now", "today" and of elapsed time goes through a Clock, so a
// test can set the time and move it on instead of waiting for it.
//
// Thread: any. The database worker reads the wall clock for its time stamps while the UI thread reads "today".

#include <QDate>
#include <QDateTime>

#include <atomic>
#include <chrono>
#include <memory>

namespace tvl {

class Clock {
public:
    virtual ~Clock() = default;

    // The wall-clock time in whole milliseconds since the epoch, UTC. Every stored time stamp comes from it.
    virtual qint64 nowMs() const = 0;
    // Milliseconds from a clock that only moves forward and ignores changes to the wall clock; its zero means
    // nothing. For "time away" and durations.
    virtual qint64 monotonicMs() const = 0;

    // nowMs() as a UTC date and time.
    QDateTime nowUtc() const { return QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::UTC); }
    // The local calendar date at nowMs().
    QDate today() const { return QDateTime::fromMSecsSinceEpoch(nowMs()).date(); }
};

// The system's clocks.
class SystemClock final : public Clock {
public:
    qint64 nowMs() const override;
    qint64 monotonicMs() const override;
};

// The process's one system clock.
std::shared_ptr<const Clock> systemClock();

// A clock that stands still until it is set or moved on; for tests.
class ManualClock final : public Clock {
public:
    // 2026-03-14 09:30 UTC: a Saturday, away from the daylight-saving changes of the test time zone.
    static constexpr qint64 kDefaultStartMs = 1773480600000;

    explicit ManualClock(qint64 nowMs = kDefaultStartMs) : now_(nowMs) {}

    qint64 nowMs() const override { return now_.load(); }
    qint64 monotonicMs() const override { return monotonic_.load(); }

    // Sets the wall clock; the monotonic clock is not touched, as when the user changes the system time.
    void setNowMs(qint64 ms) { now_.store(ms); }
    void setNow(const QDateTime& time) { setNowMs(time.toMSecsSinceEpoch()); }
    // Lets `step` pass on both clocks (a negative step counts as none).
    void advance(std::chrono::milliseconds step);

private:
    std::atomic<qint64> now_;
    std::atomic<qint64> monotonic_{0};
};

}  // namespace tvl
