#pragma once

// Step 3: the name (required), units, height in the chosen units, date of birth and sex.

#include "features/onboarding/framed_step.h"
#include "tvl_enums.g.h"
#include "platform/ui/button.h"

#include <QList>

#include <utility>

class QLabel;
class QLineEdit;

namespace tvl {

class ChipGroup;
class NumberField;
class SegmentedButton;
class TvlChip;

class ProfileStep final : public FramedStep {
public:
    ProfileStep(OnboardingController& controller, const OnboardingDraft& draft, QWidget* parent);
    void refresh(const OnboardingDraft& draft) override;

private:
    void showHeightFields(UnitSystemValue system);
    // Fills the height fields from the draft in its unit system.
    void syncHeight(const OnboardingDraft& draft);
    // Takes the height typed in the fields when it is plausible, otherwise none, and says which heights are.
    void pushHeight();
    void pickBirthDate();

    OnboardingController& controller_;
    QLineEdit* name_;
    SegmentedButton* units_;
    NumberField* cm_;
    NumberField* feet_;
    NumberField* inches_;
    // Says why a height that was typed is not taken; hidden while the fields hold a plausible height or none.
    QLabel* heightError_;
    TvlButton* birth_;
    ChipGroup* chips_;
    QList<std::pair<TvlChip*, SexValue>> sexChips_;
};

}  // namespace tvl
