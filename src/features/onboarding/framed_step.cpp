/*
 * Lays out a step's title and subtitle and leaves column_ open for the derived class to append to.
 */
#include "features/onboarding/framed_step.h"

#include "features/onboarding/onboarding_widgets.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tvl {

FramedStep::FramedStep(const QString& title, const QString& subtitle, QWidget* parent) : OnboardingStepView(parent) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    // No automatic spacing: gaps come only from explicit addSpacing() calls, so a derived step has
    // to add its own between rows.
    column_->setSpacing(0);
    column_->addWidget(
        new StyledLabel(title, &TvlTextTheme::headlineSmall, &TvlPalette::text, this, QStringLiteral("stepTitle")));
    column_->addSpacing(8);
    column_->addWidget(new StyledLabel(subtitle, &TvlTextTheme::bodyLarge, &TvlPalette::textMuted, this, QStringLiteral("stepSubtitle")));
    column_->addSpacing(24);
}

}  // namespace tvl
