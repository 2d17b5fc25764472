/*
 * Checks how nutrition entries are assigned to local calendar days and how the diary day, the
 * rolling week, the export and the macro goals turn stored rows into figures. The day key is
 * tested on its own first, because the fixture writes its diary rows under that key. The other
 * tests share a fixture with a temporary database, a hand-driven clock and one seeded food. They
 * set up state through repository calls or direct SQL, wait for each asynchronous result, then
 * read it back through the repositories. The clock sets what counts as today, so the expected
 * dates depend on its starting value.
 */
#include "data/database/tables/common.h"
#include "data/database/tvl_database.h"
#include "data/repositories/nutrition/nutrition_repository.h"
#include "data/repositories/nutrition/recipe_repository.h"
#include "data/transfer/data_export.h"
#include "support/local_time.h"
#include "support/temp_database.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::TempDatabase;

using test::localTime;

// In milliseconds, the unit of the day keys, so a 23-hour day spans 82,800,000.
constexpr qint64 kHour = 3600 * 1000;

TEST(DayKey, EveryTimeOfALocalDayKeysToItsMidnightAcrossClockChanges) {
    // Having clock changes is necessary but not sufficient: the cases below also need a zone that
    // changes on 29 March and 25 October 2026, as Central European time does. Elsewhere the 23 and
    // 25 hour expectations fail.
    ASSERT_TRUE(QTimeZone::systemTimeZone().hasDaylightTime()) << "the tests run in a zone with clock changes";
    struct Case {
        QDate day;
        qint64 hours;  // length of the day
    };
    for (const Case& c : {Case{QDate(2026, 3, 29), 23}, Case{QDate(2026, 10, 25), 25}, Case{QDate(2026, 6, 1), 24}}) {
        const qint64 key = NutritionRepository::dayKey(QDateTime(c.day, QTime(0, 0), Qt::LocalTime));
        EXPECT_EQ(NutritionRepository::dayKey(QDateTime(c.day, QTime(23, 59, 59, 999), Qt::LocalTime)), key);
        EXPECT_EQ(NutritionRepository::dayKey(QDateTime(c.day, QTime(12, 0), Qt::LocalTime)), key);
        // The gap between two successive keys is the real length of the day, so a key computed by
        // adding a fixed 24 hours would be an hour out on both change days.
        EXPECT_EQ(NutritionRepository::dayKey(QDateTime(c.day.addDays(1), QTime(0, 0), Qt::LocalTime)) - key,
                  c.hours * kHour)
            << c.day.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(key).time(), QTime(0, 0));
    }
    // A UTC time keys by its own calendar day, at local midnight.
    EXPECT_EQ(NutritionRepository::dayKey(QDateTime(QDate(2026, 6, 1), QTime(23, 30), QTimeZone::utc())),
              localTime(2026, 6, 1).toMSecsSinceEpoch());
}

// Member order matters: the database is built from the clock and the repository from the database,
// so each must be declared after the one it uses.
class Week : public ::testing::Test {
protected:
    // Starts at local noon on 31 March, so the seven days ending today reach back to 25 March and
    // include the 23-hour 29 March. The pointer is kept so that a test can advance the time the
    // database sees.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(localTime(2026, 3, 31, 12).toMSecsSinceEpoch());
    TempDatabase temp{clock};
    NutritionRepository repo{temp.database()};
    const QString profile = newUuid();
    const QString apple = newUuid();

    void SetUp() override {
        await(temp.db().run([this](Connection& c) {
            c.customStatement(QStringLiteral("INSERT INTO foods (uuid, created_at, updated_at, name) VALUES (?, 1, 1, "
                                             "'Apple')"),
                              {SqlValue(apple)});
            // Amounts are for 100 g, so 150 g gives 52 * 1.5 = 78 kcal. Fat is left out, and a
            // later test relies on that to tell a missing figure from zero.
            for (const auto& [key, amount] : QList<std::pair<QString, double>>{{QStringLiteral("energy_kcal"), 52},
                                                                               {QStringLiteral("protein"), 0.3},
                                                                               {QStringLiteral("carbohydrate"), 14},
                                                                               {QStringLiteral("fibre"), 2.4}}) {
                c.customStatement(QStringLiteral("INSERT INTO food_nutrients (uuid, created_at, updated_at, food_uuid, "
                                                 "nutrient_key, amount) VALUES (?, 1, 1, ?, ?, ?)"),
                                  {SqlValue(newUuid()), SqlValue(apple), SqlValue(key), SqlValue(amount)});
            }
        }));
    }

