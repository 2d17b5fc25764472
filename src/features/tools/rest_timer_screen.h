#pragma once

// The tools' view of the program's one rest countdown, the one the live workout starts after each set. The
// countdown lives in restTimerProvider, so it keeps counting while this page is closed.

#include "features/tools/tool_widgets.h"

#include <chrono>

class QLabel;

namespace tvl {

class TvlButton;

// Whole minutes, unpadded, ":" and two-digit seconds: 1:30, 0:05, 61:00.
QString restTimeText(std::chrono::milliseconds remaining);

class RestTimerScreen final : public ToolPage {
    Q_OBJECT
public:
    explicit RestTimerScreen(ProviderScope& scope, QWidget* parent = nullptr);

protected:
    void rebuild() override;

private:
    QLabel* time_ = nullptr;
    ShareBar* progress_ = nullptr;
    QWidget* controls_ = nullptr;
};

}  // namespace tvl
