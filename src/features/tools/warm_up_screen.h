#pragma once

// A warm-up ramp to a working weight from the empty bar and the smallest weight change the equipment can make,
// in the user's unit system. The ramp and its notes come from WarmUp::forWorkingSet.

#include "domain/training/warm_up.h"
#include "features/tools/tool_widgets.h"

#include <optional>

class QVBoxLayout;

namespace tvl {

class SwitchRow;

// The small text beside a ramp row: "8 reps · 40%", "1 rep · 90%", "10 reps · empty bar".
QString warmUpSetLabel(const WarmUpSet& set);

class WarmUpScreen final : public ToolPage {
    Q_OBJECT
public:
    explicit WarmUpScreen(ProviderScope& scope, QWidget* parent = nullptr);

    // The plan shown now; none without a working weight.
    const std::optional<WarmUpPlan>& plan() const { return plan_; }

protected:
    void rebuild() override;

private:
    void showPlan(const MeasurementDisplay& display);

    std::optional<WarmUpPlan> plan_;
    ToolField* working_ = nullptr;
    SwitchRow* barbell_ = nullptr;
    ToolField* bar_ = nullptr;
    ToolField* step_ = nullptr;
    QWidget* result_ = nullptr;
    QVBoxLayout* resultLayout_ = nullptr;
};

}  // namespace tvl
