/*
 * Builds a fixed page once, in the constructor: brand mark, heading and tagline, then a row for
 * each entry of a local table of glyph name, title and text. Each row puts a tinted glyph box
 * beside two stacked labels. No widget is kept in a member, as the page has nothing to update
 * later.
 */
#include "features/onboarding/welcome_step.h"

#include "core/theme/tvl_theme.h"
#include "features/onboarding/onboarding_widgets.h"
#include "features/onboarding/tint_box.h"
#include "platform/ui/brand_mark.h"
#include "platform/ui/labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <tuple>

namespace tvl {

WelcomeStep::WelcomeStep(QWidget* parent) : OnboardingStepView(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(createBrandMark(QStringLiteral(":/assets/brand/tvl_mark_256.png"), 120, 96, this), 0,
                      Qt::AlignHCenter);
    column->addSpacing(24);
    column->addWidget(new StyledLabel(QStringLiteral("Welcome to Tarvolin"), &TvlTextTheme::headlineMedium, &TvlPalette::text, this, QStringLiteral("stepTitle")));
    column->addSpacing(8);
    column->addWidget(
        new StyledLabel(QStringLiteral("Training, nutrition, progress and coaching in one place \u2014 free, and yours."), &TvlTextTheme::bodyLarge, &TvlPalette::textMuted, this));
    column->addSpacing(28);
    const std::tuple<const char*, const char*, const char*> points[] = {
        {"offline_bolt", "Works offline", "No account, no subscription, no server. Everything runs on this device."},
        {"lock", "Your data stays yours",
         "Nothing leaves this device unless you export, back up or share it yourself."},
        {"science", "Honest about the science",
         "Estimates are labelled as estimates, and claims carry their sources."},
    };
    for (const auto& [glyph, title, text] : points) {
        // The row starts without a parent; column takes it over in addLayout below, while the
        // widgets in it are children of the step from the start.
        auto* row = new QHBoxLayout();
        row->setSpacing(14);
        // The accent is looked up inside the lambda, so each paint uses the palette of that
        // moment. With a border width of 0 the box sets no pen and does not call the border
        // callback, which is there to fill the argument.
        auto* box = new TintBox([] { return withAlpha(theme().palette().accent, 0.14); },
                                [] { return QColor(Qt::transparent); }, 0, 8, this);
        box->setFixedSize(36, 36);
        auto* inner = new QVBoxLayout(box);
        // Margins of 6 on each side of the 36-pixel box leave 24 pixels, the size passed for the
        // glyph.
        inner->setContentsMargins(6, 6, 6, 6);
        inner->addWidget(glyphLabel(QString::fromLatin1(glyph), &TvlPalette::accent, 24, box));
        row->addWidget(box, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        texts->addWidget(new StyledLabel(QString::fromUtf8(title), &TvlTextTheme::titleMedium, &TvlPalette::text, this));
        texts->addWidget(
            new StyledLabel(QString::fromUtf8(text), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, this));
        // The stretch of 1 gives the texts the width that the fixed box leaves over.
        row->addLayout(texts, 1);
        column->addLayout(row);
        column->addSpacing(20);
    }
}

}  // namespace tvl
