/*
 * Turns the typed weights and the barbell switch into a warm-up plan and shows it as numbered
 * rows, or as notes or a prompt when there are no sets to show. An edit or a toggle runs rebuild,
 * which converts the inputs to kilograms, settles plan_ and then calls showPlan. showPlan empties
 * the result area and fills it again from plan_ without looking at the input fields, so plan_ must
 * be settled first. Weights stay in kilograms between the two and are turned into the user's unit
 * when they are written out.
 */
#include "features/tools/warm_up_screen.h"

#include "platform/text/number_format.h"
#include "platform/ui/switch_row.h"
#include "platform/ui/theme_host.h"
#include "state/profile/profile_providers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tvl {

QString warmUpSetLabel(const WarmUpSet& set) {
    // A share of zero or less marks the empty-bar set, which is named in words instead of as 0%.
    if (set.percent <= 0) return QString::number(set.reps) + QStringLiteral(" reps \u00b7 empty bar");
    // The percent field holds a fraction, so 0.4 is written as 40%. Rounding to a whole number
    // removes binary residue, such as 0.55 × 100 coming out slightly above 55. One rep alone drops
    // the plural "s".
    return QString::number(set.reps) + QStringLiteral(" rep") + (set.reps == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" \u00b7 ") + formatFixed(roundHalfAwayFromZero(set.percent * 100, 0), 0) +
           QLatin1Char('%');
}

WarmUpScreen::WarmUpScreen(ProviderScope& scope, QWidget* parent)
    : ToolPage(scope, QStringLiteral("Warm-up sets"), QStringLiteral("warmUpScreen"), parent) {
    QVBoxLayout* c = column();
    // The weight fields start without a label, because rebuild writes the labels with the current
    // unit.
    working_ = new ToolField(QString(), ToolField::Kind::decimal, QStringLiteral("warmUpWorking"), this);
    c->addWidget(working_);
    barbell_ = new SwitchRow(QStringLiteral("Barbell movement"),
                             QStringLiteral("Off for dumbbells, machines and cables, which have no bar to start from."),
                             this);
    barbell_->setObjectName(QStringLiteral("warmUpBarbell"));
    barbell_->setChecked(true);
    c->addWidget(barbell_);
    bar_ = new ToolField(QString(), ToolField::Kind::decimal, QStringLiteral("warmUpBar"), this);
    bar_->setText(QStringLiteral("20"));
    c->addWidget(bar_);
    step_ = new ToolField(QString(), ToolField::Kind::decimal, QStringLiteral("warmUpStep"), this);
    step_->setText(QStringLiteral("2.5"));
    step_->setNote(QStringLiteral("What your plates or the machine can actually make."));
    c->addWidget(step_);
    // Connected after the starting values are set, so setting them cannot run rebuild before the
    // result layout exists.
    for (ToolField* f : {working_, bar_, step_}) connect(f, &ToolField::edited, this, [this] { rebuild(); });
    connect(barbell_, &SwitchRow::toggled, this, [this] { rebuild(); });

    result_ = new QWidget(this);
    result_->setObjectName(QStringLiteral("warmUpResult"));
    resultLayout_ = new QVBoxLayout(result_);
    resultLayout_->setContentsMargins(0, 8, 0, 0);
    resultLayout_->setSpacing(8);
    c->addWidget(result_);
    c->addStretch(1);
    // The first run writes the labels and shows the prompt, and it needs all the widgets created
    // above.
    rebuild();
}

