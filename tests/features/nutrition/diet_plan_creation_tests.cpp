// Plans made from templates: the portions scaled to a target as the scaling rule says, the foods the library lacks
// left out and named, one transaction for the whole plan, and the daily target following the plan it activates.

#include "data/repositories/nutrition/diet_plan_templating.h"
#include "platform/text/number_format.h"
#include "state/nutrition/diet_plan_providers.h"

#include "diet_plan_fixture.h"

#include <QHash>

#include <gtest/gtest.h>

#include <cmath>

namespace tvl {
namespace {

using test::await;
using test::waitUntil;

// A figure for every template food that differs from food to food: 40 to 880 kcal per 100 g.
double kcalOf(int index) { return 40.0 + (index * 173) % 841; }

QList<test::LibraryFood> catalogueFoods(const QStringList& leaveOut = {}) {
    QList<test::LibraryFood> foods;
    const QList<TemplateFood>& all = templateFoods();
    for (int i = 0; i < all.size(); ++i) {
        if (leaveOut.contains(all[i].key)) continue;
        foods.append(test::libraryFood(all[i].fdcId, all[i].name, kcalOf(i), 10, 20, 5));
    }
    return foods;
}

// Looks a food up by its key and gives the same figure catalogueFoods stored for it. A key that is
// in no template food gives 0, so such a food would add nothing to either sum in expectedDayKcal.
double kcalOfKey(const QString& key) {
    const QList<TemplateFood>& all = templateFoods();
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].key == key) return kcalOf(i);
    }
    return 0;
}

// Throws rather than falling back to some other template, so a mistyped key fails the test that
// used it instead of testing the wrong plan.
const DietPlanTemplate& templateNamed(const QString& key) {
    for (const DietPlanTemplate& t : dietPlanTemplates()) {
        if (t.key == key) return t;
    }
    throw std::runtime_error("no such template");
}

// The day's energy by the scaling rule, worked out here from the template and the figures above: one factor for
// every item, weights rounded to 5 g (halves away from zero) but never under 5 g, and a food met twice weighed as at
// its last occurrence.
double expectedDayKcal(const DietPlanTemplate& plan, double target) {
    // The day's energy at the weights the template is written with. The target divided by this sum
    // is the single factor for the whole day.
    double base = 0;
    for (const DietTemplateMeal& m : plan.meals) {
        for (const DietTemplateItem& i : m.items) base += i.grams * kcalOfKey(i.foodKey) / 100;
    }
    // Keyed by food and not by meal: a later occurrence overwrites the weight of an earlier one,
    // which is how the last one comes to decide.
    QHash<QString, double> grams;
    for (const DietTemplateMeal& m : plan.meals) {
        for (const DietTemplateItem& i : m.items) {
            // The weight is rounded in steps of 5 g. With a target of 2000 over a base of 1600 the
            // factor is 1.25, so 10 g gives 2.5 steps, rounded to 3, hence 15 g. An item of 1 g
            // gives 0.25 steps, rounded to 0, and the floor lifts it to 5 g.
            const double steps = roundHalfAwayFromZero(target / base * i.grams / 5, 0);
            grams[i.foodKey] = std::max(5.0, steps * 5);
        }
    }
    // Summed in a walk of its own because a weight is settled only once the whole day has been
    // seen. A food in two meals counts twice here, both times at its final weight.
    double achieved = 0;
    for (const DietTemplateMeal& m : plan.meals) {
        for (const DietTemplateItem& i : m.items) achieved += grams[i.foodKey] * kcalOfKey(i.foodKey) / 100;
    }
    return achieved;
}

