/*
 * Edits the progression rule of one planned exercise and stores or clears it through the plan
 * repository. The sheet holds a draft that is filled from the live rule once; the combo box and
 * sliders then change that draft, and syncVisibility brings the texts and visible parts in line
 * with it. Listeners on the unit system and the rule lead to rebuild, which refreshes
 * unit-dependent texts but leaves a loaded draft alone. Saving goes through write, the reset
 * button through clear, and both buttons stay disabled until the rule has been read.
 */
#include "features/training/progression_sheet.h"

#include "features/common/write_action.h"
#include "features/training/session/set_entry.h"
#include "platform/text/number_format.h"
#include "platform/ui/button.h"
#include "platform/ui/number_field.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/text_style.h"
#include "state/profile/profile_providers.h"
#include "state/training/training_providers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

// The deload slider runs in five steps from 5 to 25 per cent.
constexpr int kFractionSteps = 4;
// Slider position v stands for kFractionLow + kFractionStep * v: 0 is 5%, 2 is 15%, 4 is 25%.
// rebuild inverts this formula, so both places have to change together.
constexpr double kFractionLow = 0.05;
constexpr double kFractionStep = 0.05;

// The increment comes in the user's own unit. Outside metric it is taken as pounds and converted,
// so a step of 5 would become about 2.27 kg.
double defaultStepKg(UnitSystem units) {
    const double step = UnitRounding::defaultLoadIncrement(units);
    return units == UnitSystem::metric ? step : Mass::lb(step).kg();
}

QString percent(double fraction) { return formatFixed(fraction * 100, 0) + QLatin1Char('%'); }

}  // namespace

const ProviderFamily<QString, StreamProvider<std::optional<ProgressionRule>>> progressionRuleProvider(
    [](const QString& uuid) {
        // The uuid is copied into the inner lambda because that one may run after the family call,
        // and its reference argument, are gone.
        return std::make_unique<StreamProvider<std::optional<ProgressionRule>>>(
            "progressionRuleProvider", [uuid](Ref& ref) {
                return Stream<std::optional<ProgressionRule>>::from(
                    ref.watch(planRepositoryProvider)->watchProgressionRule(uuid));
            });
    });

QString progressionKindLabel(ProgressionKind kind) {
    switch (kind) {
        case ProgressionKind::none: return QStringLiteral("No suggestions for this exercise");
        case ProgressionKind::linearLoad: return QStringLiteral("Add load every session");
        case ProgressionKind::doubleProgression: return QStringLiteral("Climb the reps, then add load");
        case ProgressionKind::percentageOfMax: return QStringLiteral("Percentage of a training max");
        case ProgressionKind::rpeRegulated: return QStringLiteral("By how hard it felt");
        case ProgressionKind::volumeProgression: return QStringLiteral("Add a set");
        case ProgressionKind::topSetBackoff: return QStringLiteral("Top set, then back-off sets");
        case ProgressionKind::custom: return QStringLiteral("My own rule");
    }
    // Reached only for a value outside the enumerators, such as a stray integer cast to the enum.
    return QString();
}

const QList<ProgressionKind>& offeredProgressionKinds() {
    // Built once and shared, so the returned reference stays valid. fillKinds and syncVisibility
    // test against this same list: adding a kind here puts it in the combo box and takes away its
    // warning together.
    static const QList<ProgressionKind> offered = {ProgressionKind::none, ProgressionKind::linearLoad,
                                                   ProgressionKind::doubleProgression,
                                                   ProgressionKind::volumeProgression};
    return offered;
}

