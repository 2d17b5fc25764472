/*
 * Draws one diet plan as a column of day cards and turns clicks on them into writes. rebuild()
 * watches the plan's detail and chooses between showState(), for loading, an error or a missing
 * plan, and showPlan(), which has dayBlock() and mealBlock() make the cards. A handler that
 * changes the plan starts an action and leaves the blocks alone; the new state returns through the
 * watched detail. shown_ and starShown_ record what is on screen and decide what is made again.
 * Answers that come later, from a dialog, picker or write, go through a QPointer because the page
 * may be closed by then.
 */
#include "features/nutrition/plans/diet_plan_editor_screen.h"

#include "data/repositories/nutrition/nutrition_repository.h"
#include "features/common/write_action.h"
#include "features/nutrition/plans/diet_plan_print_sheet.h"
#include "domain/time/date_range.h"
#include "domain/units/units.h"
#include "platform/text/number_format.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/chips.h"
#include "platform/ui/circular_progress.h"
#include "platform/ui/fab.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/overlay_host.h"
#include "state/database/database_providers.h"
#include "state/nutrition/diet_plan_providers.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tvl {

namespace {


// Grams are shown whole and ounces with one decimal: 250 g reads "250 g" or, at about 28.35 g to
// the ounce, "8.8 oz".
QString itemWeight(double grams, bool metric) {
    if (metric) return wholeNumberText(grams) + QStringLiteral(" g");
    return formatFixed(grams / kGramsPerOunce, 1) + QStringLiteral(" oz");
}

// The adherence line of one day: how much of it was logged on the diary date.
class DayAdherence final : public ConsumerWidget {
public:
    DayAdherence(ProviderScope& scope, QString planUuid, QString dayUuid, QWidget* parent)
        : ConsumerWidget(scope, parent), planUuid_(std::move(planUuid)), dayUuid_(std::move(dayUuid)) {
        setObjectName(QStringLiteral("adherence"));
        row_ = new QHBoxLayout(this);
        row_->setContentsMargins(0, 0, 0, 0);
        row_->setSpacing(6);
        text_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this,
                               QStringLiteral("adherenceText"));
        row_->addWidget(text_, 1);
        // Called once here to fill the line and register the watches. The class is final, so the
        // call from the constructor reaches the rebuild() below.
        rebuild();
    }

protected:
    // The diary date is part of the provider's key, so another date leads to another adherence
    // value. The result is optional twice over: the outer level is empty when the provider has no
    // value, the inner one when that value holds no adherence. Both cases hide the line, and so
    // does a planned count of zero, which keeps "0 of 0" off the card.
    void rebuild() override {
        const QDate date = watch(planDiaryDateProvider);
        const auto& value = watch(planDayAdherenceProvider(PlanDayOnDate{planUuid_, dayUuid_, date})).valueOrNull();
        if (!value || !*value || (*value)->planned == 0) {
            hide();
            return;
        }
        const PlanAdherence& a = **value;
        // More than planned counts as done too: 3 of 3 and 4 of 3 get the check mark, 2 of 3 the
        // open circle.
        const bool done = a.followed >= a.planned;
        if (mark_) {
            // deleteLater() leaves the old mark alive until control returns to the event loop.
            // Until then it must neither be seen beside the new one nor be found by its object
            // name, so it is hidden and its name cleared first.
            mark_->hide();
            mark_->setObjectName(QString());
            mark_->deleteLater();
        }
        mark_ = glyphLabel(done ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
                           done ? &TvlPalette::success : &TvlPalette::textMuted, 16, this);
        mark_->setObjectName(done ? QStringLiteral("adherenceDone") : QStringLiteral("adherenceOpen"));
        row_->insertWidget(0, mark_);
        text_->setText(QString::number(a.followed) + QStringLiteral(" of ") + QString::number(a.planned) +
                       QStringLiteral(" logged on ") + shortDate(date));
        // Needed on each successful pass, since an earlier one may have hidden the line.
        show();
    }

private:
    QString planUuid_;
    QString dayUuid_;
    QHBoxLayout* row_ = nullptr;
    QLabel* text_ = nullptr;
    QLabel* mark_ = nullptr;
};

}  // namespace

