#pragma once

// Between a daily energy figure and grams of protein, carbohydrate and fat by the general Atwater factors: splits a
// calorie target by typed percentages, or adds typed grams up to calories. It shows its working and suggests no
// split. Reads and stores nothing.

#include "features/tools/tool_widgets.h"

#include <optional>

class QLabel;

namespace tvl {

class SegmentedButton;

// What the result card shows for the typed texts.
struct MacroResult {
    QString main;     // the figures, or the prompt for what is missing
    QString note;     // the scaling note; empty when the percentages come to 100 (within 0.5)
    QString working;  // the sums behind the figures; empty with a prompt
    bool prompt = false;

    friend bool operator==(const MacroResult&, const MacroResult&) = default;
};

MacroResult splitTarget(std::optional<double> calories, std::optional<double> proteinPct,
                        std::optional<double> carbsPct, std::optional<double> fatPct);
MacroResult addUpGrams(std::optional<double> proteinG, std::optional<double> carbsG, std::optional<double> fatG);

class MacroCalculatorScreen final : public ToolPage {
    Q_OBJECT
public:
    enum class Mode { fromPercentages, fromGrams };

    explicit MacroCalculatorScreen(ProviderScope& scope, QWidget* parent = nullptr);

protected:
    void rebuild() override;

private:
    Mode mode_ = Mode::fromPercentages;
    SegmentedButton* modeSwitch_ = nullptr;
    QWidget* split_ = nullptr;
    QWidget* grams_ = nullptr;
    ToolField* calories_ = nullptr;
    ToolField* proteinPct_ = nullptr;
    ToolField* carbsPct_ = nullptr;
    ToolField* fatPct_ = nullptr;
    ToolField* proteinG_ = nullptr;
    ToolField* carbsG_ = nullptr;
    ToolField* fatG_ = nullptr;
    QLabel* main_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* working_ = nullptr;
};

}  // namespace tvl