// Plans are created in a real temporary database that reads its foods from a library file built
// for the test. A test has to fill data_ first, normally through withLibrary, because create and
// count use it without checking. The library is declared before the database, so on destruction
// the database goes first and the library it was given after it.
class DietPlanCreationTest : public ::testing::Test {
protected:
    void withLibrary(const QStringList& leaveOut = {}) {
        library_ = std::make_unique<test::LibraryFixture>(catalogueFoods(leaveOut));
        data_ = std::make_unique<test::DietPlanData>(clock_, library_->path());
    }
    // Creates the plan and waits for the result. Plans made without a name of their own are all
    // called "P", so tests tell them apart by the uuid in the result.
    TemplatePlanResult create(const QString& key, std::optional<double> target, const QString& name = QStringLiteral("P")) {
        return await(DietPlanTemplating(data_->temp().database()).create(name, templateNamed(key), target));
    }
    // Counts rows directly, past the repositories, so that leftovers no plan refers to would show
    // as well. The table name is joined into the statement because SQL cannot bind an identifier
    // as a parameter; pass only fixed names.
    qint64 count(const QString& table) {
        return test::await(data_->temp().db().run([table](Connection& c) {
            return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInteger();
        }));
    }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::unique_ptr<test::LibraryFixture> library_;
    std::unique_ptr<test::DietPlanData> data_;
};

