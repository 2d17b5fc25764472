/*
 * Shows one recipe with its figures and ingredients, and lets the user change, log or delete it.
 * rebuild() watches the recipe and the unit system and leads either to showState(), for loading,
 * errors and a recipe that is gone, or to showRecipe(), which draws the page. detail_ holds the
 * recipe on show and is empty in the other states, which is how the handlers know whether there is
 * anything to act on. Handlers do not alter the drawn figures themselves: they pass a write to
 * runAction(), and the page is drawn from what the provider gives. Answers from sheets, dialogs
 * and the food picker arrive later, so their callbacks hold the page through a QPointer.
 */
#include "features/nutrition/recipes/recipe_editor_screen.h"

#include "features/common/write_action.h"
#include "features/nutrition/diary/diary_widgets.h"
#include "features/nutrition/diary/food_picker_screen.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/chips.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/fab.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/number_field.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/section_label.h"
#include "state/nutrition/nutrition_providers.h"
#include "state/nutrition/recipe_providers.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

// The limit is applied twice: as the maximum length of the weight field, and again in
// typedWeight() when the text is read.
constexpr int kMaxWeightChars = 9;

// Only exactly 1 takes the singular, so one half and one and a half both read "servings". Halves
// are exact in a double, so stepping back to 1 compares equal.
QString servingsWord(double servings) {
    return figureText(servings) + QStringLiteral(" serving") + (servings == 1 ? QString() : QStringLiteral("s"));
}

// The portion to log: the servings and the meal slot.
struct Portion {
    double n = 1;
    MealSlot slot = MealSlot::dinner;
};

