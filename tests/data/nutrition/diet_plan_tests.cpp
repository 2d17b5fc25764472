/*
 * Runs the diet plan repository and the plan generator against a temporary database, through to
 * the rows they leave behind. Foods and recipes are added first, plans are built downwards from
 * day to meal to item, and the whole tree is then read back with its nutrient figures. Where the
 * repositories offer no way to a state, or refuse it, the tests write the column with SQL. Writes
 * are awaited before the next step, while watched lists arrive in their own time and have to be
 * waited for.
 */
#include "data/database/tvl_database.h"
#include "data/food_library/library_food_id.h"
#include "data/repositories/nutrition/diet_plan_generation.h"
#include "data/repositories/nutrition/diet_plan_repository.h"
#include "data/repositories/nutrition/recipe_repository.h"
#include "library_fixture.h"
#include "own_foods.h"
#include "platform/errors.h"
#include "support/temp_database.h"

#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace tvl {
namespace {

using test::addFood;
using test::await;
using test::execute;
using test::TempDatabase;
using test::valueOf;
using test::waitUntil;

const QString planKcal = nutrient::energyKcal;
const QString planProtein = nutrient::protein;

// Members are initialised in the order they are declared, so the clock has to stand before the
// database that takes it, and the database before the repositories that are built on it.
class DietPlans : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    TempDatabase temp{clock};
    DietPlanRepository repo{temp.database()};
    RecipeRepository recipes{temp.database()};

    // A missing plan is recorded as a failure and read as an empty detail. EXPECT is needed here
    // because the ASSERT macros return without a value and so do not compile in a function that
    // returns one. Callers that index into days still rely on the plan having them.
    DietPlanDetail detail(const QString& plan) {
        std::optional<DietPlanDetail> d = await(repo.detail(plan));
        EXPECT_TRUE(d.has_value());
        return d.value_or(DietPlanDetail{});
    }
};

TEST_F(DietPlans, ADetailIsTheTreeOfLiveRowsWithFiguresPerItem) {
    const QString plan = await(repo.createPlan(QStringLiteral("Cut"), 7));
    EXPECT_TRUE(detail(plan).days.isEmpty());
    EXPECT_EQ(detail(plan).mealCount(), 0);
    EXPECT_FALSE(detail(plan).plan.active);

    // Figures are per 100 g unless a basis is passed as the last argument. Oil has no protein
    // figure and water has no figures at all, which is how the sums below meet missing values.
    const QString egg = addFood(temp, QStringLiteral("Egg"), {{planKcal, 100}, {planProtein, 20}});
    const QString oil = addFood(temp, QStringLiteral("Oil"), {{planKcal, 50}});
    const QString water = addFood(temp, QStringLiteral("Water"), {});
    const QString half = addFood(temp, QStringLiteral("Cracker"), {{planKcal, 40}}, 10);  // per cracker of 10 g
    const QString day1 = await(repo.addDay(plan));
    const QString day2 = await(repo.addDay(plan));
    const QString breakfast = await(repo.addMeal(day1, MealSlot::breakfast));
    const QString lunch = await(repo.addMeal(day1, MealSlot::lunch, QStringLiteral("Desk lunch")));
    await(repo.addItem(breakfast, egg, std::nullopt, 150));
    await(repo.addItem(breakfast, oil, std::nullopt, 100));
    await(repo.addItem(breakfast, water, std::nullopt, 300));
    // The uuid belongs to no food, yet the item is accepted: addItem does not demand an existing
    // row, and the detail has to cope with the gap.
    await(repo.addItem(lunch, newUuid(), std::nullopt, 80));  // its food row is missing
    // The grams, 25, decide the nutrients; the 2.5 is the quantity in crackers and is stored
    // beside them.
    await(repo.addItem(lunch, half, std::nullopt, 25, 2.5));

    const DietPlanDetail d = detail(plan);
    ASSERT_EQ(d.days.size(), 2);
    EXPECT_EQ(d.days[0].day.name, QStringLiteral("Day 1"));
    EXPECT_EQ(d.days[1].day.name, QStringLiteral("Day 2"));
    EXPECT_EQ(d.mealCount(), 2);
    const PlannedMealDetail& b = d.days[0].meals[0];
    ASSERT_EQ(b.items.size(), 3);
    // 20 g of protein per 100 g at 150 g gives 30 g.
    EXPECT_EQ(nutrientAt(b.items[0].nutrients, planProtein), 30.0);
    EXPECT_EQ(b.items[2].name, QStringLiteral("Water"));
    EXPECT_TRUE(b.items[2].nutrients.isEmpty());
    // Egg gives 150 kcal and oil 50, while water adds nothing and does not make the sum unknown.
    EXPECT_EQ(b.energyKcal(), 200.0);
    // Only the egg has a protein figure, so the meal's protein is the egg's 30 g. A total is
    // missing only when no item has the figure, as with the carbohydrate below.
    EXPECT_EQ(b.proteinG(), 30.0);
    EXPECT_EQ(b.carbG(), std::nullopt);
    const PlannedMealDetail& l = d.days[0].meals[1];
    EXPECT_EQ(l.meal.name, QStringLiteral("Desk lunch"));
    EXPECT_EQ(l.items[0].name, DietPlanRepository::unknownFoodName);
    EXPECT_EQ(l.items[1].item.quantity, 2.5);
    // 40 kcal per 10 g at 25 g gives 100 kcal; the item without a food row adds nothing.
    EXPECT_EQ(l.energyKcal(), 100.0);  // amounts per its 10 g basis
    EXPECT_EQ(l.proteinG(), std::nullopt);
    // The day adds its two meals, 200 and 100 kcal, and follows the same rule for missing figures:
    // protein comes from breakfast alone, and fat, which no item has, stays empty.
    EXPECT_EQ(d.days[0].energyKcal(), 300.0);
    EXPECT_EQ(d.days[0].proteinG(), 30.0);
    EXPECT_EQ(d.days[0].fatG(), std::nullopt);
    EXPECT_EQ(d.days[1].energyKcal(), std::nullopt);  // a day without meals
    EXPECT_EQ(d.days[1].meals.size(), 0);
}

