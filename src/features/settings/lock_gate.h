#pragma once

// Shows its content only while the program is unlocked (or the lock is off), and locks again when the program has
// been away for longer than the lock's timeout.

#include "platform/ui/consumer_widget.h"

#include <QPointer>

#include <functional>
#include <optional>

namespace tvl {

// The application's life-cycle states as the platform reports them.
enum class AppLifecycle { resumed, inactive, hidden, paused, detached };

// While locked the content does not exist: it is built again after unlocking. Whether to lock is decided before
// the content is first built, so nothing private is ever painted ahead of the lock screen.
class TvlLockGate final : public ConsumerWidget {
    Q_OBJECT
public:
    using ChildFactory = std::function<QWidget*(QWidget* parent)>;
    // Milliseconds from a monotonic clock; without one the gate uses clockProvider's.
    using Clock = std::function<qint64()>;

    TvlLockGate(ProviderScope& scope, ChildFactory child, QWidget* parent = nullptr, Clock clock = {});
    ~TvlLockGate() override;

    // What the platform reported; also called by the gate itself from application and window events.
    void handleLifecycle(AppLifecycle state);

    // The content, or null while the lock screen is shown.
    QWidget* child() const { return child_; }
    QWidget* lockScreen() const { return lockScreen_; }

protected:
    void rebuild() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    ChildFactory factory_;
    Clock clock_;
    QPointer<QWidget> child_;
    QPointer<QWidget> lockScreen_;
    QPointer<QWidget> watchedWindow_;
    std::optional<qint64> leftAt_;
    bool startLocked_ = false;
};

}  // namespace tvl