// The sheet that asks how much of the recipe to log and into which slot; servings move in halves and never go
// below one half. It starts at one serving of dinner every time it opens.
class PortionSheet final : public QWidget {
    Q_OBJECT
public:
    // The sheet keeps its own copy of the recipe detail, so its figures stay the same while it is
    // open, whatever happens to the page. The class has Q_OBJECT inside a source file, which is
    // why the moc output is included at the end of it.
    PortionSheet(const RecipeDetail& detail, std::function<void(std::optional<Portion>)> answer)
        : detail_(detail), answer_(std::move(answer)) {
        setObjectName(QStringLiteral("portionSheet"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 8, 24, 24);
        column->setSpacing(12);
        column->addWidget(new StyledLabel(QStringLiteral("Log ") + detail_.recipe.name, &TvlTextTheme::titleLarge, &TvlPalette::text, this, QStringLiteral("portionTitle")));
        auto* row = new QHBoxLayout;
        row->addWidget(new StyledLabel(QStringLiteral("Servings"), &TvlTextTheme::labelLarge, &TvlPalette::text, this));
        row->addStretch(1);
        less_ = new IconButton(icon(u"remove"), QStringLiteral("Half a serving less"), this);
        less_->setObjectName(QStringLiteral("portionLess"));
        connect(less_, &QAbstractButton::clicked, this, [this] { step(-0.5); });
        row->addWidget(less_);
        count_ = new StyledLabel(QString(), &TvlTextTheme::titleMedium, &TvlPalette::text, this, QStringLiteral("portionCount"));
        count_->setWordWrap(false);
        row->addWidget(count_);
        auto* more = new IconButton(icon(u"add"), QStringLiteral("Half a serving more"), this);
        more->setObjectName(QStringLiteral("portionMore"));
        connect(more, &QAbstractButton::clicked, this, [this] { step(0.5); });
        row->addWidget(more);
        column->addLayout(row);
        figures_ = new StyledLabel(QString(), &TvlTextTheme::labelSmall, &TvlPalette::textMuted, this, QStringLiteral("portionFigures"));
        // Without a known energy figure the whole line is hidden, weight included, and show()
        // leaves its text alone.
        figures_->setVisible(detail_.energyKcalPerServing().has_value());
        column->addWidget(figures_);

        auto* chips = new QWidget(this);
        auto* flow = new FlowLayout(chips, 8, 8);
        group_ = new ChipGroup(this);
        // Chips join the group in the order of mealSlotChoices(), and finish() relies on that
        // order to turn the checked index back into a slot.
        for (MealSlotChoice choice : mealSlotChoices()) {
            auto* chip = new TvlChip(mealSlotLabel(choice), TvlChip::Kind::choice, chips);
            chip->setObjectName(QStringLiteral("portionSlot_") + enumName(mealSlotOf(choice)));
            group_->addChip(chip);
            flow->addWidget(chip);
            if (choice == MealSlotChoice::dinner) chip->setChecked(true);
        }
        column->addWidget(chips);

        auto* buttons = new QHBoxLayout;
        auto* cancel = new TvlButton(QStringLiteral("Cancel"), TvlButton::Variant::text, this);
        cancel->setObjectName(QStringLiteral("portionCancel"));
        connect(cancel, &QAbstractButton::clicked, this, [this] { finish(false); });
        buttons->addWidget(cancel);
        buttons->addStretch(1);
        auto* log = new TvlButton(QStringLiteral("Log it"), TvlButton::Variant::filled, this);
        log->setObjectName(QStringLiteral("portionLog"));
        log->setDefault(true);
        connect(log, &QAbstractButton::clicked, this, [this] { finish(true); });
        buttons->addWidget(log);
        column->addLayout(buttons);
        // This is the private show(double), which hides QWidget::show() inside this class. It runs
        // last because it writes to the count, the figures and the "less" button made above.
        show(1);
    }

    ~PortionSheet() override {
        // Closed without a choice (Escape, a click outside): no portion.
        if (answer_) answer_(std::nullopt);
    }

private:
    // There is no lower bound here; show() keeps one by disabling the "less" button at one half.
    void step(double by) { show(n_ + by); }

    // Sets the count and all that depends on it, so the text, the button and the totals cannot
    // drift apart. With 400 kcal and 300 g a serving, 1.5 servings give 600 kcal and 450 g.
    void show(double n) {
        n_ = n;
        count_->setText(figureText(n_));
        less_->setEnabled(n_ > 0.5);
        if (const std::optional<double> kcal = detail_.energyKcalPerServing()) {
            figures_->setText(roundedText(*kcal * n_) + QStringLiteral(" kcal, ") +
                              roundedText(detail_.gramsPerServing() * n_) + QStringLiteral(" g"));
        }
    }

    // The order matters. The answer is moved out first, so that the destructor finds none, and the
    // portion is read while the widgets still exist. After the sheet is closed only local
    // variables are used, so the callback can run even if closing has destroyed this object.
    void finish(bool log) {
        std::function<void(std::optional<Portion>)> answer = std::move(answer_);
        // A moved-from std::function is left in an unspecified state, so it is cleared explicitly;
        // the destructor tests it.
        answer_ = nullptr;
        std::optional<Portion> portion;
        if (log) {
            // A negative index, meaning no chip is checked, falls back to the first slot of the
            // list.
            const int index = std::max(0, group_->checkedIndex());
            portion = Portion{n_, mealSlotOf(mealSlotChoices().at(index))};
        }
        closeSheetOf(this, QVariant());
        if (answer) answer(portion);
    }

    RecipeDetail detail_;
    std::function<void(std::optional<Portion>)> answer_;
    double n_ = 1;
    IconButton* less_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* figures_ = nullptr;
    ChipGroup* group_ = nullptr;
};

// Asks for the weight of the cooked dish in grams: none for "Cancel", the empty text for "Clear", else the typed
// text trimmed.
void askFinishedWeight(QWidget* from, std::optional<double> stored, std::function<void(std::optional<QString>)> answer) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("finishedWeightContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new StyledLabel(QStringLiteral("Weigh the dish once it is cooked. Simmering drives off water, so a stew that went in at 2 kg "
                       "does not come out at 2 kg, and a portion of it is denser than its ingredients suggest.\n\n"
                       "Leave this blank and the app uses the raw ingredient weight instead."), &TvlTextTheme::bodyMedium, &TvlPalette::text, content, QStringLiteral("finishedWeightText")));
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* field = new NumberField(NumberField::Mode::decimal, content);
    field->setObjectName(QStringLiteral("finishedWeightField"));
    field->setAccessibleName(QStringLiteral("Cooked weight"));
    field->setPlaceholderText(QStringLiteral("Cooked weight"));
    field->setMaxDecimals(3);
    field->setMaxLength(kMaxWeightChars);
    // A stored weight is offered for editing as rounded text; without one the field stays empty
    // and shows its placeholder.
    if (stored) field->setText(roundedText(*stored));
    row->addWidget(field, 1);
    row->addWidget(new StyledLabel(QStringLiteral("g"), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, content));
    column->addLayout(row);
    TvlDialog* dialog = OverlayHost::of(from).showDialog(content, QStringLiteral("Finished weight"));
    dialog->setObjectName(QStringLiteral("finishedWeightDialog"));
    // The button handlers reach the dialog through this guard, so a press that arrives after the
    // dialog is destroyed does nothing.
    QPointer<TvlDialog> guard(dialog);
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text, [guard] {
        if (guard) guard->close();
    })->setObjectName(QStringLiteral("finishedWeightCancel"));
    dialog->addButton(QStringLiteral("Clear"), TvlDialog::Role::text, [guard] {
        if (guard) guard->close(QString(QLatin1String("")));
    })->setObjectName(QStringLiteral("finishedWeightClear"));
    // The field sits inside the dialog's content, so it is read only after the guard has shown
    // that the dialog still exists.
    dialog->addButton(QStringLiteral("Save"), TvlDialog::Role::primary, [guard, field] {
        if (guard) guard->close(field->text().trimmed());
    })->setObjectName(QStringLiteral("finishedWeightSave"));
    // All ways of closing meet here. "Cancel" closes with no value, which leaves the result
    // invalid and gives none. "Clear" and "Save" pass a string, and a QVariant holding a string is
    // valid even when the string is empty, so clearing stays distinct from cancelling.
    QObject::connect(dialog, &ModalLayer::finished, dialog, [answer](const QVariant& result) {
        answer(result.isValid() ? std::optional<QString>(result.toString()) : std::nullopt);
    });
    field->setFocus();
}