TEST_F(DietPlans, RecipeItemsTakeTheRecipesFiguresPer100g) {
    const QString plan = await(repo.createPlan(QStringLiteral("Bulk"), 7));
    const QString meal = await(repo.addMeal(await(repo.addDay(plan)), MealSlot::dinner));
    const QString rice = addFood(temp, QStringLiteral("Rice"), {{planKcal, 130}});
    const QString pilaf = await(recipes.createRecipe(QStringLiteral("Pilaf")));
    await(recipes.addIngredient(pilaf, rice, 400));
    // The ingredients hold 400 g at 130 kcal per 100 g, so 520 kcal; spread over the finished
    // weight of 260 g that makes 200 kcal per 100 g. Dividing by the raw 400 g would give 130.
    await(recipes.updateRecipe(pilaf, 2.0, 260.0));  // 200 kcal per 100 g once cooked
    const QString gone = await(recipes.createRecipe(QStringLiteral("Gone")));
    await(recipes.addIngredient(gone, rice, 100));
    // Deleted before it is planned, so the item below refers to a recipe that is no longer live.
    // It is kept under the unknown name and without figures.
    await(recipes.deleteRecipe(gone));
    await(repo.addItem(meal, std::nullopt, pilaf, 150));
    await(repo.addItem(meal, std::nullopt, gone, 100));
    const QString both = await(repo.addItem(meal, rice, std::nullopt, 100));
    // addItem refuses an item with both a food and a recipe, so the second reference is written
    // straight into the row.
    execute(temp, QStringLiteral("UPDATE planned_meal_items SET recipe_uuid = ? WHERE uuid = ?"),
            {SqlValue(pilaf), SqlValue(both)});

    const QList<PlannedItem> items = detail(plan).days[0].meals[0].items;
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].name, QStringLiteral("Pilaf"));
    // 150 g of pilaf at 200 kcal per 100 g.
    EXPECT_DOUBLE_EQ(*nutrientAt(items[0].nutrients, planKcal), 300);
    EXPECT_EQ(items[1].name, DietPlanRepository::unknownFoodName);
    EXPECT_TRUE(items[1].nutrients.isEmpty());
    EXPECT_EQ(items[2].name, QStringLiteral("Pilaf"));  // a row naming both takes the recipe
    // 100 g of pilaf gives 200 kcal; the rice the row also names would have given 130.
    EXPECT_DOUBLE_EQ(*nutrientAt(items[2].nutrients, planKcal), 200);
}

