/*
 * Checks the food diary kept by NutritionRepository against a temporary database, with a clock set
 * by hand. Entries are logged as foods, typed figures, recipes or planned meal items, then read
 * back as a DiaryDay that lists them with nutrients and totals, or as raw rows where the stored
 * values matter. An entry keeps its weight and a reference to its food or recipe, and the
 * nutrients are worked out when the day is read, so later changes to a recipe show up in days
 * already logged. Refused calls are also checked for the rows they must not leave behind.
 */
#include "data/database/tvl_database.h"
#include "data/food_library/library_food_id.h"
#include "data/repositories/nutrition/diet_plan_repository.h"
#include "data/repositories/nutrition/nutrition_repository.h"
#include "data/repositories/nutrition/recipe_repository.h"
#include "library_fixture.h"
#include "own_foods.h"
#include "platform/errors.h"
#include "support/local_time.h"
#include "support/temp_database.h"

#include <QObject>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::addFood;
using test::addServing;
using test::await;
using test::execute;
using test::localTime;
using test::TempDatabase;
using test::valueOf;
using test::waitUntil;

const QString entryKcal = nutrient::energyKcal;
const QString entryProtein = nutrient::protein;

// Expects `future` to fail with an argument error carrying `message`.
template <class T>
void expectRefused(QFuture<T> future, const QString& message) {
    // Awaiting a failed future throws its exception here. Only ArgumentError is caught, so an
    // error of another type escapes and fails the calling test instead of passing as a refusal.
    try {
        await(future);
        ADD_FAILURE() << "accepted; expected " << message.toStdString();
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.message(), message);
    }
}

TEST(DayKey, EveryTimeOfALocalDayKeysToItsMidnight) {
    const struct {
        QDate day;
        // The distance from this day's midnight to the next one. A day key found by adding 24
        // hours would miss the following midnight by an hour on both days when the clocks change.
        qint64 hoursToNextKey;
    } cases[] = {
        {QDate(2026, 3, 14), 24},
        {QDate(2026, 3, 29), 23},   // the clocks go forward
        {QDate(2026, 10, 25), 25},  // and back
    };
    for (const auto& c : cases) {
        const qint64 key = NutritionRepository::dayKey(localTime(c.day.year(), c.day.month(), c.day.day()));
        // The day's last millisecond and its noon must give the same key as its first moment. Noon
        // matters on the days of the clock change, when it is not 12 hours after midnight.
        EXPECT_EQ(NutritionRepository::dayKey(localTime(c.day.year(), c.day.month(), c.day.day(), 23, 59, 59, 999)), key);
        EXPECT_EQ(NutritionRepository::dayKey(localTime(c.day.year(), c.day.month(), c.day.day(), 12)), key);
        const QDate next = c.day.addDays(1);
        // Keys are milliseconds since the epoch, and an hour has 3600000 of them. The 23-hour day
        // therefore gives a difference of 82800000.
        EXPECT_EQ(NutritionRepository::dayKey(localTime(next.year(), next.month(), next.day())) - key,
                  c.hoursToNextKey * 3600000)
            << c.day.toString(Qt::ISODate).toStdString();
    }
    // A UTC time keys to its UTC calendar day.
    const QDateTime utc(QDate(2026, 3, 14), QTime(23, 30), Qt::UTC);  // already the 15th in Berlin
    // The calendar date is taken as the QDateTime states it, without converting to local time
    // first. The key is then the local midnight of that date, here the 14th, although the same
    // instant falls on the 15th in Berlin.
    EXPECT_EQ(NutritionRepository::dayKey(utc), localTime(2026, 3, 14).toMSecsSinceEpoch());
}

// Gives each test its own database, clock and profile identifier. Members are initialised in the
// order they are declared, so the clock has to come before the database that takes it, and the
// database before the repositories built on it.
class Diary : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(localTime(2026, 3, 14, 12, 0).toMSecsSinceEpoch());
    TempDatabase temp{clock};
    NutritionRepository repo{temp.database()};
    RecipeRepository recipes{temp.database()};
    const QString profile = newUuid();
    const QDateTime today = localTime(2026, 3, 14, 12, 0);

    // Logs a weight without a serving at quantity 1. The weight is stored as given, so tests can
    // work out nutrients directly from it.
    FoodLogItem logGrams(const QString& food, double grams, MealSlot slot = MealSlot::lunch) {
        return await(repo.logFood(profile, today, slot, food, std::nullopt, 1, grams));
    }
    // Carbohydrate and fat are left out; tests that need them call the repository directly.
    FoodLogItem quick(std::optional<double> energy, std::optional<double> p = std::nullopt,
                      QString label = QStringLiteral("Snack bar")) {
        return await(repo.logQuickMacros(profile, today, MealSlot::snack, label, energy, p, std::nullopt, std::nullopt));
    }
    // Reads the stored row itself rather than the diary's view of it, so a test can see the
    // quantity, weight and typed figures exactly as an update left them.
    FoodLogItem item(const QString& uuid) {
        const TvlDatabase* db = &temp.db();
        return await(temp.db().run(
            [db, uuid](Connection& c) { return c.select(db->foodLogItems()).where(db->foodLogItems().uuid.equals(uuid)).getSingle(); }));
    }
    // Counts the whole table without a filter, across all days and profiles. The table name is
    // pasted into the SQL, so only fixed names belong here.
    qint64 rows(const QString& table) {
        return valueOf(temp, QStringLiteral("SELECT COUNT(*) FROM ") + table).toInteger();
    }
};

