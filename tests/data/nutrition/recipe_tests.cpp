/*
 * Checks how a recipe's figures are worked out from its ingredient rows, and how edits reach the
 * readers. The tests build recipes through the repository, add rows it is not asked for (nested
 * recipes, odd column values) with the direct helpers, then read everything back as one detail.
 * Foods are scaled by their basis weight, nested recipes by their figures per 100 g, and what
 * cannot be resolved is listed by name as uncounted. An unknown figure is an empty optional, which
 * the tests keep apart from zero. The last test follows the same figures through live listeners.
 */
#include "data/database/tvl_database.h"
#include "data/food_library/library_food_id.h"
#include "data/repositories/nutrition/recipe_repository.h"
#include "library_fixture.h"
#include "own_foods.h"
#include "support/temp_database.h"

#include <QObject>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::addFood;
using test::addNestedRecipe;
using test::await;
using test::execute;
using test::TempDatabase;
using test::waitUntil;

const QString recipeKcal = nutrient::energyKcal;

// Each test gets a fresh database. The members are built in the order they are declared, and each
// needs the one before it: the database takes the clock, the repository takes the database.
class Recipes : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    TempDatabase temp{clock};
    RecipeRepository repo{temp.database()};

    // A missing recipe marks the test as failed and gives back an empty detail instead of
    // stopping, because a gtest ASSERT cannot be used in a function that returns a value.
    RecipeDetail detail(const QString& uuid) {
        const std::optional<RecipeDetail> d = await(repo.detail(uuid));
        EXPECT_TRUE(d.has_value());
        return d.value_or(RecipeDetail{});
    }
    // Writes the column past the repository, so values that updateRecipe would change on the way
    // in can be stored. The column name is spliced into the text because SQL cannot bind an
    // identifier; the value and uuid are bound.
    void setColumn(const QString& recipe, const QString& column, const SqlValue& value) {
        execute(temp, QStringLiteral("UPDATE recipes SET %1 = ? WHERE uuid = ?").arg(column), {value, SqlValue(recipe)});
    }
};