// A typed weight: a number greater than 0, else none (which removes the finished weight). The text was capped in
// length and filtered to digits and "." before it is read.
std::optional<double> typedWeight(const QString& text) {
    // An empty text ends here as none. "812.5" goes on and is read as 812.5, while "0" and a lone
    // "." are turned down below.
    if (text.isEmpty() || text.size() > kMaxWeightChars) return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0) return std::nullopt;
    return value;
}

}  // namespace

// The button for adding an ingredient is made and registered before the first rebuild(), because
// both showState() and showRecipe() reach for it through fab(). It starts hidden and appears once
// a recipe is shown.
RecipeEditorScreen::RecipeEditorScreen(ProviderScope& scope, QString recipeUuid, QWidget* parent)
    : NutritionPage(scope, QStringLiteral("recipeEditor"), parent), recipeUuid_(std::move(recipeUuid)) {
    setObjectName(QStringLiteral("recipeEditor"));
    auto* fab = new ExtendedFab(icon(u"add"), QStringLiteral("Add ingredient"), this);
    fab->setObjectName(QStringLiteral("addIngredient"));
    fab->hide();
    connect(fab, &QAbstractButton::clicked, this, [this] { addFood(); });
    setFab(fab);
    rebuild();
}

RecipeEditorScreen::~RecipeEditorScreen() = default;

// Makes the wording of the file-local helper available to users of the class, so both say servings
// the same way.
QString RecipeEditorScreen::servingsLabel(double servings) { return servingsWord(servings); }

