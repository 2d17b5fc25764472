/*
 * Checks the grocery lists, which are either built from a diet plan or written by hand. Building
 * walks the days of the plan, breaks recipes down into their ingredients, adds up the grams for
 * each food and saves one line for each, sorted by category and label. The fixture makes foods,
 * recipes and plans through their repositories and runs on a clock that the tests move themselves.
 * Further tests cover refused plans, checking off, the text form, deleting and the watched list of
 * lists.
 */
#include "data/database/tvl_database.h"
#include "data/repositories/nutrition/diet_plan_repository.h"
#include "data/repositories/nutrition/grocery_repository.h"
#include "data/repositories/nutrition/recipe_repository.h"
#include "own_foods.h"
#include "platform/errors.h"
#include "support/temp_database.h"

#include <QObject>

#include <gtest/gtest.h>

#include <tuple>

namespace tvl {
namespace {

using test::addFood;
using test::addNestedRecipe;
using test::await;
using test::execute;
using test::TempDatabase;
using test::waitUntil;

// The unit is chosen before rounding, so 999.6 stays in grams and reads "1000 g". Kilograms get
// two decimals below 10 kg and one from there on, and zeros at the end are dropped: 1234 gives
// "1.23 kg", 12340 gives "12.3 kg", and 9999 rounds up to "10 kg". Half a gram rounds up to 1.
TEST(GroceryText, FormatsGramsAndKilograms) {
    const struct {
        double grams;
        const char* text;
    } cases[] = {{0, "0 g"},       {250, "250 g"},     {999.4, "999 g"},     {999.6, "1000 g"},  {0.5, "1 g"},
                 {1000, "1 kg"},   {1234, "1.23 kg"},  {1050, "1.05 kg"},    {1500, "1.5 kg"},   {10000, "10 kg"},
                 {12000, "12 kg"}, {12340, "12.3 kg"}, {100000, "100 kg"},   {9999, "10 kg"}};
    for (const auto& c : cases) EXPECT_EQ(GroceryRepository::formatGrams(c.grams), QString::fromUtf8(c.text)) << c.grams;
}

class Groceries : public ::testing::Test {
protected:
    // The clock is shared with the database, so a test that advances it decides the times written
    // into the rows. It is declared before the database because that is constructed with it.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    TempDatabase temp{clock};
    GroceryRepository repo{temp.database()};
    DietPlanRepository plans{temp.database()};
    RecipeRepository recipes{temp.database()};
    const QString profile = newUuid();