ProgressionSheet::ProgressionSheet(ProviderScope& scope, QString workoutExerciseUuid, QString subtitle,
                                   QWidget* parent)
    : FormSheet(QStringLiteral("progressionSheet"), QStringLiteral("Progression"), parent),
      scope_(scope), workoutExerciseUuid_(std::move(workoutExerciseUuid)) {
    // Both handlers capture this, so the destructor has to unlisten with the same provider and
    // key. The first fill is the direct rebuild() at the end of the constructor, once the widgets
    // it uses exist.
    unitsListener_ = scope_.listen(unitSystemProvider, [this] { rebuildSoon([this] { rebuild(); }); });
    ruleListener_ =
        scope_.listen(progressionRuleProvider(workoutExerciseUuid_), [this] { rebuildSoon([this] { rebuild(); }); });
    auto* top = new QWidget;
    auto* column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* sub = new StyledLabel(subtitle, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, top);
    sub->setObjectName(QStringLiteral("progressionSubtitle"));
    column->addWidget(sub);
    status_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::text, top);
    status_->setObjectName(QStringLiteral("progressionStatus"));
    column->addWidget(status_);

    addWidget(top);
    scheme_ = new QComboBox;
    scheme_->setObjectName(QStringLiteral("progressionScheme"));
    addLabelled(QStringLiteral("How it progresses"), scheme_);
    warning_ = new StyledLabel(QStringLiteral("This version does not work out that scheme. Your choice is kept, and "
                                              "the suggestions you see meanwhile are double progression \u2014 which "
                                              "the suggestion itself says."),
                               &TvlTextTheme::bodySmall, &TvlPalette::warning, nullptr);
    warning_->setObjectName(QStringLiteral("progressionWarning"));
    addWidget(warning_);

    details_ = new QWidget;
    details_->setObjectName(QStringLiteral("progressionDetails"));
    auto* d = new QVBoxLayout(details_);
    d->setContentsMargins(0, 0, 0, 0);
    d->setSpacing(6);
    stepLabel_ = new StyledLabel(QString(), &TvlTextTheme::labelLarge, &TvlPalette::text, details_);
    d->addWidget(stepLabel_);
    step_ = new NumberField(NumberField::Mode::decimal, details_);
    step_->setObjectName(QStringLiteral("progressionStep"));
    step_->setMaxLength(7);
    stepLabel_->setBuddy(step_);
    d->addWidget(step_);
    d->addWidget(new StyledLabel(QStringLiteral("The smallest jump your equipment can actually make."),
                                 &TvlTextTheme::bodySmall, &TvlPalette::textMuted, details_));
    failuresLabel_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::text, details_);
    failuresLabel_->setObjectName(QStringLiteral("progressionFailuresText"));
    d->addWidget(failuresLabel_);
    failuresSlider_ = new QSlider(Qt::Horizontal, details_);
    failuresSlider_->setObjectName(QStringLiteral("progressionFailures"));
    failuresSlider_->setRange(1, 5);
    failuresSlider_->setPageStep(1);
    d->addWidget(failuresSlider_);
    fractionLabel_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::text, details_);
    fractionLabel_->setObjectName(QStringLiteral("progressionFractionText"));
    d->addWidget(fractionLabel_);
    fractionSlider_ = new QSlider(Qt::Horizontal, details_);
    fractionSlider_->setObjectName(QStringLiteral("progressionFraction"));
    fractionSlider_->setRange(0, kFractionSteps);
    fractionSlider_->setPageStep(1);
    d->addWidget(fractionSlider_);
    addWidget(details_);
    noneNote_ = new StyledLabel(QStringLiteral("No suggestion will be offered for this exercise. What you logged last "
                                               "time is still shown, so you can decide for yourself."),
                                &TvlTextTheme::bodySmall, &TvlPalette::textMuted, nullptr);
    noneNote_->setObjectName(QStringLiteral("progressionNoneNote"));
    addWidget(noneNote_);

    reset_ = new TvlButton(QStringLiteral("Back to the default"), TvlButton::Variant::text);
    reset_->setObjectName(QStringLiteral("progressionReset"));
    addLeadingButton(reset_);
    cancelButton()->setObjectName(QStringLiteral("progressionCancel"));
    saveButton()->setObjectName(QStringLiteral("progressionSave"));
    setSave(QStringLiteral("Save"), [this] { return write(); });

    // activated fires on a choice by the user, not when fillKinds sets the index, so refilling the
    // box in here does not call the handler again. The index is decoded first because fillKinds
    // clears the items it refers to.
    connect(scheme_, &QComboBox::activated, this, [this](int index) {
        const QVariant v = scheme_->itemData(index);
        // The "Use the default" entry carries no data; its invalid QVariant turns the draft into
        // nullopt.
        kind_ = v.isValid() ? std::optional<ProgressionKind>(static_cast<ProgressionKind>(v.toInt())) : std::nullopt;
        fillKinds();
        syncVisibility();
    });
    connect(failuresSlider_, &QSlider::valueChanged, this, [this](int v) {
        failures_ = v;
        syncVisibility();
    });
    connect(fractionSlider_, &QSlider::valueChanged, this, [this](int v) {
        fraction_ = kFractionLow + kFractionStep * v;
        syncVisibility();
    });
    connect(reset_, &QPushButton::clicked, this, &ProgressionSheet::clear);
    rebuild();
}

