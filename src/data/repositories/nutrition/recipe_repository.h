#pragma once

// The user's recipes: creating and editing them, their ingredients (foods, and recipes nested in recipes), and the
// one place where a recipe's figures are worked out: totals, per 100 g, per serving, raw and finished weight.
// Every operation is one job on the database's worker; nothing is cached.

#include "data/repositories/profile/profile_repository.h"
#include "domain/nutrition/nutrient_map.h"
#include "nutrition_tables.g.h"
#include "platform/sql/sql_database.h"

#include <QFuture>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

namespace tvl {

class TvlDatabase;

struct RecipeIngredientDetail {
    RecipeIngredient ingredient;
    QString name;           // the food's or the nested recipe's name; "Unknown food" for a missing food
    NutrientMap nutrients;  // for the ingredient's grams; empty for a nested recipe that was not counted
    bool isRecipe = false;

    std::optional<double> energyKcal() const { return nutrientAt(nutrients, nutrient::energyKcal); }
    bool operator==(const RecipeIngredientDetail&) const = default;
};

struct RecipeDetail {
    Recipe recipe;
    QList<RecipeIngredientDetail> ingredients;  // in sort order; rows that resolve to nothing are left out
    QStringList uncounted;                      // nested recipes whose figures are not included, nested ones too

    // The servings, counted as 1 when zero or less.
    double servingCount() const;
    double rawGrams() const;
    // The stored finished weight whatever its value, else the raw grams.
    double finishedGrams() const;
    // No resolved ingredient and at least one typed figure: the figures typed per serving stand for the recipe.
    bool hasTypedFigures() const;
    NutrientMap typedPerServing() const;
    NutrientMap totals() const;
    // Empty when the finished weight is zero or less.
    NutrientMap per100g() const;
    NutrientMap perServing() const;
    double gramsPerServing() const;
    std::optional<double> energyKcalPerServing() const;
    std::optional<double> proteinGPerServing() const;
    std::optional<double> carbGPerServing() const;
    std::optional<double> fatGPerServing() const;

    bool operator==(const RecipeDetail&) const = default;
};

class RecipeRepository {
public:
    // A recipe and this many levels of recipes nested below it are counted; deeper ones are named as uncounted.
    static constexpr int resolvedDepth = 5;
    static inline const QString deletedRecipeName = QStringLiteral("A deleted recipe");
    static inline const QString unknownFoodName = QStringLiteral("Unknown food");

    explicit RecipeRepository(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids = randomUuids())
        : db_(std::move(db)), uuids_(std::move(uuids)) {}

    // A recipe of one serving with the name; returns its uuid.
    QFuture<QString> createRecipe(QString name) const;
    // Servings of zero or less are stored as 1; clearing the finished weight wins over a given one.
    QFuture<void> updateRecipe(QString recipeUuid, std::optional<double> servings,
                               std::optional<double> finishedWeightGrams, bool clearFinishedWeight = false) const;
    // Soft-deletes the recipe; its ingredients and the rows that name it are left as they are.
    QFuture<void> deleteRecipe(QString recipeUuid) const;
    // Appends a food (copied from the library first when it is a library food) after the live ingredients.
    QFuture<QString> addIngredient(QString recipeUuid, QString foodUuid, double grams) const;
    QFuture<void> removeIngredient(QString ingredientUuid) const;
    // The live recipes, favourites first, then by name without regard to case.
    Watched<QList<Recipe>> watchRecipes() const;
    // The same recipes in the same order, each with its ingredients and figures, worked out in one job.
    Watched<QList<RecipeDetail>> watchRecipeDetails() const;
    // None when the recipe is missing or deleted.
    QFuture<std::optional<RecipeDetail>> detail(QString recipeUuid) const;
    Watched<std::optional<RecipeDetail>> watchDetail(QString recipeUuid) const;

    // The resolution for a caller already on the worker: `chain` holds the recipes above this one.
    static std::optional<RecipeDetail> detailOn(Connection& c, const TvlDatabase& db, const QString& recipeUuid,
                                                const QSet<QString>& chain = {});
    // The recipe's name whatever its deletion state; "A deleted recipe" when there is no such row.
    static QString nameOn(Connection& c, const TvlDatabase& db, const QString& recipeUuid);

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
