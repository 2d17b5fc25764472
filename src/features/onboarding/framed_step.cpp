#include "features/onboarding/framed_step.h"

#include "features/onboarding/onboarding_widgets.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tvl {

FramedStep::FramedStep(const QString& title, const QString& subtitle, QWidget* parent) : OnboardingStepView(parent) {
    const TvlPalette& p = theme().palette();
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->addWidget(textLabel(title, theme().text().headlineSmall, p.text, this, QStringLiteral("stepTitle")));
    column_->addSpacing(8);
    column_->addWidget(textLabel(subtitle, theme().text().bodyLarge, p.textMuted, this,
                                 QStringLiteral("stepSubtitle")));
    column_->addSpacing(24);
}

}  // namespace tvl