TEST_F(DietPlans, AnItemIsEitherAFoodOrARecipe) {
    // No meal row has this uuid. The argument check has to answer first, as the expected error is
    // about the food and recipe alone.
    const QString meal = newUuid();
    // First both are given, then neither; exactly one of them is allowed.
    for (const auto& [food, recipe] : {std::pair{std::optional<QString>(newUuid()), std::optional<QString>(newUuid())},
                                       std::pair{std::optional<QString>(), std::optional<QString>()}}) {
        try {
            await(repo.addItem(meal, food, recipe, 100));
            // Reached only when addItem accepted the arguments, since otherwise the exception has
            // already left the block.
            ADD_FAILURE();
        } catch (const ArgumentError& e) {
            EXPECT_EQ(e.message(), DietPlanRepository::eitherFoodOrRecipeMessage);
        }
    }
    EXPECT_EQ(valueOf(temp, QStringLiteral("SELECT COUNT(*) FROM planned_meal_items")).toInteger(), 0);
}

TEST_F(DietPlans, NewRowsGoOnePastTheHighestLivePosition) {
    const QString plan = await(repo.createPlan(QStringLiteral("Plan"), 3));
    const QString first = await(repo.addDay(plan));
    const QString second = await(repo.addDay(plan));
    await(repo.addDay(plan));
    // Takes out the day at position 1, between two live ones. The gap it leaves is not filled
    // again.
    await(repo.removeDay(second));
    await(repo.removeDay(second));  // again: no error
    await(repo.addDay(plan));
    QList<qint64> indexes;
    QStringList names;
    for (const DietPlanDayDetail& d : detail(plan).days) {
        indexes << d.day.dayIndex;
        names << *d.day.name;
    }
    // The live positions are 0 and 2 when the last day is added, so it gets 3. Counting the live
    // days would give 2 and collide with the third day.
    EXPECT_EQ(indexes, (QList<qint64>{0, 2, 3}));
    // The name is made from the position plus one, so position 3 becomes Day 4 although only three
    // days are left.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Day 1"), QStringLiteral("Day 3"), QStringLiteral("Day 4")}));

    const QString a = await(repo.addMeal(first, MealSlot::breakfast));
    const QString b = await(repo.addMeal(first, MealSlot::lunch));
    // Meals follow the same rule within their day: breakfast had 0 and lunch has 1, so dinner gets
    // 2 once breakfast is gone.
    await(repo.removeMeal(a));
    await(repo.addMeal(first, MealSlot::dinner));
    const QString food = addFood(temp, QStringLiteral("Bread"), {{planKcal, 250}});
    const QString x = await(repo.addItem(b, food, std::nullopt, 50));
    await(repo.addItem(b, food, std::nullopt, 50));
    // And items within their meal: the removed one held 0, the next holds 1, and the one added
    // afterwards gets 2. The same food may be planned twice in one meal.
    await(repo.removeItem(x));
    await(repo.addItem(b, food, std::nullopt, 50));
    const DietPlanDayDetail day = detail(plan).days[0];
    ASSERT_EQ(day.meals.size(), 2);
    EXPECT_EQ(day.meals[0].meal.sortOrder, 1);
    EXPECT_EQ(day.meals[1].meal.sortOrder, 2);
    QList<qint64> items;
    for (const PlannedItem& i : day.meals[0].items) items << i.item.sortOrder;
    EXPECT_EQ(items, (QList<qint64>{1, 2}));

    // A removed day's meals stay live but are no longer reached.
    await(repo.removeDay(first));
    EXPECT_EQ(detail(plan).days.size(), 2);
    EXPECT_EQ(detail(plan).mealCount(), 0);
    // Lunch and dinner. Removing a day marks only the day, so a query on meals that does not go
    // through live days would still find them.
    EXPECT_EQ(valueOf(temp, QStringLiteral("SELECT COUNT(*) FROM planned_meals WHERE deleted_at IS NULL")).toInteger(), 2);
}

