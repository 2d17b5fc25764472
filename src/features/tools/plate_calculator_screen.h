#pragma once

// Which plates go on each side of a bar to reach a target, for the bar and plates the user has, in their unit
// system. The loading is PlateMath::load; this page chooses the inputs, converts units and words the outcome.

#include "domain/training/plate_math.h"
#include "features/tools/tool_widgets.h"

#include <optional>

class QLabel;

namespace tvl {

class ChipGroup;
class SwitchRow;

// The heaviest target worked out, in the unit typed: beyond it the list of plates would only grow.
double plateTargetCap(UnitSystem system);

class PlateCalculatorScreen final : public ToolPage {
    Q_OBJECT
public:
    explicit PlateCalculatorScreen(ProviderScope& scope, QWidget* parent = nullptr);

    // The loading shown now; none without a usable target.
    const std::optional<BarLoading>& loading() const { return loading_; }

protected:
    void rebuild() override;

private:
    void showBars(UnitSystem system);
    void showResult(UnitSystem system);

    std::optional<UnitSystem> shownSystem_;
    double barKg_;
    std::optional<BarLoading> loading_;

    ToolField* target_ = nullptr;
    QWidget* barsHolder_ = nullptr;
    ChipGroup* bars_ = nullptr;
    SwitchRow* fractional_ = nullptr;
    NoteBox* tooHeavy_ = nullptr;
    QWidget* card_ = nullptr;
    QLabel* nothing_ = nullptr;
    QWidget* plates_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* mismatch_ = nullptr;
    QLabel* order_ = nullptr;
};

}  // namespace tvl
