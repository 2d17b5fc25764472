/*
 * Checks the nutrition summary: the totals for different kinds of diary item, which days count as
 * logged, and which goal supplies the targets. Cases put foods, recipes, items and goals through
 * the fixture, then read a date range back with summary(). The item cases also ask the diary's own
 * repository for the same day, so the two ways of counting are held to one result. They share one
 * diary day and clear its items between runs, because totals would otherwise add up from case to
 * case.
 */
#include "data/repositories/nutrition/nutrition_repository.h"
#include "data/repositories/report_fixture.h"

namespace tvl {
namespace {

using test::await;
using test::localTime;

class ReportNutritionTest : public test::ReportFixture {
protected:
    NutritionSummary summary(DateRange range) { return await(repo().nutrition(profile_, range)); }
    // A recipe of `grams` of a 200 kcal, 10 g protein food, finished at `finishedGrams` (none: the ingredients).
    QString recipe(double grams, std::optional<double> finishedGrams) {
        // Each recipe gets its own ingredient food, giving 2 kcal and 0.1 g protein per gram: 400
        // g makes a recipe of 800 kcal and 40 g protein.
        const QString ingredient = food({{QStringLiteral("energy_kcal"), 200}, {QStringLiteral("protein"), 10}});
        QVariantMap row{{QStringLiteral("name"), QStringLiteral("Stew")}, {QStringLiteral("servings"), 1.0}};
        // Left empty, the finished weight is replaced in the sum by the total of the ingredient
        // grams.
        row.insert(QStringLiteral("finished_weight_grams"), finishedGrams ? QVariant(*finishedGrams) : QVariant());
        const QString uuid = put(QStringLiteral("recipes"), row, QStringLiteral("Stew"));
        // The ingredient's share comes from grams_resolved, as the expected figures show; the
        // quantity stays at 1 whatever the weight.
        put(QStringLiteral("recipe_ingredients"), {{QStringLiteral("recipe_uuid"), uuid},
                                                   {QStringLiteral("food_uuid"), ingredient},
                                                   {QStringLiteral("quantity"), 1.0},
                                                   {QStringLiteral("grams_resolved"), grams},
                                                   {QStringLiteral("sort_order"), 0}});
        return uuid;
    }
};

TEST_F(ReportNutritionTest, CountsEachItemAsTheDiaryDoes) {
    const QDate day(2026, 12, 10);
    const QString chicken = food({{QStringLiteral("energy_kcal"), 200}, {QStringLiteral("protein"), 10}});
    // A bar whose amounts are given for 50 g: half a bar is 45 kcal, as the diary counts it.
    const QString bar = food({{QStringLiteral("energy_kcal"), 90}, {QStringLiteral("fat"), 4}}, 50);
    // `log` runs inside the loop, after the table of items is cleared, so the recipes a case needs
    // are made only when its turn comes. The three numbers are the expected totals for the day.
    struct Case {
        const char* name;
        std::function<void()> log;
        double kcal;
        double protein;
        double fat;
    };
    // The recipe cases scale by weight eaten over weight of the whole: 250 of 500 g is half of 800
    // kcal, so 400; without a finished weight, 100 of 400 g is a quarter, so 200.
    const Case cases[] = {
        {"150 g of a food", [&] { eatFood(day, chicken, 150); }, 300, 15, 0},
        {"a food with a 50 g basis", [&] { eatFood(day, bar, 25); }, 45, 0, 2},
        {"a quick entry with only energy",
         [&] { eat(day, {{QStringLiteral("ad_hoc_label"), QStringLiteral("Coffee")}, {QStringLiteral("ad_hoc_kcal"), 80.0}}); },
         80, 0, 0},
        {"250 g of a recipe finished at 500 g holding 800 kcal",
         [&] { eat(day, {{QStringLiteral("recipe_uuid"), recipe(400, 500.0)}, {QStringLiteral("grams_resolved"), 250.0}}); },
         400, 20, 0},
        {"a recipe without a finished weight, by its ingredients' 400 g",
         [&] { eat(day, {{QStringLiteral("recipe_uuid"), recipe(400, std::nullopt)}, {QStringLiteral("grams_resolved"), 100.0}}); },
         200, 10, 0},
        {"a food without nutrients, and a deleted recipe",
         [&] {
             // Both items add nothing, yet they are live, so the day still counts as logged.
             eatFood(day, food({}), 100);
             const QString gone = recipe(100, 100.0);
             await(temp_.db().run([gone](Connection& c) {
                 c.customStatement(QStringLiteral("UPDATE recipes SET deleted_at = 1 WHERE uuid = ?"), {SqlValue(gone)});
             }));
             eat(day, {{QStringLiteral("recipe_uuid"), gone}, {QStringLiteral("grams_resolved"), 100.0}});
         },
         0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the items go. The food_logs row has to stay, because the fixture remembers its uuid
        // and the next case hangs its item on it.
        await(temp_.db().run([](Connection& conn) { conn.customStatement(QStringLiteral("DELETE FROM food_log_items")); }));
        c.log();
        const NutritionSummary s = summary(span(QDate(2026, 12, 1), QDate(2026, 12, 19)));
        EXPECT_EQ(s.loggedDays, 1);
        EXPECT_NEAR(s.totalKcal, c.kcal, 1e-9);
        EXPECT_NEAR(s.totalProteinGrams, c.protein, 1e-9);
        EXPECT_NEAR(s.totalFatGrams, c.fat, 1e-9);
        // The day must be a key of the map even in the case where its energy is 0.
        EXPECT_EQ(s.kcalByDay.keys(), QList<QDate>{day});
        // The diary's own day agrees.
        const DiaryDay diary = await(NutritionRepository(temp_.database()).day(profile_, localTime(2026, 12, 10, 9)));
        // The diary was asked for 09:00 although the day is stored at midnight, so a time within
        // the day has to find it.
        EXPECT_NEAR(diary.energyKcal(), s.totalKcal, 1e-9);
        EXPECT_NEAR(diary.proteinG(), s.totalProteinGrams, 1e-9);
    }
}

// A logged day needs a live log with at least one live item inside the span; rows that break one
// of these conditions are mixed in with the two days that count.
TEST_F(ReportNutritionTest, OnlyDaysWithLiveItemsAreLoggedDays) {
    const QString chicken = food({{QStringLiteral("energy_kcal"), 200}, {QStringLiteral("carbohydrate"), 5}});
    eatFood(QDate(2026, 12, 2), chicken, 100);
    eatFood(QDate(2026, 12, 2), chicken, 50);
    eatFood(QDate(2026, 12, 5), chicken, 300);
    // A day whose only item was deleted, a deleted day, a day outside the span and another profile's day.
    eat(QDate(2026, 12, 6), {{QStringLiteral("food_uuid"), chicken}, {QStringLiteral("grams_resolved"), 100.0},
                             {QStringLiteral("deleted_at"), qint64{1}}});
    // The uuid is fetched first so that the log can be marked deleted below; eatFood() then reuses
    // the same log, leaving a live item under a deleted day.
    const QString deletedDay = diaryDay(QDate(2026, 12, 7));
    eatFood(QDate(2026, 12, 7), chicken, 100);
    await(temp_.db().run([deletedDay](Connection& c) {
        c.customStatement(QStringLiteral("UPDATE food_logs SET deleted_at = 1 WHERE uuid = ?"), {SqlValue(deletedDay)});
    }));
    eatFood(QDate(2026, 11, 30), chicken, 100);
    diaryDay(QDate(2026, 12, 3), QStringLiteral("someone-else"));

    NutritionSummary s = summary(span(QDate(2026, 12, 1), QDate(2026, 12, 7)));
    EXPECT_EQ(s.loggedDays, 2);
    // Both ends of the span belong to it: 1 to 7 December is 7 days, logged or not.
    EXPECT_EQ(s.daysInRange, 7);
    // 100 g and 50 g on the 2nd give 200 + 100 kcal, and 300 g on the 5th gives 600. The 450 g
    // together hold 22.5 g of carbohydrate at 5 g per 100 g.
    EXPECT_DOUBLE_EQ(s.totalKcal, 900);
    EXPECT_DOUBLE_EQ(s.totalCarbGrams, 22.5);
    EXPECT_EQ(s.kcalByDay, (QMap<QDate, double>{{QDate(2026, 12, 2), 300}, {QDate(2026, 12, 5), 600}}));

    // Without a start: the whole history, averaged over the logged days.
    s = summary(DateRange(std::nullopt, QDate(2026, 12, 19)));
    // 30 November now counts too. With no first day to count from, the number of days is the
    // number of logged days.
    EXPECT_EQ(s.loggedDays, 3);
    EXPECT_EQ(s.daysInRange, 3);

    // An empty span has nothing logged, and still finds its target.
    target(at(2026, 1, 1), 2100, 140);
    s = summary(span(QDate(2026, 12, 8), QDate(2026, 12, 14)));
    // Comparing the whole struct also pins the fields not named here, such as the empty map of
    // days.
    EXPECT_EQ(s, (NutritionSummary{0, 7, 0, 0, 0, 0, {}, 2100.0, 140.0}));
}

// Goals are picked by their start alone, measured against the end of the span's last day.
TEST_F(ReportNutritionTest, TheTargetIsTheLatestStartedByTheLastDay) {
    const DateRange december = span(QDate(2026, 12, 1), QDate(2026, 12, 10));
    EXPECT_EQ(summary(december).targetKcal, std::nullopt);
    target(at(2026, 11, 1), 2400, 150);
    target(at(2026, 12, 10, 23, 59), 2200, std::nullopt);  // on the last day, closed or not
    target(at(2026, 12, 11), 1900, 120);                    // after the span: ignored
    const NutritionSummary s = summary(december);
    EXPECT_EQ(s.targetKcal, 2200.0);
    // The chosen goal is taken whole: its missing protein target is not filled in from the 150 g
    // of the earlier goal.
    EXPECT_EQ(s.targetProteinGrams, std::nullopt);
    // The same rows seen from November: the December goals start too late, so 2400 applies.
    EXPECT_EQ(summary(span(QDate(2026, 11, 1), QDate(2026, 11, 30))).targetKcal, 2400.0);
}

}  // namespace
}  // namespace tvl
