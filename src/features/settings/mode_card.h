#pragma once

// The "How much to show" section: one radio entry per experience mode.

#include "data/repositories/settings/settings_repository.h"
#include "platform/ui/card.h"
#include "system_tables.g.h"

#include <memory>

class QButtonGroup;

namespace tvl {

class ModeCard final : public TvlCard {
public:
    ModeCard(QWidget* parent, std::shared_ptr<SettingsRepository> repo);

    void display(const AppSetting& row);

private:
    std::shared_ptr<SettingsRepository> repo_;
    QButtonGroup* group_;
    int shown_ = -1;
};

}  // namespace tvl