    // The category is set by a separate statement, and without one the food is left as it was
    // added, which the tests use for lines that end up under "Other".
    QString food(const QString& name, std::optional<QString> category = std::nullopt) {
        const QString uuid = addFood(temp, name, {});
        if (category) {
            execute(temp, QStringLiteral("UPDATE foods SET category = ? WHERE uuid = ?"), {SqlValue(*category), SqlValue(uuid)});
        }
        return uuid;
    }
    // A plan of `length` days, each with one meal holding `perDay`.
    QString planOf(int length, const QList<std::tuple<std::optional<QString>, std::optional<QString>, double>>& perDay) {
        const QString plan = await(plans.createPlan(QStringLiteral("Lean"), length));
        for (int d = 0; d < length; ++d) {
            const QString meal = await(plans.addMeal(await(plans.addDay(plan)), MealSlot::lunch));
            // An item names either a food or a recipe and leaves the other empty. The grams are
            // what is planned for that one meal.
            for (const auto& [f, r, g] : perDay) await(plans.addItem(meal, f, r, g));
        }
        return plan;
    }
    // EXPECT is used because an ASSERT cannot stand in a function that returns a value. A missing
    // list is recorded as a failure and an empty detail is returned, so the test goes on without
    // reading an empty optional.
    GroceryListDetail detail(const QString& list) {
        const std::optional<GroceryListDetail> d = await(repo.list(list));
        EXPECT_TRUE(d.has_value());
        return d.value_or(GroceryListDetail{});
    }
    // A line without a weight reads as -1, which cannot be mistaken for a real amount.
    QList<std::pair<QString, double>> lines(const QString& list) {
        QList<std::pair<QString, double>> out;
        for (const GroceryListItem& i : detail(list).items) out.append({i.label, i.totalGrams.value_or(-1)});
        return out;
    }
};

TEST_F(Groceries, APlanIsWalkedForTheDaysAskedFor) {
    const QString oats = food(QStringLiteral("Oats"), QStringLiteral("Cereal"));
    const QString plan = planOf(7, {{oats, std::nullopt, 50}});
    // The plan has 7 days of 50 g each. Without a number of days it is walked once, 350 g. Ten
    // days start it over, 500 g, and 1000 days are cut to 364, 18200 g. Zero days still make a
    // list, but one without lines, which the -1 stands for.
    const struct {
        std::optional<int> days;
        double grams;
        const char* name;
    } cases[] = {
        {std::nullopt, 350, "Lean \u2014 7 days"},
        {10, 500, "Lean \u2014 10 days"},
        {1, 50, "Lean \u2014 1 day"},
        {1000, 50 * 364, "Lean \u2014 364 days"},
        {0, -1, "Lean \u2014 0 days"},
    };
    for (const auto& c : cases) {
        const QString list = await(repo.buildFromPlan(plan, profile, c.days));
        const GroceryListDetail d = detail(list);
        EXPECT_EQ(d.list.name, QString::fromUtf8(c.name));
        EXPECT_EQ(d.list.sourcePlanUuid, plan);
        if (c.grams < 0) {
            EXPECT_TRUE(d.items.isEmpty());
            continue;
        }
        ASSERT_EQ(d.items.size(), 1);
        EXPECT_EQ(d.items[0].totalGrams, c.grams);
        EXPECT_EQ(d.items[0].displayQuantity, GroceryRepository::formatGrams(c.grams));
        EXPECT_EQ(d.items[0].foodUuid, oats);
        EXPECT_EQ(d.items[0].category, QStringLiteral("Cereal"));
    }
    // A given name is trimmed, and one that is blank after trimming is replaced by the name made
    // from the plan and the days.
    EXPECT_EQ(detail(await(repo.buildFromPlan(plan, profile, 3, QStringLiteral("  Week 1 ")))).list.name,
              QStringLiteral("Week 1"));
    EXPECT_EQ(detail(await(repo.buildFromPlan(plan, profile, 3, QStringLiteral("   ")))).list.name,
              QString::fromUtf8("Lean \u2014 3 days"));
}

TEST_F(Groceries, RecipesAreBrokenDownIntoTheirIngredients) {
    const QString flour = food(QStringLiteral("Flour"), QStringLiteral("Baking"));
    const QString milk = food(QStringLiteral("Milk"), QStringLiteral("Dairy"));
    const auto recipe = [&](const QString& name, std::optional<double> finished) {
        const QString uuid = await(recipes.createRecipe(name));
        await(recipes.addIngredient(uuid, flour, 300));
        await(recipes.addIngredient(uuid, milk, 300));
        // The finished weight is set just for the cases that have one, so that the recipe without
        // it can be tested too.
        if (finished) await(recipes.updateRecipe(uuid, std::nullopt, *finished));
        return uuid;
    };
    // The recipe holds 300 g of each ingredient and 250 g of it are planned. With a finished
    // weight of 500 g half of each is needed, 150 g. Without one the ingredients' 600 g count,
    // giving 125 g. A weight of 0 cannot be divided by, and the ingredients are then taken once in
    // full.
    const struct {
        std::optional<double> finished;
        double each;
    } cases[] = {{500, 150}, {std::nullopt, 125}, {0, 300}};
    for (const auto& c : cases) {
        const QString plan = planOf(1, {{std::nullopt, recipe(QStringLiteral("Pancakes"), c.finished), 250}});
        const QString list = await(repo.buildFromPlan(plan, profile));
        EXPECT_EQ(lines(list), (QList<std::pair<QString, double>>{{QStringLiteral("Flour"), c.each},
                                                                   {QStringLiteral("Milk"), c.each}}));
    }
    // A recipe without ingredients is one line of its own, planned twice.
    const QString toast = await(recipes.createRecipe(QStringLiteral("Toast")));
    // There is nothing to break down, so the recipe itself has to be bought: 200 g on each of two
    // days are 400 g. The line has no food behind it, and so no category.
    const QString list = await(repo.buildFromPlan(planOf(2, {{std::nullopt, toast, 200}}), profile));
    const GroceryListDetail d = detail(list);
    ASSERT_EQ(d.items.size(), 1);
    EXPECT_EQ(d.items[0].label, QStringLiteral("Toast"));
    EXPECT_EQ(d.items[0].totalGrams, 400.0);
    EXPECT_EQ(d.items[0].foodUuid, std::nullopt);
    EXPECT_EQ(d.items[0].category, std::nullopt);
}

TEST_F(Groceries, ARecipeThatContainsItselfStopsAtEightLevels) {
    const QString salt = food(QStringLiteral("Salt"));
    const QString brine = await(recipes.createRecipe(QStringLiteral("Brine")));
    await(recipes.addIngredient(brine, salt, 10));
    addNestedRecipe(temp, brine, brine, 10, 1);  // finished weight 20 g: each level halves
    // Planning 20 g, the whole recipe, takes 10 g of salt and 10 g of the brine itself. Those 10 g
    // are half the recipe and add 5 g of salt, and so on. Eight levels come to 19.921875 g, and
    // without the limit the walk would never end.
    const QString list = await(repo.buildFromPlan(planOf(1, {{std::nullopt, brine, 20}}), profile));
    // 10 + 5 + 2.5 + ... over eight levels.
    double expected = 0;
    for (int level = 0; level < 8; ++level) expected += 10.0 / (1 << level);
    ASSERT_EQ(detail(list).items.size(), 1);
    EXPECT_DOUBLE_EQ(*detail(list).items[0].totalGrams, expected);
}

TEST_F(Groceries, LinesAreSortedByCategoryThenLabelWithMissingCategoriesAsOther) {
    // The last item names a food that has no row. It still gets a line, labelled "Unknown food",
    // so that what was planned is not silently lost.
    const QString plan = planOf(1, {{food(QStringLiteral("apples"), QStringLiteral("apple")), std::nullopt, 100},
                                    {food(QStringLiteral("Zucchini"), QStringLiteral("Zebra")), std::nullopt, 100},
                                    {food(QStringLiteral("Salt")), std::nullopt, 5},
                                    {food(QStringLiteral("Bread"), QStringLiteral("Bakery")), std::nullopt, 400},
                                    {food(QStringLiteral("Butter"), QStringLiteral("Bakery")), std::nullopt, 50},
                                    {newUuid(), std::nullopt, 30}});
    const QString list = await(repo.buildFromPlan(plan, profile));
    QStringList labels;
    for (const auto& [label, grams] : lines(list)) labels << label;
    // Code-unit order: capitals first; "Other" takes its alphabetical place among the lines.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Bread"), QStringLiteral("Butter"), QStringLiteral("Salt"),
                                   QStringLiteral("Unknown food"), QStringLiteral("Zucchini"), QStringLiteral("apples")}));
    // Grouping differs from the order of the lines in one point: "Other" moves to the end,
    // although its lines stand between Bakery and Zebra.
    QStringList groups;
    for (const auto& [category, items] : detail(list).byCategory()) groups << category;
    EXPECT_EQ(groups, (QStringList{QStringLiteral("Bakery"), QStringLiteral("Zebra"), QStringLiteral("apple"),
                                   QStringLiteral("Other")}));
}

