#pragma once

#include "features/onboarding/onboarding_step_view.h"

namespace tvl {

// The first step: the brand mark, the welcome and three promises. Nothing to choose.
class WelcomeStep final : public OnboardingStepView {
public:
    explicit WelcomeStep(QWidget* parent);
    void refresh(const OnboardingDraft&) override {}
};

}  // namespace tvl
