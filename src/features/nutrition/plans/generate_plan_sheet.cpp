#include "features/nutrition/plans/generate_plan_sheet.h"

#include "domain/units/plausible_ranges.h"
#include "data/repositories/nutrition/nutrition_repository.h"
#include "features/common/write_action.h"
#include "features/nutrition/diary/diary_widgets.h"
#include "features/nutrition/nutrition_page.h"
#include "platform/ui/button.h"
#include "platform/ui/chips.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/number_field.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/section_label.h"
#include "platform/futures.h"
#include "state/database/database_providers.h"
#include "state/nutrition/diet_plan_providers.h"
#include "state/profile/profile_providers.h"
#include "platform/text/number_format.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tvl {

namespace {

constexpr double kLargestEnergyKcal = kDailyEnergyKcalRange.max;

const QList<std::pair<QString, QString>>& mealTable() {
    static const QList<std::pair<QString, QString>> table{
        {QStringLiteral("breakfast"), QStringLiteral("Breakfast")},
        {QStringLiteral("lunch"), QStringLiteral("Lunch")},
        {QStringLiteral("dinner"), QStringLiteral("Dinner")},
        {QStringLiteral("snack"), QStringLiteral("Snacks")},
    };
    return table;
}

const QList<int> kDayChoices{1, 3, 5, 7, 14};

}  // namespace

QString GeneratePlanSheet::mealLabel(const QString& key) {
    for (const auto& [k, label] : mealTable()) {
        if (k == key) return label;
    }
    return key;
}

QString GeneratePlanSheet::refusalMessage(std::optional<PlanRefusal> refusal) {
    if (!refusal) return QStringLiteral("Nothing was built.");
    switch (*refusal) {
    case PlanRefusal::noTarget:
        return QStringLiteral("Type how many calories a day the plan should come to. Nothing here works that out "
                              "for you.");
    case PlanRefusal::belowGenerationFloor:
        return QStringLiteral("This will not build a plan below ") + wholeNumberText(PlanGenerator::generationFloorKcal) +
               QStringLiteral(" kcal a day. That is a limit on what this button will produce on its own, not advice "
                              "about what you should eat, and it does not stop you setting any target you like or "
                              "building a plan by hand.");
    case PlanRefusal::noCandidates:
        return QStringLiteral("There are no recipes or foods of your own with calorie figures on them yet. Add a "
                              "few, then come back.");
    case PlanRefusal::noSlots: return QStringLiteral("Pick at least one meal for the day.");
    }
    return QStringLiteral("Nothing was built.");
}

