/*
 * Exercises the diary's providers and actions over a temporary database, with no screen involved.
 * A test writes through the actions or a repository and then polls a provider until the expected
 * value arrives, because results reach the providers some time after the write. The fixture's
 * manual clock and the selected diary day decide where a write lands, so tests move the clock
 * first and then call today() or shift(). A test that needs a profile has to create it, since the
 * fixture starts without one.
 */
#include "features/nutrition/nutrition_fixture.h"

#include "data/repositories/nutrition/recipe_repository.h"
#include "state/nutrition/water_providers.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::addFood;
using test::addServing;
using test::await;
using test::localTime;
using test::NutritionScope;
using test::waitUntil;

const QString providerKcal = nutrient::energyKcal;
const QString providerProtein = nutrient::protein;

class NutritionProviders : public ::testing::Test {
protected:
    // Must stay declared before `scope`, which binds to a reference obtained from it; members are
    // initialised in declaration order. GoogleTest makes a new fixture object for each test, so no
    // rows or clock changes carry over.
    NutritionScope app;
    ProviderScope& scope = app.scope();
    DiaryDateNotifier& date() { return scope.notifier(diaryDateProvider); }
};

TEST_F(NutritionProviders, WithoutAProfileNothingIsReadOrWritten) {
    // Waiting for the profile read to finish makes the empty results below mean "no profile"
    // rather than "not loaded yet".
    ASSERT_TRUE(app.noProfile());
    ASSERT_TRUE(waitUntil([&] { return scope.read(diaryDayProvider).hasData(); }));
    EXPECT_FALSE(scope.read(diaryDayProvider).value());
    ASSERT_TRUE(waitUntil([&] { return scope.read(recentFoodsProvider).hasData(); }));
    EXPECT_TRUE(scope.read(recentFoodsProvider).value().isEmpty());
    // The lambda returns a value, so it has to use EXPECT_TRUE: the ASSERT macros return without a
    // value and would not compile here.
    const PlanAdherence none = [&] {
        const auto& p = plannedAdherenceProvider(QStringLiteral("day"));
        EXPECT_TRUE(waitUntil([&] { return scope.read(p).hasData(); }));
        return scope.read(p).value();
    }();
    EXPECT_EQ(none, PlanAdherence{});

    // The food does exist, so an empty diary at the end comes from the missing profile and not
    // from an unknown food.
    const QString food = addFood(app.temp(), QStringLiteral("Oats"), {{providerKcal, 370}});
    await(app.actions().log(food, MealSlot::breakfast, 1, std::nullopt, 50.0));
    await(app.actions().logQuickMacros(MealSlot::lunch, QStringLiteral("Soup"), 200, {}, {}, {}));
    await(app.actions().setGoal(2000, 150, 200, 67));
    await(app.actions().logRecipe(QStringLiteral("recipe"), MealSlot::dinner, 1));
    EXPECT_FALSE(await(app.actions().logPlannedItem(date().state(), QStringLiteral("item"))));
    EXPECT_EQ(await(app.actions().applyPlannedDay(QStringLiteral("day"))), 0);
    // Counted in the tables themselves: the day provider yields no day without a profile, so a
    // stray row would not show there.
    EXPECT_EQ(test::valueOf(app.temp(), QStringLiteral("SELECT COUNT(*) FROM food_log_items")).toInteger(), 0);
    EXPECT_EQ(test::valueOf(app.temp(), QStringLiteral("SELECT COUNT(*) FROM macro_goals")).toInteger(), 0);
}

