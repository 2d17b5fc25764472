#pragma once

// The appearance section: light, dark or system mode, the colour scheme swatches and the chosen scheme's
// description. Every choice is written at once; the controls show what the settings row holds.

#include "data/repositories/settings/settings_repository.h"
#include "platform/ui/card.h"
#include "system_tables.g.h"

#include <memory>

#include <QList>

namespace tvl {

class SegmentedButton;
class StyledLabel;
class ThemeSwatch;

class AppearanceCard final : public TvlCard {
public:
    AppearanceCard(QWidget* parent, std::shared_ptr<SettingsRepository> repo);

    void display(const AppSetting& row);

private:
    std::shared_ptr<SettingsRepository> repo_;
    SegmentedButton* mode_;
    QList<ThemeSwatch*> swatches_;
    StyledLabel* description_;
    QString shownName_;
    int shownMode_ = -1;
};

}  // namespace tvl