GeneratePlanSheet::GeneratePlanSheet(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("generatePlanSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(8);
    column->addWidget(new StyledLabel(QStringLiteral("Draft a plan"), &TvlTextTheme::titleLarge, &TvlPalette::text, this, QStringLiteral("sheetTitle")));
    column->addWidget(new StyledLabel(QStringLiteral("Fills days with the recipes and foods you have already entered, in portions that add up to "
                       "your target. It is a first draft to edit, not advice about what to eat."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this));
    column->addWidget(new StyledLabel(QStringLiteral("Name"), &TvlTextTheme::labelMedium, &TvlPalette::textMuted, this));
    name_ = new QLineEdit(QStringLiteral("Draft plan"), this);
    name_->setObjectName(QStringLiteral("draftName"));
    name_->setAccessibleName(QStringLiteral("Name"));
    name_->setMaxLength(120);
    column->addWidget(name_);
    energy_ = new FigureField(QStringLiteral("Calories a day"), QString(), kLargestEnergyKcal,
                              QStringLiteral("energyField"), this);
    energy_->setWholeOnly(true);
    energy_->setMaxChars(7);
    energy_->edit()->setObjectName(QStringLiteral("draftEnergy"));
    column->addWidget(energy_);

    column->addWidget(new SectionLabel(QStringLiteral("DAYS"), this));
    auto* dayRow = new QWidget(this);
    auto* dayFlow = new FlowLayout(dayRow, 8, 8);
    auto* dayGroup = new ChipGroup(this);
    for (int d : kDayChoices) {
        auto* chip = new TvlChip(QString::number(d), TvlChip::Kind::choice, dayRow);
        chip->setObjectName(QStringLiteral("days_") + QString::number(d));
        dayGroup->addChip(chip);
        dayFlow->addWidget(chip);
        dayChips_.append(chip);
    }
    dayGroup->setCheckedIndex(static_cast<int>(kDayChoices.indexOf(days_)));
    connect(dayGroup, &ChipGroup::changed, this, [this](int index) {
        if (index >= 0) days_ = kDayChoices[index];
    });
    column->addWidget(dayRow);

    column->addWidget(new SectionLabel(QStringLiteral("MEALS A DAY"), this));
    auto* mealRow = new QWidget(this);
    auto* mealFlow = new FlowLayout(mealRow, 8, 8);
    for (const auto& [key, label] : mealTable()) {
        auto* chip = new TvlChip(label, TvlChip::Kind::choice, mealRow);
        chip->setObjectName(QStringLiteral("meal_") + key);
        chip->setChecked(meals_.contains(key));
        const QString k = key;
        connect(chip, &QAbstractButton::toggled, this, [this, k](bool on) { toggleMeal(k, on); });
        mealFlow->addWidget(chip);
        mealChips_.append(chip);
    }
    column->addWidget(mealRow);
    column->addWidget(new StyledLabel(QStringLiteral("The day is divided evenly between the meals you pick. You can "
                                                    "move food between them afterwards."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this));
    message_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::warning, this, QStringLiteral("draftMessage"));
    message_->hide();
    column->addWidget(message_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    build_ = new TvlButton(QStringLiteral("Build the draft"), TvlButton::Variant::filled, this);
    build_->setObjectName(QStringLiteral("buildDraft"));
    connect(build_, &QPushButton::clicked, this, [this] { build(); });
    again_ = new TvlButton(QStringLiteral("Try again"), TvlButton::Variant::outlined, this);
    again_->setObjectName(QStringLiteral("tryAgain"));
    again_->hide();
    connect(again_, &QPushButton::clicked, this, [this] { ++rotation_; });
    buttons->addWidget(build_, 1);
    buttons->addWidget(again_);
    column->addLayout(buttons);
    column->addWidget(new StyledLabel(QStringLiteral("Only food you have entered yourself is used. The shipped "
                                                    "library is not — a plan made of strangers' branded products is "
                                                    "not a plan you can cook."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this));
    refresh();
    prefill();
}

GeneratePlanSheet::~GeneratePlanSheet() = default;

void GeneratePlanSheet::prefill() {
    // The target in force for the profile fills the field once, unless something was typed by then.
    const std::optional<QString> profile = read(primaryProfileUuidProvider);
    if (!profile) return;
    auto repo = std::make_shared<NutritionRepository>(read(databaseProvider));
    QPointer<GeneratePlanSheet> self(this);
    // Without a goal to read the field stays empty for the user to fill.
    whenDone(
        repo->activeGoal(*profile), this,
        [self, repo](const std::optional<MacroGoal>& goal) {
            if (!self || self->prefilled_ || !goal) return;
            self->prefilled_ = true;
            if (goal->energyKcal && self->energy_->edit()->text().isEmpty()) {
                self->energy_->edit()->setText(wholeNumberText(*goal->energyKcal));
            }
        },
        [](std::exception_ptr) {});
}

void GeneratePlanSheet::toggleMeal(const QString& key, bool on) {
    meals_.removeAll(key);
    if (on) meals_.append(key);
    refresh();
}

void GeneratePlanSheet::setBusy(bool busy) {
    busy_ = busy;
    refresh();
}

void GeneratePlanSheet::setMessage(const QString& message) {
    message_->setText(message);
    message_->setVisible(!message.isEmpty());
    refresh();
}

void GeneratePlanSheet::refresh() {
    build_->setText(busy_ ? QStringLiteral("Building…") : QStringLiteral("Build the draft"));
    build_->setEnabled(!busy_ && !meals_.isEmpty());
    again_->setVisible(message_->isVisible());
    again_->setEnabled(!busy_);
}

void GeneratePlanSheet::build() {
    if (busy_ || meals_.isEmpty()) return;
    const FigureField::Reading energy = energy_->read();
    if (!energy.ok) {
        energy_->edit()->setFocus(Qt::OtherFocusReason);
        return;
    }
    prefilled_ = true;
    QString name = name_->text().trimmed();
    if (name.isEmpty()) name = QStringLiteral("Draft plan");
    const std::shared_ptr<DietPlanGenerator> generator = read(dietPlanGeneratorProvider);
    const int days = days_;
    const qint64 rotation = rotation_;
    const MealSplit split = MealSplit::even(meals_);
    const std::optional<double> target = energy.value;
    QPointer<GeneratePlanSheet> self(this);
    setMessage(QString());
    runAction(
        OverlayHost::of(this), ActionControls::busy(this, [self](bool on) { self->setBusy(on); }, BusyUntil::failure),
        [generator, days, target, name, rotation, split] {
            return generator->generate(days, target, name, rotation, split);
        },
        [self](const GeneratedPlan& generated) {
            if (!self) return;
            if (!generated.planUuid) {
                self->busy_ = false;
                self->setMessage(refusalMessage(generated.result.refusal));
                return;
            }
            OverlayHost& host = OverlayHost::of(self);
            if (self->sheet_) self->sheet_->close(*generated.planUuid);
            if (!generated.result.notNear.isEmpty()) {
                QStringList labels;
                for (const QString& key : generated.result.notNear) labels.append(mealLabel(key));
                host.showSnackBar(QStringLiteral("Built, but ") + labels.join(QStringLiteral(" and ")) +
                                  QStringLiteral(" could not be brought near their share with the food you have. "
                                                 "Edit those meals, or add more dishes and try again."));
            }
        });
}

void showGeneratePlanSheet(QWidget* context, ProviderScope& scope,
                           std::function<void(const std::optional<QString>&)> done) {
    auto* content = new GeneratePlanSheet(scope);
    BottomSheet* sheet = OverlayHost::of(context).showBottomSheet(content);
    content->setSheet(sheet);
    QObject::connect(sheet, &ModalLayer::finished, context, [done](const QVariant& result) {
        if (done) done(result.isValid() ? std::optional<QString>(result.toString()) : std::nullopt);
    });
}

}  // namespace tvl
