#pragma once

// The one rest countdown of the application. It lives in a global notifier, so it keeps counting when the screens
// that show it close, and the live session and the rest-timer tool show the same countdown.

#include "platform/reactive/provider_scope.h"

#include <QTimer>

#include <chrono>
#include <memory>

namespace tvl {

struct RestTimerState {
    std::chrono::milliseconds remaining{0};  // never below zero
    std::chrono::milliseconds total{0};      // zero means idle
    bool running = false;                    // stays on when the countdown reaches zero

    bool idle() const { return total.count() == 0; }
    bool finished() const { return running && remaining.count() <= 0; }
    // 0 for a rest under one second, otherwise the share of whole seconds gone, 0..1.
    double progress() const;

    bool operator==(const RestTimerState&) const = default;
};

class RestTimerNotifier final : public Notifier<RestTimerState> {
public:
    static constexpr std::chrono::milliseconds kTickInterval{1000};
    static constexpr std::chrono::seconds kAddedTime{30};

    // `tickInterval` is how often the periodic timer fires; each tick still takes exactly one second off. Only
    // tests pass anything but the default, to watch the countdown without waiting real seconds.
    explicit RestTimerNotifier(std::chrono::milliseconds tickInterval = kTickInterval);
    ~RestTimerNotifier() override;

    RestTimerState build(Ref& ref) override;

    // Begins a rest of `duration`, replacing whatever was counting (a negative duration counts as zero).
    void start(std::chrono::milliseconds duration);
    // Adds 30 seconds to what is left and to the length of the rest; nothing while idle. A rest that already
    // reached zero counts down again from the added time.
    void add();
    // Ends the rest; back to idle.
    void stop();

    // One step of the countdown: exactly one second off, whatever time has really passed. The periodic timer
    // calls it; tests may drive it directly.
    void tick();
    // Whether a periodic timer is currently counting.
    bool ticking() const { return timer_->isActive(); }

private:
    void startTicking();
    void cancelTimer();

    // The one periodic timer; it is active only while a countdown is in progress, so starting a rest restarts it
    // and reaching zero stops it.
    std::unique_ptr<QTimer> timer_;
};

}  // namespace tvl