TEST_F(DietPlans, PlansAreListedActiveFirstAndWatched) {
    // Ties the listeners below to an object that lives for the length of the test.
    QObject context;
    QList<QStringList> all;
    QList<QStringList> active;
    const auto names = [](const QList<DietPlan>& plans) {
        QStringList n;
        for (const DietPlan& p : plans) n << p.name;
        return n;
    };
    auto a = repo.watchPlans().listen(&context, [&](const QList<DietPlan>& p) { all.append(names(p)); });
    auto b = repo.watchPlans(true).listen(&context, [&](const QList<DietPlan>& p) { active.append(names(p)); });
    const QString keto = await(repo.createPlan(QStringLiteral("keto"), 7));
    const QString balanced = await(repo.createPlan(QStringLiteral("Balanced"), 7));
    await(repo.createPlan(QStringLiteral("Vegan"), 7));
    // Activating a plan leaves the others as they are, so two plans can be active at once.
    await(repo.setActive(keto, true));
    await(repo.setActive(balanced, true));
    ASSERT_TRUE(waitUntil([&] { return !active.isEmpty() && active.last().size() == 2; }));
    // By name within the active plans: Balanced comes first although keto was created and
    // activated before it.
    EXPECT_EQ(active.last(), (QStringList{QStringLiteral("Balanced"), QStringLiteral("keto")}));
    // The two lists are watched apart: each comes to its new order in its own time.
    const auto allBecomes = [&](const QStringList& expected) {
        // The emptiness check comes first because nothing may have been delivered yet, and last()
        // on an empty list is not allowed. Intermediate lists may arrive, so the latest one is
        // compared and not their number.
        return waitUntil([&] { return !all.isEmpty() && all.last() == expected; });
    };
    EXPECT_TRUE(allBecomes({QStringLiteral("Balanced"), QStringLiteral("keto"), QStringLiteral("Vegan")}))
        << all.last().join(u',').toStdString();
    await(repo.setActive(balanced, false));
    ASSERT_TRUE(waitUntil([&] { return active.last().size() == 1; }));
    // With Balanced inactive again, keto leads as the only active plan and the other two follow by
    // name.
    EXPECT_TRUE(allBecomes({QStringLiteral("keto"), QStringLiteral("Balanced"), QStringLiteral("Vegan")}))
        << all.last().join(u',').toStdString();

    QList<std::optional<DietPlanDetail>> seen;
    auto w = repo.watchDetail(keto).listen(&context, [&](const std::optional<DietPlanDetail>& d) { seen.append(d); });
    // Waits for the first delivery before anything is changed, so that the later ones can be told
    // from it.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    await(repo.addDay(keto));
    ASSERT_TRUE(waitUntil([&] { return seen.last() && seen.last()->days.size() == 1; }));
    // Marks the plan row as deleted through the table itself. A non-null deletedAt is what counts,
    // and the watcher has to answer the change with an empty detail instead of falling silent.
    await(temp.db().run([db = &temp.db(), keto](Connection& c) {
        DietPlansCompanion v;
        v.deletedAt = 9;
        c.update(db->dietPlans(), db->dietPlans().uuid.equals(keto), v);
    }));
    ASSERT_TRUE(waitUntil([&] { return !seen.last().has_value(); }));
    EXPECT_EQ(await(repo.detail(newUuid())), std::nullopt);
}

TEST_F(DietPlans, ALibraryFoodIsCopiedBeforeItIsPlanned) {
    test::LibraryFixture library{{{301, QStringLiteral("Quinoa"), 368, 14, 64, 6}}};
    // The fixture's own database is opened without a library, so this test needs a second one with
    // the library's path, and a repository on top of it.
    TempDatabase withLibrary{library.path(), clock};
    DietPlanRepository r{withLibrary.database()};
    const QString plan = await(r.createPlan(QStringLiteral("Grains"), 1));
    const QString meal = await(r.addMeal(await(r.addDay(plan)), MealSlot::lunch));
    // The uuid is derived from the library number and not from a row added beforehand; addItem has
    // to bring the food in for the detail to find its name and figures.
    await(r.addItem(meal, LibraryFoodId::uuidOf(301), std::nullopt, 50));
    const std::optional<DietPlanDetail> d = await(r.detail(plan));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->days[0].meals[0].items[0].name, QStringLiteral("Quinoa"));
    // 368 kcal per 100 g at 50 g.
    EXPECT_EQ(d->days[0].meals[0].energyKcal(), 184.0);
}