DietPlanEditorScreen::DietPlanEditorScreen(ProviderScope& scope, QString planUuid, DietPlanHooks hooks,
                                           QWidget* parent)
    : NutritionPage(scope, QStringLiteral("editor"), parent), planUuid_(std::move(planUuid)), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("dietPlanEditor"));
    auto* fab = new ExtendedFab(icon(u"add"), QStringLiteral("Add a day"), this);
    fab->setObjectName(QStringLiteral("addDay"));
    // Hidden until showPlan() has a plan to add days to; showState() hides it again.
    fab->hide();
    connect(fab, &QAbstractButton::clicked, this, [this] {
        // The actions are read at the click and copied into the task together with the plan's
        // uuid, so the write itself does not use the page. The other write handlers follow the
        // same pattern.
        const DietPlanActions actions = read(dietPlanActionsProvider);
        const QString plan = planUuid_;
        write([actions, plan] { return actions.addDay(plan); });
    });
    setFab(fab);
    // Comes last because both showState() and showPlan() use fab(), which must be set by then.
    rebuild();
}

DietPlanEditorScreen::~DietPlanEditorScreen() = default;

template <class Start>
void DietPlanEditorScreen::write(Start start) {
    // No success handler is passed: a finished write shows up through the watched detail.
    runAction(OverlayHost::of(this), {}, std::move(start));
}

// Replaces the plan with a loading ring or a message. The title, the actions and the floating
// button belong to a shown plan, so they go as well. With loading set, the text and the selectable
// flag are not used.
void DietPlanEditorScreen::showState(const QString& text, bool selectable, bool loading) {
    appBar()->setTitle(QString());
    appBar()->clearActions();
    // Must go together with clearActions(): if the old flag were kept, showPlan() would find it
    // unchanged and leave the bar without its buttons.
    starShown_.reset();
    fab()->hide();
    // Forgetting the detail makes the next showPlan() build its blocks afresh, even when the plan
    // comes back exactly as it was.
    shown_.reset();
    if (loading) {
        showLoading();
        return;
    }
    showMessage(text, selectable);
}

// The order of the tests matters. An error is shown first, then missing data counts as loading,
// and only after that is the value opened. A loaded value can still be an empty optional, which
// means that there is no plan with this uuid.
void DietPlanEditorScreen::rebuild() {
    const AsyncValue<std::optional<DietPlanDetail>>& detail = watch(dietPlanDetailProvider(planUuid_));
    watch(unitSystemProvider);
    if (detail.hasError()) return showState(detail.errorText(), true, false);
    if (!detail.hasData()) return showState(QString(), false, true);
    if (!detail.value()) return showState(QStringLiteral("That plan no longer exists."), false, false);
    showPlan(*detail.value());
}