// The serving weight closes the line in both forms. Without a finished weight only the raw weight
// comes before it; with one, say 1000 g raw and 800 g finished, both are named so that the loss in
// cooking can be seen.
QString RecipeEditorScreen::weightLine(const RecipeDetail& detail, UnitSystem units) {
    const QString perServing = weightText(detail.gramsPerServing(), units) + QStringLiteral(" a serving.");
    if (!detail.recipe.finishedWeightGrams) {
        return QStringLiteral("Ingredients weigh ") + weightText(detail.rawGrams(), units) + QStringLiteral(". ") +
               perServing;
    }
    return QStringLiteral("Ingredients ") + weightText(detail.rawGrams(), units) + QStringLiteral(", finished ") +
           weightText(detail.finishedGrams(), units) + QStringLiteral(". ") + perServing;
}

// Takes the page back to having no recipe. Clearing the app bar removes the log button, so log_
// must be reset with it: showRecipe() takes a null log_ as the sign to add the actions again.
// Emptying detail_ makes the handlers return early and forces a full redraw when a recipe comes
// back.
void RecipeEditorScreen::showState(const QString& text, bool selectable, bool loading) {
    appBar()->setTitle(QString());
    appBar()->clearActions();
    log_ = nullptr;
    fab()->hide();
    detail_.reset();
    // While loading, the text and the selectable flag are not used.
    if (loading) return showLoading();
    showMessage(text, selectable);
}

// Both providers are watched before the first return, so the page depends on the unit system even
// while the recipe is loading or has failed. An error is looked at before data, and data that
// holds no recipe means it was deleted, which is different from not having loaded yet.
void RecipeEditorScreen::rebuild() {
    const AsyncValue<std::optional<RecipeDetail>>& detail = watch(recipeDetailProvider(recipeUuid_));
    const UnitSystem units = watch(unitSystemProvider);
    if (detail.hasError()) return showState(detail.errorText(), true, false);
    if (!detail.hasData()) return showState(QString(), false, true);
    if (!detail.value()) return showState(QStringLiteral("That recipe no longer exists."), false, false);
    showRecipe(*detail.value(), units);
}

void RecipeEditorScreen::showRecipe(const RecipeDetail& detail, UnitSystem units) {
    appBar()->setTitle(detail.recipe.name);
    // The actions are added once and kept across redraws; without this test each update of the
    // recipe would add another pair.
    if (!log_) {
        log_ = appBar()->addAction(icon(u"playlist_add"), QStringLiteral("Log a portion to the diary"),
                                   [this] { logPortion(); });
        log_->setObjectName(QStringLiteral("logPortion"));
        appBar()->addAction(icon(u"delete_outline"), QStringLiteral("Delete this recipe"), [this] { confirmDelete(); })
            ->setObjectName(QStringLiteral("deleteRecipe"));
    }
    // Logging needs something to count: at least one ingredient, or figures typed in for the
    // recipe itself. This is set on each pass, before the early return below.
    log_->setEnabled(!detail.ingredients.isEmpty() || detail.hasTypedFigures());
    fab()->show();
    // When the same recipe in the same units is already on show, the widgets are kept instead of
    // being built anew. An empty detail_ never equals a recipe, so the first pass after
    // showState() goes on.
    if (detail_ == detail && units_ == units && shownState() == QStringLiteral("content")) return;
    detail_ = detail;
    units_ = units;

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 96);
    column->setSpacing(12);
    column->addWidget(summary(detail, units, content));
    if (!detail.uncounted.isEmpty()) {
        // The same food may be in the recipe more than once, so a name is listed only at its first
        // appearance: salt, oil, salt becomes "salt, oil".
        QStringList names;
        for (const QString& name : detail.uncounted) {
            if (!names.contains(name)) names.append(name);
        }
        auto* box = new TvlCard(content);
        box->setObjectName(QStringLiteral("uncountedBox"));
        box->setWarningBorder(true);
        box->contentLayout()->addWidget(new StyledLabel(QStringLiteral("Some ingredients could not be counted: ") + names.join(QStringLiteral(", ")) +
                QStringLiteral(". The figures below leave them out."), &TvlTextTheme::bodySmall, &TvlPalette::text, box, QStringLiteral("uncountedText")));
        column->addWidget(box);
    }
    auto* heading = new SectionLabel(QStringLiteral("INGREDIENTS"), content);
    column->addWidget(heading);
    if (detail.ingredients.isEmpty()) {
        column->addWidget(new StyledLabel(QStringLiteral("Nothing in it yet."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, content, QStringLiteral("noIngredients")));
    }
    for (const RecipeIngredientDetail& ingredient : detail.ingredients) {
        column->addWidget(ingredientRow(ingredient, units, content));
    }
    column->addStretch(1);
    showContent(content);
}

