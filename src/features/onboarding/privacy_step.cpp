/*
 * Fills the fourth-from-last-to-finish run of steps' privacy page with fixed text: a title and an
 * introduction passed to the framed base, then one icon row in its column. It reads no draft and
 * calls no controller.
 */
#include "features/onboarding/privacy_step.h"

#include "features/onboarding/onboarding_widgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tvl {

PrivacyStep::PrivacyStep(QWidget* parent)
    : FramedStep(QStringLiteral("Privacy"),
                 QStringLiteral("Tarvolin collects nothing and sends nothing. It makes no network request at all, "
                                "and there is no setting that changes that \u2014 nothing here to decide, and "
                                "nothing to remember to turn off."),
                 parent) {
    // The column takes over the returned row; the row's labels belong to this step.
    column_->addLayout(iconTextRow(QStringLiteral("shield"), &TvlPalette::accent, 24,
                                   QStringLiteral("There is no analytics, no telemetry and no crash reporting. "
                                                  "Your measurements, health information and client records "
                                                  "never leave this device on their own."),
                                   &TvlPalette::text, this));
}

}  // namespace tvl