TEST_F(Diary, ADayWithoutALogIsEmptyButCarriesTheTarget) {
    await(repo.setGoal(profile, 2200, 150, 250, 70));
    const DiaryDay day = await(repo.day(profile, today));
    EXPECT_EQ(day.date, today);
    EXPECT_TRUE(day.items.isEmpty());
    EXPECT_TRUE(day.totals.isEmpty());
    EXPECT_EQ(day.energyKcal(), 0.0);
    ASSERT_TRUE(day.goal);
    EXPECT_EQ(day.goal->energyKcal, 2200.0);
    // Reading a day must not create its log. The row comes into being with the first entry
    // written.
    EXPECT_EQ(rows(QStringLiteral("food_logs")), 0);
}

TEST_F(Diary, EachKindOfEntryBringsItsNutrients) {
    const QString apple =
        addFood(temp, QStringLiteral("Apple"), {{entryKcal, 52}, {entryProtein, 0.3}, {QStringLiteral("fibre"), 2.4}});
    // The last argument gives the weight the figures stand for, here a 50 g bar rather than 100 g.
    // Logging 25 g of it therefore counts half: 90 kcal and 10 g of protein.
    const QString bar =
        addFood(temp, QStringLiteral("Protein bar"), {{entryKcal, 180}, {entryProtein, 20}}, 50);  // per bar
    const QString cup = addServing(temp, apple, QStringLiteral("1 medium"), 182);
    const QString soup = await(recipes.createRecipe(QStringLiteral("Tomato soup")));
    const QString tomato = addFood(temp, QStringLiteral("Tomato"), {{entryKcal, 20}});
    await(recipes.addIngredient(soup, tomato, 400));
    // Two servings out of 400 g make 200 g each, so the 1.5 servings logged below weigh 300 g. At
    // 20 kcal per 100 g of tomato that comes to 60 kcal.
    await(recipes.updateRecipe(soup, 2.0, std::nullopt));

    const FoodLogItem a = logGrams(apple, 150, MealSlot::breakfast);
    const FoodLogItem b = logGrams(bar, 25, MealSlot::snack);
    const FoodLogItem q = quick(310);
    const FoodLogItem r = await(repo.logRecipe(profile, today, MealSlot::dinner, soup, 1.5));
    const FoodLogItem lost = logGrams(newUuid(), 80, MealSlot::dinner);  // its food row is missing
    // No weight is given, so it comes from the serving: 1 × 182 g.
    const FoodLogItem served = await(repo.logFood(profile, today, MealSlot::breakfast, apple, cup, 1));

    const DiaryDay day = await(repo.day(profile, today));
    ASSERT_EQ(day.items.size(), 6);
    // Listed in the order of logging, which is also the order of the day, whatever slot an entry
    // belongs to. An empty figure means unknown and has to stay distinct from zero.
    const struct {
        QString uuid;
        QString name;
        double grams;
        std::optional<double> energy;
        std::optional<double> protein;
    } expected[] = {
        {a.uuid, QStringLiteral("Apple"), 150, 52 * 150 / 100.0, 0.3 * 150 / 100.0},
        {b.uuid, QStringLiteral("Protein bar"), 25, 90, 10},  // half a 50 g bar
        {q.uuid, QStringLiteral("Snack bar"), 0, 310, std::nullopt},
        {r.uuid, QStringLiteral("Tomato soup"), 300, 60, std::nullopt},
        {lost.uuid, NutritionRepository::unknownFoodName, 80, std::nullopt, std::nullopt},
        {served.uuid, QStringLiteral("Apple"), 182, 52 * 182 / 100.0, 0.3 * 182 / 100.0},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(expected[i].name.toStdString());
        EXPECT_EQ(day.items[i].item.uuid, expected[i].uuid);
        EXPECT_EQ(day.items[i].name, expected[i].name);
        EXPECT_EQ(day.items[i].grams, expected[i].grams);
        EXPECT_EQ(day.items[i].energyKcal(), expected[i].energy);
        EXPECT_EQ(day.items[i].proteinG(), expected[i].protein);
    }
    EXPECT_EQ(day.items[5].servingLabel, QStringLiteral("1 medium"));
    EXPECT_EQ(day.items[0].servingLabel, std::nullopt);
    // The entry whose food is missing adds nothing, and the other five are summed: 78 + 90 + 310 +
    // 60 + 94.64.
    EXPECT_DOUBLE_EQ(day.energyKcal(), 78 + 90 + 310 + 60 + 52 * 1.82);
    EXPECT_DOUBLE_EQ(day.proteinG(), 0.45 + 10 + 0.3 * 1.82);
    // A day's total starts from zero, so a nutrient no entry knows about reads 0 here, although a
    // single entry would report it as empty.
    EXPECT_EQ(day.carbG(), 0.0);
    // Totals cover whatever nutrient keys the foods carry, not just the four main figures. Only
    // the two apple entries, 150 g and 182 g, contribute here.
    EXPECT_DOUBLE_EQ(day.totals.value(QStringLiteral("fibre")), 2.4 * 1.5 + 2.4 * 1.82);

    QStringList breakfast;
    for (const DiaryItem& i : day.forSlot(MealSlot::breakfast)) breakfast << i.item.uuid;
    EXPECT_EQ(breakfast, (QStringList{a.uuid, served.uuid}));
    EXPECT_TRUE(day.forSlot(MealSlot::preWorkout).isEmpty());

    // A deleted recipe leaves its entry listed under the unknown name, without nutrients.
    await(recipes.deleteRecipe(soup));
    const DiaryDay after = await(repo.day(profile, today));
    // Position 3 is the soup. The entry stores a reference to the recipe and no copy of its name
    // or nutrients, so both are lost with the recipe while the entry itself stays.
    EXPECT_EQ(after.items[3].name, NutritionRepository::unknownFoodName);
    EXPECT_TRUE(after.items[3].nutrients.isEmpty());
}

