#pragma once

// The whole window on a first start: a progress header, the current step, an error banner after a failed save, and
// the navigation bar. Every control calls the onboarding controller; the screen never navigates by itself.

#include "features/onboarding/onboarding_controller.h"
#include "features/onboarding/onboarding_step_view.h"
#include "platform/ui/button.h"
#include "platform/ui/consumer_widget.h"

#include <QPointer>

class QHBoxLayout;
class QLabel;
class QScrollArea;

namespace tvl {

class LinearProgress;

class OnboardingScreen final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit OnboardingScreen(ProviderScope& scope, QWidget* parent = nullptr);

    OnboardingStepView* stepView() const { return stepView_; }
    TvlButton* backButton() const { return back_; }
    TvlButton* skipButton() const { return skip_; }
    TvlButton* primaryButton() const { return primary_; }

protected:
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    OnboardingController& controller() { return notifier(onboardingProvider); }
    void showStep(const OnboardingDraft& draft);
    // Makes the error banner for a failed save the first time one is shown, and shows it.
    void showErrorBanner();

    QLabel* stepCount_;
    LinearProgress* progress_;
    QScrollArea* scroll_;
    QWidget* stepHolder_;
    QPointer<OnboardingStepView> stepView_;
    std::optional<OnboardingStep> shownStep_;
    QHBoxLayout* bannerHolder_;
    QWidget* errorBanner_ = nullptr;  // none until a save first fails
    QWidget* navBar_;
    TvlButton* back_;
    TvlButton* skip_;
    TvlButton* primary_;
    QLabel* productName_;
};

}  // namespace tvl
