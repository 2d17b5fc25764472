#pragma once

// The coaching section: the switch for the second workspace and, while it is on, what that workspace holds.

#include "data/repositories/settings/settings_repository.h"
#include "platform/ui/card.h"
#include "system_tables.g.h"

#include <memory>

namespace tvl {

class StyledLabel;
class SwitchRow;

class CoachCard final : public TvlCard {
public:
    CoachCard(QWidget* parent, std::shared_ptr<SettingsRepository> repo);

    void display(const AppSetting& row);

private:
    std::shared_ptr<SettingsRepository> repo_;
    SwitchRow* coach_;
    StyledLabel* more_;
};

}  // namespace tvl
