/*
 * A form that collects a name, a daily calorie target, a number of days and the meals, and asks
 * the plan generator for a draft. The chips write straight into days_ and meals_, while the name
 * and the target are read from their fields when write runs. A result without a plan uuid becomes
 * a refusal message; one with a uuid goes to the caller, after a note on any meals that missed
 * their share. Beside this, prefill offers the profile's goal as the target.
 */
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

// Key and label of each meal, in the order of the chips. The key goes into meals_ and on to the
// generator, the label is for display: "snack" is shown as "Snacks".
const QList<std::pair<QString, QString>>& mealTable() {
    static const QList<std::pair<QString, QString>> table{
        {QStringLiteral("breakfast"), QStringLiteral("Breakfast")},
        {QStringLiteral("lunch"), QStringLiteral("Lunch")},
        {QStringLiteral("dinner"), QStringLiteral("Dinner")},
        {QStringLiteral("snack"), QStringLiteral("Snacks")},
    };
    return table;
}

// The chip at a position stands for the value at that position, so days_ has to start as one of
// these for a chip to be checked at first.
const QList<int> kDayChoices{1, 3, 5, 7, 14};

}  // namespace

// A key outside the table comes back unchanged, so a message can still name the meal.
QString GeneratePlanSheet::mealLabel(const QString& key) {
    for (const auto& [k, label] : mealTable()) {
        if (k == key) return label;
    }
    return key;
}

