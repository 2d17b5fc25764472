#pragma once

#include "features/onboarding/framed_step.h"
#include "tvl_enums.g.h"

#include <QList>

#include <utility>

namespace tvl {

class ChoiceCard;

// Step 2: for myself, as a coach, or both; one choice card each.
class WorkspaceStep final : public FramedStep {
public:
    WorkspaceStep(OnboardingController& controller, QWidget* parent);
    void refresh(const OnboardingDraft& draft) override;

private:
    QList<std::pair<ChoiceCard*, WorkspaceMode>> cards_;
};

}  // namespace tvl
