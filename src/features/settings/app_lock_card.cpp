/*
 * Builds the app lock card and keeps it in step with the stored settings row. Input does not
 * settle the state here: a toggle starts the set or remove flow, a chip click writes a timeout,
 * and rebuild() then sets the switch, the chips and the visibility of the lower controls from the
 * watched row. The timeout table links the chips to stored seconds by position, so the constructor
 * and rebuild() both depend on its order.
 */
#include "features/settings/app_lock_card.h"

#include "features/settings/lock_flows.h"
#include "features/settings/settings_widgets.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/chips.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/switch_row.h"
#include "state/settings/settings_providers.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tvl {

// The position of an entry is also the index of its chip in the group. The table is a
// function-local static, so the returned reference stays valid after the call.
const std::array<AppLockCard::TimeoutOption, 5>& AppLockCard::timeoutOptions() {
    static const std::array<TimeoutOption, 5> options{{
        {"Straight away", 0},
        {"1 min", 60},
        {"5 min", 300},
        {"15 min", 900},
        {"1 hour", 3600},
    }};
    return options;
}

AppLockCard::AppLockCard(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("appLockCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new TvlCard(this);
    outer->addWidget(card);
    QVBoxLayout* column = card->contentLayout();
    column->setSpacing(12);

    switch_ = new SwitchRow(QStringLiteral("Ask for a PIN or passphrase"),
                            QStringLiteral("Asked when the app starts, and after it has been in the background for "
                                           "a while."),
                            card);
    switch_->setObjectName(QStringLiteral("appLockSwitch"));
    column->addWidget(switch_);

    picker_ = new QWidget(card);
    picker_->setObjectName(QStringLiteral("timeoutPicker"));
    auto* pickerColumn = new QVBoxLayout(picker_);
    pickerColumn->setContentsMargins(0, 0, 0, 0);
    pickerColumn->setSpacing(8);
    pickerColumn->addWidget(new StyledLabel(QStringLiteral("Lock again after"), &TvlTextTheme::labelMedium, &TvlPalette::textMuted, picker_, QStringLiteral("timeoutLabel")));
    auto* chipsBox = new QWidget(picker_);
    auto* flow = new FlowLayout(chipsBox, 4, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    chips_ = new ChipGroup(this);
    // Chips join the group in table order because rebuild() selects by table index; a chip added
    // before these would shift every selection by one.
    for (const TimeoutOption& option : timeoutOptions()) {
        auto* chip = new TvlChip(QString::fromUtf8(option.label), TvlChip::Kind::choice, chipsBox);
        chip->setObjectName(QStringLiteral("timeout_%1").arg(option.seconds));
        flow->addWidget(chip);
        chips_->addChip(chip);
        // Each handler holds its own copy of the number, so the "5 min" chip writes 300 however
        // far the loop has gone on.
        const qint64 seconds = option.seconds;
        connect(chip, &QAbstractButton::clicked, this, [this, seconds] {
            writeFromCard(picker_,
                          [this, seconds] { return read(settingsRepositoryProvider)->setAppLockTimeout(seconds); });
        });
    }
    pickerColumn->addWidget(chipsBox);
    column->addWidget(picker_);

    change_ = new TvlButton(QStringLiteral("Change it"), TvlButton::Variant::outlined, card);
    change_->setObjectName(QStringLiteral("changeLockButton"));
    column->addWidget(change_, 0, Qt::AlignLeft);

    // rebuild() leaves this note alone, so it can be read before the lock is turned on as well as
    // after.
    note_ = new StyledLabel(QStringLiteral("This locks the screen, not the file. Your data is stored unencrypted on this device, so "
                       "somebody with the device itself could still read it — the lock stops someone picking up "
                       "your unlocked phone, not a forensic examination. Backups are not encrypted either, so keep "
                       "them somewhere only you can reach."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, card, QStringLiteral("appLockNote"));
    column->addWidget(note_);

    connect(switch_, &SwitchRow::toggled, this, [this](bool on) { onSwitchToggled(on); });
    // Changing the passphrase first asks for the current one, so an unlocked window left alone is not enough to
    // replace the lock.
    connect(change_, &QPushButton::clicked, this, [this] { runSetLock(this->scope(), this, true); });
    // Has to come last, since it uses the switch, the picker, the button and the chip group
    // without null checks.
    rebuild();
}

void AppLockCard::onSwitchToggled(bool on) {
    // The switch shows the stored value only; it moves when the settings row does.
    rebuild();
    // The argument still holds what the user asked for, although the switch has been put back:
    // with the lock off, a click gives true, the switch returns to off and the set flow starts.
    if (on) {
        runSetLock(scope(), this, false);
    } else {
        runRemoveLock(scope(), this);
    }
}

void AppLockCard::rebuild() {
    // The row can be absent, for instance before the settings have loaded. The lock then counts as
    // off and the controls that depend on it are hidden.
    const auto& row = watch(settingsProvider).valueOrNull();
    const bool on = row && row->appLockEnabled;
    {
        // Setting the switch from the stored value must not pass for a user's toggle, which would
        // start a lock flow and call back into this method.
        const QSignalBlocker block(switch_);
        switch_->setChecked(on);
    }
    picker_->setVisible(on);
    change_->setVisible(on);
    const qint64 timeout = row ? row->appLockTimeoutSeconds : 300;
    // Stays at -1 when the stored timeout matches no option: 900 gives index 3, while 120 gives -1
    // and no chip stands for it.
    int index = -1;
    for (int i = 0; i < static_cast<int>(timeoutOptions().size()); ++i) {
        if (timeoutOptions()[static_cast<size_t>(i)].seconds == timeout) index = i;
    }
    chips_->setCheckedIndex(index);
}

}  // namespace tvl
