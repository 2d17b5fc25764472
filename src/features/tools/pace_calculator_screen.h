#pragma once

// Distance, time and pace: the user picks which to work out and fills in the other two. Distances are in km or
// mi by the unit system; nothing is converted between them.

#include "features/tools/tool_widgets.h"

#include <optional>

class QLabel;

namespace tvl {

class SegmentedButton;

// Seconds per unit as minutes and two-digit seconds, rounded to the whole second (halves away from zero):
// 1:30, 75:00. None when the figure is too large to write.
std::optional<QString> paceText(double secondsPerUnit);

class PaceCalculatorScreen final : public ToolPage {
    Q_OBJECT
public:
    enum class Solve { pace, time, distance };

    explicit PaceCalculatorScreen(ProviderScope& scope, QWidget* parent = nullptr);

protected:
    void rebuild() override;

private:
    void showResult(const QString& unit);

    Solve solve_ = Solve::pace;
    SegmentedButton* choice_ = nullptr;
    ToolField* distance_ = nullptr;
    QWidget* timeRow_ = nullptr;
    ToolField* hours_ = nullptr;
    ToolField* minutes_ = nullptr;
    ToolField* seconds_ = nullptr;
    QWidget* paceRow_ = nullptr;
    QLabel* paceHeading_ = nullptr;
    ToolField* paceMinutes_ = nullptr;
    ToolField* paceSeconds_ = nullptr;
    QLabel* result_ = nullptr;
    QLabel* second_ = nullptr;
};

}  // namespace tvl