QWidget* RecipeEditorScreen::summary(const RecipeDetail& detail, UnitSystem units, QWidget* parent) {
    auto* card = new TvlCard(parent);
    card->setObjectName(QStringLiteral("recipeSummary"));
    QVBoxLayout* column = card->contentLayout();
    column->setSpacing(6);
    column->addWidget(new SectionLabel(QStringLiteral("ONE SERVING"), card));
    // An unknown energy is said in words; showing 0 kcal would read as a real figure.
    const std::optional<double> kcal = detail.energyKcalPerServing();
    column->addWidget(new StyledLabel(kcal ? roundedText(*kcal) + QStringLiteral(" kcal") : QStringLiteral("No figures yet"), &TvlTextTheme::headlineSmall, &TvlPalette::text, card, QStringLiteral("servingEnergy")));
    // Protein decides whether the line of macros is shown. Once it is, carbohydrate or fat without
    // a figure reads as 0.
    if (const std::optional<double> protein = detail.proteinGPerServing()) {
        column->addWidget(new StyledLabel(QStringLiteral("P ") + roundedText(*protein) + QStringLiteral("  C ") +
                                             roundedText(detail.carbGPerServing().value_or(0)) +
                                             QStringLiteral("  F ") + roundedText(detail.fatGPerServing().value_or(0)), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, card, QStringLiteral("servingMacros")));
    }
    auto* row = new QHBoxLayout;
    row->addWidget(new StyledLabel(QStringLiteral("Servings"), &TvlTextTheme::labelLarge, &TvlPalette::text, card));
    row->addStretch(1);
    // The count is captured when the card is drawn, and a press writes an absolute number worked
    // out from it: at 4 servings the buttons write 3 and 5. A rebuilt card has new buttons with
    // the new count.
    const double servings = detail.servingCount();
    const QString uuid = detail.recipe.uuid;
    auto* fewer = new IconButton(icon(u"remove"), QStringLiteral("One fewer"), card);
    fewer->setObjectName(QStringLiteral("servingsFewer"));
    // Taking one away is possible only above 1, so the written count stays greater than 0,
    // including for a fractional count: 1.5 goes to 0.5 and stops there.
    fewer->setEnabled(servings > 1);
    connect(fewer, &QAbstractButton::clicked, this, [this, uuid, servings] {
        // The actions are read at the press and copied into the inner lambda together with the
        // uuid and the count, so the write itself does not refer to the page.
        const RecipeActions actions = read(recipeActionsProvider);
        runAction(OverlayHost::of(this), {}, [actions, uuid, servings] { return actions.update(uuid, servings - 1); });
    });
    row->addWidget(fewer);
    auto* count = new StyledLabel(figureText(servings), &TvlTextTheme::titleMedium, &TvlPalette::text, card, QStringLiteral("servingsCount"));
    count->setWordWrap(false);
    row->addWidget(count);
    auto* more = new IconButton(icon(u"add"), QStringLiteral("One more"), card);
    more->setObjectName(QStringLiteral("servingsMore"));
    connect(more, &QAbstractButton::clicked, this, [this, uuid, servings] {
        const RecipeActions actions = read(recipeActionsProvider);
        runAction(OverlayHost::of(this), {}, [actions, uuid, servings] { return actions.update(uuid, servings + 1); });
    });
    row->addWidget(more);
    column->addLayout(row);
    column->addWidget(new StyledLabel(weightLine(detail, units), &TvlTextTheme::labelSmall, &TvlPalette::textMuted, card, QStringLiteral("weightLine")));
    // The label tells whether a finished weight is already stored; both wordings open the same
    // dialog.
    auto* weigh = new TvlButton(detail.recipe.finishedWeightGrams ? QStringLiteral("Change the finished weight")
                                                                  : QStringLiteral("Weigh the finished dish"),
                                TvlButton::Variant::text, card);
    weigh->setObjectName(QStringLiteral("finishedWeight"));
    connect(weigh, &QAbstractButton::clicked, this, [this] { setFinishedWeight(); });
    column->addWidget(weigh, 0, Qt::AlignLeft);
    return card;
}

