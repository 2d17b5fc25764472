#pragma once

#include "features/onboarding/framed_step.h"

#include <QList>

class QLabel;

namespace tvl {

// Step 6: a summary of what will be set up, and the notice that the program is not a medical device.
class FinishStep final : public FramedStep {
public:
    explicit FinishStep(QWidget* parent);
    void refresh(const OnboardingDraft& d) override;

private:
    QList<QLabel*> values_;
};

}  // namespace tvl
