/*
 * Checks the diet plan templates and the foods they refer to as plain data, with no database. The
 * tests walk from a template through its meals to its items and look each foodKey up in the food
 * table. Counts and several lists are compared exactly, so adding a template or a food fails a
 * test even when every key still resolves.
 */
#include "data/seed/diet_plan_templates.h"

#include <QSet>

#include <gtest/gtest.h>

namespace tvl {
namespace {

// The reference points into the list that dietPlanTemplates() hands out, so it is good only as
// long as that list lives. An unknown key throws, which GoogleTest reports as a failure of the
// running test.
const DietPlanTemplate& byKey(const QString& key) {
    for (const DietPlanTemplate& t : dietPlanTemplates()) {
        if (t.key == key) return t;
    }
    throw std::runtime_error("no template " + key.toStdString());
}

QStringList mealNames(const DietPlanTemplate& t) {
    QStringList out;
    for (const DietTemplateMeal& m : t.meals) out << m.name;
    return out;
}

TEST(DietPlanTemplates, KeysAreUniqueAndEveryFoodKeyResolves) {
    ASSERT_EQ(dietPlanTemplates().size(), 28);
    ASSERT_EQ(templateFoods().size(), 63);
    QSet<QString> keys;
    QSet<QString> used;
    for (const DietPlanTemplate& t : dietPlanTemplates()) {
        EXPECT_FALSE(keys.contains(t.key)) << t.key.toStdString();
        keys.insert(t.key);
        EXPECT_FALSE(t.name.isEmpty());
        EXPECT_FALSE(t.description.isEmpty());
        for (const DietTemplateMeal& m : t.meals) {
            for (const DietTemplateItem& item : m.items) {
                used.insert(item.foodKey);
                EXPECT_TRUE(templateFood(item.foodKey).has_value()) << item.foodKey.toStdString();
                EXPECT_GT(item.grams, 0);
            }
        }
    }
    QSet<QString> unused;
    QSet<qint64> numbers;
    for (const TemplateFood& f : templateFoods()) {
        if (!used.contains(f.key)) unused.insert(f.key);
        numbers.insert(f.fdcId);
    }
    // With 63 foods, 63 distinct numbers mean that no two foods share an fdcId.
    EXPECT_EQ(numbers.size(), 63);
    // Compared as an exact set: a new food that no template uses fails here, and so does a
    // template that starts using one of these six.
    EXPECT_EQ(unused,
              (QSet<QString>{QStringLiteral("wholegrain_cereal"), QStringLiteral("tempeh"), QStringLiteral("seitan"),
                             QStringLiteral("cream_cheese"), QStringLiteral("coconut_oil"), QStringLiteral("olives")}));
    EXPECT_EQ(templateFood(QStringLiteral("dates"))->fdcId, 168191);
    EXPECT_EQ(templateFood(QStringLiteral("nothing")), std::nullopt);
}

TEST(DietPlanTemplates, LayoutsOfTheStructuralTemplates) {
    const DietPlanTemplate& three = byKey(QStringLiteral("three_meals"));
    const DietPlanTemplate& prep = byKey(QStringLiteral("prep_days"));
    // The two templates share their meals and differ in length, 7 days against 3.
    EXPECT_EQ(three.meals, prep.meals);
    EXPECT_EQ(mealNames(three),
              (QStringList{QStringLiteral("Breakfast"), QStringLiteral("Lunch"), QStringLiteral("Dinner")}));
    EXPECT_EQ(three.dayCount, 7);
    EXPECT_EQ(prep.dayCount, 3);
    EXPECT_TRUE(byKey(QStringLiteral("blank")).meals.isEmpty());
    const DietPlanTemplate& training = byKey(QStringLiteral("training_day"));
    EXPECT_EQ(training.dayCount, 1);
    ASSERT_EQ(training.meals.size(), 5);
    EXPECT_EQ(training.meals.at(1).slot, MealSlot::preWorkout);
    EXPECT_EQ(training.meals.at(2).slot, MealSlot::postWorkout);
    EXPECT_EQ(dietPlanTemplates().first().key, QStringLiteral("blank"));
    EXPECT_EQ(dietPlanTemplates().last().key, QStringLiteral("budget"));
}

TEST(DietPlanTemplates, AFoodMayRecurWithinATemplateAtOtherWeights) {
    struct Case {
        const char* templateKey;
        const char* foodKey;
        QList<double> grams;
    };
    for (const Case& c : {Case{"ramadan", "dates", {30, 20}}, Case{"mind", "berries", {100, 80}},
                          Case{"halal_style", "rice_white", {150, 180}}}) {
        // Weights are gathered in meal order and compared as a list, so the order and the number
        // of occurrences count too: 30 then 20 for dates, not the reverse.
        QList<double> grams;
        for (const DietTemplateMeal& m : byKey(QLatin1String(c.templateKey)).meals) {
            for (const DietTemplateItem& item : m.items) {
                if (item.foodKey == QLatin1String(c.foodKey)) grams << item.grams;
            }
        }
        EXPECT_EQ(grams, c.grams) << c.templateKey;
    }
    EXPECT_TRUE(byKey(QStringLiteral("kosher_style"))
                    .description.contains(QStringLiteral("**This application "
                                                         "certifies nothing.**")));
}

}  // namespace
}  // namespace tvl