void DietPlanEditorScreen::showPlan(const DietPlanDetail& detail) {
    appBar()->setTitle(detail.plan.name);
    // An empty starShown_ is unequal to both true and false, so the buttons are made on the first
    // showing and after showState(). Later they are made again only when the active flag changes.
    if (starShown_ != detail.plan.active) {
        starShown_ = detail.plan.active;
        appBar()->clearActions();
        const DietPlan plan = detail.plan;
        appBar()->addAction(icon(u"print"), QStringLiteral("Print this plan"),
                            [this, plan] { showDietPlanPrintSheet(this, scope(), plan); });
        const bool active = detail.plan.active;
        // The icon shows the present state and the click asks for the opposite: an active plan has
        // the filled star, and pressing it calls toggleActive(false).
        appBar()->addAction(icon(active ? u"star" : u"star_outline"),
                            active ? QStringLiteral("Mark this plan inactive") : QStringLiteral("Mark this plan active"),
                            [this, active] { toggleActive(!active); });
    }
    fab()->show();
    showContent();
    // An equal detail leaves the existing blocks in place, and with them the keyboard focus.
    if (shown_ == detail) return;
    shown_ = detail;

    // The blocks are made again from the detail; the control that had the keyboard focus gets it back.
    QWidget* focused = QApplication::focusWidget();
    // The focused control is remembered by object name, since the widget itself is about to be
    // replaced. Button names end in the uuid of their day, meal or item, for example "removeItem_"
    // and the item's uuid, so the same name finds the same control in the new blocks. Focus
    // outside the content, such as in the app bar, is left alone. content_ is null on the first
    // pass, which also gives an empty name.
    const QString focusName = focused && content_ && content_->isAncestorOf(focused) ? focused->objectName() : QString();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 96);
    column->setSpacing(12);
    if (detail.days.isEmpty()) {
        column->addWidget(new StyledLabel(
            QStringLiteral("Add the days you want to plan. A day is a name and the meals on it."),
            &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, content, QStringLiteral("noDays")));
    }
    const bool metric = read(unitSystemProvider) == UnitSystem::metric;
    for (const DietPlanDayDetail& day : detail.days) {
        QWidget* block = dayBlock(day, metric);
        // dayBlock() returns a card without a parent; from here on the content widget owns it.
        block->setParent(content);
        column->addWidget(block);
    }
    column->addStretch(1);
    showContent(content);
    // Set before the search below, which must look through the new blocks: the old ones carry the
    // same names. As a QPointer it turns null if the content is destroyed.
    content_ = content;
    if (!focusName.isEmpty()) {
        // Nothing is found when the control went away with its item, meal or day; no other control
        // is then chosen.
        if (auto* again = content_->findChild<QWidget*>(focusName)) again->setFocus(Qt::OtherFocusReason);
    }
}

