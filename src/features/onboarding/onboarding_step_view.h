#pragma once

#include "features/onboarding/onboarding_controller.h"

#include <QWidget>

namespace tvl {

// A step's view: built when its step comes on screen, refreshed on every later change of the draft.
class OnboardingStepView : public QWidget {
public:
    using QWidget::QWidget;
    virtual void refresh(const OnboardingDraft& draft) = 0;
};

}  // namespace tvl
