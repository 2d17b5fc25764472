/*
 * Shows the recipes as rows of a model that watches the recipe details, and leads from a row to
 * that recipe's editor. The constructor wires up the model, the row list and the floating button,
 * then calls rebuild(), which watches the same provider only to choose between the rows and a
 * message. A chosen row and a newly created recipe both end in openRecipe(), which hands the
 * editor page nothing but the uuid.
 */
#include "features/nutrition/recipes/recipes_screen.h"

#include "features/common/write_action.h"
#include "features/nutrition/diary/diary_widgets.h"
#include "features/nutrition/recipes/recipe_editor_screen.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/card.h"
#include "platform/ui/fab.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/list_model.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"
#include "state/nutrition/recipe_providers.h"

#include <QVBoxLayout>

namespace tvl {

namespace {

constexpr int kMaxNameChars = 120;

}  // namespace

// Gives the template a plain class name, so the header can forward declare it and needs no list
// model include.
class RecipesScreen::Rows final : public WatchedListModel<RecipeDetail> {
public:
    using WatchedListModel::WatchedListModel;
};

RecipesScreen::RecipesScreen(ProviderScope& scope, QWidget* parent)
    : NutritionPage(scope, QStringLiteral("recipes"), parent) {
    setObjectName(QStringLiteral("recipesScreen"));
    appBar()->setTitle(QStringLiteral("Recipes"));
    auto* fab = new ExtendedFab(icon(u"add"), QStringLiteral("New recipe"), this);
    fab->setObjectName(QStringLiteral("newRecipe"));
    connect(fab, &QAbstractButton::clicked, this, [this] { create(); });
    setFab(fab);
    // The first function gives a row its identity, the second its text for each role. The
    // accessible text joins name and summary, so a screen reader gets the whole row as one string.
    rows_ = new Rows(
        [](const RecipeDetail& d) { return d.recipe.uuid; },
        [](const RecipeDetail& d, int role) -> QVariant {
            switch (role) {
                case RowDelegate::headlineRole: return d.recipe.name;
                case RowDelegate::supportingRole: return summaryLine(d);
                case Qt::AccessibleTextRole: return d.recipe.name + QStringLiteral(", ") + summaryLine(d);
                default: return {};
            }
        },
        this);
    rows_->follow(scope, recipeDetailsProvider);
    list_ = new RowListView(this);
    list_->setObjectName(QStringLiteral("recipesList"));
    list_->setFitsRows(true);
    list_->setModel(rows_);
    connect(list_, &RowListView::rowChosen, this, [this](int row) {
        if (row >= 0 && row < rows_->rowCount()) openRecipe(rows_->at(row).recipe.uuid);
    });
    // The cards' margins, keeping the last row clear of the floating button.
    setColumnSpacing(QMargins(16, 12, 16, 96), 8);
    column()->addWidget(list_);
    column()->addStretch(1);
    // Called last, once the column is filled. The class is final, so the virtual call made here
    // runs the rebuild() below.
    rebuild();
}

RecipesScreen::~RecipesScreen() = default;

QString RecipesScreen::summaryLine(const RecipeDetail& detail) {
    const double servings = detail.servingCount();
    QStringList parts{countedWords(static_cast<int>(detail.ingredients.size()), QStringLiteral("ingredient")),
                      figureText(servings) + QStringLiteral(" serving") +
                          (servings == 1 ? QString() : QStringLiteral("s"))};
    // Without an energy figure the part is left out instead of shown as zero: "3 ingredients - 1
    // serving".
    if (const std::optional<double> kcal = detail.energyKcalPerServing()) {
        parts.append(roundedText(*kcal) + QStringLiteral(" kcal a serving"));
    }
    return parts.join(QStringLiteral(" - "));
}

void RecipesScreen::rebuild() {
    // The rows follow the list themselves; the page only says what it shows while there are none.
    const QList<RecipeDetail>* recipes = showValue(watch(recipeDetailsProvider));
    // No list to judge yet, so neither the empty message nor the rows are chosen here.
    if (!recipes) return;
    if (recipes->isEmpty()) {
        return showMessage(QStringLiteral(
            "No recipes yet. A recipe is a batch of ingredients and the number of servings it makes, so you can "
            "log a portion of something you cook rather than its ingredients one by one."),
                           false);
    }
    showContent();
}

void RecipesScreen::openRecipe(const QString& recipeUuid) {
    // Outside a page stack nothing happens, and no editor is built.
    if (PageStack* stack = PageStack::of(this)) stack->push(new RecipeEditorScreen(scope(), recipeUuid));
}

void RecipesScreen::create() {
    // The answer comes back later, when the page may already be destroyed; the guarded pointer
    // then reads as null.
    QPointer<RecipesScreen> self(this);
    TextPrompt prompt;
    prompt.name = QStringLiteral("newRecipe");
    prompt.title = QStringLiteral("New recipe");
    prompt.label = QStringLiteral("Name");
    prompt.placeholder = QStringLiteral("Chilli, overnight oats, protein flapjacks");
    prompt.confirmLabel = QStringLiteral("Create");
    prompt.maxChars = kMaxNameChars;
    askForText(this, prompt, [self](std::optional<QString> name) {
        // A missing or empty name creates nothing, and neither does an answer that arrives after
        // the page was hidden.
        if (!self || !name || name->isEmpty() || !self->isVisible()) return;
        const RecipeActions actions = self->read(recipeActionsProvider);
        const QString chosen = *name;
        runAction(OverlayHost::of(self), {self->fab()}, [actions, chosen] { return actions.create(chosen); },
                  [self](const QString& uuid) {
                      // Checked again because the write takes time: a user who has moved on
                      // meanwhile is not pulled into the editor.
                      if (self && self->isVisible()) self->openRecipe(uuid);
                  });
    });
}

}  // namespace tvl