TEST_F(Diary, EntriesLandOnTheLocalDayAcrossTheClockChange) {
    const QString oats = addFood(temp, QStringLiteral("Oats"), {{entryKcal, 370}});
    // Each weight is double the one before, so every combination of meals has a sum of its own,
    // and an entry filed under the wrong day changes the total.
    const struct {
        QDateTime at;
        double grams;
    } meals[] = {
        {localTime(2026, 10, 24, 23, 30), 10},
        {localTime(2026, 10, 25, 0, 10), 20},
        {localTime(2026, 10, 25, 23, 50), 40},  // the 25-hour day's last hour
        {localTime(2026, 10, 26, 0, 5), 80},
    };
    for (const auto& m : meals) {
        await(repo.logFood(profile, m.at, MealSlot::other, oats, std::nullopt, 1, m.grams));
    }
    EXPECT_DOUBLE_EQ(await(repo.day(profile, localTime(2026, 10, 24, 8))).energyKcal(), 37);
    // The 20 g and 40 g meals belong here: at 3.7 kcal per gram that is 74 + 148. The day is asked
    // for at 8 o'clock, which must find entries logged at its very edges.
    EXPECT_DOUBLE_EQ(await(repo.day(profile, localTime(2026, 10, 25, 8))).energyKcal(), 74 + 148);
    EXPECT_DOUBLE_EQ(await(repo.day(profile, localTime(2026, 10, 26, 8))).energyKcal(), 296);
    // Four entries but three logs, because the two meals of the 25th share one.
    EXPECT_EQ(rows(QStringLiteral("food_logs")), 3);
}

TEST_F(Diary, AFoodIsLoggedByServingOrByWeight) {
    const QString bread = addFood(temp, QStringLiteral("Bread"), {{entryKcal, 250}});
    const QString slice = addServing(temp, bread, QStringLiteral("1 slice"), 30);
    const FoodLogItem bySlice = await(repo.logFood(profile, today, MealSlot::breakfast, bread, slice, 2));
    EXPECT_EQ(bySlice.quantity, 2.0);
    EXPECT_EQ(bySlice.gramsResolved, 60.0);
    EXPECT_EQ(bySlice.servingUuid, slice);
    EXPECT_EQ(bySlice.slot, MealSlot::breakfast);
    EXPECT_EQ(bySlice.loggedAt, clock->nowMs());

    // A weight given by the caller is the total for the entry and is not multiplied by the
    // quantity: 150 g stays 150 g at quantity 3.
    const FoodLogItem byWeight = await(repo.logFood(profile, today, MealSlot::lunch, bread, std::nullopt, 3, 150.0));
    EXPECT_EQ(byWeight.gramsResolved, 150.0);
    EXPECT_EQ(byWeight.quantity, 3.0);
    EXPECT_EQ(byWeight.servingUuid, std::nullopt);
    // With both given, the weight wins over the serving's 2 × 30 = 60 g, yet the serving is still
    // recorded with the entry.
    const FoodLogItem both = await(repo.logFood(profile, today, MealSlot::lunch, bread, slice, 2, 45.0));
    EXPECT_EQ(both.gramsResolved, 45.0);
    EXPECT_EQ(both.servingUuid, slice);

    // With neither serving nor weight there is nothing to work out the grams from, so the call is
    // refused instead of logging zero.
    expectRefused(repo.logFood(profile, today, MealSlot::lunch, bread, std::nullopt, 1), NutritionRepository::needsWeightMessage);
    const QString unknown = newUuid();
    expectRefused(repo.logFood(profile, today, MealSlot::lunch, bread, unknown, 1), QStringLiteral("No serving with uuid ") + unknown);
    // Only the three accepted entries are stored; the two refused calls left no row.
    EXPECT_EQ(rows(QStringLiteral("food_log_items")), 3);
}

