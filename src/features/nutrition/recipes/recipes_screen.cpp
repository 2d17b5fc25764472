#include "features/nutrition/recipes/recipes_screen.h"

#include "features/common/write_action.h"
#include "features/nutrition/diary/diary_widgets.h"
#include "features/nutrition/recipes/recipe_editor_screen.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/card.h"
#include "platform/ui/fab.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "state/nutrition/recipe_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tvl {

namespace {

constexpr int kMaxNameChars = 120;

// One recipe of the list: its name, and a line of its counts that follows the recipe's detail.
class RecipeRow final : public ListEntryCard {
    Q_OBJECT
public:
    RecipeRow(ProviderScope& scope, Recipe recipe, std::function<void(const QString&)> open, QWidget* parent)
        : ListEntryCard(scope,
                        {QStringLiteral("recipeRow_") + recipe.uuid, QStringLiteral("recipeTitle"),
                         QStringLiteral("recipeSubtitle")},
                        recipe.uuid, recipe.name, &TvlTextTheme::labelSmall, std::move(open), parent),
          recipe_(std::move(recipe)) {
        card()->setObjectName(QStringLiteral("recipeCard"));
        row()->addWidget(glyphLabel(QStringLiteral("chevron_right"), &TvlPalette::textMuted, 24, card()));
        rebuild();
    }

protected:
    void rebuild() override {
        // Once a detail has been shown, a later failure or reload keeps it.
        const auto& detail = watch(recipeDetailProvider(recipe_.uuid)).valueOrNull();
        if (detail && *detail) status()->setText(RecipesScreen::summaryLine(**detail));
    }

private:
    Recipe recipe_{};
};

}  // namespace

RecipesScreen::RecipesScreen(ProviderScope& scope, QWidget* parent)
    : NutritionPage(scope, QStringLiteral("recipes"), parent) {
    setObjectName(QStringLiteral("recipesScreen"));
    appBar()->setTitle(QStringLiteral("Recipes"));
    auto* fab = new ExtendedFab(icon(u"add"), QStringLiteral("New recipe"), this);
    fab->setObjectName(QStringLiteral("newRecipe"));
    connect(fab, &QAbstractButton::clicked, this, [this] { create(); });
    setFab(fab);
    rebuild();
}

RecipesScreen::~RecipesScreen() = default;

QString RecipesScreen::summaryLine(const RecipeDetail& detail) {
    const double servings = detail.servingCount();
    QStringList parts{countedWords(static_cast<int>(detail.ingredients.size()), QStringLiteral("ingredient")),
                      figureText(servings) + QStringLiteral(" serving") +
                          (servings == 1 ? QString() : QStringLiteral("s"))};
    if (const std::optional<double> kcal = detail.energyKcalPerServing()) {
        parts.append(roundedText(*kcal) + QStringLiteral(" kcal a serving"));
    }
    return parts.join(QStringLiteral(" - "));
}

void RecipesScreen::rebuild() {
    const AsyncValue<QList<Recipe>>& recipes = watch(recipesProvider);
    if (recipes.hasError()) {
        shown_.clear();
        return showMessage(recipes.errorText(), true);
    }
    if (!recipes.hasData()) return showLoading();
    if (recipes.value().isEmpty()) {
        shown_.clear();
        return showMessage(QStringLiteral(
            "No recipes yet. A recipe is a batch of ingredients and the number of servings it makes, so you can "
            "log a portion of something you cook rather than its ingredients one by one."),
                           false);
    }
    // The rows are made again only when the recipes, their names or their order changed.
    QStringList keys;
    for (const Recipe& r : recipes.value()) keys.append(r.uuid + QLatin1Char('|') + r.name);
    if (keys == shown_ && shownState() == QStringLiteral("content")) return;
    shown_ = keys;
    showContent(cardColumn([&](QWidget* parent, QVBoxLayout* column) {
        for (const Recipe& r : recipes.value()) {
            column->addWidget(new RecipeRow(scope(), r, [this](const QString& uuid) { openRecipe(uuid); }, parent));
        }
    }));
}

void RecipesScreen::openRecipe(const QString& recipeUuid) {
    if (PageStack* stack = PageStack::of(this)) stack->push(new RecipeEditorScreen(scope(), recipeUuid));
}

void RecipesScreen::create() {
    QPointer<RecipesScreen> self(this);
    TextPrompt prompt;
    prompt.name = QStringLiteral("newRecipe");
    prompt.title = QStringLiteral("New recipe");
    prompt.label = QStringLiteral("Name");
    prompt.placeholder = QStringLiteral("Chilli, overnight oats, protein flapjacks");
    prompt.confirmLabel = QStringLiteral("Create");
    prompt.maxChars = kMaxNameChars;
    askForText(this, prompt, [self](std::optional<QString> name) {
        if (!self || !name || name->isEmpty() || !self->isVisible()) return;
        const RecipeActions actions = self->read(recipeActionsProvider);
        const QString chosen = *name;
        runAction(OverlayHost::of(self), {self->fab()}, [actions, chosen] { return actions.create(chosen); },
                  [self](const QString& uuid) {
                      if (self && self->isVisible()) self->openRecipe(uuid);
                  });
    });
}

}  // namespace tvl

#include "recipes_screen.moc"