// Builds the card of one day from top to bottom: a header with title, energy and buttons, the
// adherence line, the meals, and the chips that add a meal. The card has no parent yet, but its
// inner widgets are already its children.
QWidget* DietPlanEditorScreen::dayBlock(const DietPlanDayDetail& day, bool metric) {
    auto* card = new TvlCard;
    card->setObjectName(QStringLiteral("day_") + QString::number(day.day.dayIndex));
    QVBoxLayout* column = card->contentLayout();
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    // A missing name and an empty one are treated alike. The index counts from zero, so dayIndex 0
    // is titled "Day 1".
    const QString title = day.day.name && !day.day.name->isEmpty()
                              ? *day.day.name
                              : QStringLiteral("Day ") + QString::number(day.day.dayIndex + 1);
    header->addWidget(new StyledLabel(title, &TvlTextTheme::titleMedium, &TvlPalette::text, card,
                                     QStringLiteral("dayTitle")),
                      1);
    // Without a known energy value there is no label at all, rather than a misleading "0 kcal".
    if (const std::optional<double> kcal = day.energyKcal()) {
        header->addWidget(new StyledLabel(wholeNumberText(*kcal) + QStringLiteral(" kcal"), &TvlTextTheme::bodySmall,
                                         &TvlPalette::textMuted, card, QStringLiteral("dayKcal")));
    }
    // The handlers below need their own copy of the uuid, because the day is a reference into a
    // detail that may have been replaced by the time of the click.
    const QString dayUuid = day.day.uuid;
    auto* apply = new IconButton(icon(u"checklist"), QStringLiteral("Add this day to the diary"), card);
    apply->setObjectName(QStringLiteral("applyDay_") + dayUuid);
    apply->setEnabled(!day.meals.isEmpty());
    connect(apply, &QAbstractButton::clicked, this, [this, dayUuid] { applyToDiary(dayUuid); });
    header->addWidget(apply);
    auto* remove = new IconButton(icon(u"close"), QStringLiteral("Remove this day"), card);
    remove->setObjectName(QStringLiteral("removeDay_") + dayUuid);
    connect(remove, &QAbstractButton::clicked, this, [this, dayUuid] {
        const DietPlanActions actions = read(dietPlanActionsProvider);
        write([actions, dayUuid] { return actions.removeDay(dayUuid); });
    });
    header->addWidget(remove);
    column->addLayout(header);
    // A day without meals has nothing to follow, so it gets no adherence line.
    if (!day.meals.isEmpty()) column->addWidget(new DayAdherence(scope(), planUuid_, dayUuid, card));
    for (const PlannedMealDetail& meal : day.meals) column->addWidget(mealBlock(meal, metric, card));

    auto* chips = new QWidget(card);
    auto* flow = new FlowLayout(chips, 8, 8);
    // The label is both the chip's text and the name given to the new meal: "+ Snacks" adds a meal
    // named "Snacks" in the slot MealSlot::snack.
    const QList<std::pair<QString, MealSlot>> choices{{QStringLiteral("Breakfast"), MealSlot::breakfast},
                                                      {QStringLiteral("Lunch"), MealSlot::lunch},
                                                      {QStringLiteral("Dinner"), MealSlot::dinner},
                                                      {QStringLiteral("Snacks"), MealSlot::snack}};
    for (const auto& [label, slot] : choices) {
        auto* chip = new TvlChip(QStringLiteral("+ ") + label, TvlChip::Kind::action, chips);
        chip->setObjectName(QStringLiteral("addMeal_") + enumName(slot) + QLatin1Char('_') + dayUuid);
        // Plain copies, because C++17 does not let a lambda capture structured bindings.
        const QString name = label;
        const MealSlot s = slot;
        connect(chip, &QAbstractButton::clicked, this, [this, name, dayUuid, s] {
            const DietPlanActions actions = read(dietPlanActionsProvider);
            write([actions, name, dayUuid, s] { return actions.addMeal(name, dayUuid, s); });
        });
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    return card;
}

// Builds one meal: its header, a row for each food or recipe portion, and the two buttons that add
// more. Unlike dayBlock() it takes its parent at once. The rows and the buttons are indented by 16
// to set them under the meal's title.
QWidget* DietPlanEditorScreen::mealBlock(const PlannedMealDetail& meal, bool metric, QWidget* parent) {
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("meal_") + meal.meal.uuid);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(2);
    auto* header = new QHBoxLayout;
    const QString title =
        meal.meal.name && !meal.meal.name->isEmpty() ? *meal.meal.name : enumName(meal.meal.slot);
    header->addWidget(new StyledLabel(title, &TvlTextTheme::titleSmall, &TvlPalette::text, block,
                                     QStringLiteral("mealTitle")),
                      1);
    if (const std::optional<double> kcal = meal.energyKcal()) {
        header->addWidget(new StyledLabel(wholeNumberText(*kcal) + QStringLiteral(" kcal"), &TvlTextTheme::bodySmall,
                                         &TvlPalette::textMuted, block, QStringLiteral("mealKcal")));
    }
    const QString mealUuid = meal.meal.uuid;
    auto* remove = new IconButton(icon(u"close"), QStringLiteral("Remove this meal"), block);
    // The uuid keeps the name unique among the meals of the page, which the focus search in
    // showPlan() relies on.
    remove->setObjectName(QStringLiteral("removeMeal_") + mealUuid);
    connect(remove, &QAbstractButton::clicked, this, [this, mealUuid] {
        const DietPlanActions actions = read(dietPlanActionsProvider);
        write([actions, mealUuid] { return actions.removeMeal(mealUuid); });
    });
    header->addWidget(remove);
    column->addLayout(header);
    for (const PlannedItem& item : meal.items) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(16, 0, 0, 0);
        // One line, cut with an ellipsis when the row is too narrow; the whole name is in the tool tip.
        auto* name = new ElidedLabel(item.name, &TvlTextTheme::bodyMedium, &TvlPalette::text, block);
        name->setObjectName(QStringLiteral("itemName"));
        // The stretch gives the name the spare width, so the weight and the remove button line up
        // at the right edge.
        row->addWidget(name, 1);
        row->addWidget(new StyledLabel(itemWeight(item.item.gramsResolved, metric), &TvlTextTheme::bodySmall,
                                      &TvlPalette::textMuted, block, QStringLiteral("itemWeight")));
        const QString itemUuid = item.item.uuid;
        auto* drop = new IconButton(icon(u"close"), QStringLiteral("Remove"), block);
        drop->setObjectName(QStringLiteral("removeItem_") + itemUuid);
        connect(drop, &QAbstractButton::clicked, this, [this, itemUuid] {
            const DietPlanActions actions = read(dietPlanActionsProvider);
            write([actions, itemUuid] { return actions.removeItem(itemUuid); });
        });
        row->addWidget(drop);
        column->addLayout(row);
    }
    auto* adds = new QHBoxLayout;
    adds->setContentsMargins(16, 0, 0, 0);
    auto* food = new TvlButton(QStringLiteral("Add food"), TvlButton::Variant::text, block);
    food->setGlyph(icon(u"add"));
    food->setObjectName(QStringLiteral("addFood_") + mealUuid);
    // The food picker is opened for a slot, so this handler needs both values; a recipe is added
    // by the meal's uuid alone.
    const MealSlot slot = meal.meal.slot;
    connect(food, &QPushButton::clicked, this, [this, mealUuid, slot] { addFood(mealUuid, slot); });
    auto* recipe = new TvlButton(QStringLiteral("Add recipe"), TvlButton::Variant::text, block);
    recipe->setObjectName(QStringLiteral("addRecipe_") + mealUuid);
    connect(recipe, &QPushButton::clicked, this, [this, mealUuid] { addRecipe(mealUuid); });
    adds->addWidget(food);
    adds->addWidget(recipe);
    adds->addStretch(1);
    column->addLayout(adds);
    return block;
}