ProgressionSheet::~ProgressionSheet() {
    scope_.unlisten(unitSystemProvider, unitsListener_);
    scope_.unlisten(progressionRuleProvider(workoutExerciseUuid_), ruleListener_);
}


void ProgressionSheet::rebuild() {
    const UnitSystem units = scope_.read(unitSystemProvider);
    const MeasurementDisplay mass = MeasurementDisplay::forMass(units);
    const auto rule = scope_.read(progressionRuleProvider(workoutExerciseUuid_));
    // Follows the stored rule on later passes too, unlike the draft below, so the reset button
    // comes and goes with the rule.
    if (rule.hasData()) hasRule_ = rule.value().has_value();
    // Only the first data fills the draft, otherwise a later change of the stored rule would wipe
    // what the user is editing. Data without a rule counts as loaded too: the draft then keeps no
    // kind, 2 failures and 0.1.
    if (!loaded_ && rule.hasData()) {
        loaded_ = true;
        if (const std::optional<ProgressionRule>& r = rule.value()) {
            kind_ = r->kind;
            // Kept within the slider's range: 0 becomes 1 and 9 becomes 5.
            failures_ = static_cast<int>(std::clamp<qint64>(r->failuresBeforeDeload, 1, 5));
            fraction_ = r->deloadFraction.value_or(0.1);
            // Without a stored increment the field stays empty and the placeholder shows the
            // default step.
            if (r->incrementKg) step_->setText(mass.format(*r->incrementKg));
        }
    }
    const double defaultKg = defaultStepKg(units);
    stepLabel_->setText(QStringLiteral("Load step (") + mass.unitLabel() + QLatin1Char(')'));
    step_->setAccessibleName(stepLabel_->text());
    step_->setPlaceholderText(mass.format(defaultKg));
    defaultStatus_ = QStringLiteral("Using the default: climb the rep range, then add ") +
                     mass.formatWithUnit(defaultKg) + QStringLiteral(" and start again at the bottom.");
    fillKinds();
    // Unblocked, setValue could run the slider handlers and write the rounded position back to the
    // draft: a stored 0.12 sits at position 1 and would turn into 0.1. Blocked, it stays 0.12
    // until the user moves the slider.
    const QSignalBlocker a(failuresSlider_), b(fractionSlider_);
    failuresSlider_->setValue(failures_);
    // Rounds because binary fractions can fall short: (0.15 - 0.05) / 0.05 may come out just under
    // 2, which a plain cast would cut to 1.
    fractionSlider_->setValue(static_cast<int>(std::lround((fraction_ - kFractionLow) / kFractionStep)));
    syncVisibility();
}