TEST_F(Diary, ANewEntryGoesOnePastTheHighestPosition) {
    const QString food = addFood(temp, QStringLiteral("Rice"), {{entryKcal, 130}});
    const FoodLogItem first = logGrams(food, 100, MealSlot::breakfast);
    const FoodLogItem second = logGrams(food, 100, MealSlot::dinner);
    const FoodLogItem third = quick(100);
    await(repo.deleteItem(second.uuid));
    await(repo.deleteItem(second.uuid));  // twice is no error
    // The remaining positions are 0 and 2, so the next one is 3. Counting the rows instead would
    // give 2 and collide with the quick entry. Positions run through the whole day and do not
    // restart for each slot.
    const FoodLogItem fourth = logGrams(food, 100, MealSlot::lunch);
    EXPECT_EQ(first.sortOrder, 0);
    EXPECT_EQ(third.sortOrder, 2);
    EXPECT_EQ(fourth.sortOrder, 3);
    // Four were logged and one deleted, so deleting takes the row out of the table and does not
    // just mark it.
    EXPECT_EQ(rows(QStringLiteral("food_log_items")), 3);
    EXPECT_EQ(rows(QStringLiteral("food_logs")), 1);
}

TEST_F(Diary, QuickEntriesNeedOneFigure) {
    // A label of spaces counts as blank and is replaced by the default one. Protein alone is
    // enough to make the entry valid.
    const FoodLogItem blank = quick(std::nullopt, 12.0, QStringLiteral("   "));
    EXPECT_EQ(blank.adHocLabel, NutritionRepository::quickEntryLabel);
    EXPECT_EQ(blank.adHocProteinG, 12.0);
    EXPECT_EQ(blank.adHocKcal, std::nullopt);
    EXPECT_EQ(blank.gramsResolved, 0.0);
    EXPECT_EQ(blank.quantity, 1.0);
    const FoodLogItem fatOnly =
        await(repo.logQuickMacros(profile, today, MealSlot::snack, QStringLiteral(" Nuts "), std::nullopt, std::nullopt, std::nullopt, 9.0));
    EXPECT_EQ(fatOnly.adHocLabel, QStringLiteral("Nuts"));

    // Today already has a log from the entries above. A day without one is needed to show that the
    // refusal comes before the log is created.
    const QDateTime tomorrow = today.addDays(1);
    expectRefused(repo.logQuickMacros(profile, tomorrow, MealSlot::snack, QStringLiteral("x"), std::nullopt, std::nullopt,
                                      std::nullopt, std::nullopt),
                  NutritionRepository::quickEntryMessage);
    EXPECT_EQ(rows(QStringLiteral("food_logs")), 1);  // no log was made for tomorrow
    expectRefused(repo.updateQuickMacros(blank.uuid, QString(), std::nullopt, std::nullopt, std::nullopt, std::nullopt),
                  NutritionRepository::quickEntryMessage);

    const DiaryDay day = await(repo.day(profile, today));
    // The missing energy stays empty on the entry itself, while the day's total counts it as
    // nothing and reads 0.
    EXPECT_EQ(day.items[0].energyKcal(), std::nullopt);
    EXPECT_EQ(day.items[0].proteinG(), 12.0);
    EXPECT_EQ(day.energyKcal(), 0.0);
}