// A result with neither a plan nor a reason gets the general text. The switch has no default,
// which lets the compiler warn when a new refusal is left out; the last return catches a value
// outside the enum.
QString GeneratePlanSheet::refusalMessage(std::optional<PlanRefusal> refusal) {
    if (!refusal) return QStringLiteral("Nothing was built.");
    switch (*refusal) {
    case PlanRefusal::noTarget:
        return QStringLiteral("Type how many calories a day the plan should come to. Nothing here works that out "
                              "for you.");
    case PlanRefusal::belowGenerationFloor:
        // The figure comes from the generator's own constant, so the text follows when the limit
        // is changed.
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

GeneratePlanSheet::GeneratePlanSheet(ProviderScope& scope, std::function<void(const QString&)> built, QWidget* parent)
    : FormSheet(QStringLiteral("generatePlanSheet"), QStringLiteral("Draft a plan"), parent), scope_(scope) {
    titleLabel()->setObjectName(QStringLiteral("sheetTitle"));
    addWidget(new StyledLabel(QStringLiteral("Fills days with the recipes and foods you have already entered, in portions that add up to "
                       "your target. It is a first draft to edit, not advice about what to eat."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, nullptr));
    // An empty name is the default name, so the field refuses nothing.
    name_ = addText(QStringLiteral("Name"), QStringLiteral("draftName"), {.required = false, .maxChars = 120});
    name_->setText(QStringLiteral("Draft plan"));
    energy_ = new FigureField(QStringLiteral("Calories a day"), QString(), kLargestEnergyKcal,
                              QStringLiteral("energyField"));
    energy_->setWholeOnly(true);
    energy_->setMaxChars(7);
    energy_->edit()->setObjectName(QStringLiteral("draftEnergy"));
    energy_->setFocusProxy(energy_->edit());
    addChecked(energy_, [this] { return energy_->read().ok; });
    connect(energy_->edit(), &QLineEdit::returnPressed, this, [this] { save(); });

    auto* choices = new QWidget;
    auto* column = new QVBoxLayout(choices);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new SectionLabel(QStringLiteral("DAYS"), choices));
    auto* dayRow = new QWidget(choices);
    auto* dayFlow = new FlowLayout(dayRow, 8, 8);
    auto* dayGroup = new ChipGroup(this);
    for (int d : kDayChoices) {
        auto* chip = new TvlChip(QString::number(d), TvlChip::Kind::choice, dayRow);
        chip->setObjectName(QStringLiteral("days_") + QString::number(d));
        dayGroup->addChip(chip);
        dayFlow->addWidget(chip);
        dayChips_.append(chip);
    }
    // Set before the signal is connected, so the starting choice is not handled as a change by the
    // user.
    dayGroup->setCheckedIndex(static_cast<int>(kDayChoices.indexOf(days_)));
    connect(dayGroup, &ChipGroup::changed, this, [this](int index) {
        // A negative index has no entry in kDayChoices; days_ then keeps the last choice.
        if (index >= 0) days_ = kDayChoices[index];
    });
    column->addWidget(dayRow);

    column->addWidget(new SectionLabel(QStringLiteral("MEALS A DAY"), choices));
    auto* mealRow = new QWidget(choices);
    auto* mealFlow = new FlowLayout(mealRow, 8, 8);
    for (const auto& [key, label] : mealTable()) {
        auto* chip = new TvlChip(label, TvlChip::Kind::choice, mealRow);
        chip->setObjectName(QStringLiteral("meal_") + key);
        // Checked before toggled is connected. Otherwise toggleMeal would run for the starting
        // meals and alter meals_ while this loop is still reading it.
        chip->setChecked(meals_.contains(key));
        const QString k = key;
        connect(chip, &QAbstractButton::toggled, this, [this, k](bool on) { toggleMeal(k, on); });
        mealFlow->addWidget(chip);
        mealChips_.append(chip);
    }
    column->addWidget(mealRow);
    column->addWidget(new StyledLabel(QStringLiteral("The day is divided evenly between the meals you pick. You can "
                                                    "move food between them afterwards."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, choices));
    addWidget(choices);
    addWidget(new StyledLabel(QStringLiteral("Only food you have entered yourself is used. The shipped "
                                             "library is not \u2014 a plan made of strangers' branded products is "
                                             "not a plan you can cook."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, nullptr));
    setMessageLine(QStringLiteral("draftMessage"), &TvlPalette::warning);

    again_ = new TvlButton(QStringLiteral("Try again"), TvlButton::Variant::outlined);
    again_->setObjectName(QStringLiteral("tryAgain"));
    again_->hide();
    connect(again_, &QPushButton::clicked, this, [this] { ++rotation_; });
    addLeadingButton(again_);
    saveButton()->setObjectName(QStringLiteral("buildDraft"));
    setBusyLabel(QStringLiteral("Building\u2026"));
    QPointer<GeneratePlanSheet> self(this);
    // The first function starts the build, the second judges its result, with an empty text for a
    // plan that was built, and the third handles the built plan.
    setSaveOrRefuse(
        QStringLiteral("Build the draft"), [this] { return write(); },
        [self](const GeneratedPlan& generated) {
            // The uuid alone decides: a plan with meals listed in notNear still counts as built.
            if (generated.planUuid) return QString();
            self->refresh();
            // write hides this button at the start of a build, so a refusal has to bring it back.
            self->again_->show();
            return refusalMessage(generated.result.refusal);
        },
        [self, built = std::move(built)](const GeneratedPlan& generated) {
            // The sheet may be gone by now. The note is skipped then, but the caller still gets
            // its plan below.
            if (self && !generated.result.notNear.isEmpty()) {
                // The keys "lunch" and "snack" give "Built, but Lunch and Snacks could not be
                // brought near their share...".
                QStringList labels;
                for (const QString& key : generated.result.notNear) labels.append(mealLabel(key));
                OverlayHost::of(self).showSnackBar(
                    QStringLiteral("Built, but ") + labels.join(QStringLiteral(" and ")) +
                    QStringLiteral(" could not be brought near their share with the food you have. Edit those meals, "
                                   "or add more dishes and try again."));
            }
            // Dereferenced without a check because a result without a uuid has been turned into a
            // refusal above.
            if (built) built(*generated.planUuid);
        });
    // No chip has been toggled yet, so the build button is set here for the starting meals.
    refresh();
    prefill();
}

GeneratePlanSheet::~GeneratePlanSheet() = default;

void GeneratePlanSheet::prefill() {
    // The target in force for the profile fills the field once, unless something was typed by then.
    const std::optional<QString> profile = scope_.read(primaryProfileUuidProvider);
    if (!profile) return;
    // The callback below captures this pointer too, which keeps the repository alive until the
    // goal has been read.
    auto repo = std::make_shared<NutritionRepository>(scope_.read(databaseProvider));
    QPointer<GeneratePlanSheet> self(this);
    // Without a goal to read the field stays empty for the user to fill.
    whenDone(
        repo->activeGoal(*profile), this,
        [self, repo](const std::optional<MacroGoal>& goal) {
            // write sets prefilled_ as well, so a goal that arrives after the first build leaves
            // the field alone, even if the user has emptied it.
            if (!self || self->prefilled_ || !goal) return;
            self->prefilled_ = true;
            // A goal may carry no energy figure, and text already in the field takes precedence
            // over the goal.
            if (goal->energyKcal && self->energy_->edit()->text().isEmpty()) {
                self->energy_->edit()->setText(wholeNumberText(*goal->energyKcal));
            }
        },
        [](std::exception_ptr) {});
}

// Removing the key first keeps it from standing in meals_ twice. A meal switched on goes to the
// end: from breakfast, lunch, switching breakfast off and on again gives lunch, breakfast.
void GeneratePlanSheet::toggleMeal(const QString& key, bool on) {
    meals_.removeAll(key);
    if (on) meals_.append(key);
    refresh();
}

// Has to follow every change to meals_, which is why toggleMeal ends with it.
void GeneratePlanSheet::refresh() {
    // Nothing is asked of the generator without a meal.
    saveButton()->setEnabled(!meals_.isEmpty());
}

QFuture<GeneratedPlan> GeneratePlanSheet::write() {
    prefilled_ = true;
    // The form's line is cleared with every build, and "Try again" goes with it.
    again_->hide();
    // The name field may be left empty, so the default is filled in here and not demanded by the
    // form.
    QString name = name_->text();
    if (name.isEmpty()) name = QStringLiteral("Draft plan");
    const std::shared_ptr<DietPlanGenerator> generator = scope_.read(dietPlanGeneratorProvider);
    // The meals get equal shares of the day: a target of 2000 kcal over four meals comes to 500
    // kcal each.
    return generator->generate(days_, energy_->value(), name, rotation_, MealSplit::even(meals_));
}

// `done` may be empty. It can be called twice, with the uuid after a build and with nothing on
// dismissal, so a caller must not take the empty call as a sign that no plan was built.
void showGeneratePlanSheet(QWidget* context, ProviderScope& scope,
                           std::function<void(const std::optional<QString>&)> done) {
    auto* content = new GeneratePlanSheet(scope, [done](const QString& uuid) {
        if (done) done(uuid);
    });
    content->showFrom(context);
    content->whenDismissed(context, [done] {
        if (done) done(std::nullopt);
    });
}

}  // namespace tvl
