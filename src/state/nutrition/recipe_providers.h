#pragma once

// What the recipe screens read of recipes, and the one action object through which they change them. Every write
// ends in the recipe repository; the views refresh because the streams below watch the recipe tables.

#include "data/repositories/nutrition/recipe_repository.h"
#include "platform/reactive/provider_scope.h"

#include <QFuture>

#include <memory>
#include <optional>

namespace tvl {

extern const Provider<std::shared_ptr<RecipeRepository>> recipeRepositoryProvider;
// Every live recipe, favourites first, then by name without regard to case.
extern const StreamProvider<QList<Recipe>> recipesProvider;
// The same recipes, each with its ingredients and figures (what the recipe list shows), from one watched job.
extern const StreamProvider<QList<RecipeDetail>> recipeDetailsProvider;
// One recipe with its ingredients and figures; none once it is missing or deleted.
extern const ProviderFamily<QString, StreamProvider<std::optional<RecipeDetail>>> recipeDetailProvider;

// The writes of the recipe screens. Holds only the scope; every operation reads the repository when it runs.
// Nothing is checked or caught here: a refused write fails the returned future. Call from the UI thread.
class RecipeActions {
public:
    explicit RecipeActions(ProviderScope& scope) : scope_(&scope) {}

    QFuture<QString> create(QString name) const;
    QFuture<void> update(QString recipeUuid, std::optional<double> servings,
                         std::optional<double> finishedWeightGrams = std::nullopt,
                         bool clearFinishedWeight = false) const;
    QFuture<QString> addFood(QString foodUuid, QString recipeUuid, double grams) const;
    QFuture<void> removeIngredient(QString ingredientUuid) const;
    QFuture<void> remove(QString recipeUuid) const;

    bool operator==(const RecipeActions& other) const { return scope_ == other.scope_; }

private:
    std::shared_ptr<RecipeRepository> repo() const;
    ProviderScope* scope_;
};

extern const Provider<RecipeActions> recipeActionsProvider;

}  // namespace tvl
