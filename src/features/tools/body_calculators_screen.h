#pragma once

// The body calculators: body mass index, resting and daily energy by every equation the inputs allow, and the
// circumference body-fat estimate, on three tabs. The fields start from the primary profile and the latest
// measurements in the profile's units and follow a change of units; every figure is worked out again from what
// the fields hold at each edit, by the body equations of BodyMetrics. Nothing is stored.

#include "domain/body/body_metrics.h"
#include "domain/units/units.h"
#include "features/tools/tool_widgets.h"

#include <QString>

#include <optional>

class QStackedWidget;

namespace tvl {

class SegmentedButton;

// Brings a prefilled field's text into the unit system in force. `previous` is the system the field was last
// written in (none: never written), `current` the one in force, `storedKg` the stored value. When the systems
// differ the field is rewritten in `current` units from its own number (read in `previous` units) or, without one,
// from the stored value; with neither it stays as it is. Returns the system to remember for the field. Mass is
// written with one decimal in kilograms or pounds.
std::optional<UnitSystem> syncMassField(QString& text, std::optional<UnitSystem> previous, UnitSystem current,
                                        std::optional<double> storedKg);
// The same for a length: whole centimetres, or inches with one decimal.
std::optional<UnitSystem> syncLengthField(QString& text, std::optional<UnitSystem> previous, UnitSystem current,
                                          std::optional<double> storedCm);

class BodyCalculatorsScreen final : public ToolPage {
    Q_OBJECT
public:
    enum class Tab { bmi, energy, bodyFat };

    explicit BodyCalculatorsScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~BodyCalculatorsScreen() override;

    Tab tab() const { return tab_; }
    // Shows the tab, built afresh: a tab shown again starts from the prefill.
    void showTab(Tab tab);
    // The page of the tab shown now.
    QWidget* tabPage() const { return page_; }

protected:
    void rebuild() override {}

private:
    Tab tab_ = Tab::bmi;
    SegmentedButton* tabs_ = nullptr;
    QWidget* page_ = nullptr;
};

}  // namespace tvl