    // One diary day with entries: a food of `grams`, or a quick entry of `kcal` when grams is 0.
    struct Entry {
        double grams = 0;
        // Empty is stored as NULL, as for a food entry, whose energy comes from the food's
        // nutrients.
        std::optional<double> kcal = {};
        bool deleted = false;
    };
    // Writes the rows directly instead of through the repository, which allows states such as an
    // already deleted entry. Each call adds a new food_logs row, even for a day that already has
    // one. An empty `who` means the fixture's profile.
    void log(const QDateTime& at, const QList<Entry>& entries, const QString& who = {}) {
        const QString owner = who.isEmpty() ? profile : who;
        await(temp.db().run([=, this](Connection& c) {
            const QString day = newUuid();
            c.customStatement(QStringLiteral("INSERT INTO food_logs (uuid, created_at, updated_at, profile_uuid, "
                                             "for_date) VALUES (?, 1, 1, ?, ?)"),
                              {SqlValue(day), SqlValue(owner), SqlValue(NutritionRepository::dayKey(at))});
            for (const Entry& e : entries) {
                // The sign of grams picks the kind of entry: {150} stores the apple's uuid with no
                // label, while {0, 100} stores no food, the label Snack and 100 kcal. A deleted
                // entry just needs a non-null deleted_at; the 7 has no further meaning.
                c.customStatement(
                    QStringLiteral("INSERT INTO food_log_items (uuid, created_at, updated_at, food_log_uuid, "
                                   "food_uuid, quantity, grams_resolved, ad_hoc_label, ad_hoc_kcal, deleted_at) "
                                   "VALUES (?, 1, 1, ?, ?, 1, ?, ?, ?, ?)"),
                    {SqlValue(newUuid()), SqlValue(day), e.grams > 0 ? SqlValue(apple) : SqlValue(), SqlValue(e.grams),
                     e.grams > 0 ? SqlValue() : SqlValue(QStringLiteral("Snack")),
                     e.kcal ? SqlValue(*e.kcal) : SqlValue(), e.deleted ? SqlValue(qint64{7}) : SqlValue()});
            }
        }));
    }
};

TEST_F(Week, SevenLocalDaysEndingTodayWithTheirTotalsAcrossTheSpringChange) {
    log(localTime(2026, 3, 24, 9), {{150}});                      // eight days ago: outside the week
    log(localTime(2026, 3, 28, 20), {{150}, {0, 100}});           // a food and a quick entry
    log(localTime(2026, 3, 29, 23, 30), {{200}});                 // the 23-hour day, late in the evening
    log(localTime(2026, 3, 30, 8), {{100, std::nullopt, true}});  // only a deleted entry: not logged
    log(localTime(2026, 3, 31, 7), {{0, 250}});                   // today, quick entry only
    log(localTime(2026, 3, 31, 7), {{100}}, newUuid());           // another profile
    // Set at the clock's time on the last day, yet the loop below expects these targets on all
    // seven days.
    await(repo.setGoal(profile, 2000, 120, std::nullopt, std::nullopt));

    const QList<RollingDay> days = await(repo.rollingDays(profile));
    // Stops the test here on a wrong size, since the indexed reads below would go out of range.
    ASSERT_EQ(days.size(), 7);
    for (int i = 0; i < 7; ++i) {
        // Steps by calendar day. Adding 24-hour blocks instead would land on 01:00 for the days
        // after 29 March.
        EXPECT_EQ(days.at(i).date, localTime(2026, 3, 25).addDays(i)) << i;
        EXPECT_EQ(days.at(i).targetKcal, 2000.0);
        EXPECT_EQ(days.at(i).targetProteinG, 120.0);
    }
    QList<bool> logged;
    for (const RollingDay& d : days) logged << d.logged;
    // Index 0 is 25 March. Index 5, 30 March, is false because its one entry is deleted.
    EXPECT_EQ(logged, (QList<bool>{false, false, false, true, true, false, true}));
    EXPECT_DOUBLE_EQ(days.at(3).energyKcal, 78 + 100);  // 150 g at 52 kcal per 100 g, and the quick entry
    // 150 g at 0.3 g per 100 g; the quick entry has no protein and adds nothing.
    EXPECT_DOUBLE_EQ(days.at(3).proteinG, 0.45);
    EXPECT_DOUBLE_EQ(days.at(4).energyKcal, 104);
    EXPECT_DOUBLE_EQ(days.at(4).carbG, 28);
    EXPECT_DOUBLE_EQ(days.at(5).energyKcal, 0);
    // Would be 302 if the other profile's 100 g of apple leaked in.
    EXPECT_DOUBLE_EQ(days.at(6).energyKcal, 250);

    // Averages over logged days only: 532 / 3 is about 177.3 kcal, where dividing by all seven
    // days would give 76.
    const RollingAverage avg = rollingAverageOf(days);
    EXPECT_EQ(avg.loggedDays, 3);
    EXPECT_DOUBLE_EQ(*avg.energyKcal, (178.0 + 104 + 250) / 3);
    EXPECT_EQ(avg.targetKcal, 2000.0);
}

