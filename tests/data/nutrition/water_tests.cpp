/*
 * Checks that drinks and goals are filed under local calendar days, and that a watched day keeps
 * up with them. A hand-moved clock supplies the time, so the tests can cross midnight or skip days
 * by advancing it between calls. Entries and goals belong to a profile uuid, for which the tests
 * create no further row. A day's view joins its entries, their total and the goal, and gives a
 * fraction only when there is a goal.
 */
#include "data/database/tables/common.h"
#include "data/database/tvl_database.h"
#include "data/repositories/nutrition/water_repository.h"
#include "support/local_time.h"
#include "support/temp_database.h"

#include <QObject>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::TempDatabase;
using test::waitUntil;

using test::localTime;

class Water : public ::testing::Test {
protected:
    // Starts two minutes before local midnight, so that an advance of three minutes reaches 00:01
    // on the next day.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(localTime(2026, 10, 25, 23, 58).toMSecsSinceEpoch());
    TempDatabase temp{clock};
    WaterRepository repo{temp.database()};
    const QString profile = newUuid();
};

TEST_F(Water, ADrinkIsLoggedOnTheLocalDayItWasDrunkOn) {
    const WaterEntry late = await(repo.log(profile, 250, QStringLiteral("Glass · 250 ml")));
    clock->advance(std::chrono::minutes(3));  // just past midnight after the 25-hour day
    const WaterEntry early = await(repo.log(profile, 500));
    EXPECT_EQ(late.forDate, localTime(2026, 10, 25).toMSecsSinceEpoch());
    EXPECT_EQ(early.forDate, localTime(2026, 10, 26).toMSecsSinceEpoch());
    EXPECT_EQ(late.containerLabel, QStringLiteral("Glass · 250 ml"));
    EXPECT_EQ(early.containerLabel, std::nullopt);
    EXPECT_EQ(early.drunkAt, clock->nowMs());
}

// Zero and negative amounts throw before a row is written; the count afterwards proves the second
// half.
TEST_F(Water, NothingIsNotADrink) {
    for (const double amount : {0.0, -5.0}) {
        try {
            await(repo.log(profile, amount));
            ADD_FAILURE() << amount;
        } catch (const ArgumentError& e) {
            EXPECT_EQ(e.message(), WaterRepository::nothingMessage);
        }
    }
    // Counts the table's rows directly, so an entry filed under some other day would be found too.
    EXPECT_EQ(await(temp.db().run([](Connection& c) {
                  return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM water_entries"));
              })).toInteger(),
              0);
}

// A goal holds from its day until the next one is set. With 2000 set on the first day and 2700
// three days later, the day before the change still answers 2000.
TEST_F(Water, GoalsAreEffectiveFromTheDayTheyAreSet) {
    const QDateTime today = QDateTime::fromMSecsSinceEpoch(clock->nowMs());
    await(repo.setGoal(profile, 2000));
    EXPECT_EQ(await(repo.goalOn(profile, today.addDays(-1))), std::nullopt);  // before the first goal
    clock->advance(std::chrono::hours(24 * 3));
    await(repo.setGoal(profile, 2500));
    await(repo.setGoal(profile, 2700));  // twice on one day: the second holds
    const QDateTime later = QDateTime::fromMSecsSinceEpoch(clock->nowMs());
    EXPECT_EQ(await(repo.goalOn(profile, later)), 2700.0);
    EXPECT_EQ(await(repo.goalOn(profile, later.addDays(-1))), 2000.0);
    EXPECT_EQ(await(repo.goalOn(profile, today)), 2000.0);
    EXPECT_EQ(await(repo.goalOn(newUuid(), later)), std::nullopt);
    // One row is active after three calls, yet the earlier goal was still found above, so lookups
    // by date must not depend on this flag alone.
    EXPECT_EQ(await(temp.db().run([](Connection& c) {
                  return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM water_goals WHERE active = 1"));
              })).toInteger(),
              1);
}

TEST_F(Water, AWatchedDayFollowsTheEntriesAndReadsTheGoalAtEachChange) {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock->nowMs());
    QObject context;
    QList<WaterDay> seen;
    auto subscription = repo.watchDay(profile, now).listen(&context, [&seen](const WaterDay& d) { seen.append(d); });
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen.last().totalMillilitres, 0.0);
    EXPECT_TRUE(seen.last().entries.isEmpty());
    EXPECT_EQ(seen.last().fraction(), std::nullopt);

    await(repo.setGoal(profile, 1000));
    // The goal shows up with this entry: a change to the entries is what makes the watched day
    // read it.
    const WaterEntry first = await(repo.log(profile, 600));
    ASSERT_TRUE(waitUntil([&] { return !seen.isEmpty() && seen.last().entries.size() == 1; }));
    EXPECT_EQ(seen.last().goalMillilitres, 1000.0);
    // Gives the second drink a later time, so that the latest-first order checked below is well
    // defined.
    clock->advance(std::chrono::seconds(30));
    await(repo.log(profile, 900));
    ASSERT_TRUE(waitUntil([&] { return seen.last().entries.size() == 2; }));
    EXPECT_EQ(seen.last().totalMillilitres, 1500.0);
    // 1500 of 1000 ml; the fraction is not capped at 1.
    EXPECT_EQ(seen.last().fraction(), 1.5);
    EXPECT_EQ(seen.last().entries.first().millilitres, 900.0);  // latest first

    await(repo.deleteEntry(first.uuid));
    // Deleting an unknown uuid neither throws nor touches the remaining entry.
    await(repo.deleteEntry(newUuid()));
    ASSERT_TRUE(waitUntil([&] { return seen.last().entries.size() == 1; }));
    EXPECT_EQ(seen.last().totalMillilitres, 900.0);
    EXPECT_EQ((WaterDay{500, 0, {}}).fraction(), std::nullopt);
}

}  // namespace
}  // namespace tvl