// Writes the flag and, after an activation, says what became of the daily target. The write's
// result picks between the two messages: true when the target now follows the plan, false when it
// was left alone. Switching a plan off ends without a message. The star is not changed here;
// showPlan() does that when the detail arrives with the new flag.
void DietPlanEditorScreen::toggleActive(bool active) {
    const DietPlanActions actions = read(dietPlanActionsProvider);
    const QString plan = planUuid_;
    QPointer<DietPlanEditorScreen> self(this);
    runAction(OverlayHost::of(this), {}, [actions, plan, active] { return actions.setActive(plan, active); },
              [self, active](bool follows) {
                  if (!self || !active) return;
                  SnackBarOptions options;
                  options.durationMs = 5000;
                  OverlayHost::of(self).showSnackBar(
                      follows ? QStringLiteral("Your daily target now follows this plan. Change it whenever you "
                                               "like — it will not be put back.")
                              : QStringLiteral("Plan activated. Your daily target was left alone because you set it "
                                               "yourself."),
                      options);
              });
}

void DietPlanEditorScreen::applyToDiary(const QString& dayUuid) {
    // Read once and used for the question, the write and the closing message, so all three name
    // the same day even if the diary date changes while the dialog is open.
    const QDate date = read(planDiaryDateProvider);
    ConfirmationRequest request;
    request.title = QStringLiteral("Add to the diary?");
    request.message = QStringLiteral("Every food on this day will be added to your diary for ") + longDate(date) +
                      QStringLiteral(". Anything already logged that day is kept, so you may need to remove "
                                     "duplicates.");
    request.confirmLabel = QStringLiteral("Add");
    request.cancelLabel = QStringLiteral("Cancel");
    request.destructive = false;  // adds to the diary, removes nothing
    QPointer<DietPlanEditorScreen> self(this);
    read(platformServicesProvider)->confirm(this, request, [self, dayUuid, date](bool yes) {
        if (!self || !yes) return;
        // The profile and the database are looked up after the answer, not when the dialog opens,
        // so they are the ones in force when the write starts.
        const std::optional<QString> profile = self->read(primaryProfileUuidProvider);
        std::shared_ptr<TvlDatabase> db = self->read(databaseProvider);
        runAction(
            OverlayHost::of(self), {},
            [profile, db, dayUuid, date] {
                // Without a profile the action finishes at once with 0, which the handler below
                // reports as nothing to add.
                if (!profile) return QtFuture::makeReadyFuture(0);
                // The diary date has no time of day, so noon is passed as the time of the entries.
                return NutritionRepository(db).applyPlannedDay(*profile, QDateTime(date, QTime(12, 0)), dayUuid);
            },
            [self, date](int added) {
                if (!self) return;
                // countedWords() sets the plural: 1 gives "Added 1 item to", 3 gives "Added 3
                // items to", each followed by the date.
                OverlayHost::of(self).showSnackBar(
                    added > 0 ? QStringLiteral("Added ") + countedWords(added, QStringLiteral("item")) +
                                    QStringLiteral(" to ") + longDate(date) + QLatin1Char('.')
                              : QStringLiteral("Nothing on this day to add."));
            });
    });
}