TEST_F(DietPlanCreationTest, ATargetScalesEveryDayToTheEnergyTheRuleGives) {
    withLibrary();
    // The plans of all the cases gather in one database, so each later pass also checks that a new
    // plan comes out active while earlier ones exist.
    const struct {
        const char* key;
        double target;
    } cases[] = {
        {"mediterranean", 2000}, {"dash", 2000},      {"mind", 2000},         {"ketogenic", 2000},
        {"ramadan", 2000},       {"halal_style", 2000}, {"budget", 1600},     {"high_protein", 2600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const DietPlanTemplate& plan = templateNamed(QLatin1String(c.key));
        const TemplatePlanResult made = create(plan.key, c.target);
        ASSERT_TRUE(made.scaled.has_value());
        EXPECT_TRUE(made.missingFoods.isEmpty());
        // The result is held against the energy of the rounded weights and not against the target
        // itself, which steps of 5 g seldom meet exactly. The small tolerance allows for sums made
        // in a different order.
        const double expected = expectedDayKcal(plan, c.target);
        EXPECT_NEAR(made.scaled->achievedKcal, expected, 1e-6);
        const DietPlanDetail detail = data_->detail(made.planUuid);
        EXPECT_TRUE(detail.plan.active);
        ASSERT_EQ(detail.days.size(), plan.dayCount);
        // Each day is expected to carry the same energy, since the template describes one day's
        // meals and a day count.
        for (const DietPlanDayDetail& day : detail.days) {
            ASSERT_TRUE(day.energyKcal().has_value());
            EXPECT_NEAR(*day.energyKcal(), expected, 1e-6);
            for (const PlannedMealDetail& meal : day.meals) {
                for (const PlannedItem& item : meal.items) {
                    const double g = item.item.gramsResolved;
                    EXPECT_GE(g, 5);
                    // An exact comparison is fine here: multiples of 5 of this size are held
                    // exactly in a double.
                    EXPECT_EQ(std::fmod(g, 5.0), 0.0) << item.name.toStdString();
                    EXPECT_NE(item.name, QStringLiteral("Unknown food"));
                }
            }
        }
    }
}

TEST_F(DietPlanCreationTest, AFoodMetTwiceGetsOneWeightEverywhere) {
    withLibrary();
    // Olive oil is in two meals of the Mediterranean day (12 g and 10 g), dates twice in Ramadan.
    for (const auto& [key, food] : {std::pair{"mediterranean", "Olive oil"}, std::pair{"ramadan", "Medjool dates"}}) {
        SCOPED_TRACE(key);
        const DietPlanDetail detail = data_->detail(create(QLatin1String(key), 2000).planUuid);
        QList<double> weights;
        for (const PlannedMealDetail& meal : detail.days.front().meals) {
            for (const PlannedItem& item : meal.items) {
                // Matching by name works because catalogueFoods gives the library foods the names
                // of the template foods.
                if (item.name == QLatin1String(food)) weights.append(item.item.gramsResolved);
            }
        }
        // Stops the test before the two indexed reads below if the food was not found exactly
        // twice.
        ASSERT_EQ(weights.size(), 2);
        // Rounded separately, the two portions could differ: at a factor of 1.1 the oil's 12 g
        // would become 15 g and its 10 g would stay 10 g.
        EXPECT_EQ(weights[0], weights[1]);
    }
}

TEST_F(DietPlanCreationTest, WithoutAUsableTargetTheTemplateWeightsStand) {
    withLibrary();
    // No target, zero, a negative one and NaN are to be treated alike. NaN needs its own case
    // because every ordering comparison with it is false, so a check that only turns away values
    // of zero or less would let it through.
    for (const std::optional<double> target : {std::optional<double>(), std::optional<double>(0.0),
                                               std::optional<double>(-100.0), std::optional<double>(NAN)}) {
        const TemplatePlanResult made = create(QStringLiteral("mediterranean"), target);
        EXPECT_FALSE(made.scaled.has_value());
        const auto plan = data_->detail(made.planUuid);
        const PlannedMealDetail& breakfast = plan.days.front().meals.front();
        ASSERT_EQ(breakfast.items.size(), 4);
        EXPECT_EQ(breakfast.items[0].item.gramsResolved, 170);  // greek yogurt as written
    }
}

TEST_F(DietPlanCreationTest, StructuralTemplatesGiveTheirDaysAndEmptyMeals) {
    withLibrary();
    const DietPlanDetail week = data_->detail(create(QStringLiteral("three_meals"), std::nullopt).planUuid);
    ASSERT_EQ(week.days.size(), 7);
    for (int d = 0; d < 7; ++d) {
        EXPECT_EQ(week.days[d].day.name, QStringLiteral("Day %1").arg(d + 1));
        QStringList names;
        for (const PlannedMealDetail& m : week.days[d].meals) {
            // A meal without a name becomes an empty string, which then fails the comparison of
            // the three names below.
            names.append(m.meal.name.value_or(QString()));
            EXPECT_TRUE(m.items.isEmpty());
        }
        EXPECT_EQ(names, (QStringList{QStringLiteral("Breakfast"), QStringLiteral("Lunch"), QStringLiteral("Dinner")}));
    }
    EXPECT_EQ(week.mealCount(), 21);
    // A target is passed although this template has no food to scale; it must neither fail nor add
    // anything to the single empty day.
    const DietPlanDetail blank = data_->detail(create(QStringLiteral("blank"), 2000).planUuid);
    ASSERT_EQ(blank.days.size(), 1);
    EXPECT_TRUE(blank.days.front().meals.isEmpty());
}

TEST_F(DietPlanCreationTest, FoodsTheLibraryCannotSupplyAreNamedAndLeftOut) {
    withLibrary({QStringLiteral("olive_oil"), QStringLiteral("honey")});
    const TemplatePlanResult made = create(QStringLiteral("mediterranean"), 2000);
    // The foods are left out by key but reported by display name. The comparison also fixes the
    // order: honey comes first although olive oil heads the list of foods left out.
    EXPECT_EQ(made.missingFoods, (QStringList{QStringLiteral("Honey"), QStringLiteral("Olive oil")}));
    const DietPlanDetail detail = data_->detail(made.planUuid);
    for (const PlannedMealDetail& meal : detail.days.front().meals) {
        for (const PlannedItem& item : meal.items) {
            EXPECT_NE(item.name, QStringLiteral("Unknown food"));
            EXPECT_NE(item.name, QStringLiteral("Olive oil"));
        }
    }
    // Breakfast keeps yogurt, berries and walnuts.
    EXPECT_EQ(detail.days.front().meals.front().items.size(), 3);
}

TEST_F(DietPlanCreationTest, WithoutALibraryEveryFoodIsNamedAndNoPortionIsWritten) {
    // Built without a library path, and withLibrary is not called, so no template food can be
    // found.
    data_ = std::make_unique<test::DietPlanData>(clock_);
    const TemplatePlanResult made = create(QStringLiteral("dash"), 2000);
    // The target of 2000 is usable, but with no food found there is no energy to scale from, so no
    // scaling is reported.
    EXPECT_FALSE(made.scaled.has_value());
    EXPECT_EQ(made.missingFoods.size(), 14);
    EXPECT_EQ(count(QStringLiteral("planned_meal_items")), 0);
    // The meals are kept even though they hold nothing: 7 days of 4 meals.
    EXPECT_EQ(data_->detail(made.planUuid).mealCount(), 7 * 4);
}

TEST_F(DietPlanCreationTest, AFailureHalfWayLeavesNoPlanBehind) {
    withLibrary();
    // Makes the first portion fail to insert. In SQLite, RAISE(ABORT) undoes only the failing
    // statement and keeps earlier changes of the transaction, so the empty tables below depend on
    // the creation rolling back as a whole. A TEMP trigger belongs to the connection that made it
    // and is not stored in the database file.
    await(data_->temp().db().run([](Connection& c) {
        c.customStatement(QStringLiteral(
            "CREATE TEMP TRIGGER refuse_items BEFORE INSERT ON planned_meal_items BEGIN SELECT RAISE(ABORT, 'disk "
            "full'); END"));
    }));
    const QFuture<TemplatePlanResult> failed =
        DietPlanTemplating(data_->temp().database()).create(QStringLiteral("P"), templateNamed(QStringLiteral("dash")),
                                                            2000);
    test::pumpUntil([&] { return failed.isFinished(); });
    // The wait above only brings the future to its end; asking for the result is what rethrows the
    // stored exception.
    EXPECT_THROW(failed.result(), std::exception);
    // The database was new, so zero rows in each table means that nothing of the failed plan was
    // kept.
    EXPECT_EQ(count(QStringLiteral("diet_plans")), 0);
    EXPECT_EQ(count(QStringLiteral("diet_plan_days")), 0);
    EXPECT_EQ(count(QStringLiteral("planned_meals")), 0);
}

// --- the daily target after activation ------------------------------------------------------------------------

class DietPlanTargetTest : public ::testing::Test {
protected:
    // Points the scope at the database and clock that data_ uses, so the actions under test see
    // the rows the helpers write. The callback for a changed target is replaced by a counter,
    // which lets the tests tell a written target from one left alone.
    void SetUp() override {
        scope_.override(databaseProvider.overrideWithValue(data_.temp().database()));
        scope_.override(clockProvider.overrideWithValue(std::shared_ptr<const Clock>(clock_)));
        scope_.override(dietPlanTargetChangedProvider.overrideWithValue(std::make_shared<const std::function<void(ProviderScope&)>>(
            [this](ProviderScope&) { ++targetChanges_; })));
    }
    DietPlanActions actions() { return scope_.read(dietPlanActionsProvider); }
    // A plan with one day per entry, each day one meal of `kcal` (none: a food without figures).
    QString planOfDays(const QString& name, const QList<std::optional<double>>& kcal) {
        const QString plan = data_.plan(name);
        for (const std::optional<double>& k : kcal) {
            const QString meal = data_.meal(data_.day(plan), MealSlot::lunch);
            // At 100 g the food's figure per 100 g is also the energy of the whole day.
            data_.item(meal, data_.food(QStringLiteral("Food"), k ? std::optional<double>(*k) : std::nullopt), 100);
        }
        return plan;
    }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    test::DietPlanData data_{clock_};
    // Declared after data_, so it is destroyed before the database it was handed.
    ProviderScope scope_;
    int targetChanges_ = 0;
};

TEST_F(DietPlanTargetTest, ActivatingSetsTheAverageUnlessTheUserSetTheTarget) {
    const QString profile = data_.profile();
    // The average runs over the days with a figure: (2000 + 1800) / 2 is 1900. Counting the third
    // day as zero would give about 1267.
    const QString plan = planOfDays(QStringLiteral("A"), {2000.0, 1800.0, std::nullopt});
    EXPECT_TRUE(await(actions().setActive(plan, true)));
    ASSERT_TRUE(data_.goal(profile).has_value());
    EXPECT_EQ(data_.goal(profile)->energyKcal, 1900);
    // The source names the plan the goal came from, which sets it apart from one entered by hand.
    EXPECT_EQ(data_.goal(profile)->source, QStringLiteral("dietPlan:") + plan);
    EXPECT_EQ(targetChanges_, 1);

    // Another plan's goal gives way to this one's.
    const QString other = planOfDays(QStringLiteral("B"), {2500.0});
    EXPECT_TRUE(await(actions().setActive(other, true)));
    EXPECT_EQ(data_.goal(profile)->energyKcal, 2500);

    // Deactivating answers false and leaves the target.
    EXPECT_FALSE(await(actions().setActive(other, false)));
    EXPECT_EQ(data_.goal(profile)->energyKcal, 2500);

    // A target set by hand stays.
    clock_->setNowMs(clock_->nowMs() + 60'000);
    await(NutritionRepository(data_.temp().database()).setGoal(profile, 2222.0, 150.0, 200.0, 70.0));
    // The answer tells whether the target was written, not whether the plan was activated.
    EXPECT_FALSE(await(actions().setActive(plan, true)));
    EXPECT_EQ(data_.goal(profile)->energyKcal, 2222);
    // Only the first activations of A and B count. Deactivating, setting a goal through the
    // repository and the activation that left the target alone do not.
    EXPECT_EQ(targetChanges_, 2);
}

TEST_F(DietPlanTargetTest, APlanWithoutFiguresOrAProfileWritesNoTarget) {
    const QString empty = planOfDays(QStringLiteral("Empty"), {std::nullopt});
    EXPECT_FALSE(await(actions().setActive(empty, true)));  // no profile yet
    const QString profile = data_.profile();
    // The first call lacked both a profile and figures. Now only the figures are missing, so this
    // false comes from them alone, and the plan still becomes active.
    EXPECT_FALSE(await(actions().setActive(empty, true)));
    EXPECT_TRUE(data_.detail(empty).plan.active);
    EXPECT_FALSE(data_.goal(profile).has_value());
    EXPECT_EQ(targetChanges_, 0);
}

TEST_F(DietPlanTargetTest, TheActivePlanIsTheFirstActiveByNameAndFollowsChanges) {
    // Made first and left active until the end, so Alpha taking its place shows that the order of
    // creation does not decide, and its return shows that activating Alpha did not switch it off.
    const QString zulu = planOfDays(QStringLiteral("zulu"), {1000.0});
    const QString alpha = planOfDays(QStringLiteral("Alpha"), {1000.0});
    // Keeps the provider listened to while the test polls it; the number returned is needed to end
    // the listening at the close.
    const int listener = scope_.listen(activeDietPlanProvider, [] {});
    auto activeName = [&]() -> std::optional<QString> {
        const auto& v = scope_.read(activeDietPlanProvider).valueOrNull();
        // Two levels of optional: the outer is empty while there is no value yet, the inner when
        // no plan is active. Both come out as no name, which is why the first wait also asks for
        // hasData.
        if (!v || !*v) return std::nullopt;
        return (*v)->plan.name;
    };
    EXPECT_TRUE(waitUntil([&] { return scope_.read(activeDietPlanProvider).hasData() && !activeName(); }));
    // Goes through the repository and not the actions, so the provider has to notice the change in
    // the database by itself.
    await(data_.plans().setActive(zulu, true));
    EXPECT_TRUE(waitUntil([&] { return activeName() == QStringLiteral("zulu"); }));
    await(data_.plans().setActive(alpha, true));
    EXPECT_TRUE(waitUntil([&] { return activeName() == QStringLiteral("Alpha"); }));
    await(data_.plans().setActive(alpha, false));
    EXPECT_TRUE(waitUntil([&] { return activeName() == QStringLiteral("zulu"); }));
    await(data_.plans().setActive(zulu, false));
    EXPECT_TRUE(waitUntil([&] { return !activeName().has_value(); }));
    scope_.unlisten(activeDietPlanProvider, listener);
}

}  // namespace
}  // namespace tvl
