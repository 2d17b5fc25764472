#pragma once

// The page of one recipe: what a serving holds, the servings the batch makes and the weight of the finished dish,
// the ingredients with their weight and energy, adding foods through the food picker, logging a portion into the
// diary day, and deleting the recipe. The page keeps no data of its own: every change is written through
// RecipeActions and shown when recipeDetailProvider emits the recipe again.

#include "data/repositories/nutrition/recipe_repository.h"
#include "domain/units/units.h"
#include "features/nutrition/nutrition_page.h"

#include <optional>

class QToolButton;

namespace tvl {

class RecipeEditorScreen final : public NutritionPage {
    Q_OBJECT
public:
    RecipeEditorScreen(ProviderScope& scope, QString recipeUuid, QWidget* parent = nullptr);
    ~RecipeEditorScreen() override;

    // "0.5 servings", "1 serving", "2 servings".
    static QString servingsLabel(double servings);
    // "Ingredients weigh 1850 g. 463 g a serving." or, with a finished weight,
    // "Ingredients 1850 g, finished 1420 g. 355 g a serving."
    static QString weightLine(const RecipeDetail& detail, UnitSystem units);

protected:
    void rebuild() override;

private:
    void showState(const QString& text, bool selectable, bool loading);
    void showRecipe(const RecipeDetail& detail, UnitSystem units);
    QWidget* summary(const RecipeDetail& detail, UnitSystem units, QWidget* parent);
    QWidget* ingredientRow(const RecipeIngredientDetail& ingredient, UnitSystem units, QWidget* parent);
    void addFood();
    void confirmDelete();
    void logPortion();
    void setFinishedWeight();

    QString recipeUuid_;
    QToolButton* log_ = nullptr;
    std::optional<RecipeDetail> detail_;
    std::optional<UnitSystem> units_;
};

}  // namespace tvl