// A day on which the clocks move is not 24 hours long, so stepping by 24 hours would miss
// midnight. From the start of a 25-hour day it would reach 23:00 on the same date; from the start
// of a 23-hour day, 01:00 on the next.
TEST_F(NutritionProviders, ShiftingMovesOneCalendarDayAtLocalMidnightAcrossClockChanges) {
    // The test time zone moves its clocks on 29 March and 25 October 2026.
    const struct {
        QDate from;
        int by;
        QDate to;
    } cases[] = {
        {QDate(2026, 3, 28), 1, QDate(2026, 3, 29)}, {QDate(2026, 3, 29), 1, QDate(2026, 3, 30)},
        {QDate(2026, 3, 30), -1, QDate(2026, 3, 29)}, {QDate(2026, 3, 29), -1, QDate(2026, 3, 28)},
        {QDate(2026, 10, 25), 1, QDate(2026, 10, 26)}, {QDate(2026, 10, 26), -1, QDate(2026, 10, 25)},
    };
    for (const auto& c : cases) {
        // The clock stands at 09:00 while the expected results are at 00:00, so the selected day
        // must drop the time of day before it is shifted.
        app.clock().setNow(localTime(c.from.year(), c.from.month(), c.from.day(), 9));
        date().today();
        const QDateTime moved = date().shift(c.by);
        EXPECT_EQ(moved, localTime(c.to.year(), c.to.month(), c.to.day())) << c.from.toString().toStdString();
        EXPECT_EQ(moved.time(), QTime(0, 0));
        EXPECT_FALSE(date().isToday());
    }
    // The last case left the clock on 26 October, so today() has to return there however far away
    // the selection was.
    date().shift(-4000);
    date().today();
    EXPECT_TRUE(date().isToday());
    EXPECT_EQ(date().state(), localTime(2026, 10, 26));
}

TEST_F(NutritionProviders, TheSelectedDayStaysWhenTheClockPassesMidnight) {
    app.clock().setNow(localTime(2026, 3, 14, 23, 59));
    date().today();
    EXPECT_TRUE(date().isToday());
    // Two minutes pass but the date changes. The selection is kept state and stays on the 14th,
    // while isToday() compares it with the clock as it now stands and so turns false.
    app.clock().setNow(localTime(2026, 3, 15, 0, 1));
    EXPECT_EQ(date().state(), localTime(2026, 3, 14));
    EXPECT_FALSE(date().isToday());
}

TEST_F(NutritionProviders, AFoodLoggedGoesToTheSelectedDayAndIntoTheRecentFoods) {
    app.createProfile();
    const QString food = addFood(app.temp(), QStringLiteral("Oats"), {{providerKcal, 370}, {providerProtein, 13}});
    // Reading the empty list before anything is logged means the later row must come from a
    // refresh, not from a first load.
    ASSERT_TRUE(waitUntil([&] { return scope.read(recentFoodsProvider).hasData(); }));
    EXPECT_TRUE(scope.read(recentFoodsProvider).value().isEmpty());
    // From 14 March this selects 12 March, the date the entry is expected to carry.
    date().shift(-2);
    await(app.actions().log(food, MealSlot::breakfast, 1, std::nullopt, 50.0));
    const DiaryDay& day = app.dayWith(1);
    EXPECT_EQ(day.date, localTime(2026, 3, 12));
    // The food's figures are per 100 g, so 50 g of 370 kcal gives 185.
    EXPECT_DOUBLE_EQ(day.energyKcal(), 185);
    ASSERT_TRUE(waitUntil([&] {
        const auto& r = scope.read(recentFoodsProvider);
        return r.hasData() && r.value().size() == 1;
    }));
    EXPECT_EQ(scope.read(recentFoodsProvider).value()[0].name, QStringLiteral("Oats"));
    // Today must still be empty, which shows that the entry followed the selected day and not the
    // clock.
    date().today();
    app.dayWith(0);

    // Removing its only entry takes it off the recent list again.
    date().shift(-2);
    const QString entry = app.dayWith(1).items[0].item.uuid;
    await(app.actions().remove(entry));
    app.dayWith(0);
    EXPECT_TRUE(waitUntil([&] {
        const auto& r = scope.read(recentFoodsProvider);
        return r.hasData() && r.value().isEmpty();
    }));
}

