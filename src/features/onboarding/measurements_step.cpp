/*
 * Offers a check box for each default measurement; a click goes to the controller, and refresh()
 * sets the boxes from the draft, which holds the actual choice.
 */
#include "features/onboarding/measurements_step.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace tvl {

MeasurementsStep::MeasurementsStep(OnboardingController& controller, QWidget* parent)
    : FramedStep(QStringLiteral("What would you like to track?"),
                 QStringLiteral("Pick as many or as few as you like. You can add custom measurements, rename "
                                "these, reorder them or turn them on and off at any time \u2014 and turning one "
                                "off never deletes its history."),
                 parent) {
    for (const OnboardingMeasurement& m : kDefaultMeasurementsForOnboarding()) {
        auto* box = new QCheckBox(m.label, this);
        box->setObjectName(QStringLiteral("measure_") + m.key);
        box->setMinimumHeight(40);
        // clicked is sent for the user's clicks and not for setChecked(), so refresh() cannot
        // toggle the draft again. The controller is held by reference and must outlive the boxes.
        connect(box, &QCheckBox::clicked, this, [&controller, key = m.key] { controller.toggleMeasurement(key); });
        column_->addWidget(box);
        boxes_.append({box, m.key});
    }
}

void MeasurementsStep::refresh(const OnboardingDraft& draft) {
    for (const auto& [box, key] : boxes_) box->setChecked(draft.enabledMeasurementKeys.contains(key));
}

}  // namespace tvl
