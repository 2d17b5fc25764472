#pragma once

#include "features/onboarding/onboarding_step_view.h"

class QVBoxLayout;

namespace tvl {

// The common frame of steps 1 to 5: a headline, the subtitle, then the step's own children in column_.
class FramedStep : public OnboardingStepView {
public:
    FramedStep(const QString& title, const QString& subtitle, QWidget* parent);

protected:
    QVBoxLayout* column_;
};

}  // namespace tvl
