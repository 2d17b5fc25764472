#pragma once

#include "features/onboarding/framed_step.h"

namespace tvl {

// Step 5: what the program does not collect. Nothing to choose.
class PrivacyStep final : public FramedStep {
public:
    explicit PrivacyStep(QWidget* parent);
    void refresh(const OnboardingDraft&) override {}
};

}  // namespace tvl
