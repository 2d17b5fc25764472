/*
 * Shows one switch for the coach workspace, with a longer explanation under it while the workspace
 * is on. A toggle is put back at once and sent to the repository as a workspace mode; display()
 * later moves the switch and the explanation to match the stored row.
 */
#include "features/settings/coach_card.h"

#include "features/settings/settings_widgets.h"
#include "platform/ui/switch_row.h"
#include "system_tables.g.h"

#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tvl {

CoachCard::CoachCard(QWidget* parent, std::shared_ptr<SettingsRepository> repo)
    : TvlCard(parent), repo_(std::move(repo)) {
    setObjectName(QStringLiteral("coachCard"));
    coach_ = new SwitchRow(QStringLiteral("I coach other people"),
                           QStringLiteral("Adds a second workspace for clients, sessions and notes. Your own "
                                          "training stays exactly where it is, and the two never mix."),
                           this);
    coach_->setObjectName(QStringLiteral("coachSwitch"));
    QObject::connect(coach_, &SwitchRow::toggled, this, [this](bool on) {
        // The switch shows the stored value only; the stream moves it once the write lands.
        {
            const QSignalBlocker block(coach_);
            // The signal carries the new position, so its opposite is the stored one: a click from
            // off gives true, and the switch goes back to false.
            coach_->setChecked(!on);
        }
        writeFromCard(this, [repo = repo_, on] {
            return repo->setWorkspaceMode(on ? WorkspaceMode::both : WorkspaceMode::individual);
        });
    });
    contentLayout()->addWidget(coach_);
    more_ = helpText(QStringLiteral("The coach workspace covers clients, the schedule, programmes and diet plans, "
                                    "check-ins and intake forms, invoicing and payments, documents, enquiries "
                                    "and inventory. Switch between it and your own training with the button in "
                                    "the navigation bar."),
                     this);
    more_->setObjectName(QStringLiteral("coachDetails"));
    contentLayout()->addWidget(more_);
}

void CoachCard::display(const AppSetting& row) {
    // Any mode other than individual counts as on, not just the one this switch writes.
    const bool on = row.workspaceMode != WorkspaceMode::individual;
    // Without the blocker, showing a stored change could run the toggle handler and write again.
    const QSignalBlocker block(coach_);
    coach_->setChecked(on);
    more_->setVisible(on);
}

}  // namespace tvl
