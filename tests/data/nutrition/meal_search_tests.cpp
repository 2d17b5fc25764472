/*
 * Checks the search for foods and recipes that come close to a set of macronutrient targets. The
 * first test covers the scoring function alone, with plain numbers; the others store foods and
 * recipes in a temporary database and search them. Between them they settle which entries may be
 * suggested, how many servings of a recipe are proposed, where its figures come from, and how
 * results are ordered and cut off. A lower score is a closer match, and 0 is exact.
 */
#include "data/database/tvl_database.h"
#include "data/repositories/nutrition/meal_search_repository.h"
#include "data/repositories/nutrition/recipe_repository.h"
#include "own_foods.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::addFood;
using test::addNestedRecipe;
using test::await;
using test::execute;
using test::TempDatabase;

const QString searchKcal = nutrient::energyKcal;

// The score is the mean of the relative deviations of the targeted figures. For targets of 500
// kcal and 40 g protein, 450 and 44 are each off by 0.1, so the score is 0.1. Each figure must
// also pass by itself: 15 g against 30 g is off by 0.5 and rejects the match although the energy
// is exact. Targets of zero or less are skipped, which avoids dividing by zero, and with none left
// there is no score.
TEST(MealSearchScore, EveryTargetedFigureMustFitWithinTheTolerance) {
    const struct {
        const char* what;
        // The figures stand in the order energy, protein, carbohydrate, fat, followed by the
        // tolerance as a fraction, so 0.2 allows 20 %.
        MacroTarget target;
        double kcal, protein, carb, fat;
        std::optional<double> score;
    } cases[] = {
        {"exact", {500.0, std::nullopt, std::nullopt, std::nullopt, 0.2}, 500, 0, 0, 0, 0.0},
        {"at the tolerance", {500.0, std::nullopt, std::nullopt, std::nullopt, 0.2}, 600, 0, 0, 0, 0.2},
        {"just beyond", {500.0, std::nullopt, std::nullopt, std::nullopt, 0.2}, 601, 0, 0, 0, std::nullopt},
        {"one figure off fails", {500.0, 30.0, std::nullopt, std::nullopt, 0.2}, 500, 15, 0, 0, std::nullopt},
        {"mean of two", {500.0, 40.0, std::nullopt, std::nullopt, 0.2}, 450, 44, 0, 0, 0.1},
        {"a target of zero is not scored", {std::nullopt, std::nullopt, std::nullopt, 0.0, 0.2}, 1, 1, 1, 1,
         std::nullopt},
        {"a negative target is not scored", {-5.0, 10.0, std::nullopt, std::nullopt, 0.5}, 0, 10, 0, 0, 0.0},
        {"a tolerance below zero fits nothing", {500.0, std::nullopt, std::nullopt, std::nullopt, -0.1}, 500, 0, 0,
         0, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<double> got = MealSearchRepository::distance(c.target, c.kcal, c.protein, c.carb, c.fat);
        // Stops the test if one side has a score and the other doesn't, so both can be
        // dereferenced below.
        ASSERT_EQ(got.has_value(), c.score.has_value()) << c.what;
        if (got) {
            EXPECT_NEAR(*got, *c.score, 1e-12) << c.what;
        }
    }
}

// Both repositories work on the same database, so recipes created through one are seen by the
// search in the other.
class MealSearch : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    TempDatabase temp{clock};
    MealSearchRepository repo{temp.database()};
    RecipeRepository recipes{temp.database()};

    QList<MealMatch> search(MacroTarget target) { return await(repo.search(target)); }
};

// One serving is 300 kcal, 40 % below the target and outside the tolerance. One and a half give
// 450 kcal, off by 0.1, and 20 g × 1.5 = 30 g of protein. The search takes the first amount that
// fits and doesn't look on for the closest.
TEST_F(MealSearch, ARecipeTakesTheFirstServingsThatFit) {
    const QString base = addFood(temp, QStringLiteral("Beans"), {{searchKcal, 150}, {nutrient::protein, 10}});
    const QString chili = await(recipes.createRecipe(QStringLiteral("Chili")));
    await(recipes.addIngredient(chili, base, 400));  // 600 kcal in two servings: 300 each
    await(recipes.updateRecipe(chili, 2.0, std::nullopt));
    const QList<MealMatch> found = search({500.0, std::nullopt, std::nullopt, std::nullopt, 0.2});
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].name, QStringLiteral("Chili"));
    EXPECT_TRUE(found[0].isRecipe);
    EXPECT_EQ(found[0].servings, 1.5);  // 2.0 servings would fit too, but 1.5 comes first
    EXPECT_DOUBLE_EQ(found[0].kcal, 450);
    EXPECT_DOUBLE_EQ(found[0].proteinG, 30);
    EXPECT_DOUBLE_EQ(found[0].score, 0.1);
}

