#pragma once

// The app lock in settings: the switch that sets and removes the lock, the timeout chips and "Change it" while the
// lock is on, and the note on what the lock does not protect.

#include "platform/ui/consumer_widget.h"

#include <array>

class QLabel;
class QPushButton;

namespace tvl {

class ChipGroup;
class SwitchRow;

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