TEST_F(NutritionProviders, AGoalSetByHandCarriesNoPlanSource) {
    app.createProfile();
    await(app.actions().setGoal(2000, 150, std::nullopt, 60, 30.0));
    const DiaryDay& day = app.dayWith(0);
    // A day with no entries can be delivered before the goal has reached it, so the wait is on the
    // goal itself and not just on the item count.
    ASSERT_TRUE(waitUntil([&] { return app.dayWith(0).goal.has_value(); }));
    const MacroGoal goal = *app.dayWith(0).goal;
    EXPECT_EQ(goal.energyKcal, 2000);
    // An omitted figure stays unset; it does not become a target of 0 g.
    EXPECT_EQ(goal.carbGrams, std::nullopt);
    EXPECT_EQ(goal.fibreGrams, 30.0);
    EXPECT_EQ(goal.source, std::nullopt);
    Q_UNUSED(day);
}

TEST_F(NutritionProviders, APastDayIsShownAgainstTheTargetInForceOnThatDay) {
    app.createProfile();
    // setGoal takes no date, so the clock decides from when a target counts. The two are set on 10
    // March at 08:00 and on 12 March at 20:00.
    app.clock().setNow(localTime(2026, 3, 10, 8));
    await(app.actions().setGoal(1800, {}, {}, {}));
    app.clock().setNow(localTime(2026, 3, 12, 20));
    await(app.actions().setGoal(2200, {}, {}, {}));
    app.clock().setNow(localTime(2026, 3, 14, 12));
    const struct {
        QDate day;
        std::optional<double> energy;
    } cases[] = {
        {QDate(2026, 3, 9), std::nullopt},  // before any target
        {QDate(2026, 3, 10), 1800},
        {QDate(2026, 3, 11), 1800},
        {QDate(2026, 3, 12), 2200},  // changed that evening: the day ends under the new one
        {QDate(2026, 3, 14), 2200},
        {QDate(2026, 3, 20), 2200},
    };
    for (const auto& c : cases) {
        date().today();
        // today() has just put the selection on 14 March, so the shift is the distance from there:
        // -5 for 9 March, 6 for 20 March.
        date().shift(static_cast<int>(QDate(2026, 3, 14).daysTo(c.day)));
        // The date is part of the condition because the provider may still hold the previous
        // case's day, whose goal would then be compared by mistake.
        ASSERT_TRUE(waitUntil([&] {
            const auto& v = scope.read(diaryDayProvider);
            return v.hasData() && v.value() && v.value()->date.date() == c.day;
        }));
        const std::optional<MacroGoal>& goal = scope.read(diaryDayProvider).value()->goal;
        EXPECT_EQ(goal ? goal->energyKcal : std::nullopt, c.energy) << c.day.toString().toStdString();
    }
}

TEST_F(NutritionProviders, OnlyLoggingAndRemovingRefreshTheRecentFoods) {
    const QString profile = app.createProfile();
    const QString food = addFood(app.temp(), QStringLiteral("Rice"), {{providerKcal, 130}});
    ASSERT_TRUE(waitUntil([&] { return scope.read(recentFoodsProvider).hasData(); }));
    const int listen = scope.listen(recentFoodsProvider, [] {});
    // A write that does not go through log or remove leaves the list as it was read.
    await(app.repo().logFood(profile, date().state(), MealSlot::lunch, food, std::nullopt, 1, 100.0));
    // Once the diary shows the new entry the write has been noticed, so the check that the recent
    // list is still empty is not merely made too early.
    app.dayWith(1);
    EXPECT_TRUE(scope.read(recentFoodsProvider).value().isEmpty());
    // A quick entry is made of figures and names no food, so it has nothing to add to the recent
    // foods.
    await(app.actions().logQuickMacros(MealSlot::lunch, QString(), 100, {}, {}, {}));
    app.dayWith(2);
    EXPECT_TRUE(scope.read(recentFoodsProvider).value().isEmpty());
    // The food now has two entries, 100 g and 10 g, yet the list is expected to hold it once.
    await(app.actions().log(food, MealSlot::lunch, 1, std::nullopt, 10.0));
    EXPECT_TRUE(waitUntil([&] {
        const auto& r = scope.read(recentFoodsProvider);
        return r.hasData() && r.value().size() == 1;
    }));
    scope.unlisten(recentFoodsProvider, listen);
}