TEST_F(MealSearch, TypedFiguresWinAndMissingOnesCountAsZero) {
    const QString stew = await(recipes.createRecipe(QStringLiteral("Stew")));
    execute(temp, QStringLiteral("UPDATE recipes SET typed_kcal = 500, typed_protein_g = 30 WHERE uuid = ?"),
            {SqlValue(stew)});
    // 500 g at 900 kcal per 100 g would be 4500 kcal, far outside the tolerance, so the match
    // below shows that the typed 500 kcal replaced the sum of the ingredients.
    await(recipes.addIngredient(stew, addFood(temp, QStringLiteral("Lard"), {{searchKcal, 900}}), 500));
    const QList<MealMatch> plain = search({500.0, 30.0, std::nullopt, std::nullopt, 0.2});
    ASSERT_EQ(plain.size(), 1);
    EXPECT_EQ(plain[0].servings, 1.0);
    EXPECT_EQ(plain[0].fatG, 0.0);
    EXPECT_TRUE(search({500.0, std::nullopt, std::nullopt, 20.0, 0.5}).isEmpty());  // fat 0 is off by 100 %
}

// Five entries must stay out: the imported food, the archived one, the two recipes without any
// figures, and the recipe with zero servings, even though its typed 500 kcal would match exactly.
TEST_F(MealSearch, OnlyTheUsersOwnLiveFoodsAndCountableRecipesAreCandidates) {
    addFood(temp, QStringLiteral("Own"), {{searchKcal, 600}});
    const QString imported = addFood(temp, QStringLiteral("Imported"), {{searchKcal, 500}});
    const QString archived = addFood(temp, QStringLiteral("Archived"), {{searchKcal, 500}});
    // The 250 kcal apply to 50 g, so the search has to scale them to 100 g before comparing.
    addFood(temp, QStringLiteral("Per portion"), {{searchKcal, 250}}, 50);  // 500 kcal per 100 g
    execute(temp, QStringLiteral("UPDATE foods SET provenance = 'cached' WHERE uuid = ?"), {SqlValue(imported)});
    execute(temp, QStringLiteral("UPDATE foods SET archived = 1 WHERE uuid = ?"), {SqlValue(archived)});
    const QString inner = await(recipes.createRecipe(QStringLiteral("Inner")));
    const QString outer = await(recipes.createRecipe(QStringLiteral("Outer")));
    addNestedRecipe(temp, outer, inner, 100, 0);  // no figures of its own
    const QString none = await(recipes.createRecipe(QStringLiteral("No servings")));
    execute(temp, QStringLiteral("UPDATE recipes SET servings = 0, typed_kcal = 500 WHERE uuid = ?"), {SqlValue(none)});

    const QList<MealMatch> found = search({500.0, std::nullopt, std::nullopt, std::nullopt, 0.2});
    QStringList names;
    for (const MealMatch& m : found) names << m.name;
    // The closest comes first: "Per portion" scores 0 and "Own" 0.2, although "Own" was added
    // earlier.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Per portion"), QStringLiteral("Own")}));
    EXPECT_DOUBLE_EQ(found[0].kcal, 500);
    EXPECT_EQ(found[1].score, 0.2);
    EXPECT_FALSE(found[1].isRecipe);
    // A search with no target, or with zero as its sole target, has nothing to score by and
    // returns nothing instead of everything.
    EXPECT_TRUE(search({}).isEmpty());
    EXPECT_TRUE(search({std::nullopt, std::nullopt, std::nullopt, 0.0, 0.2}).isEmpty());
}

TEST_F(MealSearch, TheTwentyFiveBestAreKept) {
    // Food i is off by 3i / 500, so even the last, at 587 kcal, deviates by 0.174 and lies within
    // the tolerance of 0.5. The limit is therefore what cuts the list, and it must keep foods 0 to
    // 24 in order of closeness.
    for (int i = 0; i < 30; ++i) addFood(temp, QStringLiteral("Food %1").arg(i), {{searchKcal, 500.0 + 3 * i}});
    const QList<MealMatch> found = search({500.0, std::nullopt, std::nullopt, std::nullopt, 0.5});
    ASSERT_EQ(found.size(), MealSearchRepository::resultLimit);
    for (int i = 0; i < found.size(); ++i) EXPECT_EQ(found[i].name, QStringLiteral("Food %1").arg(i));
}

}  // namespace
}  // namespace tvl
