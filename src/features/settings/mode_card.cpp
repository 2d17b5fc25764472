/*
 * Shows one radio entry per experience mode and stores the one clicked. A click only starts the
 * write; the mark moves when display() is given a settings row carrying the new mode. A button's
 * id is its index in allExperienceModes(), which is how clicks and rows are matched to entries.
 */
#include "features/settings/mode_card.h"

#include "features/settings/settings_widgets.h"
#include "state/settings/experience_mode.h"
#include "system_tables.g.h"

#include <QButtonGroup>
#include <QVBoxLayout>

namespace tvl {

ModeCard::ModeCard(QWidget* parent, std::shared_ptr<SettingsRepository> repo)
    : TvlCard(parent), repo_(std::move(repo)) {
    setObjectName(QStringLiteral("modeCard"));
    QVBoxLayout* l = contentLayout();
    l->setSpacing(2);
    group_ = new QButtonGroup(this);
    const QList<ExperienceMode>& modes = allExperienceModes();
    for (int i = 0; i < modes.size(); ++i)
        addRadioEntry(l, group_, i, QStringLiteral("mode_") + experienceModeKey(modes[i]),
                      experienceModeLabel(modes[i]), experienceModeDescription(modes[i]));
    QObject::connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        // The click has already moved the mark, so it is put back on the stored mode; a write that
        // fails then leaves no mark to undo.
        checkOnly(group_, shown_);
        writeFromCard(this, [repo = repo_, key = experienceModeKey(allExperienceModes().at(id))] {
            return repo->setExperienceMode(key);
        });
    });
    l->addWidget(helpText(QStringLiteral("This only changes what is on screen. Nothing you have recorded is "
                                         "hidden, altered or removed, and switching back brings every section "
                                         "straight back."),
                          this));
}

void ModeCard::display(const AppSetting& row) {
    // A mode that is not in the list gives -1, the same value as before the first row.
    shown_ = static_cast<int>(allExperienceModes().indexOf(experienceModeFromKey(row.experienceMode)));
    checkOnly(group_, shown_);
}

}  // namespace tvl