// Builds one line from the resolved weight in grams, shown in the user's units. A recipe used as
// an ingredient gets a book mark in front, and the energy is left out when it is not known.
QWidget* RecipeEditorScreen::ingredientRow(const RecipeIngredientDetail& ingredient, UnitSystem units,
                                           QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("ingredient_") + ingredient.ingredient.uuid);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (ingredient.isRecipe) {
        QLabel* book = glyphLabel(QStringLiteral("menu_book"), &TvlPalette::textMuted, 18, line);
        book->setObjectName(QStringLiteral("nestedRecipeMark"));
        row->addWidget(book);
    }
    auto* name = new StyledLabel(ingredient.name, &TvlTextTheme::bodyMedium, &TvlPalette::text, line, QStringLiteral("ingredientName"));
    row->addWidget(name, 1);
    row->addWidget(new StyledLabel(weightText(ingredient.ingredient.gramsResolved, units), &TvlTextTheme::labelSmall, &TvlPalette::textMuted, line, QStringLiteral("ingredientWeight")));
    if (const std::optional<double> kcal = ingredient.energyKcal()) {
        row->addWidget(new StyledLabel(roundedText(*kcal) + QStringLiteral(" kcal"), &TvlTextTheme::labelSmall, &TvlPalette::textMuted, line, QStringLiteral("ingredientEnergy")));
    }
    // The uuid is that of the ingredient entry and not of the food behind it, so removing one line
    // leaves another line with the same food in place.
    const QString uuid = ingredient.ingredient.uuid;
    auto* remove = new IconButton(icon(u"close"), QStringLiteral("Remove"), line);
    remove->setObjectName(QStringLiteral("removeIngredient"));
    connect(remove, &QAbstractButton::clicked, this, [this, uuid] {
        const RecipeActions actions = read(recipeActionsProvider);
        runAction(OverlayHost::of(this), {}, [actions, uuid] { return actions.removeIngredient(uuid); });
    });
    row->addWidget(remove);
    return line;
}

void RecipeEditorScreen::addFood() {
    PageStack* stack = PageStack::of(this);
    // A page that is not inside a stack has nowhere to push the picker, so the press does nothing.
    if (!stack) return;
    QPointer<RecipeEditorScreen> self(this);
    stack->push(new FoodPickerScreen(scope(), MealSlot::other, true), [self](const QVariant& result) {
        // The picker can close without a pick, and its result then does not convert to FoodPick;
        // nothing is added in that case.
        if (!self || !result.canConvert<FoodPick>()) return;
        const FoodPick pick = result.value<FoodPick>();
        const RecipeActions actions = self->read(recipeActionsProvider);
        const QString recipe = self->recipeUuid_;
        runAction(OverlayHost::of(self), {}, [actions, pick, recipe] {
            return actions.addFood(pick.foodUuid, recipe, pick.grams);
        });
    });
}