TEST_F(Diary, EditingAQuickEntryReplacesItsFiguresAtQuantityOne) {
    const FoodLogItem q = quick(200, 5.0);
    // Doubles the stored figures to 400 kcal and 10 g of protein, so the edit below starts from an
    // entry whose quantity is not 1.
    await(repo.updateQuantity(q.uuid, 2));
    // The edit replaces all four figures, so a value left out clears the old one instead of
    // keeping it. A blank label is the exception and leaves the current label in place. The
    // quantity goes back to 1 because the new figures describe the whole entry, and a later change
    // of quantity scales from there.
    await(repo.updateQuickMacros(q.uuid, QStringLiteral("  "), 350, std::nullopt, 40, std::nullopt));
    const FoodLogItem edited = item(q.uuid);
    EXPECT_EQ(edited.adHocLabel, QStringLiteral("Snack bar"));
    EXPECT_EQ(edited.quantity, 1.0);
    EXPECT_EQ(edited.adHocKcal, 350.0);
    EXPECT_EQ(edited.adHocProteinG, std::nullopt);
    EXPECT_EQ(edited.adHocCarbG, 40.0);
    await(repo.updateQuickMacros(q.uuid, QStringLiteral(" Muesli bar "), 100, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(item(q.uuid).adHocLabel, QStringLiteral("Muesli bar"));
}

TEST_F(Diary, AQuantityScalesTheWeightAndTheTypedFigures) {
    const QString food = addFood(temp, QStringLiteral("Yoghurt"), {{entryKcal, 60}});
    const QString pot = addServing(temp, food, QStringLiteral("1 pot"), 40);
    const struct {
        const char* what;
        // A function, so that the row is logged when its case runs and not while the table is
        // being built.
        std::function<FoodLogItem()> log;
        double storedQuantity;  // written straight into the row before scaling
        double quantity;
        double grams;
        std::optional<double> energy;
    } cases[] = {
        {"one serving to three", [&] { return await(repo.logFood(profile, today, MealSlot::snack, food, pot, 1)); }, 1, 3, 120,
         std::nullopt},
        {"a quick entry", [&] { return quick(200); }, 1, 1.5, 0, 300},
        {"a stored quantity of zero counts as one", [&] { return quick(200); }, 0, 2, 0, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FoodLogItem row = c.log();
        // The stored quantity is set with SQL because updateQuantity refuses zero, so the third
        // case could not be arranged through the repository.
        execute(temp, QStringLiteral("UPDATE food_log_items SET quantity = ? WHERE uuid = ?"),
                {SqlValue(c.storedQuantity), SqlValue(row.uuid)});
        await(repo.updateQuantity(row.uuid, c.quantity));
        const FoodLogItem scaled = item(row.uuid);
        EXPECT_EQ(scaled.quantity, c.quantity);
        EXPECT_EQ(scaled.gramsResolved, c.grams);
        EXPECT_EQ(scaled.adHocKcal, c.energy);
        EXPECT_EQ(scaled.adHocProteinG, std::nullopt);
    }
    const FoodLogItem any = quick(100);
    for (const double bad : {0.0, -1.0}) {
        expectRefused(repo.updateQuantity(any.uuid, bad), NutritionRepository::quantityMessage);
        expectRefused(repo.updateGrams(any.uuid, bad), NutritionRepository::weightMessage);
    }
    // An entry that does not exist is reported as a StateError, apart from the ArgumentError for a
    // bad number. Deleting a missing entry, by contrast, passes quietly.
    EXPECT_THROW(await(repo.updateQuantity(newUuid(), 2)), StateError);
    // Setting the weight leaves the quantity alone, while setting the quantity rescales the
    // weight.
    await(repo.updateGrams(any.uuid, 75));
    EXPECT_EQ(item(any.uuid).gramsResolved, 75.0);
    EXPECT_EQ(item(any.uuid).quantity, 1.0);
}

TEST_F(Diary, ARecipeIsLoggedByWeightOrAsItsTypedFigures) {
    // Without ingredients or typed figures a portion has no weight, so the recipe cannot be
    // logged. The refusal comes before the day's log is created.
    const QString empty = await(recipes.createRecipe(QStringLiteral("Nothing yet")));
    expectRefused(repo.logRecipe(profile, today, MealSlot::lunch, empty, 1), NutritionRepository::portionWeightMessage);
    EXPECT_EQ(rows(QStringLiteral("food_logs")), 0);
    expectRefused(repo.logRecipe(profile, today, MealSlot::lunch, newUuid(), 1), NutritionRepository::noRecipeMessage);

    const QString typed = await(recipes.createRecipe(QStringLiteral("Grandma's stew")));
    execute(temp, QStringLiteral("UPDATE recipes SET typed_kcal = 250, typed_protein_g = 10 WHERE uuid = ?"), {SqlValue(typed)});
    // A recipe with typed figures is stored as a quick entry: 2 × 250 = 500 kcal and 2 × 10 = 20 g
    // of protein, already multiplied, at quantity 1. It keeps no reference to the recipe, so later
    // changes to the recipe do not reach it.
    const FoodLogItem asQuick = await(repo.logRecipe(profile, today, MealSlot::dinner, typed, 2));
    EXPECT_EQ(asQuick.adHocLabel, QStringLiteral("Grandma's stew"));
    EXPECT_EQ(asQuick.adHocKcal, 500.0);
    EXPECT_EQ(asQuick.adHocProteinG, 20.0);
    EXPECT_EQ(asQuick.adHocCarbG, std::nullopt);
    EXPECT_EQ(asQuick.recipeUuid, std::nullopt);
    EXPECT_EQ(asQuick.gramsResolved, 0.0);
    EXPECT_EQ(asQuick.quantity, 1.0);

    const QString cooked = await(recipes.createRecipe(QStringLiteral("Chili")));
    await(recipes.addIngredient(cooked, addFood(temp, QStringLiteral("Beans"), {{entryKcal, 100}}), 800));
    // Four servings out of 800 g make 200 g each, so 1.5 of them weigh 300 g. Unlike the typed
    // recipe, this entry keeps its reference and its quantity.
    await(recipes.updateRecipe(cooked, 4.0, std::nullopt));
    const FoodLogItem portion = await(repo.logRecipe(profile, today, MealSlot::dinner, cooked, 1.5));
    EXPECT_EQ(portion.recipeUuid, cooked);
    EXPECT_EQ(portion.quantity, 1.5);
    EXPECT_EQ(portion.gramsResolved, 300.0);
}

TEST_F(Diary, OnlyAQuickEntryCanBeSavedAsARecipe) {
    const QString food = addFood(temp, QStringLiteral("Pear"), {{entryKcal, 57}});
    // An entry logged from a food, like an unknown identifier, gives an empty result rather than
    // an error, and no recipe is created.
    EXPECT_EQ(await(repo.saveQuickEntryAsRecipe(logGrams(food, 100).uuid)), std::nullopt);
    EXPECT_EQ(await(repo.saveQuickEntryAsRecipe(newUuid())), std::nullopt);
    EXPECT_EQ(rows(QStringLiteral("recipes")), 0);

    const FoodLogItem q = quick(420, 30.0, QStringLiteral("Canteen lunch"));
    const std::optional<QString> saved = await(repo.saveQuickEntryAsRecipe(q.uuid));
    ASSERT_TRUE(saved);
    const std::optional<RecipeDetail> d = await(recipes.detail(*saved));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->recipe.name, QStringLiteral("Canteen lunch"));
    EXPECT_EQ(d->recipe.description, NutritionRepository::savedQuickEntryDescription);
    // The new recipe has no ingredients. It carries the entry's figures as typed ones per serving,
    // and the missing carbohydrate stays empty instead of turning into zero.
    EXPECT_TRUE(d->hasTypedFigures());
    EXPECT_EQ(d->energyKcalPerServing(), 420.0);
    EXPECT_EQ(d->proteinGPerServing(), 30.0);
    EXPECT_EQ(d->carbGPerServing(), std::nullopt);
    EXPECT_EQ(item(q.uuid), q);  // the entry is left as it was
}

TEST_F(Diary, AWatchedDayFollowsEntriesFoodsTargetsAndRecipes) {
    const QString food = addFood(temp, QStringLiteral("Milk"), {{entryKcal, 64}});
    QObject context;
    QList<DiaryDay> seen;
    auto sub = repo.watchDay(profile, today).listen(&context, [&](const DiaryDay& d) { seen.append(d); });
    // Waits for the first value before anything is changed. The later conditions call seen.last(),
    // which needs a list that is not empty.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    const FoodLogItem milk = logGrams(food, 200);
    // Each write is followed by a wait for the total it must lead to, so a change that failed to
    // trigger an update shows up at its own step. Here 200 g at 64 kcal per 100 g give 128.
    ASSERT_TRUE(waitUntil([&] { return seen.last().energyKcal() == 128; }));
    await(repo.updateGrams(milk.uuid, 100));
    ASSERT_TRUE(waitUntil([&] { return seen.last().energyKcal() == 64; }));
    await(repo.setGoal(profile, 1800, std::nullopt, std::nullopt, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return seen.last().goal.has_value(); }));
    const QString stew = await(recipes.createRecipe(QStringLiteral("Stew")));
    await(recipes.addIngredient(stew, food, 100));
    // The entry is 100 g of stew made of milk alone, which adds 64 kcal to the 64 of the milk
    // entry.
    await(repo.logRecipe(profile, today, MealSlot::dinner, stew, 1));
    ASSERT_TRUE(waitUntil([&] { return seen.last().energyKcal() == 128; }));
    await(recipes.addIngredient(stew, food, 100));  // twice the milk, still 64 kcal per 100 g
    await(recipes.updateRecipe(stew, std::nullopt, 100.0));  // cooked down to half its weight
    // The stew now holds 200 g of milk cooked down to 100 g, so it has 128 kcal per 100 g. The
    // logged entry still weighs 100 g and rises from 64 to 128 kcal. There is no wait after the
    // added ingredient alone, because it leaves the total unchanged.
    ASSERT_TRUE(waitUntil([&] { return seen.last().energyKcal() == 64 + 128; }));
    await(repo.deleteItem(milk.uuid));
    ASSERT_TRUE(waitUntil([&] { return seen.last().items.size() == 1; }));
}

TEST_F(Diary, ServingChoicesComeFromTheFoodOrTheAttachedLibrary) {
    const QString own = addFood(temp, QStringLiteral("Cheese"), {{entryKcal, 400}});
    // The last two arguments are the default mark and the position. The default serving is listed
    // first although its position, 2, is the highest; the others follow by position.
    addServing(temp, own, QStringLiteral("1 slice"), 20, false, 0);
    addServing(temp, own, QStringLiteral("1 cube"), 10, false, 1);
    addServing(temp, own, QStringLiteral("1 portion"), 30, true, 2);
    QStringList labels;
    for (const ServingOption& s : await(repo.servingsFor(own))) labels << s.label;
    EXPECT_EQ(labels, (QStringList{QStringLiteral("1 portion"), QStringLiteral("1 slice"), QStringLiteral("1 cube")}));
    EXPECT_TRUE(await(repo.servingsFor(addFood(temp, QStringLiteral("Plain"), {}))).isEmpty());
    EXPECT_TRUE(await(repo.servingsFor(LibraryFoodId::uuidOf(101))).isEmpty());  // no library here

    test::LibraryFixture library{{{101, QStringLiteral("Oat flakes"), 370, 13, 60, 7,
                                   {{QStringLiteral("1 cup"), 81, false, 2}, {QStringLiteral("1 tbsp"), 5, true, 1}}}}};
    TempDatabase withLibrary{library.path(), clock};
    NutritionRepository r{withLibrary.database()};
    const QString oats = LibraryFoodId::uuidOf(101);
    const QList<ServingOption> before = await(r.servingsFor(oats));
    ASSERT_EQ(before.size(), 2);
    EXPECT_EQ(before[0].label, QStringLiteral("1 tbsp"));
    EXPECT_TRUE(before[0].isDefault);
    EXPECT_EQ(before[1].grams, 81.0);
    // Logging by a library serving copies the food, and the serving keeps its identifier.
    const FoodLogItem logged = await(r.logFood(profile, today, MealSlot::breakfast, oats, before[1].uuid, 2));
    EXPECT_EQ(logged.gramsResolved, 162.0);
    // The food now has a copy among the user's own foods. Equal lists before and after mean that a
    // serving chosen earlier can still be used by its identifier.
    EXPECT_EQ(await(r.servingsFor(oats)), before);
    const DiaryDay day = await(r.day(profile, today));
    EXPECT_EQ(day.items[0].name, QStringLiteral("Oat flakes"));
    EXPECT_EQ(day.items[0].servingLabel, QStringLiteral("1 cup"));
    EXPECT_DOUBLE_EQ(day.energyKcal(), 370 * 1.62);
}

TEST_F(Diary, ALibraryFoodLoggedWhileDetachedResolvesOnceCopied) {
    test::LibraryFixture library{{{202, QStringLiteral("Buckwheat"), 343, 13, 72, 3.4}}};
    const QString buckwheat = LibraryFoodId::uuidOf(202);
    // The entry is accepted although no food with this identifier can be found. It keeps
    // identifier and weight, and that is what lets it resolve later.
    logGrams(buckwheat, 50);  // this database has no library
    EXPECT_EQ(await(repo.day(profile, today)).items[0].name, NutritionRepository::unknownFoodName);
    temp.reopen(library.path());
    // The fixture's repository was built on the database as it was before reopening, so a new one
    // is built on the reopened database.
    NutritionRepository attached{temp.database()};
    // Logging copies the food under the same identifier. The earlier 50 g entry finds that copy
    // and counts together with these 100 g, so the day has 150 g at 343 kcal per 100 g.
    await(attached.logFood(profile, today, MealSlot::dinner, buckwheat, std::nullopt, 1, 100.0));
    const DiaryDay day = await(attached.day(profile, today));
    ASSERT_EQ(day.items.size(), 2);
    EXPECT_EQ(day.items[0].name, QStringLiteral("Buckwheat"));
    EXPECT_DOUBLE_EQ(day.energyKcal(), 343 * 1.5);
}

// Adds a plan with one day and a food to the diary fixture. The initialisers write to the database
// in order of declaration, after the Diary part is complete, so the plan must stay ahead of the
// day that belongs to it.
class PlannedMeals : public Diary {
protected:
    DietPlanRepository plans{temp.database()};
    QString plan = await(plans.createPlan(QStringLiteral("Plan"), 7));
    QString day = await(plans.addDay(plan));
    QString food = addFood(temp, QStringLiteral("Oats"), {{entryKcal, 370}});

    PlanAdherence adherence() { return await(repo.plannedVersusActual(profile, today, day)); }
    // An item row naming neither a food nor a recipe, which only other writers make.
    QString emptyItem(const QString& meal) {
        const QString uuid = newUuid();
        execute(temp, QStringLiteral("INSERT INTO planned_meal_items (uuid, created_at, updated_at, planned_meal_uuid, "
                                     "quantity, grams_resolved, sort_order) VALUES (?, 1, 1, ?, 1, 0, 9)"),
                {SqlValue(uuid), SqlValue(meal)});
        return uuid;
    }
};

TEST_F(PlannedMeals, AnItemIsLoggedInItsMealsSlotAndPointsBackAtIt) {
    const QString meal = await(plans.addMeal(day, MealSlot::breakfast));
    // The 60 g are the item's whole weight and are not multiplied by the quantity of 1.5. The
    // entry therefore comes to 370 × 0.6 = 222 kcal.
    const QString item = await(plans.addItem(meal, food, std::nullopt, 60, 1.5));
    EXPECT_TRUE(await(repo.applyPlannedItem(profile, today, item)));
    const DiaryDay diary = await(repo.day(profile, today));
    ASSERT_EQ(diary.items.size(), 1);
    const FoodLogItem& e = diary.items[0].item;
    EXPECT_EQ(e.slot, MealSlot::breakfast);
    EXPECT_EQ(e.foodUuid, food);
    EXPECT_EQ(e.quantity, 1.5);
    EXPECT_EQ(e.gramsResolved, 60.0);
    EXPECT_EQ(e.plannedMealItemUuid, item);
    EXPECT_EQ(e.loggedAt, clock->nowMs());
    EXPECT_DOUBLE_EQ(diary.energyKcal(), 222);

    // A meal row that is gone leaves the item in "other".
    const QString orphan = await(plans.addItem(newUuid(), food, std::nullopt, 10));
    EXPECT_TRUE(await(repo.applyPlannedItem(profile, today, orphan)));
    EXPECT_EQ(await(repo.day(profile, today)).items[1].item.slot, MealSlot::other);
}

TEST_F(PlannedMeals, NothingToLogWritesNothing) {
    const QString meal = await(plans.addMeal(day, MealSlot::lunch));
    const QString removed = await(plans.addItem(meal, food, std::nullopt, 60));
    await(plans.removeItem(removed));
    // A removed item, one with neither food nor recipe, and an unknown identifier all give false,
    // and none of them may create the day's log.
    EXPECT_FALSE(await(repo.applyPlannedItem(profile, today, removed)));
    EXPECT_FALSE(await(repo.applyPlannedItem(profile, today, emptyItem(meal))));
    EXPECT_FALSE(await(repo.applyPlannedItem(profile, today, newUuid())));
    EXPECT_EQ(rows(QStringLiteral("food_logs")), 0);

    // This day is left without any item once its only meal is removed, so applying it does not
    // even create a log. The fixture's own day still holds the empty item, and applying that one
    // does.
    const QString otherDay = await(plans.addDay(plan));
    const QString gone = await(plans.addMeal(otherDay, MealSlot::dinner));
    await(plans.addItem(gone, food, std::nullopt, 60));
    await(plans.removeMeal(gone));
    EXPECT_EQ(await(repo.applyPlannedDay(profile, today, otherDay)), 0);
    EXPECT_EQ(rows(QStringLiteral("food_logs")), 0);
    // Only an item with nothing to log: the day's log is made, nothing is logged.
    EXPECT_EQ(await(repo.applyPlannedDay(profile, today, day)), 0);
    EXPECT_EQ(rows(QStringLiteral("food_logs")), 1);
    EXPECT_EQ(rows(QStringLiteral("food_log_items")), 0);
}

TEST_F(PlannedMeals, ADayIsAppliedAfterTheEntriesAlreadyLoggedAndCountedOncePerItem) {
    // These take positions 0 to 2 and belong to no planned item. They must push the applied
    // entries to 3 and beyond, and must not count as following the plan.
    for (int i = 0; i < 3; ++i) logGrams(food, 10);
    const QString breakfast = await(plans.addMeal(day, MealSlot::breakfast));
    const QString dinner = await(plans.addMeal(day, MealSlot::dinner));
    const QString recipe = await(recipes.createRecipe(QStringLiteral("Porridge")));
    await(recipes.addIngredient(recipe, food, 50));
    const QString a = await(plans.addItem(breakfast, food, std::nullopt, 40));
    await(plans.addItem(dinner, std::nullopt, recipe, 100));
    await(plans.addItem(dinner, food, std::nullopt, 20));
    emptyItem(dinner);
    // The first number is the items followed, the second the items planned. The empty item counts
    // as planned although it cannot be logged, so this day can reach 3 of 4 at best.
    EXPECT_EQ(adherence(), (PlanAdherence{0, 4}));

    EXPECT_EQ(await(repo.applyPlannedDay(profile, today, day)), 3);
    DiaryDay diary = await(repo.day(profile, today));
    ASSERT_EQ(diary.items.size(), 6);
    QList<qint64> positions;
    QList<MealSlot> slots;
    for (qsizetype i = 3; i < 6; ++i) {
        positions << diary.items[i].item.sortOrder;
        slots << diary.items[i].item.slot;
    }
    EXPECT_EQ(positions, (QList<qint64>{3, 4, 5}));
    // Items interleave by their own positions: the first of each meal, then the second.
    EXPECT_EQ(slots, (QList<MealSlot>{MealSlot::breakfast, MealSlot::dinner, MealSlot::dinner}));
    EXPECT_EQ(adherence(), (PlanAdherence{3, 4}));

    // Applying the day again logs three more entries. The adherence stays at 3 because it counts
    // planned items with at least one entry, not the entries themselves.
    EXPECT_EQ(await(repo.applyPlannedDay(profile, today, day)), 3);
    EXPECT_EQ(adherence(), (PlanAdherence{3, 4}));
    // With every entry of the breakfast item removed, it no longer counts.
    diary = await(repo.day(profile, today));
    // The item was applied twice, so two entries point back at it, and it stops counting only when
    // both are gone. The loop walks a copy of the day read beforehand, so deleting rows does not
    // disturb it.
    for (const DiaryItem& i : diary.items) {
        if (i.item.plannedMealItemUuid == a) await(repo.deleteItem(i.item.uuid));
    }
    EXPECT_EQ(adherence(), (PlanAdherence{2, 4}));
    // Another date has no log: nothing followed.
    EXPECT_EQ(await(repo.plannedVersusActual(profile, today.addDays(1), day)), (PlanAdherence{0, 4}));
    // A plan day that does not exist has nothing planned and gives zero of zero instead of an
    // error.
    EXPECT_EQ(await(repo.plannedVersusActual(profile, today, newUuid())), (PlanAdherence{0, 0}));
}

}  // namespace
}  // namespace tvl