// Adds the generator on the same temporary database, so foods and recipes made through the base
// fixture are what it chooses from.
class PlanGenerationFromTheDatabase : public DietPlans {
protected:
    DietPlanGenerator generator{temp.database()};

    // Writes the column directly, so a food can be given a provenance whatever addFood sets.
    void setProvenance(const QString& food, const QString& provenance) {
        execute(temp, QStringLiteral("UPDATE foods SET provenance = ? WHERE uuid = ?"), {SqlValue(provenance), SqlValue(food)});
    }
};

TEST_F(PlanGenerationFromTheDatabase, OnlyOwnFoodsAndRecipesWithEnergyAndWeightAreCandidates) {
    const QString own = addFood(temp, QStringLiteral("Own"), {{planKcal, 150}});
    const QString imported = addFood(temp, QStringLiteral("Imported"), {{planKcal, 200}});
    setProvenance(imported, QStringLiteral("imported"));
    const QString perPortion = addFood(temp, QStringLiteral("Bar"), {{planKcal, 100}}, 25);  // 400 kcal per 100 g
    // Both kinds have energy and a weight, so provenance is the only thing that keeps them out,
    // while the imported food above stays in.
    for (const QString& provenance : {QStringLiteral("builtin"), QStringLiteral("cached")}) {
        setProvenance(addFood(temp, provenance, {{planKcal, 100}}), provenance);
    }
    execute(temp, QStringLiteral("UPDATE foods SET archived = 1 WHERE uuid = ?"),
            {SqlValue(addFood(temp, QStringLiteral("Archived"), {{planKcal, 100}}))});
    execute(temp, QStringLiteral("UPDATE foods SET deleted_at = 1 WHERE uuid = ?"),
            {SqlValue(addFood(temp, QStringLiteral("Deleted"), {{planKcal, 100}}))});
    // Protein alone is not enough: without an energy figure there is no portion to work out.
    addFood(temp, QStringLiteral("No energy"), {{planProtein, 10}});

    const QString stew = await(recipes.createRecipe(QStringLiteral("Stew")));  // 600 g in 3 servings
    await(recipes.addIngredient(stew, own, 600));
    await(recipes.updateRecipe(stew, 3.0, std::nullopt));
    const QString cake = await(recipes.createRecipe(QStringLiteral("Cake")));  // 800 g finished, 4 servings
    await(recipes.addIngredient(cake, own, 1000));
    await(recipes.updateRecipe(cake, 4.0, 800.0));
    const QString typedZero = await(recipes.createRecipe(QStringLiteral("Typed zero")));
    await(recipes.addIngredient(typedZero, own, 100));
    // A typed energy replaces the computed one. The ingredient would give 150 kcal, but the typed
    // 0 counts and leaves the recipe without usable energy.
    execute(temp, QStringLiteral("UPDATE recipes SET typed_kcal = 0 WHERE uuid = ?"), {SqlValue(typedZero)});
    const QString noServings = await(recipes.createRecipe(QStringLiteral("No servings")));
    await(recipes.addIngredient(noServings, own, 100));
    // With 0 servings neither the energy nor the weight of a serving can be worked out, so the
    // recipe is left out.
    execute(temp, QStringLiteral("UPDATE recipes SET servings = 0 WHERE uuid = ?"), {SqlValue(noServings)});
    const QString weightless = await(recipes.createRecipe(QStringLiteral("Typed only")));
    // Has energy but no ingredients and no finished weight, so the grams of a serving are unknown.
    execute(temp, QStringLiteral("UPDATE recipes SET typed_kcal = 300 WHERE uuid = ?"), {SqlValue(weightless)});

    // Foods are offered per 100 g, recipes per serving. Stew is 600 g at 150 kcal per 100 g, so
    // 900 kcal, or 300 kcal and 200 g for each of 3 servings. Cake is 1500 kcal over 4 servings,
    // so 375 kcal, and its 800 g finished weight gives 200 g, not the 250 g of the raw
    // ingredients.
    QList<PlanCandidate> expected{{own, false, 150, 100, {}},
                                  {imported, false, 200, 100, {}},
                                  {perPortion, false, 400, 100, {}},
                                  {stew, true, 300, 200, {}},
                                  {cake, true, 375, 200, {}}};
    // Candidates come back in uuid order, and which uuid is lower is not known beforehand, so the
    // expected list has to be sorted the same way.
    std::sort(expected.begin(), expected.end(), [](const PlanCandidate& a, const PlanCandidate& b) { return a.uuid < b.uuid; });
    EXPECT_EQ(await(generator.candidates()), expected);
}