void RecipeEditorScreen::confirmDelete() {
    // Without a recipe on show there is no name to ask about, and nothing is asked.
    if (!detail_) return;
    ConfirmationRequest request;
    request.title = QStringLiteral("Delete \"") + detail_->recipe.name + QStringLiteral("\"?");
    request.message = QStringLiteral(
        "Diary entries already logged from it are not changed - they keep the figures they were logged with.");
    request.confirmLabel = QStringLiteral("Delete");
    request.cancelLabel = QStringLiteral("Cancel");
    QPointer<RecipeEditorScreen> self(this);
    read(platformServicesProvider)->confirm(this, request, [self](bool yes) {
        // The answer may come after the page was destroyed or is no longer visible. A late "yes"
        // is dropped then, so a recipe is deleted only from a page the user can see.
        if (!self || !yes || !self->isVisible()) return;
        const RecipeActions actions = self->read(recipeActionsProvider);
        const QString recipe = self->recipeUuid_;
        // Closing the page is passed along as the follow-up to the removal, not done beside it.
        // The guard is tested again there because the page may have gone while the removal ran.
        runAction(OverlayHost::of(self), {}, [actions, recipe] { return actions.remove(recipe); }, [self] {
            if (self) popPageIfTop(self);
        });
    });
}

void RecipeEditorScreen::logPortion() {
    if (!detail_) return;
    QPointer<RecipeEditorScreen> self(this);
    // The name is copied before the sheet opens, so the confirmation names the recipe that was
    // picked even if the page has moved on or closed since.
    const QString name = detail_->recipe.name;
    auto* sheet = new PortionSheet(*detail_, [self, name](std::optional<Portion> portion) {
        // An empty portion means the sheet was cancelled or closed without a choice, and nothing
        // is logged.
        if (!self || !portion || !self->isVisible()) return;
        // The window's host outlives this page, so the confirmation shows even if the page has closed by then.
        QPointer<OverlayHost> host(&OverlayHost::of(self));
        // The shared pointer is captured by the action below, which keeps the object alive until
        // the write no longer needs it.
        const std::shared_ptr<NutritionActions> actions = self->read(nutritionActionsProvider);
        const QString recipe = self->recipeUuid_;
        const Portion chosen = *portion;
        runAction(*host, {}, [actions, recipe, chosen] { return actions->logRecipe(recipe, chosen.slot, chosen.n); },
                  [host, name, chosen] {
                      // The host is guarded as well, since the window itself may be closed before
                      // the write ends.
                      if (host) {
                          host->showSnackBar(QStringLiteral("Logged ") + servingsWord(chosen.n) +
                                             QStringLiteral(" of ") + name + QLatin1Char('.'));
                      }
                  });
    });
    showDiarySheet(this, sheet);
}

void RecipeEditorScreen::setFinishedWeight() {
    if (!detail_) return;
    QPointer<RecipeEditorScreen> self(this);
    // The uuid is copied here, so the weight goes to the recipe the dialog was opened for.
    const QString recipe = recipeUuid_;
    askFinishedWeight(this, detail_->recipe.finishedWeightGrams, [self, recipe](std::optional<QString> typed) {
        // No value means "Cancel" and changes nothing. An empty text is a value and goes on,
        // because it asks for the stored weight to be removed.
        if (!self || !typed) return;
        const RecipeActions actions = self->read(recipeActionsProvider);
        const std::optional<double> grams = typedWeight(*typed);
        runAction(OverlayHost::of(self), {}, [actions, recipe, grams] {
            // The first empty argument leaves the servings out of the update. An empty weight
            // alone cannot ask for removal, as the servings buttons also call update() without
            // one, so the final flag says it: "812.5" stores 812.5, while "0" or an empty text
            // clears the weight.
            return grams ? actions.update(recipe, std::nullopt, grams) : actions.update(recipe, std::nullopt, std::nullopt, true);
        });
    });
}

}  // namespace tvl

#include "recipe_editor_screen.moc"
