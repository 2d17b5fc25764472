#pragma once

// The accessibility section: reduced motion, higher contrast and the focus outline, the chart palette with a
// preview of its series colours, and the text size (a fixed scale or the device's).

#include "data/repositories/settings/settings_repository.h"
#include "platform/ui/card.h"
#include "system_tables.g.h"

#include <memory>

#include <QFuture>

#include <functional>

class QButtonGroup;
class QSlider;

namespace tvl {

class StyledLabel;
class SwitchRow;

class AccessibilityCard final : public TvlCard {
public:
    AccessibilityCard(QWidget* parent, std::shared_ptr<SettingsRepository> repo);

    void display(const AppSetting& row);

private:
    SwitchRow* addSwitch(const char* name, const QString& title, const QString& subtitle,
                         std::function<QFuture<void>(bool)> write);

    std::shared_ptr<SettingsRepository> repo_;
    SwitchRow* motion_;
    SwitchRow* contrast_;
    SwitchRow* focus_;
    QButtonGroup* charts_;
    int shownChart_ = -1;
    QSlider* slider_;
    StyledLabel* value_;
    StyledLabel* scaleNote_;
};

}  // namespace tvl