// The diary day, the week and the export read one entry's figures the same way: a recipe portion by the recipe's
// figures, a food by its amounts for its own basis weight.
TEST_F(Week, DayWeekAndExportGiveEveryEntryTheSameFigures) {
    // Its amounts are for 50 g rather than 100 g, so the 25 g logged below is half of them: 90
    // kcal and 4 g of fat. Reading them as per 100 g would give 45 kcal.
    const QString bar = newUuid();
    await(temp.db().run([bar](Connection& c) {
        c.customStatement(QStringLiteral("INSERT INTO foods (uuid, created_at, updated_at, name, basis_grams) VALUES "
                                         "(?, 1, 1, 'Granola bar', 50)"),
                          {SqlValue(bar)});
        c.customStatement(QStringLiteral("INSERT INTO food_nutrients (uuid, created_at, updated_at, food_uuid, "
                                         "nutrient_key, amount) VALUES (?, 1, 1, ?, 'energy_kcal', 180), "
                                         "(?, 1, 1, ?, 'fat', 8)"),
                          {SqlValue(newUuid()), SqlValue(bar), SqlValue(newUuid()), SqlValue(bar)});
    }));
    RecipeRepository recipes(temp.database());
    const QString stew = await(recipes.createRecipe(QStringLiteral("Apple stew")));
    await(recipes.addIngredient(stew, apple, 300));
    await(recipes.updateRecipe(stew, 2, std::nullopt));  // 150 g and 78 kcal a serving

    const QDateTime today = localTime(2026, 3, 31, 8);
    await(repo.logFood(profile, today, MealSlot::snack, bar, std::nullopt, 1, 25));
    await(repo.logRecipe(profile, today, MealSlot::dinner, stew, 1));
    await(repo.logQuickMacros(profile, today, MealSlot::lunch, QStringLiteral("Soup"), 120, 6, std::nullopt,
                              std::nullopt));

    const DiaryDay day = await(repo.day(profile, today));
    ASSERT_EQ(day.items.size(), 3);
    QStringList perItem;
    for (const DiaryItem& i : day.items) {
        // -1 marks a figure that is absent, which keeps it distinct from a real zero.
        perItem << i.name + QLatin1Char(' ') + QString::number(i.energyKcal().value_or(-1)) + QLatin1Char('/') +
                       QString::number(i.fatG().value_or(-1));
    }
    // Items come back in the order they were logged, not by meal. The stew has no fat figure
    // because the apple has none.
    EXPECT_EQ(perItem, (QStringList{QStringLiteral("Granola bar 90/4"), QStringLiteral("Apple stew 78/-1"),
                                    QStringLiteral("Soup 120/-1")}));
    EXPECT_DOUBLE_EQ(day.energyKcal(), 288);

    const RollingDay week = await(repo.rollingDays(profile)).last();
    EXPECT_TRUE(week.logged);
    EXPECT_DOUBLE_EQ(week.energyKcal, day.energyKcal());
    EXPECT_DOUBLE_EQ(week.proteinG, day.proteinG());
    EXPECT_DOUBLE_EQ(week.carbG, day.carbG());
    EXPECT_DOUBLE_EQ(week.fatG, day.fatG());

    const QList<ExportSheet> sheets = await(DataExport(temp.database()).buildSheets(profile, {"food-log"}));
    ASSERT_EQ(sheets.size(), 1);
    QStringList exported;
    // Columns are read by position: 2 is the name, 6 the energy and, further down, 8 the
    // carbohydrate. Reordering the export's columns breaks these checks.
    for (const QList<ExportCell>& row : sheets.first().rows) exported << csvCell(row[2]) + u' ' + csvCell(row[6]);
    EXPECT_EQ(exported, (QStringList{QStringLiteral("Granola bar 90.0"), QStringLiteral("Apple stew 78.0"),
                                     QStringLiteral("Soup 120.0")}));
    const QList<ExportCell>& stewRow = sheets.first().rows.at(1);
    // The 300 g of apple holds 42 g, split over two servings. std::get throws if the cell holds
    // something other than a double, so the cell must be numeric and not preformatted text.
    EXPECT_DOUBLE_EQ(std::get<double>(stewRow[8]), *day.items.at(1).carbG());  // 21 g of carbohydrate
}