void DietPlanEditorScreen::addFood(const QString& mealUuid, MealSlot slot) {
    // The hook is an optional part of the page's set-up. Calling an empty std::function would
    // throw, so the click is answered with a message instead.
    if (!hooks_.pickFood) {
        OverlayHost::of(this).showSnackBar(QStringLiteral("Foods can be added once the food picker is available."));
        return;
    }
    QPointer<DietPlanEditorScreen> self(this);
    hooks_.pickFood(this, slot, [self, mealUuid](std::optional<FoodPick> pick) {
        // The picker answers later: the page may be gone by then, or the user may have closed the
        // picker without a choice.
        if (!self || !pick) return;
        const DietPlanActions actions = self->read(dietPlanActionsProvider);
        const FoodPick chosen = *pick;
        self->write([actions, mealUuid, chosen] {
            // The last two arguments name the source, a food or a recipe. A food fills the third
            // and leaves the fourth empty; addRecipe() does the reverse.
            return actions.addItem(mealUuid, chosen.grams, chosen.foodUuid, std::nullopt);
        });
    });
}

// Works in three steps: a bottom sheet lists the recipes, a tapped tile closes the sheet with that
// recipe's uuid, and the finished handler loads the recipe and adds one serving of it. The uuid
// travels as the sheet's result, so the tiles themselves write nothing.
void DietPlanEditorScreen::addRecipe(const QString& mealUuid) {
    const std::optional<QList<Recipe>>& recipes = read(planRecipeChoicesProvider).valueOrNull();
    if (!recipes || recipes->isEmpty()) {
        SnackBarOptions options;
        options.durationMs = 4000;
        OverlayHost::of(this).showSnackBar(QStringLiteral("No recipes yet. Create one first."), options);
        return;
    }
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("recipeChoices"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(8, 0, 8, 16);
    // Opened before the tiles are made, because their click handlers need the sheet to close it.
    BottomSheet* sheet = OverlayHost::of(this).showBottomSheet(list);
    QPointer<BottomSheet> sheetGuard(sheet);
    for (const Recipe& r : *recipes) {
        auto* tile = new ListTile(TvlIcon{}, r.name, QString(), list);
        tile->setObjectName(QStringLiteral("recipe_") + r.uuid);
        const QString uuid = r.uuid;
        connect(tile, &ListTile::clicked, list, [sheetGuard, uuid] {
            if (sheetGuard) sheetGuard->close(uuid);
        });
        column->addWidget(tile);
    }
    QPointer<DietPlanEditorScreen> self(this);
    connect(sheet, &ModalLayer::finished, this, [self, mealUuid](const QVariant& result) {
        // A sheet closed without a choice gives an invalid result, and then nothing is written.
        if (!self || !result.isValid()) return;
        const QString recipeUuid = result.toString();
        const std::shared_ptr<RecipeRepository> recipes = self->read(planRecipeRepositoryProvider);
        const DietPlanActions actions = self->read(dietPlanActionsProvider);
        runAction(OverlayHost::of(self), {}, [recipes, actions, recipeUuid, mealUuid] {
            // The continuation runs in the thread of the application object. It returns a future
            // of its own, so unwrap() joins the two levels into one, and the action ends only when
            // the item has been written, not when the recipe has been loaded.
            return recipes->detail(recipeUuid)
                .then(QCoreApplication::instance(),
                      [actions, recipeUuid, mealUuid](const std::optional<RecipeDetail>& detail) {
                          // One serving, recorded by weight; a recipe without any weight adds nothing.
                          if (!detail || !(detail->gramsPerServing() > 0)) {
                              // A finished future with an empty text gives both branches the same
                              // type and ends the action without an error.
                              return QtFuture::makeReadyFuture(QString());
                          }
                          return actions.addItem(mealUuid, detail->gramsPerServing(), std::nullopt, recipeUuid);
                      })
                .unwrap();
        });
    });
}

}  // namespace tvl
