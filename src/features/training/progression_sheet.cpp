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
constexpr double kFractionLow = 0.05;
constexpr double kFractionStep = 0.05;

double defaultStepKg(UnitSystem units) {
    const double step = UnitRounding::defaultLoadIncrement(units);
    return units == UnitSystem::metric ? step : Mass::lb(step).kg();
}

QString percent(double fraction) { return formatFixed(fraction * 100, 0) + QLatin1Char('%'); }

}  // namespace

const ProviderFamily<QString, StreamProvider<std::optional<ProgressionRule>>> progressionRuleProvider(
    [](const QString& uuid) {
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
    return QString();
}

const QList<ProgressionKind>& offeredProgressionKinds() {
    static const QList<ProgressionKind> offered = {ProgressionKind::none, ProgressionKind::linearLoad,
                                                   ProgressionKind::doubleProgression,
                                                   ProgressionKind::volumeProgression};
    return offered;
}

ProgressionSheet::ProgressionSheet(ProviderScope& scope, QString workoutExerciseUuid, QString subtitle,
                                   QWidget* parent)
    : ConsumerWidget(scope, parent), workoutExerciseUuid_(std::move(workoutExerciseUuid)) {
    setObjectName(QStringLiteral("progressionSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    column->addWidget(new StyledLabel(QStringLiteral("Progression"), &TvlTextTheme::titleLarge, &TvlPalette::text, this));
    auto* sub = new StyledLabel(subtitle, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this);
    sub->setObjectName(QStringLiteral("progressionSubtitle"));
    column->addWidget(sub);
    status_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::text, this);
    status_->setObjectName(QStringLiteral("progressionStatus"));
    column->addWidget(status_);

    auto* schemeLabel = new StyledLabel(QStringLiteral("How it progresses"), &TvlTextTheme::labelLarge,
                                        &TvlPalette::text, this);
    column->addWidget(schemeLabel);
    scheme_ = new QComboBox(this);
    scheme_->setObjectName(QStringLiteral("progressionScheme"));
    scheme_->setAccessibleName(QStringLiteral("How it progresses"));
    schemeLabel->setBuddy(scheme_);
    column->addWidget(scheme_);
    warning_ = new StyledLabel(QStringLiteral("This version does not work out that scheme. Your choice is kept, and "
                                              "the suggestions you see meanwhile are double progression \u2014 which "
                                              "the suggestion itself says."),
                               &TvlTextTheme::bodySmall, &TvlPalette::warning, this);
    warning_->setObjectName(QStringLiteral("progressionWarning"));
    column->addWidget(warning_);

    details_ = new QWidget(this);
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
    column->addWidget(details_);
    noneNote_ = new StyledLabel(QStringLiteral("No suggestion will be offered for this exercise. What you logged last "
                                               "time is still shown, so you can decide for yourself."),
                                &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this);
    noneNote_->setObjectName(QStringLiteral("progressionNoneNote"));
    column->addWidget(noneNote_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    reset_ = new TvlButton(QStringLiteral("Back to the default"), TvlButton::Variant::text, this);
    reset_->setObjectName(QStringLiteral("progressionReset"));
    buttons->addWidget(reset_);
    buttons->addStretch(1);
    cancel_ = new TvlButton(QStringLiteral("Cancel"), TvlButton::Variant::text, this);
    cancel_->setObjectName(QStringLiteral("progressionCancel"));
    buttons->addWidget(cancel_);
    save_ = new TvlButton(QStringLiteral("Save"), TvlButton::Variant::filled, this);
    save_->setObjectName(QStringLiteral("progressionSave"));
    buttons->addWidget(save_);
    column->addLayout(buttons);

    connect(scheme_, &QComboBox::activated, this, [this](int index) {
        const QVariant v = scheme_->itemData(index);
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
    connect(cancel_, &QPushButton::clicked, this, &ProgressionSheet::done);
    connect(save_, &QPushButton::clicked, this, &ProgressionSheet::save);
    rebuild();
}

void ProgressionSheet::rebuild() {
    const UnitSystem units = watch(unitSystemProvider);
    const MeasurementDisplay mass = MeasurementDisplay::forMass(units);
    const auto& rule = watch(progressionRuleProvider(workoutExerciseUuid_));
    if (rule.hasData()) hasRule_ = rule.value().has_value();
    if (!loaded_ && rule.hasData()) {
        loaded_ = true;
        if (const std::optional<ProgressionRule>& r = rule.value()) {
            kind_ = r->kind;
            failures_ = static_cast<int>(std::clamp<qint64>(r->failuresBeforeDeload, 1, 5));
            fraction_ = r->deloadFraction.value_or(0.1);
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
    const QSignalBlocker a(failuresSlider_), b(fractionSlider_);
    failuresSlider_->setValue(failures_);
    fractionSlider_->setValue(static_cast<int>(std::lround((fraction_ - kFractionLow) / kFractionStep)));
    syncVisibility();
}

void ProgressionSheet::fillKinds() {
    const QSignalBlocker block(scheme_);
    scheme_->clear();
    scheme_->addItem(QStringLiteral("Use the default"));
    for (ProgressionKind k : offeredProgressionKinds()) scheme_->addItem(progressionKindLabel(k), static_cast<int>(k));
    if (kind_ && !offeredProgressionKinds().contains(*kind_)) {
        scheme_->addItem(progressionKindLabel(*kind_) + QStringLiteral(" \u2014 not worked out here"),
                         static_cast<int>(*kind_));
    }
    scheme_->setCurrentIndex(kind_ ? scheme_->findData(static_cast<int>(*kind_)) : 0);
}

void ProgressionSheet::syncVisibility() {
    const bool unsupported = kind_ && !offeredProgressionKinds().contains(*kind_);
    warning_->setVisible(unsupported);
    details_->setVisible(kind_ && *kind_ != ProgressionKind::none);
    noneNote_->setVisible(kind_ == ProgressionKind::none);
    reset_->setVisible(hasRule_);
    // Nothing is written before the stored rule has been read: a save would overwrite what the user never saw.
    save_->setEnabled(loaded_);
    reset_->setEnabled(loaded_);
    status_->setText(kind_ ? QStringLiteral("Your own rule is in force on this exercise.") : defaultStatus_);
    failuresLabel_->setText(QStringLiteral("Sessions short of the range before a deload is suggested: ") +
                            QString::number(failures_));
    fractionLabel_->setText(QStringLiteral("Deload cut: ") + percent(fraction_));
}

void ProgressionSheet::save() {
    if (!kind_) return clear();
    const MeasurementDisplay mass = MeasurementDisplay::forMass(read(unitSystemProvider));
    const std::optional<double> typed = readNumber(step_->text());
    const std::optional<double> incrementKg = typed ? std::optional<double>(mass.toCanonical(*typed)) : std::nullopt;
    std::shared_ptr<PlanRepository> repo = read(planRepositoryProvider);
    QPointer<ProgressionSheet> self(this);
    runAction(
        OverlayHost::of(this), {save_, reset_, cancel_},
        [repo, uuid = workoutExerciseUuid_, kind = *kind_, incrementKg, failures = failures_, fraction = fraction_] {
            return repo->setProgressionRule(uuid, kind, incrementKg, failures, fraction);
        },
        [self](const QString&) {
            if (self) Q_EMIT self->done();
        });
}

void ProgressionSheet::clear() {
    std::shared_ptr<PlanRepository> repo = read(planRepositoryProvider);
    QPointer<ProgressionSheet> self(this);
    runAction(
        OverlayHost::of(this), {save_, reset_, cancel_},
        [repo, uuid = workoutExerciseUuid_] { return repo->clearProgressionRule(uuid); },
        [self] {
            if (self) Q_EMIT self->done();
        });
}

void showProgressionSheet(QWidget* from, ProviderScope& scope, const QString& subtitle,
                          const QString& workoutExerciseUuid) {
    auto* sheet = new ProgressionSheet(scope, workoutExerciseUuid, subtitle);
    BottomSheet* layer = OverlayHost::of(from).showBottomSheet(sheet, {.dragHandle = true, .scrollable = true});
    QPointer<BottomSheet> guard(layer);
    QObject::connect(sheet, &ProgressionSheet::done, layer, [guard] {
        if (guard) guard->close();
    });
    sheet->findChild<QComboBox*>(QStringLiteral("progressionScheme"))->setFocus();
}

}  // namespace tvl