// Each case: ingredients (grams of a food with `kcalPer100g`), the recipe's servings, finished weight and typed
// energy, and what the detail works out.
TEST_F(Recipes, FiguresFollowTheIngredientsOrTheTypedFigures) {
    // One table row per recipe. For "cooking loses water", 600 g raw at 200 kcal per 100 g make
    // 1200 kcal; spread over a finished weight of 400 g that is 300 per 100 g, and 600 for each of
    // two servings.
    struct Case {
        const char* what;
        QList<double> grams;
        double servings;
        std::optional<double> finished;
        // Typed energy is per serving, so 300 typed with two servings gives a total of 600. It has
        // no figure per 100 g, because no weight is known.
        std::optional<double> typedKcal;
        double finishedGrams;
        double gramsPerServing;
        std::optional<double> totalKcal;
        // Empty when the finished weight is zero, since there is nothing to divide by; the total
        // and the figure per serving still stand.
        std::optional<double> kcalPer100g;
        std::optional<double> kcalPerServing;
    };
    // The food has 200 kcal per 100 g.
    const QList<Case> cases{
        {"nothing at all", {}, 1, std::nullopt, std::nullopt, 0, 0, std::nullopt, std::nullopt, std::nullopt},
        {"a finished weight alone", {}, 1, 400.0, std::nullopt, 400, 400, std::nullopt, std::nullopt, std::nullopt},
        {"typed figures", {}, 2, std::nullopt, 300.0, 0, 0, 600.0, std::nullopt, 300.0},
        {"typed figures are ignored beside ingredients", {100}, 1, std::nullopt, 999.0, 100, 100, 200.0, 200.0, 200.0},
        {"two ingredients in four servings", {200, 300}, 4, std::nullopt, std::nullopt, 500, 125, 1000.0, 200.0, 250.0},
        {"servings of zero count as one", {200}, 0, std::nullopt, std::nullopt, 200, 200, 400.0, 200.0, 400.0},
        {"a finished weight of zero", {300}, 1, 0.0, std::nullopt, 0, 0, 600.0, std::nullopt, 600.0},
        {"cooking loses water", {300, 300}, 2, 400.0, std::nullopt, 400, 200, 1200.0, 300.0, 600.0},
    };
    const QString food = addFood(temp, QStringLiteral("Lentils"), {{recipeKcal, 200}, {QStringLiteral("fibre"), 8}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString uuid = await(repo.createRecipe(QStringLiteral("Dal")));
        for (const double g : c.grams) await(repo.addIngredient(uuid, food, g));
        // A zero goes into the column as it is, whereas updateRecipe would store 1. So the detail
        // itself has to count zero servings as one.
        setColumn(uuid, QStringLiteral("servings"), SqlValue(c.servings));
        // An empty SqlValue writes NULL, which means no weight was entered and the raw weight is
        // used; a stored 0 is taken as a real weight of zero.
        setColumn(uuid, QStringLiteral("finished_weight_grams"), c.finished ? SqlValue(*c.finished) : SqlValue());
        setColumn(uuid, QStringLiteral("typed_kcal"), c.typedKcal ? SqlValue(*c.typedKcal) : SqlValue());
        const RecipeDetail d = detail(uuid);
        EXPECT_EQ(d.finishedGrams(), c.finishedGrams);
        EXPECT_EQ(d.gramsPerServing(), c.gramsPerServing);
        EXPECT_EQ(nutrientAt(d.totals(), recipeKcal), c.totalKcal);
        EXPECT_EQ(nutrientAt(d.per100g(), recipeKcal), c.kcalPer100g);
        EXPECT_EQ(d.energyKcalPerServing(), c.kcalPerServing);
        // The food has no protein row, so the figure is unknown and must not show up as 0.
        EXPECT_EQ(d.proteinGPerServing(), std::nullopt);
        // Typed figures apply only while the recipe has no ingredients; one ingredient is enough
        // to set them aside.
        EXPECT_EQ(d.hasTypedFigures(), c.grams.isEmpty() && c.typedKcal.has_value());
        EXPECT_EQ(d.typedPerServing().isEmpty(), !d.hasTypedFigures());
        // Keys other than energy and the macros pass through.
        EXPECT_EQ(nutrientAt(d.totals(), QStringLiteral("fibre")).has_value(), !c.grams.isEmpty());
        EXPECT_TRUE(d.uncounted.isEmpty());
    }
}

// 60 g of a food with 90 kcal per 30 g gives 180 kcal; reading the 90 as per 100 g would give 54.
TEST_F(Recipes, AFoodGivesItsAmountsPerItsBasisWeight) {
    // 90 kcal per 30 g portion, as some labels give it.
    const QString food = addFood(temp, QStringLiteral("Crispbread"), {{recipeKcal, 90}}, 30);
    // No food row has this uuid. The ingredient is still accepted and listed under a placeholder
    // name without nutrients, and its 40 g still count towards the raw weight of 100 g.
    const QString missing = newUuid();
    const QString uuid = await(repo.createRecipe(QStringLiteral("Snack")));
    await(repo.addIngredient(uuid, food, 60));
    await(repo.addIngredient(uuid, missing, 40));
    const RecipeDetail d = detail(uuid);
    ASSERT_EQ(d.ingredients.size(), 2);
    EXPECT_EQ(d.ingredients[0].energyKcal(), 180.0);
    EXPECT_EQ(d.ingredients[0].name, QStringLiteral("Crispbread"));
    EXPECT_FALSE(d.ingredients[0].isRecipe);
    EXPECT_EQ(d.ingredients[1].name, RecipeRepository::unknownFoodName);
    EXPECT_TRUE(d.ingredients[1].nutrients.isEmpty());
    EXPECT_EQ(d.rawGrams(), 100.0);
}

// The steps run on one recipe, so each expected row builds on the one before: an empty optional
// leaves the stored value alone, which is why 900 survives the second and third steps. Servings of
// zero or below are stored as 1.
TEST_F(Recipes, UpdatesServingsAndTheFinishedWeight) {
    const QString uuid = await(repo.createRecipe(QStringLiteral("Soup")));
    const struct {
        std::optional<double> servings;
        std::optional<double> finished;
        bool clear;
        double storedServings;
        std::optional<double> storedFinished;
    } steps[] = {
        {4.0, 900.0, false, 4, 900.0},
        {0.0, std::nullopt, false, 1, 900.0},
        {-2.0, std::nullopt, false, 1, 900.0},
        {std::nullopt, 700.0, false, 1, 700.0},
        {3.0, 800.0, true, 3, std::nullopt},  // clearing wins over a given weight
    };
    for (const auto& s : steps) {
        await(repo.updateRecipe(uuid, s.servings, s.finished, s.clear));
        const RecipeDetail d = detail(uuid);
        EXPECT_EQ(d.recipe.servings, s.storedServings);
        EXPECT_EQ(d.recipe.finishedWeightGrams, s.storedFinished);
        // Five updates leave the revision where creation put it.
        EXPECT_EQ(d.recipe.revision, 1);
    }
    EXPECT_EQ(detail(uuid).recipe.searchText, QStringLiteral("soup"));
}

// The three rows get sort orders 0, 1 and 2. Removing the first does not renumber the others, and
// the new row takes the highest live order plus one, 3. Using the number of live rows instead
// would give 2, which is already taken.
TEST_F(Recipes, ANewIngredientGoesAfterTheLiveOnes) {
    const QString food = addFood(temp, QStringLiteral("Rice"), {{recipeKcal, 130}});
    const QString uuid = await(repo.createRecipe(QStringLiteral("Bowl")));
    const QString first = await(repo.addIngredient(uuid, food, 100));
    await(repo.addIngredient(uuid, food, 100));
    await(repo.addIngredient(uuid, food, 100));
    await(repo.removeIngredient(first));
    await(repo.addIngredient(uuid, food, 50));
    QList<qint64> orders;
    for (const RecipeIngredientDetail& i : detail(uuid).ingredients) orders << i.ingredient.sortOrder;
    EXPECT_EQ(orders, (QList<qint64>{1, 2, 3}));
}

// 500 g of tomato at 20 kcal per 100 g hold 100 kcal; reduced to 250 g that is 40 per 100 g. So
// 100 g of sauce bring 40 kcal and 50 g bring 20.
TEST_F(Recipes, NestedRecipesAreCountedThroughTheirFiguresPer100g) {
    const QString food = addFood(temp, QStringLiteral("Tomato"), {{recipeKcal, 20}});
    const QString sauce = await(repo.createRecipe(QStringLiteral("Sauce")));
    await(repo.addIngredient(sauce, food, 500));
    await(repo.updateRecipe(sauce, std::nullopt, 250.0));  // reduced: 40 kcal per 100 g
    const QString pasta = await(repo.createRecipe(QStringLiteral("Pasta")));
    addNestedRecipe(temp, pasta, sauce, 100, 0);
    addNestedRecipe(temp, pasta, sauce, 50, 1);      // the same recipe twice counts twice
    addNestedRecipe(temp, pasta, QString(), 80, 2);  // neither a food nor a recipe: left out
    const RecipeDetail d = detail(pasta);
    ASSERT_EQ(d.ingredients.size(), 2);
    EXPECT_TRUE(d.ingredients[0].isRecipe);
    EXPECT_EQ(d.ingredients[0].name, QStringLiteral("Sauce"));
    EXPECT_EQ(d.ingredients[0].energyKcal(), 40.0);
    EXPECT_EQ(d.ingredients[1].energyKcal(), 20.0);
    // The 80 g row that names nothing is missing from the weight as well, not just from the list.
    EXPECT_EQ(d.rawGrams(), 150.0);
    EXPECT_TRUE(d.uncounted.isEmpty());

    // The rows in the outer recipe outlive the deletion. They move from the ingredients to the
    // uncounted names, one entry per row, so the reader can see that something is missing.
    await(repo.deleteRecipe(sauce));
    const RecipeDetail gone = detail(pasta);
    EXPECT_TRUE(gone.ingredients.isEmpty());
    EXPECT_EQ(gone.uncounted, (QStringList{RecipeRepository::deletedRecipeName, RecipeRepository::deletedRecipeName}));
    EXPECT_EQ(await(repo.detail(sauce)), std::nullopt);
}

// The repeated recipe stays in the ingredient list under its own name, but with no nutrients, and
// is reported as uncounted. The total is therefore the flour's 360 kcal alone.
TEST_F(Recipes, ARecipeThatContainsItselfIsNamedAndNotCounted) {
    const QString food = addFood(temp, QStringLiteral("Flour"), {{recipeKcal, 360}});
    const QString dough = await(repo.createRecipe(QStringLiteral("Sourdough")));
    await(repo.addIngredient(dough, food, 100));
    addNestedRecipe(temp, dough, dough, 50, 1);  // a starter kept from the last bake
    const RecipeDetail d = detail(dough);
    ASSERT_EQ(d.ingredients.size(), 2);
    EXPECT_EQ(d.ingredients[1].name, QStringLiteral("Sourdough"));
    EXPECT_TRUE(d.ingredients[1].isRecipe);
    EXPECT_TRUE(d.ingredients[1].nutrients.isEmpty());
    EXPECT_EQ(d.uncounted, QStringList{QStringLiteral("Sourdough")});
    EXPECT_EQ(nutrientAt(d.totals(), recipeKcal), 360.0);

    // Two recipes that contain each other stop at the first repeat as well.
    const QString a = await(repo.createRecipe(QStringLiteral("A")));
    const QString b = await(repo.createRecipe(QStringLiteral("B")));
    addNestedRecipe(temp, a, b, 100, 0);
    addNestedRecipe(temp, b, a, 100, 0);
    // Reading starts at A and goes into B, whose row leads back to A. The name reported is the one
    // that repeats, so it is A and not B.
    EXPECT_EQ(detail(a).uncounted, QStringList{QStringLiteral("A")});
}

// Builds a chain in which each recipe holds 100 g of the next, and only the sixth holds a food.
// Since every link passes on its whole 100 g, the 100 kcal should arrive unchanged wherever the
// chain is short enough.
TEST_F(Recipes, FiveLevelsAreResolvedAndTheSixthIsNamed) {
    const QString food = addFood(temp, QStringLiteral("Salt"), {{recipeKcal, 100}});
    QStringList chain;
    for (int i = 1; i <= 6; ++i) chain << await(repo.createRecipe(QStringLiteral("Level %1").arg(i)));
    for (int i = 0; i < 5; ++i) addNestedRecipe(temp, chain[i], chain[i + 1], 100, 0);
    await(repo.addIngredient(chain[5], food, 100));
    const RecipeDetail top = detail(chain[0]);
    EXPECT_EQ(top.uncounted, QStringList{QStringLiteral("Level 6")});
    // The only energy sits below the limit, so the total is unknown and not zero.
    EXPECT_EQ(nutrientAt(top.totals(), recipeKcal), std::nullopt);
    // From the second level down the whole chain fits.
    EXPECT_EQ(nutrientAt(detail(chain[1]).totals(), recipeKcal), 100.0);
    EXPECT_TRUE(detail(chain[1]).uncounted.isEmpty());
}

// Needs its own database and repository, because the fixture's were built without a library file.
// The ingredient is added by the uuid derived from the library id, and 200 g at 164 kcal per 100 g
// come to 328.
TEST_F(Recipes, ALibraryFoodIsCopiedWhenItBecomesAnIngredient) {
    test::LibraryFixture library{{{501, QStringLiteral("Chickpeas"), 164, 9, 27, 2.6}}};
    TempDatabase withLibrary{library.path(), clock};
    RecipeRepository r{withLibrary.database()};
    const QString uuid = await(r.createRecipe(QStringLiteral("Hummus")));
    await(r.addIngredient(uuid, LibraryFoodId::uuidOf(501), 200));
    const std::optional<RecipeDetail> d = await(r.detail(uuid));
    ASSERT_TRUE(d);
    ASSERT_EQ(d->ingredients.size(), 1);
    EXPECT_EQ(d->ingredients[0].name, QStringLiteral("Chickpeas"));
    EXPECT_EQ(d->ingredients[0].energyKcal(), 328.0);
}

// Listens to the list and then to one detail while recipes, ingredients and foods change. The
// waits test for the expected content where several writes follow each other, so the number of
// emissions in between does not matter.
TEST_F(Recipes, TheListAndTheDetailFollowChanges) {
    QObject context;
    QList<QStringList> names;
    auto list = repo.watchRecipes().listen(&context, [&](const QList<Recipe>& rows) {
        QStringList n;
        for (const Recipe& r : rows) n << r.name;
        names.append(n);
    });
    // The first emission comes without any write, here for an empty list. Waiting for it makes
    // sure the listener is running before the changes start.
    ASSERT_TRUE(waitUntil([&] { return names.size() == 1; }));
    const QString soup = await(repo.createRecipe(QStringLiteral("soup")));
    setColumn(soup, QStringLiteral("is_favourite"), SqlValue(qint64{1}));  // shows with the next typed write
    await(repo.createRecipe(QStringLiteral("Bread")));
    const QString cake = await(repo.createRecipe(QStringLiteral("Apple cake")));
    ASSERT_TRUE(waitUntil([&] { return names.last().size() == 3 && names.last().first() == QStringLiteral("soup"); }));
    // The favourite comes first; the others follow by name, so Apple cake stands before Bread
    // although it was created later.
    EXPECT_EQ(names.last(), (QStringList{QStringLiteral("soup"), QStringLiteral("Apple cake"), QStringLiteral("Bread")}));
    await(repo.deleteRecipe(cake));
    ASSERT_TRUE(waitUntil([&] { return names.last().size() == 2; }));

    QList<std::optional<RecipeDetail>> details;
    auto watched = repo.watchDetail(soup).listen(&context, [&](const std::optional<RecipeDetail>& d) { details.append(d); });
    ASSERT_TRUE(waitUntil([&] { return details.size() == 1; }));
    const QString food = addFood(temp, QStringLiteral("Leek"), {{recipeKcal, 30}});
    await(repo.addIngredient(soup, food, 200));
    // 200 g at 30 kcal per 100 g are 60. After the raw update to 40 the same weight gives 80.
    ASSERT_TRUE(waitUntil([&] { return details.last() && nutrientAt(details.last()->totals(), recipeKcal) == 60.0; }));
    execute(temp, QStringLiteral("UPDATE food_nutrients SET amount = 40"));
    // A statement of the test's own notifies nobody; a typed write to the food does.
    await(temp.db().run([db = &temp.db(), food](Connection& c) {
        // Only the timestamp of the food row changes, yet the new nutrient amount arrives: a write
        // to the foods table makes the detail read everything again.
        FoodsCompanion v;
        v.updatedAt = 2;
        c.update(db->foods(), db->foods().uuid.equals(food), v);
    }));
    ASSERT_TRUE(waitUntil([&] { return nutrientAt(details.last()->totals(), recipeKcal) == 80.0; }));
    await(repo.deleteRecipe(soup));
    // Deletion reaches the listener as an empty detail, not as an error or an end of the stream.
    ASSERT_TRUE(waitUntil([&] { return !details.last().has_value(); }));
}

}  // namespace
}  // namespace tvl
