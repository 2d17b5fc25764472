/*
 * Builds the last page of the wizard, a column of label and value rows above a notice, and fills
 * it from the draft. The constructor creates the rows with empty values and stores the value
 * labels in values_; refresh() writes to them by position, so the order of the rows and the
 * indices there must match. refresh() only reads the draft and can run any number of times.
 */
#include "features/onboarding/finish_step.h"

#include "platform/text/number_format.h"
#include "domain/units/units.h"
#include "features/onboarding/onboarding_widgets.h"
#include "features/onboarding/tint_box.h"
#include "tvl_enums.g.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tvl {

namespace {

QString workspaceSummary(WorkspaceMode mode) {
    // There is no default case, so a compiler can warn when a new mode is missing here. A value
    // outside the three gives an empty text.
    switch (mode) {
        case WorkspaceMode::individual: return QStringLiteral("Personal training log");
        case WorkspaceMode::coach: return QStringLiteral("Coaching");
        case WorkspaceMode::both: return QStringLiteral("Both, with a switcher");
    }
    return {};
}

}  // namespace

FinishStep::FinishStep(QWidget* parent)
    : FramedStep(QStringLiteral("Ready when you are"),
                 QStringLiteral("Here's what will be set up. Nothing is saved until you finish."), parent) {
    // The order fixes the indices in refresh(): 0 is the name, 4 the measurements. A row put in
    // between shifts those after it. The label is also part of the object name, as in
    // "summary_Height".
    for (const char* label : {"Name", "Workspace", "Units", "Height", "Measurements"}) {
        auto* row = new QHBoxLayout();
        row->setSpacing(0);
        auto* l =
            new StyledLabel(QString::fromLatin1(label), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, this);
        l->setFixedWidth(140);
        row->addWidget(l, 0, Qt::AlignTop);
        auto* v = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::text, this, QStringLiteral("summary_") + QString::fromLatin1(label));
        row->addWidget(v, 1);
        values_.append(v);
        column_->addLayout(row);
        column_->addSpacing(12);
    }
    // Added to the 12 after the last row, this leaves 24 above the notice.
    column_->addSpacing(12);
    // The colours are passed as functions, so the palette is read when the box asks for them and
    // is not fixed at construction.
    auto* notice = new TintBox([] { return theme().palette().surfaceSunken; },
                               [] { return theme().palette().border; }, 1, 10, this);
    QHBoxLayout* inner = iconTextRow(QStringLiteral("info_outline"), &TvlPalette::textMuted, 20,
                                     QStringLiteral("Tarvolin is a planning, tracking and educational tool. It is "
                                                    "not a medical device and does not provide medical advice. "
                                                    "Talk to a qualified professional about your own health."),
                                     &TvlPalette::textMuted, notice);
    inner->setContentsMargins(14, 12, 14, 12);
    notice->setLayout(inner);
    column_->addWidget(notice);
}

void FinishStep::refresh(const OnboardingDraft& d) {
    // Trimmed as submit() does it, so the page shows the name that will be saved; one of spaces
    // only reads "Not set".
    const QString name = d.displayName.trimmed();
    values_[0]->setText(name.isEmpty() ? QStringLiteral("Not set") : name);
    values_[1]->setText(workspaceSummary(d.workspaceMode));
    const bool metric = d.unitSystem == UnitSystemValue::metric;
    values_[2]->setText(metric ? QStringLiteral("Kilograms and centimetres") : QStringLiteral("Pounds, feet and inches"));
    QString height = QStringLiteral("Not set");
    // The height is held in centimetres whatever the unit system, and converted only for display.
    // Without one the row keeps "Not set".
    if (d.heightCm) {
        if (metric) {
            height = shortestRealText(UnitRounding::toPlaces(*d.heightCm)) + QStringLiteral(" cm");
        } else {
            // Feet and inches come from one rounded split, so the two figures belong together.
            const FeetInches split = Length(*d.heightCm).roundedFeetInches();
            height = QString::number(split.feet) + QStringLiteral(" ft ") + shortestRealText(split.inches) +
                     QStringLiteral(" in");
        }
    }
    values_[3]->setText(height);
    const qsizetype n = d.enabledMeasurementKeys.size();
    values_[4]->setText(n == 0 ? QStringLiteral("None for now") : QString::number(n) + QStringLiteral(" selected"));
}

}  // namespace tvl