TEST_F(Groceries, AMissingPlanOrOneWithoutDaysIsRefused) {
    // The first plan does not exist. The second does and has a length of 7, but no day was ever
    // added to it, so the stated length alone is not enough.
    const struct {
        QString plan;
        QString message;
    } cases[] = {{newUuid(), GroceryRepository::noPlanMessage},
                 {await(plans.createPlan(QStringLiteral("Empty"), 7)), GroceryRepository::noDaysMessage}};
    for (const auto& c : cases) {
        // The message is compared as well as the type, so the exception is caught by hand.
        // ADD_FAILURE is reached only when nothing was thrown.
        try {
            await(repo.buildFromPlan(c.plan, profile));
            ADD_FAILURE();
        } catch (const StateError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST_F(Groceries, AListMadeByHandIsCheckedOffAndReadAsText) {
    EXPECT_THROW(await(repo.createList(QStringLiteral("  "), profile)), ArgumentError);
    const QString list = await(repo.createList(QStringLiteral(" Weekly shop "), profile));
    EXPECT_THROW(await(repo.addItem(QStringLiteral(" "), list)), ArgumentError);
    // A list without items does not count as complete, although nothing on it is left to check.
    EXPECT_FALSE(detail(list).isComplete());
    const QString oats = await(repo.addItem(QStringLiteral(" Oats "), list));
    const QString salt = await(repo.addItem(QStringLiteral("Salt"), list));
    const QString tea = await(repo.addItem(QStringLiteral("Tea"), list));
    await(repo.removeItem(salt));
    // Tea still holds position 2 at this point, so the new Salt gets 3 and not the position 1 that
    // the removed one had. Removing Tea afterwards does not move it.
    const QString again = await(repo.addItem(QStringLiteral("Salt"), list));
    // An item added by hand has just a label, so the category and the quantity that the text form
    // should show are written directly.
    execute(temp, QStringLiteral("UPDATE grocery_list_items SET category = 'Cereal', display_quantity = '1.5 kg' "
                                 "WHERE uuid = ?"),
            {SqlValue(oats)});
    await(repo.setChecked(again, true));
    await(repo.removeItem(tea));
    GroceryListDetail d = detail(list);
    ASSERT_EQ(d.items.size(), 2);
    EXPECT_EQ(d.items[1].sortOrder, 3);  // one past the highest live position
    EXPECT_EQ(d.remaining(), 1);
    // The text leaves out removed items, puts "Other" last and prints a quantity only where the
    // item has one.
    EXPECT_EQ(await(repo.asText(list)),
              QStringLiteral("Weekly shop\n\nCereal:\n  [ ] Oats  1.5 kg\n\nOther:\n  [x] Salt\n"));
    await(repo.setChecked(oats, true));
    EXPECT_TRUE(detail(list).isComplete());
    await(repo.resetChecks(list));
    EXPECT_EQ(detail(list).remaining(), 2);

    await(repo.deleteList(list));
    EXPECT_EQ(await(repo.list(list)), std::nullopt);
    EXPECT_EQ(await(repo.asText(list)), QString());
    // COUNT(DISTINCT) skips nulls, and the clock stands still in this test, so the items removed
    // earlier and those deleted with the list share one time.
    EXPECT_EQ(test::valueOf(temp, QStringLiteral("SELECT COUNT(DISTINCT deleted_at) FROM grocery_list_items")).toInteger(), 1);
}

TEST_F(Groceries, ListsAreWatchedNewestFirstWithoutTheArchived) {
    QObject context;
    QList<QStringList> live;
    QList<QStringList> all;
    const auto names = [](const QList<GroceryList>& lists) {
        QStringList n;
        for (const GroceryList& l : lists) n << l.name;
        return n;
    };
    // Both listeners record each list they are sent. How many deliveries there are depends on
    // timing, so the checks below look at the last one.
    auto a = repo.watchLists(profile).listen(&context, [&](const QList<GroceryList>& l) { live.append(names(l)); });
    auto b = repo.watchLists(profile, true).listen(&context, [&](const QList<GroceryList>& l) { all.append(names(l)); });
    const QString first = await(repo.createList(QStringLiteral("First"), profile));
    // Without this step both lists could carry the same creation time, and newest first would not
    // settle their order.
    clock->advance(std::chrono::seconds(1));
    await(repo.createList(QStringLiteral("Second"), profile));
    await(repo.createList(QStringLiteral("Someone else's"), newUuid()));
    await(repo.setArchived(first));
    // Deliveries arrive later than the writes that cause them, so the test waits for the final
    // state. "First" is archived and the third list belongs to another profile, which leaves
    // "Second".
    ASSERT_TRUE(waitUntil([&] { return !live.isEmpty() && live.last() == QStringList{QStringLiteral("Second")}; }));
    ASSERT_TRUE(waitUntil([&] { return !all.isEmpty() && all.last().size() == 2; }));
    EXPECT_EQ(all.last(), (QStringList{QStringLiteral("Second"), QStringLiteral("First")}));
    EXPECT_TRUE(await(repo.list(first)).has_value());  // archived lists stay readable
}

}  // namespace
}  // namespace tvl