void WarmUpScreen::rebuild() {
    // The unit system is watched and not just read, which ties the labels and the plan to the
    // user's setting.
    const UnitSystem system = watch(unitSystemProvider);
    const MeasurementDisplay display(QStringLiteral("mass"), QStringLiteral("kg"), system);
    const QString unit = display.unitLabel();
    working_->setLabel(QStringLiteral("Working weight (") + unit + QLatin1Char(')'));
    bar_->setLabel(QStringLiteral("Empty bar (") + unit + QLatin1Char(')'));
    step_->setLabel(QStringLiteral("Smallest weight change (") + unit + QLatin1Char(')'));
    // Hiding the field keeps its text, so turning the switch back on brings the same bar weight
    // back.
    bar_->setVisible(barbell_->isChecked());

    // Cleared first, so an unreadable working weight leaves no old plan behind and showPlan falls
    // back to the prompt.
    plan_.reset();
    if (const std::optional<double> working = readDecimal(working_->text())) {
        // A switched-off barbell and an unreadable bar weight both give 0, which the check below
        // takes as having no bar.
        const double barKg = barbell_->isChecked() ? display.toCanonical(readDecimal(bar_->text()).value_or(0)) : 0;
        const double stepKg = display.toCanonical(readDecimal(step_->text()).value_or(0));
        const double workingKg = display.toCanonical(*working);
        // Compared in kilograms. With a 20 kg bar, 15 kg ends in the note, while exactly 20 kg
        // still goes to the planner.
        if (barKg > 0 && workingKg > 0 && workingKg < barKg) {
            // Nothing near the bar can be the case: the load cannot be made on that bar at all.
            plan_ = WarmUpPlan{};
            plan_->notes = {QStringLiteral("Your working load of ") + display.formatWithUnit(workingKg) +
                            QStringLiteral(" is lighter than the empty bar of ") + display.formatWithUnit(barKg) +
                            QStringLiteral(", so it cannot be loaded on it. Check the bar's weight, or turn off "
                                           "Barbell movement for dumbbells, machines and cables.")};
        } else {
            plan_ = WarmUp::forWorkingSet(display, barKg, stepKg, workingKg);
        }
    }
    showPlan(display);
}

void WarmUpScreen::showPlan(const MeasurementDisplay& display) {
    // takeAt releases the layout item but leaves its widget alive, so both are deleted here. For
    // spacing the widget is null, and deleting null does nothing. An empty layout returns null,
    // which ends the loop.
    while (QLayoutItem* item = resultLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // A child made under a parent that is already visible starts hidden, so the helpers below show
    // what they add.
    auto line = [this](const QString& text, ColorRole colour, const QString& name) {
        QLabel* label = new StyledLabel(text, &TvlTextTheme::bodySmall, colour, result_, name);
        resultLayout_->addWidget(label);
        label->show();
    };
    if (!plan_) {
        line(QStringLiteral("Enter a working weight to see a ramp."), &TvlPalette::textMuted,
             QStringLiteral("warmUpPrompt"));
        return;
    }
    // A plan without sets has just its notes to tell, so they appear in the normal text colour,
    // with no working-set row. The bar that is heavier than the load ends here.
    if (plan_->sets.isEmpty()) {
        for (int i = 0; i < plan_->notes.size(); ++i)
            line(plan_->notes[i], &TvlPalette::text, QStringLiteral("warmUpNote_%1").arg(i));
        return;
    }
    auto row = [this, &display](int position, double kg, const QString& label, bool working) {
        auto* box = new QWidget(result_);
        box->setObjectName(QStringLiteral("warmUpRow_%1").arg(position));
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(12);
        QLabel* number = new StyledLabel(QString::number(position), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, box, box->objectName() + QStringLiteral("_position"));
        // The fixed width lines up the loads of the rows, whether the position has one digit or
        // two.
        number->setFixedWidth(28);
        h->addWidget(number);
        h->addWidget(new StyledLabel(display.formatWithUnit(kg), working ? &TvlTextTheme::titleMedium : &TvlTextTheme::bodyMedium, working ? &TvlPalette::accent : &TvlPalette::text, box, box->objectName() + QStringLiteral("_load")),
                     1);
        h->addWidget(new StyledLabel(label, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, box, box->objectName() + QStringLiteral("_label")));
        resultLayout_->addWidget(box);
        box->show();
    };
    for (int i = 0; i < plan_->sets.size(); ++i)
        row(i + 1, plan_->sets[i].loadKg, warmUpSetLabel(plan_->sets[i]), false);
    auto* divider = new QFrame(result_);
    divider->setFrameShape(QFrame::HLine);
    divider->setObjectName(QStringLiteral("warmUpDivider"));
    resultLayout_->addWidget(divider);
    divider->show();
    // The working set continues the numbering: after four warm-up sets it is row 5. Its weight
    // comes from the plan, not from the input field.
    row(static_cast<int>(plan_->sets.size()) + 1, plan_->workingKg, QStringLiteral("working set"), true);
    resultLayout_->addSpacing(8);
    // The notes use the same object names as in the notes-only case above, so they can be found by
    // the same name in either layout.
    for (int i = 0; i < plan_->notes.size(); ++i)
        line(QStringLiteral("\u00b7 ") + plan_->notes[i], &TvlPalette::textMuted, QStringLiteral("warmUpNote_%1").arg(i));
}

}  // namespace tvl
