/*
 * Stores recipes with their ingredients and works out their nutrients, including those of recipes
 * nested in other recipes. Reads centre on detailOn, which loads a live recipe, fetches the
 * figures of its foods in one query and calls itself for nested recipes. The RecipeDetail it
 * returns computes totals, per-100 g and per-serving figures from what was loaded, without going
 * back to the database. A recipe takes its figures from its ingredients or, when it has none, from
 * typed per-serving values. Deleting stamps a row instead of removing it, so reads have to filter
 * on that stamp.
 */
#include "data/repositories/nutrition/recipe_repository.h"

#include "data/database/tables/common.h"
#include "data/database/tvl_database.h"
#include "data/food_library/library_food_cache.h"
#include "data/repositories/nutrition/food_rows.h"

namespace tvl {

namespace {

// Amounts are stored per basis weight of the food, so multiplying by the ingredient's grams and
// dividing by the basis gives what the ingredient contributes. The left joins keep an ingredient
// whose food or nutrients are missing.
const QString kIngredientFoodsHead = QStringLiteral(
    "SELECT i.uuid AS ingredient_uuid, f.name AS food_name,\n"
    "       fn.nutrient_key, fn.amount * i.grams_resolved / ") + foodBasisGrams(QStringLiteral("f")) + QStringLiteral(" AS scaled\n"
    "  FROM recipe_ingredients i\n"
    "  LEFT JOIN foods f           ON f.uuid = i.food_uuid\n"
    "  LEFT JOIN food_nutrients fn ON fn.food_uuid = i.food_uuid\n"
    " WHERE i.uuid IN (");

const QString kIngredientFoodsTail = QStringLiteral(
    ")\n"
    "   AND i.deleted_at IS NULL\n");

// The names and nutrients of the food ingredients among `rows`, by ingredient uuid.
FoodFigures foodIngredientsOn(Connection& c, const QList<RecipeIngredient>& rows) {
    // One placeholder for each food ingredient, with the uuids bound as arguments. Nested recipes
    // are skipped, as detailOn resolves them itself.
    QStringList marks;
    QList<SqlValue> args;
    for (const RecipeIngredient& row : rows) {
        if (!row.foodUuid) continue;
        marks << QStringLiteral("?");
        args << SqlValue(row.uuid);
    }
    // A recipe made of nested recipes alone has no foods to look up.
    if (args.isEmpty()) return {};
    return foodFiguresFrom(c.customSelect(kIngredientFoodsHead + marks.join(QLatin1Char(',')) + kIngredientFoodsTail,
                                          args),
                           QStringLiteral("ingredient_uuid"));
}

// These figures are per serving, not for the whole recipe.
NutrientMap typedFigures(const Recipe& r) {
    NutrientMap out;
    putNutrient(out, nutrient::energyKcal, r.typedKcal);
    putNutrient(out, nutrient::protein, r.typedProteinG);
    putNutrient(out, nutrient::carbohydrate, r.typedCarbG);
    putNutrient(out, nutrient::fat, r.typedFatG);
    return out;
}

}  // namespace

// A divisor for the per-serving figures, so a stored count of zero or less is read as 1.
double RecipeDetail::servingCount() const { return recipe.servings > 0 ? recipe.servings : 1.0; }

double RecipeDetail::rawGrams() const {
    double sum = 0;
    for (const RecipeIngredientDetail& d : ingredients) sum += d.ingredient.gramsResolved;
    return sum;
}

// A stored finished weight replaces the sum of the ingredients. With 1000 g of ingredients, 1600
// kcal in all and a finished weight of 800 g, 100 g hold 200 kcal and not 160.
double RecipeDetail::finishedGrams() const { return recipe.finishedWeightGrams.value_or(rawGrams()); }

// Ingredients take precedence: as soon as the list has one, the typed figures are ignored.
bool RecipeDetail::hasTypedFigures() const { return ingredients.isEmpty() && !typedFigures(recipe).isEmpty(); }

NutrientMap RecipeDetail::typedPerServing() const { return hasTypedFigures() ? typedFigures(recipe) : NutrientMap{}; }

NutrientMap RecipeDetail::totals() const {
    // Typed figures are per serving and are scaled up here so that both kinds of recipe return a
    // whole: 300 kcal in 4 servings gives 1200, which perServing divides back to 300.
    if (hasTypedFigures()) return scaledNutrients(typedFigures(recipe), servingCount());
    NutrientMap sum;
    for (const RecipeIngredientDetail& d : ingredients) addNutrients(sum, d.nutrients);
    return sum;
}

NutrientMap RecipeDetail::per100g() const {
    const double grams = finishedGrams();
    // Without a weight there is no per-100 g figure, as for a typed recipe that has no finished
    // weight. The result is then an empty map, and the negated test also catches a NaN.
    if (!(grams > 0)) return {};
    return scaledNutrients(totals(), 100.0 / grams);
}

NutrientMap RecipeDetail::perServing() const { return scaledNutrients(totals(), 1.0 / servingCount()); }

double RecipeDetail::gramsPerServing() const { return finishedGrams() / servingCount(); }

std::optional<double> RecipeDetail::energyKcalPerServing() const {
    return nutrientAt(perServing(), nutrient::energyKcal);
}
std::optional<double> RecipeDetail::proteinGPerServing() const { return nutrientAt(perServing(), nutrient::protein); }
std::optional<double> RecipeDetail::carbGPerServing() const {
    return nutrientAt(perServing(), nutrient::carbohydrate);
}
std::optional<double> RecipeDetail::fatGPerServing() const { return nutrientAt(perServing(), nutrient::fat); }

// Does not filter on `deletedAt`, so a recipe marked deleted still gives its name; the fallback is
// for a row that is not there.
QString RecipeRepository::nameOn(Connection& c, const TvlDatabase& db, const QString& recipeUuid) {
    const std::optional<Recipe> row = c.select(db.recipes()).where(db.recipes().uuid.equals(recipeUuid)).getSingleOrNull();
    return row ? row->name : deletedRecipeName;
}

// Resolves a recipe and, recursively, those nested in it. `chain` holds the recipes above this one
// and is what stops a recipe that contains itself. A missing or deleted recipe gives an empty
// result.
std::optional<RecipeDetail> RecipeRepository::detailOn(Connection& c, const TvlDatabase& db, const QString& recipeUuid,
                                                       const QSet<QString>& chain) {
    const RecipesTable& r = db.recipes();
    std::optional<Recipe> recipe = c.select(r).where(r.uuid.equals(recipeUuid) && r.deletedAt.isNull()).getSingleOrNull();
    if (!recipe) return std::nullopt;
    const RecipeIngredientsTable& t = db.recipeIngredients();
    const QList<RecipeIngredient> rows = c.select(t)
                                             .where(t.recipeUuid.equals(recipeUuid) && t.deletedAt.isNull())
                                             .orderBy({t.sortOrder.asc()})
                                             .get();
    RecipeDetail out;
    out.recipe = std::move(*recipe);
    if (rows.isEmpty()) return out;

    const FoodFigures foods = foodIngredientsOn(c, rows);
    // A copy for this level, so that only ancestors block a recipe. If two ingredients of A both
    // contain D, D is resolved under each; if B in A contains A again, that inner A is stopped.
    QSet<QString> level = chain;
    level.insert(recipeUuid);
    for (const RecipeIngredient& row : rows) {
        if (row.foodUuid) {
            out.ingredients.append({row, foods.names.value(row.uuid, unknownFoodName), foods.nutrients.value(row.uuid),
                                    false});
            continue;
        }
        if (!row.nestedRecipeUuid) continue;
        const QString& nested = *row.nestedRecipeUuid;
        // The set includes the current recipe, so with a limit of 3 a recipe, its nested one and
        // the one inside that are resolved, and a fourth is not. A stopped recipe is listed
        // without nutrients, but its weight still counts in rawGrams.
        if (level.contains(nested) || level.size() >= resolvedDepth) {
            const QString name = nameOn(c, db, nested);
            out.uncounted.append(name);
            out.ingredients.append({row, name, {}, true});
            continue;
        }
        const std::optional<RecipeDetail> inner = detailOn(c, db, nested, level);
        // A deleted nested recipe is reported in `uncounted` but not listed as an ingredient, so
        // its weight is left out of rawGrams too.
        if (!inner) {
            out.uncounted.append(deletedRecipeName);
            continue;
        }
        // Scaled by weight from the inner recipe's per-100 g figures: 150 g takes 1.5 times them.
        // An inner recipe without a weight contributes nothing.
        out.ingredients.append({row, inner->recipe.name, scaledNutrients(inner->per100g(), row.gramsResolved / 100.0),
                                true});
        // Passed upwards, so the outermost recipe names what was left out at any depth.
        out.uncounted += inner->uncounted;
    }
    return out;
}

QFuture<QString> RecipeRepository::createRecipe(QString name) const {
    const TvlDatabase* db = db_.get();
    const QString uuid = uuids_();
    return db_->run([=](Connection& c) {
        const qint64 now = db->clock().nowMs();
        RecipesCompanion row = RecipesCompanion::insert(uuid, now, now, name);
        row.servings = 1.0;
        row.description = std::nullopt;
        row.instructions = std::nullopt;
        row.finishedWeightGrams = std::nullopt;
        // Searchable from the start, as an imported recipe is.
        row.searchText = normaliseForSearch(name);
        c.insert(db->recipes(), row);
        return uuid;
    });
}

// An absent argument leaves its column alone. That is why clearing the finished weight needs a
// flag of its own, which wins over a weight given in the same call.
QFuture<void> RecipeRepository::updateRecipe(QString recipeUuid, std::optional<double> servings,
                                             std::optional<double> finishedWeightGrams, bool clearFinishedWeight) const {
    const TvlDatabase* db = db_.get();
    return db_->run([=](Connection& c) {
        RecipesCompanion values;
        values.updatedAt = db->clock().nowMs();
        // Zero or less is stored as 1, the value servingCount would use for it anyway.
        if (servings) values.servings = *servings > 0 ? *servings : 1.0;
        if (clearFinishedWeight) {
            values.finishedWeightGrams = std::optional<double>{};
        } else if (finishedWeightGrams) {
            values.finishedWeightGrams = finishedWeightGrams;
        }
        c.update(db->recipes(), db->recipes().uuid.equals(recipeUuid), values);
    });
}

// Marks the recipe and leaves its ingredient rows as they are. Diary entries that refer to it keep
// their row but lose their nutrients, since detailOn no longer finds it.
QFuture<void> RecipeRepository::deleteRecipe(QString recipeUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([=](Connection& c) {
        const qint64 now = db->clock().nowMs();
        RecipesCompanion values;
        values.deletedAt = now;
        values.updatedAt = now;
        c.update(db->recipes(), db->recipes().uuid.equals(recipeUuid), values);
    });
}

QFuture<QString> RecipeRepository::addIngredient(QString recipeUuid, QString foodUuid, double grams) const {
    const TvlDatabase* db = db_.get();
    const QString uuid = uuids_();
    return db_->run([=](Connection& c) {
        // Done before the insert, because the ingredient's name and nutrients are later joined
        // from the local `foods` table.
        LibraryFoodCache::ensureLocalOn(c, *db, {foodUuid});
        const qint64 position = nextPosition(c, QStringLiteral("recipe_ingredients"), QStringLiteral("recipe_uuid"),
                                             recipeUuid);
        const qint64 now = db->clock().nowMs();
        RecipeIngredientsCompanion row = RecipeIngredientsCompanion::insert(uuid, now, now, recipeUuid, 1.0, grams);
        row.foodUuid = foodUuid;
        row.nestedRecipeUuid = std::nullopt;
        row.servingUuid = std::nullopt;
        row.sortOrder = position;
        c.insert(db->recipeIngredients(), row);
        return uuid;
    });
}

// Stamps the ingredient alone; the recipe's own `updatedAt` does not move. The detail watches
// still react, because they list the ingredients table.
QFuture<void> RecipeRepository::removeIngredient(QString ingredientUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([=](Connection& c) {
        const qint64 now = db->clock().nowMs();
        RecipeIngredientsCompanion values;
        values.deletedAt = now;
        values.updatedAt = now;
        c.update(db->recipeIngredients(), db->recipeIngredients().uuid.equals(ingredientUuid), values);
    });
}

namespace {

// Favourites first, then by name without regard to case; NOCASE folds ASCII letters only, so
// accented capitals sort apart from their small forms.
QList<Recipe> liveRecipesOn(Connection& c, const TvlDatabase& db) {
    const RecipesTable& t = db.recipes();
    return c.select(t)
        .where(t.deletedAt.isNull())
        .orderBy({t.isFavourite.desc(), OrderingTerm{t.name.qualified() + QStringLiteral(" COLLATE NOCASE"), false}})
        .get();
}

}  // namespace

Watched<QList<Recipe>> RecipeRepository::watchRecipes() const {
    const TvlDatabase* db = db_.get();
    return db_->watch<QList<Recipe>>({QString::fromLatin1(RecipesTable::kName)},
                                     [db](Connection& c) { return liveRecipesOn(c, *db); });
}

Watched<QList<RecipeDetail>> RecipeRepository::watchRecipeDetails() const {
    const TvlDatabase* db = db_.get();
    // Foods and their nutrients are watched too, since a change to a food alters the figures of
    // the recipes that use it. watchRecipes returns plain rows and needs the recipes table alone.
    return db_->watch<QList<RecipeDetail>>(
        {QString::fromLatin1(RecipesTable::kName), QString::fromLatin1(RecipeIngredientsTable::kName),
         QString::fromLatin1(FoodsTable::kName), QString::fromLatin1(FoodNutrientsTable::kName)},
        [db](Connection& c) {
            QList<RecipeDetail> out;
            for (const Recipe& r : liveRecipesOn(c, *db)) {
                if (std::optional<RecipeDetail> d = detailOn(c, *db, r.uuid)) out.append(std::move(*d));
            }
            return out;
        });
}

QFuture<std::optional<RecipeDetail>> RecipeRepository::detail(QString recipeUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, recipeUuid = std::move(recipeUuid)](Connection& c) { return detailOn(c, *db, recipeUuid); });
}

// After the recipe is deleted, the watch yields an empty optional, because detailOn skips deleted
// rows.
Watched<std::optional<RecipeDetail>> RecipeRepository::watchDetail(QString recipeUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->watch<std::optional<RecipeDetail>>(
        {QString::fromLatin1(RecipesTable::kName), QString::fromLatin1(RecipeIngredientsTable::kName),
         QString::fromLatin1(FoodsTable::kName), QString::fromLatin1(FoodNutrientsTable::kName)},
        [db, recipeUuid = std::move(recipeUuid)](Connection& c) { return detailOn(c, *db, recipeUuid); });
}

}  // namespace tvl