TEST_F(Week, GoalsCloseThePreviousTargetAndOnlyPlansReplacePlans) {
    EXPECT_EQ(await(repo.activeGoal(profile)), std::nullopt);
    const MacroGoal first = await(repo.setGoal(profile, 2000, 150, 200, 67, 30));
    // Moves time on so that the two goals get different start times, 300,000 ms apart.
    clock->advance(std::chrono::minutes(5));
    const MacroGoal second = await(repo.setGoal(profile, 2200, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(second.effectiveFrom, first.effectiveFrom + 5 * 60 * 1000);
    // A new goal starts afresh: the 30 g of fibre from the first is not carried over.
    EXPECT_EQ(second.fibreGrams, std::nullopt);
    EXPECT_TRUE(second.active);
    EXPECT_EQ(await(repo.activeGoal(profile)), second);
    // Reads the row itself, since activeGoal now returns the second goal.
    const auto closed = await(temp.db().run([uuid = first.uuid](Connection& c) {
        return c.customSelect(QStringLiteral("SELECT active, effective_to FROM macro_goals WHERE uuid = ?"),
                              {SqlValue(uuid)});
    }));
    EXPECT_FALSE(closed.first().readBool(QStringLiteral("active")));
    // The old goal ends at the very moment the new one starts, leaving no gap or overlap.
    EXPECT_EQ(closed.first().readOptionalInt(QStringLiteral("effective_to")), second.effectiveFrom);

    // A target set by hand stays; one from a plan is replaced by another plan's average.
    const PlanAverage average{1900, 140, 200, 70};
    EXPECT_FALSE(await(repo.setGoalFromPlan(average, QStringLiteral("plan-a"), profile)));
    EXPECT_EQ(await(repo.activeGoal(profile))->uuid, second.uuid);
    // A fresh profile has no goal in the way, so the refusal here comes from the average having no
    // energy figure, and in the next check from having no average at all.
    EXPECT_FALSE(
        await(repo.setGoalFromPlan(PlanAverage{std::nullopt, 140, 200, 70}, QStringLiteral("plan-a"), newUuid())));
    EXPECT_FALSE(await(repo.setGoalFromPlan(std::nullopt, QStringLiteral("plan-a"), newUuid())));

    const QString other = newUuid();
    EXPECT_TRUE(await(repo.setGoalFromPlan(average, QStringLiteral("plan-a"), other)));
    EXPECT_TRUE(await(repo.setGoalFromPlan(PlanAverage{1700, std::nullopt, 180, 60}, QStringLiteral("plan-b"), other)));
    const std::optional<MacroGoal> fromPlan = await(repo.activeGoal(other));
    ASSERT_TRUE(fromPlan.has_value());
    // The source records the plan's id after a prefix, which shows that plan-b took over from
    // plan-a.
    EXPECT_EQ(fromPlan->source, QStringLiteral("dietPlan:plan-b"));
    EXPECT_EQ(fromPlan->energyKcal, 1700.0);
    // Plan-a's 140 g does not survive the replacement, as plan-b gives no protein.
    EXPECT_EQ(fromPlan->proteinGrams, std::nullopt);
}

TEST_F(Week, ActiveGoalSkipsDeletedRowsAndPrefersTheLaterOfTwoActive) {
    // Inserted directly because setGoal closes the previous goal and so would not leave two open.
    // Ignoring the deletion would return 2500, and taking the earliest start would return 1800.
    await(temp.db().run([this](Connection& c) {
        for (const auto& [from, deleted, kcal] :
             QList<std::tuple<qint64, bool, double>>{{100, false, 1800}, {300, true, 2500}, {200, false, 2100}}) {
            c.customStatement(QStringLiteral("INSERT INTO macro_goals (uuid, created_at, updated_at, profile_uuid, "
                                             "effective_from, energy_kcal, deleted_at) VALUES (?, 1, 1, ?, ?, ?, ?)"),
                              {SqlValue(newUuid()), SqlValue(profile), SqlValue(from), SqlValue(kcal),
                               deleted ? SqlValue(qint64{5}) : SqlValue()});
        }
    }));
    EXPECT_EQ(await(repo.activeGoal(profile))->energyKcal, 2100.0);
}

}  // namespace
}  // namespace tvl