TEST_F(NutritionProviders, ARecipeAtHalfAPortionAddsHalfItsFigures) {
    app.createProfile();
    RecipeRepository recipes{app.temp().database()};
    const QString rice = addFood(app.temp(), QStringLiteral("Rice"), {{providerKcal, 130}, {providerProtein, 3}});
    const QString recipe = await(recipes.createRecipe(QStringLiteral("Rice bowl")));
    await(recipes.addIngredient(recipe, rice, 300));
    // With no finished weight, a serving is the ingredient weight divided by the servings: 300 g /
    // 2 = 150 g.
    await(recipes.updateRecipe(recipe, 2.0, std::nullopt, false));
    await(app.actions().logRecipe(recipe, MealSlot::dinner, 0.5));
    const DiaryDay& day = app.dayWith(1);
    // Two servings of 300 g: half a serving is 75 g.
    EXPECT_DOUBLE_EQ(day.items[0].grams, 75);
    // 75 g of rice at 130 kcal per 100 g is 97.5 kcal, and at 3 g of protein per 100 g it is 2.25
    // g.
    EXPECT_DOUBLE_EQ(day.energyKcal(), 130 * 3 / 4.0);
    EXPECT_DOUBLE_EQ(day.proteinG(), 3 * 3 / 4.0);
}

TEST_F(NutritionProviders, TodaysWaterFollowsTheLocalDayPastMidnight) {
    app.createProfile();
    app.clock().setNow(localTime(2026, 3, 14, 23, 50));
    // The clock is moved by hand, so the current day is told to look at it again, here and after
    // midnight.
    scope.notifier(currentDayProvider).refresh();
    WaterRepository& water = *scope.read(waterRepositoryProvider);
    const QString profile = *scope.read(primaryProfileUuidProvider);
    await(water.log(profile, 300));
    ASSERT_TRUE(waitUntil([&] {
        const auto& v = scope.read(waterTodayProvider);
        return v.hasData() && v.value() && v.value()->totalMillilitres == 300;
    }));
    app.clock().setNow(localTime(2026, 3, 15, 0, 10));
    scope.notifier(currentDayProvider).refresh();
    // The 300 ml stay stored but belong to the 14th, so the new day reports a total of 0 rather
    // than no value.
    EXPECT_TRUE(waitUntil([&] {
        const auto& v = scope.read(waterTodayProvider);
        return v.hasData() && v.value() && v.value()->totalMillilitres == 0;
    }));
    // The total must become 200 and not 500: the water from before midnight is left out.
    await(water.log(profile, 200));
    EXPECT_TRUE(waitUntil([&] {
        const auto& v = scope.read(waterTodayProvider);
        return v.hasData() && v.value() && v.value()->totalMillilitres == 200;
    }));
}

TEST_F(NutritionProviders, TheWeekAverageCountsOnlyLoggedDays) {
    ASSERT_TRUE(app.noProfile());
    ASSERT_TRUE(waitUntil([&] { return scope.read(weeklyNutritionProvider).hasData(); }));
    EXPECT_EQ(scope.read(weeklyNutritionProvider).value().days, 0);
    app.createProfile();
    // Seven days tells the result for the new profile apart from the earlier one, which covered
    // none.
    ASSERT_TRUE(waitUntil([&] {
        const auto& v = scope.read(weeklyNutritionProvider);
        return v.hasData() && v.value().days == 7;
    }));
    EXPECT_EQ(scope.read(weeklyNutritionProvider).value().loggedDays, 0);
    // With no logged day there is nothing to divide by, so the average is absent rather than 0.
    EXPECT_EQ(scope.read(weeklyNutritionProvider).value().energyKcal, std::nullopt);
    await(app.actions().logQuickMacros(MealSlot::lunch, QString(), 700, {}, {}, {}));
    // 700 kcal over the single logged day stays 700; spread over all seven days it would read 100.
    EXPECT_TRUE(waitUntil([&] {
        const auto& v = scope.read(weeklyNutritionProvider);
        return v.hasData() && v.value().loggedDays == 1 && v.value().energyKcal == 700;
    }));
}

}  // namespace
}  // namespace tvl
