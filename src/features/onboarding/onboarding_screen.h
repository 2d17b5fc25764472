#pragma once

// The whole window on a first start: a progress header, the current step, an error banner after a failed save, and
// the navigation bar. Every control calls the onboarding controller; the screen never navigates by itself.

#include "features/onboarding/onboarding_controller.h"
#include "features/onboarding/onboarding_step_view.h"
#include "platform/ui/consumer_widget.h"

#include <QPointer>

class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;

namespace tvl {

class LinearProgress;

class OnboardingScreen final : public ConsumerWidget {
    Q_OBJECT
public:
    explicit OnboardingScreen(ProviderScope& scope, QWidget* parent = nullptr);

    OnboardingStepView* stepView() const { return stepView_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* skipButton() const { return skip_; }
    QPushButton* primaryButton() const { return primary_; }

protected:
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    OnboardingController& controller() { return notifier(onboardingProvider); }
    void showStep(const OnboardingDraft& draft);
    void restyle();
    void updateSpinner();

    QLabel* stepCount_;
    LinearProgress* progress_;
    QScrollArea* scroll_;
    QWidget* stepHolder_;
    QPointer<OnboardingStepView> stepView_;
    std::optional<OnboardingStep> shownStep_;
    QWidget* errorBanner_;
    QLabel* errorText_;
    QWidget* navBar_;
    QPushButton* back_;
    QPushButton* skip_;
    QPushButton* primary_;
    QTimer* spinner_;
    int spinnerAngle_ = 0;
    QLabel* productName_;
};

}  // namespace tvl
