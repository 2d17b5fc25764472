#pragma once

// The recipe list: every live recipe with its ingredient count, servings and energy a serving, a way into each
// recipe's editor, and "New recipe", which asks for a name and opens the new recipe at once. The page keeps no data
// of its own: its rows ("recipesList", a row list view keyed by the recipe's uuid) follow recipeDetailsProvider,
// so a long list costs one watched job and no widget per recipe.

#include "features/nutrition/nutrition_page.h"
#include "data/repositories/nutrition/recipe_repository.h"

#include <QStringList>

namespace tvl {

class RowListView;

class RecipesScreen final : public NutritionPage {
    Q_OBJECT
public:
    explicit RecipesScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~RecipesScreen() override;

    // Opens the editor of a recipe on this page's stack.
    void openRecipe(const QString& recipeUuid);

    // "3 ingredients - 4 servings - 512 kcal a serving" for a recipe's detail.
    static QString summaryLine(const RecipeDetail& detail);

protected:
    void rebuild() override;

private:
    void create();

    class Rows;
    Rows* rows_ = nullptr;
    RowListView* list_ = nullptr;
};

}  // namespace tvl
