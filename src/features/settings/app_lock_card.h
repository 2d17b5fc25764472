#pragma once

// The app lock on screen: the gate that puts a lock screen in place of the program's content, the flag saying
// whether the program is locked, and the settings card that switches the lock on and off.

#include "state/security/lock_providers.h"
#include "platform/reactive/provider_scope.h"
#include "platform/ui/consumer_widget.h"

#include <QPointer>

#include <array>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace tvl {

class ChipGroup;
class SwitchRow;

// The application's life-cycle states as the platform reports them.
enum class AppLifecycle { resumed, inactive, hidden, paused, detached };

// Shows its content only while the program is unlocked (or the lock is off). While locked the content does not
// exist: it is built again after unlocking. Whether to lock is decided before the content is first built, so
// nothing private is ever painted ahead of the lock screen.
class TvlLockGate final : public ConsumerWidget {
    Q_OBJECT
public:
    using ChildFactory = std::function<QWidget*(QWidget* parent)>;
    // Milliseconds from a monotonic clock.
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

// The settings card: the lock switch, the timeout chips and "Change it" while the lock is on, and the note.
class AppLockCard final : public ConsumerWidget {
    Q_OBJECT
public:
    struct TimeoutOption {
        const char* label;
        qint64 seconds;
    };
    static const std::array<TimeoutOption, 5>& timeoutOptions();

    explicit AppLockCard(ProviderScope& scope, QWidget* parent = nullptr);

    SwitchRow* lockSwitch() const { return switch_; }
    QPushButton* changeButton() const { return change_; }

protected:
    void rebuild() override;

private:
    void onSwitchToggled(bool on);

    SwitchRow* switch_ = nullptr;
    QWidget* picker_ = nullptr;
    ChipGroup* chips_ = nullptr;
    QPushButton* change_ = nullptr;
    QLabel* note_ = nullptr;
};

}  // namespace tvl
