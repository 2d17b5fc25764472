/*
 * Binds the recipe repository to the provider graph. The database feeds one repository, whose
 * watch calls become the list, detail and per-recipe streams, while RecipeActions sends writes to
 * the same repository. The providers watch what they depend on, so a replaced database brings a
 * new repository and restarts the streams. RecipeActions reads instead, since a call from a screen
 * has no provider to rebuild.
 */
#include "state/nutrition/recipe_providers.h"

#include "state/database/database_providers.h"

namespace tvl {

const Provider<std::shared_ptr<RecipeRepository>> recipeRepositoryProvider(
    "recipeRepositoryProvider",
    [](Ref& ref) { return std::make_shared<RecipeRepository>(ref.watch(databaseProvider)); });

const StreamProvider<QList<Recipe>> recipesProvider("recipesProvider", [](Ref& ref) {
    return Stream<QList<Recipe>>::from(ref.watch(recipeRepositoryProvider)->watchRecipes());
});

const StreamProvider<QList<RecipeDetail>> recipeDetailsProvider("recipeDetailsProvider", [](Ref& ref) {
    return Stream<QList<RecipeDetail>>::from(ref.watch(recipeRepositoryProvider)->watchRecipeDetails());
});

// Builds one provider per recipe uuid. The inner function runs later than this one, so it holds
// its own copy of the uuid, not the reference.
const ProviderFamily<QString, StreamProvider<std::optional<RecipeDetail>>> recipeDetailProvider(
    [](const QString& recipeUuid) {
        return std::make_unique<StreamProvider<std::optional<RecipeDetail>>>(
            "recipeDetailProvider", [recipeUuid](Ref& ref) {
                return Stream<std::optional<RecipeDetail>>::from(
                    ref.watch(recipeRepositoryProvider)->watchDetail(recipeUuid));
            });
    });

std::shared_ptr<RecipeRepository> RecipeActions::repo() const { return scope_->read(recipeRepositoryProvider); }

QFuture<QString> RecipeActions::create(QString name) const { return repo()->createRecipe(std::move(name)); }

QFuture<void> RecipeActions::update(QString recipeUuid, std::optional<double> servings,
                                    std::optional<double> finishedWeightGrams, bool clearFinishedWeight) const {
    return repo()->updateRecipe(std::move(recipeUuid), servings, finishedWeightGrams, clearFinishedWeight);
}

// The two uuids change places here: the food comes first in this call, the recipe first in
// addIngredient. Both are QString, so the compiler would accept a swap.
QFuture<QString> RecipeActions::addFood(QString foodUuid, QString recipeUuid, double grams) const {
    return repo()->addIngredient(std::move(recipeUuid), std::move(foodUuid), grams);
}

QFuture<void> RecipeActions::removeIngredient(QString ingredientUuid) const {
    return repo()->removeIngredient(std::move(ingredientUuid));
}

QFuture<void> RecipeActions::remove(QString recipeUuid) const { return repo()->deleteRecipe(std::move(recipeUuid)); }

const Provider<RecipeActions> recipeActionsProvider("recipeActionsProvider",
                                                    [](Ref& ref) { return RecipeActions(ref.scope()); });

}  // namespace tvl
