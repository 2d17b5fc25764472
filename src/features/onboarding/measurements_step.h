#pragma once

#include "features/onboarding/framed_step.h"

#include <QList>

#include <utility>

class QCheckBox;

namespace tvl {

// Step 4: one check box per default measurement.
class MeasurementsStep final : public FramedStep {
public:
    MeasurementsStep(OnboardingController& controller, QWidget* parent);
    void refresh(const OnboardingDraft& draft) override;

private:
    QList<std::pair<QCheckBox*, QString>> boxes_;
};

}  // namespace tvl