void ProgressionSheet::fillKinds() {
    const QSignalBlocker block(scheme_);
    scheme_->clear();
    scheme_->addItem(QStringLiteral("Use the default"));
    for (ProgressionKind k : offeredProgressionKinds()) scheme_->addItem(progressionKindLabel(k), static_cast<int>(k));
    // A scheme that is not offered gets an extra entry at index 5, after the default and the four
    // offered ones, so that it can be shown and saved unchanged. It is listed only while it is the
    // chosen one.
    if (kind_ && !offeredProgressionKinds().contains(*kind_)) {
        scheme_->addItem(progressionKindLabel(*kind_) + QStringLiteral(" \u2014 not worked out here"),
                         static_cast<int>(*kind_));
    }
    // Looks up the integer stored with each entry: linearLoad is found at index 2, behind the
    // default and none.
    scheme_->setCurrentIndex(kind_ ? scheme_->findData(static_cast<int>(*kind_)) : 0);
}

void ProgressionSheet::syncVisibility() {
    const bool unsupported = kind_ && !offeredProgressionKinds().contains(*kind_);
    warning_->setVisible(unsupported);
    // Schemes that are not offered show the step and sliders too, since write stores those values
    // with them.
    details_->setVisible(kind_ && *kind_ != ProgressionKind::none);
    noneNote_->setVisible(kind_ == ProgressionKind::none);
    // Depends on the stored rule, not on the draft: without a stored rule there is nothing to
    // clear.
    reset_->setVisible(hasRule_);
    // Nothing is written before the stored rule has been read: a save would overwrite what the user never saw.
    saveButton()->setEnabled(loaded_);
    reset_->setEnabled(loaded_);
    status_->setText(kind_ ? QStringLiteral("Your own rule is in force on this exercise.") : defaultStatus_);
    failuresLabel_->setText(QStringLiteral("Sessions short of the range before a deload is suggested: ") +
                            QString::number(failures_));
    fractionLabel_->setText(QStringLiteral("Deload cut: ") + percent(fraction_));
}

QFuture<void> ProgressionSheet::write() const {
    std::shared_ptr<PlanRepository> repo = scope_.read(planRepositoryProvider);
    // "Use the default" is no rule at all.
    if (!kind_) return repo->clearProgressionRule(workoutExerciseUuid_);
    // The typed step is in the unit on display and is converted to kilograms here. When readNumber
    // finds no number, nullopt is passed on and not the default step.
    const MeasurementDisplay mass = MeasurementDisplay::forMass(scope_.read(unitSystemProvider));
    const std::optional<double> typed = readNumber(step_->text());
    const std::optional<double> incrementKg = typed ? std::optional<double>(mass.toCanonical(*typed)) : std::nullopt;
    // The empty continuation drops the string to give a QFuture<void>. If the write fails, then()
    // skips it and passes the exception on.
    return repo->setProgressionRule(workoutExerciseUuid_, *kind_, incrementKg, failures_, fraction_)
        .then([](const QString&) {});
}

// Removes the stored rule whatever the draft says. The action holds the repository and uuid by
// value and so does not need the sheet; the callback does, and checks the QPointer in case the
// sheet was destroyed meanwhile.
void ProgressionSheet::clear() {
    std::shared_ptr<PlanRepository> repo = scope_.read(planRepositoryProvider);
    QPointer<ProgressionSheet> self(this);
    // The closing row may stand under the scrolled part, outside the form: it is held on its own.
    runAction(
        OverlayHost::of(this), ActionControls({this, saveButton(), reset_, cancelButton()}),
        [repo, uuid = workoutExerciseUuid_] { return repo->clearProgressionRule(uuid); },
        [self] {
            if (self) self->closeSheet();
        });
}

void showProgressionSheet(QWidget* from, ProviderScope& scope, const QString& subtitle,
                          const QString& workoutExerciseUuid) {
    auto* sheet = new ProgressionSheet(scope, workoutExerciseUuid, subtitle);
    sheet->showFrom(from);
    // The combo box is private to the sheet and is found by object name. The string has to match
    // the one set in the constructor, as findChild returns null for an unknown name.
    sheet->findChild<QComboBox*>(QStringLiteral("progressionScheme"))->setFocus();
}

}  // namespace tvl