TEST_F(PlanGenerationFromTheDatabase, AnAcceptedResultIsWrittenAsAnInactivePlan) {
    const QString own = addFood(temp, QStringLiteral("Porridge"), {{planKcal, 150}});
    const QString cake = await(recipes.createRecipe(QStringLiteral("Cake")));
    await(recipes.addIngredient(cake, own, 1000));
    await(recipes.updateRecipe(cake, 4.0, 800.0));  // 375 kcal and 200 g a serving
    const MealSplit split =
        MealSplit::even({QStringLiteral("breakfast"), QStringLiteral("elevenses")});  // 1000 kcal each
    const GeneratedPlan generated = await(generator.generate(2, 2000.0, QStringLiteral("Generated"), 0, split));
    ASSERT_FALSE(generated.result.isRefused());
    ASSERT_TRUE(generated.planUuid);
    const DietPlanDetail d = detail(*generated.planUuid);
    EXPECT_EQ(d.plan.name, QStringLiteral("Generated"));
    EXPECT_EQ(d.plan.dayCount, 2);
    EXPECT_FALSE(d.plan.active);
    ASSERT_EQ(d.days.size(), 2);
    EXPECT_EQ(d.days[1].day.name, QStringLiteral("Day 2"));
    ASSERT_EQ(d.days[0].meals.size(), 2);
    EXPECT_EQ(d.days[0].meals[0].meal.slot, MealSlot::breakfast);
    // Only the split's names that match a meal slot are mapped; elevenses is kept as a meal in the
    // slot for everything else.
    EXPECT_EQ(d.days[0].meals[1].meal.slot, MealSlot::other);  // not a slot's name
    // Whether the item is a recipe, its quantity and its grams, day by day in meal order.
    QList<std::tuple<bool, double, double>> written;
    for (const DietPlanDayDetail& day : d.days) {
        for (const PlannedMealDetail& meal : day.meals) {
            ASSERT_EQ(meal.items.size(), 1);
            const PlannedMealItem& i = meal.items[0].item;
            written.append({i.recipeUuid.has_value(), i.quantity, i.gramsResolved});
        }
    }
    // The candidates in uuid order take the slots in turn.
    const bool cakeFirst = cake < own;
    const std::tuple<bool, double, double> cakeItem{true, 2.75, 550};  // 1000 / 375 = 2.67 → 2.75 servings
    // 1000 kcal at 150 kcal per 100 g needs 667 g, which ends as 670 g, held as 6.7 portions of
    // 100 g.
    const std::tuple<bool, double, double> foodItem{false, 6.7, 670};
    const QList<std::tuple<bool, double, double>> expected =
        cakeFirst ? QList<std::tuple<bool, double, double>>{cakeItem, foodItem, cakeItem, foodItem}
                  : QList<std::tuple<bool, double, double>>{foodItem, cakeItem, foodItem, cakeItem};
    // Guards the indexing in the loop that follows.
    ASSERT_EQ(written.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(std::get<0>(written[i]), std::get<0>(expected[i]));
        EXPECT_NEAR(std::get<1>(written[i]), std::get<1>(expected[i]), 1e-9);
        EXPECT_NEAR(std::get<2>(written[i]), std::get<2>(expected[i]), 1e-9);
    }

    // 500 kcal a day is under the generator's floor. The refusal comes back as a result and not as
    // an exception, and no plan is written: the count below still finds only the first one.
    const GeneratedPlan refused = await(generator.generate(2, 500.0, QStringLiteral("Too little"), 0, split));
    EXPECT_EQ(refused.result.refusal, PlanRefusal::belowGenerationFloor);
    EXPECT_EQ(refused.planUuid, std::nullopt);
    EXPECT_EQ(valueOf(temp, QStringLiteral("SELECT COUNT(*) FROM diet_plans")).toInteger(), 1);
}

}  // namespace
}  // namespace tvl
