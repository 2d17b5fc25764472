/*
 * Tests how goals are judged and kept up to date, first through the pure Goals functions and then
 * through ProgressRepository on a temporary database. The fixture creates a profile and looks up
 * its weight definition. Goals go in through the repository, while workouts and food days are
 * written as raw SQL rows. A typical test writes such rows, calls the matching refresh method and
 * reads the goal back by its uuid. The database runs on a manual clock set to noon on 14 March
 * 2026, so timestamps and the meaning of today stay fixed until a test advances it.
 */
#include "data/repositories/profile/profile_repository.h"
#include "data/repositories/progress/progress_repository.h"
#include "platform/clock/clock.h"
#include "profile_tables.g.h"
#include "support/local_time.h"
#include "support/temp_database.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <limits>

namespace tvl {
namespace {

using test::await;
using test::localTime;
using test::TempDatabase;

QString newGoalUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The start value decides the direction. From 90 to 80 a value counts once it is 80 or lower, from
// 100 to 120 once it is 120 or higher. When start and target are equal there is no direction, so
// 50 counts but 50.01 and 49.99 do not. A NaN as start or value is not reached, even where the
// number alone would pass, as 70 does against a target of 80.
TEST(GoalJudgement, ReachedFromTheStartsSideOfTheTarget) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double start, target, value;
        bool reached;
    } const cases[] = {
        {90, 80, 80.0, true},  {90, 80, 80.1, false}, {90, 80, 70, true},  {100, 120, 120, true},
        {100, 120, 119.9, false}, {50, 50, 50, true}, {50, 50, 50.01, false}, {50, 50, 49.99, false},
        {90, 80, nan, false},  {nan, 80, 70, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Goals::reached(c.start, c.target, c.value), c.reached) << c.start << " " << c.target << " " << c.value;
}

// Days are plain day numbers, listed newest first. Yesterday may end the run because today is not
// over yet: today - 1 and today - 2 give 2. A run whose last day is today - 2 is broken and gives
// 0 however long it was, and a gap stops the count, so today and today - 2 give 1.
TEST(GoalJudgement, TheCurrentRunEndsTodayOrYesterday) {
    const qint64 today = 20000;
    EXPECT_EQ(Goals::currentRun({today, today - 1, today - 2}, today), 3);
    EXPECT_EQ(Goals::currentRun({today - 1, today - 2}, today), 2);
    EXPECT_EQ(Goals::currentRun({today - 2, today - 3, today - 4, today - 5}, today), 0);
    EXPECT_EQ(Goals::currentRun({today, today - 2}, today), 1);
    EXPECT_EQ(Goals::currentRun({}, today), 0);
}

class GoalsTest : public ::testing::Test {
protected:
    // Measurement definitions are read per profile, so the profile has to exist first. If no
    // definition had the key, weight would stay empty and the measurement goal test would have
    // nothing to refer to.
    void SetUp() override {
        CreateProfileRequest request;
        request.displayName = QStringLiteral("Lee");
        profile = await(profiles.createProfile(request));
        for (const MeasurementDefinition& d : await(profiles.readMeasurementDefinitions(profile)))
            if (d.builtinKey == QLatin1String("weight")) weight = d.uuid;
    }
    // Reads the table directly and does not filter on deletion, so a test can still inspect a goal
    // that repo.goals no longer lists.
    UserGoal goal(const QString& uuid) {
        TvlDatabase* db = &temp.db();
        return await(db->run([db, uuid](Connection& c) {
            return c.select(db->userGoals()).where(db->userGoals().uuid.equals(uuid)).getSingle();
        }));
    }
    // Overwrites the profile and start date of whatever is passed in. The start of 1 March lies
    // before the workouts, food days and readings used in these tests.
    QString create(NewGoal g) {
        g.profileUuid = profile;
        g.startDate = localTime(2026, 3, 1, 9);
        return await(repo.createGoal(std::move(g)));
    }
    void sql(const QString& statement, const QList<SqlValue>& args = {}) {
        await(temp.db().run([statement, args](Connection& c) { c.customStatement(statement, args); }));
    }
    // A workout with one exercise entry and the given sets (load, reps, kind); returns the session and entry.
    std::pair<QString, QString> workout(const QString& exercise, const QDateTime& at, bool completed,
                                        const QList<std::tuple<double, int, const char*>>& sets) {
        // Both uuids are made up front because each row names its parent: the entry points at the
        // session and the sets point at the entry. Parents are inserted before their children.
        const QString session = newGoalUuid(), entry = newGoalUuid();
        // The creation and update times are a constant 1, so only started_at tells on which day
        // the workout took place.
        sql(QStringLiteral("INSERT INTO workout_sessions (uuid, created_at, updated_at, profile_uuid, started_at, "
                           "completed) VALUES (?, 1, 1, ?, ?, ?)"),
            {SqlValue(session), SqlValue(profile), SqlValue(at.toMSecsSinceEpoch()), SqlValue(qint64(completed))});
        sql(QStringLiteral("INSERT INTO exercise_sessions (uuid, created_at, updated_at, session_uuid, exercise_uuid) "
                           "VALUES (?, 1, 1, ?, ?)"),
            {SqlValue(entry), SqlValue(session), SqlValue(exercise)});
        // Numbering runs across all kinds, so a warm-up takes a number too. An empty list leaves
        // an entry without sets, which is enough for the tests that only count training days.
        qint64 number = 1;
        for (const auto& [load, reps, kind] : sets) {
            sql(QStringLiteral("INSERT INTO set_logs (uuid, created_at, updated_at, exercise_session_uuid, set_number, "
                               "set_kind, load_kg, reps) VALUES (?, 1, 1, ?, ?, ?, ?, ?)"),
                {SqlValue(newGoalUuid()), SqlValue(entry), SqlValue(number++), SqlValue(QString::fromLatin1(kind)),
                 SqlValue(load), SqlValue(qint64(reps))});
        }
        return {session, entry};
    }
    // Writes a food log for local midnight of the day with a single item. With liveItem false only
    // the item is marked deleted and the log itself stays live, so the day has a log but nothing
    // in it that counts.
    void foodDay(const QDate& day, bool liveItem) {
        const QString log = newGoalUuid();
        sql(QStringLiteral("INSERT INTO food_logs (uuid, created_at, updated_at, profile_uuid, for_date) VALUES (?, 1, "
                           "1, ?, ?)"),
            {SqlValue(log), SqlValue(profile), SqlValue(localTime(day.year(), day.month(), day.day()).toMSecsSinceEpoch())});
        sql(QStringLiteral("INSERT INTO food_log_items (uuid, created_at, updated_at, deleted_at, food_log_uuid, "
                           "quantity, grams_resolved) VALUES (?, 1, 1, ?, ?, 1, 100)"),
            {SqlValue(newGoalUuid()), liveItem ? SqlValue() : SqlValue(qint64(5)), SqlValue(log)});
    }

    // Members are constructed in this order, which matters: the database takes the clock, and both
    // repositories take the database.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(localTime(2026, 3, 14, 12).toMSecsSinceEpoch());
    TempDatabase temp{clock};
    ProfileRepository profiles{temp.database(), randomUuids()};
    ProgressRepository repo{temp.database(), randomUuids()};
    QString profile, weight;
};

TEST_F(GoalsTest, ProgressAchievesOnceAndEditsJudgeAgain) {
    // No reference is given, so this test moves the value by hand. The current value begins at the
    // start value of 90.
    const QString g = create({.title = QStringLiteral("Reach 80 kg"), .kind = QStringLiteral("measurement"),
                              .startValue = 90.0, .targetValue = 80.0, .unit = QStringLiteral("kg")});
    const UserGoal created = goal(g);
    EXPECT_EQ(created.currentValue, 90.0);
    EXPECT_FALSE(created.achieved);
    EXPECT_EQ(created.revision, 1);

    await(repo.updateGoalProgress(g, 80.1));
    EXPECT_FALSE(goal(g).achieved);
    await(repo.updateGoalProgress(g, 80.0));
    const UserGoal reached = goal(g);
    EXPECT_TRUE(reached.achieved);
    EXPECT_EQ(reached.achievedAt, clock->nowMs());
    // Creation is revision 1 and each progress update adds one: 80.1 makes it 2 and 80.0 makes it
    // 3.
    EXPECT_EQ(reached.revision, 3);

    // Time moves on so that an achievement stamped a second time would show a different
    // achievedAt.
    clock->advance(std::chrono::minutes(5));
    await(repo.updateGoalProgress(g, 85));  // a later value falling back keeps the achievement
    EXPECT_TRUE(goal(g).achieved);
    EXPECT_EQ(goal(g).achievedAt, reached.achievedAt);

    // Editing judges the goal afresh against its stored current value. From 90 down to 75, the
    // current 85 is not far enough, so the achievement and its time are cleared.
    await(repo.updateGoal(g, {.title = QStringLiteral("Reach 75 kg"), .targetValue = 75.0}));
    EXPECT_FALSE(goal(g).achieved);
    EXPECT_FALSE(goal(g).achievedAt);
    EXPECT_FALSE(goal(g).targetDate);
    // From 90 down to 85, the stored 85 is exactly enough. The achievement gets the time of this
    // edit, not the earlier one that was cleared.
    await(repo.updateGoal(g, {.title = QStringLiteral("Reach 85 kg"), .targetValue = 85.0,
                              .targetDate = QDate(2026, 6, 1)}));
    EXPECT_TRUE(goal(g).achieved);
    EXPECT_EQ(goal(g).achievedAt, clock->nowMs());
    EXPECT_EQ(goal(g).targetDate, localTime(2026, 6, 1).toMSecsSinceEpoch());

    await(repo.deleteGoal(g));
    const UserGoal deleted = goal(g);
    // Without this step both deletions would carry the same time. Deleting a goal again does write
    // the row again, with a later deletedAt and one more revision.
    clock->advance(std::chrono::minutes(1));
    await(repo.deleteGoal(g));
    EXPECT_EQ(goal(g).revision, deleted.revision + 1);
    EXPECT_GT(*goal(g).deletedAt, *deleted.deletedAt);
    EXPECT_TRUE(await(repo.goals(profile)).isEmpty());
}

TEST_F(GoalsTest, OpenGoalsFirstUndatedBeforeDatedNewestFirst) {
    const QString dated = create({.title = QStringLiteral("Dated"), .kind = QStringLiteral("custom"),
                                  .targetDate = QDate(2026, 5, 1)});
    // The clock only moves when told to, so without these steps the goals would share one creation
    // time and newest first would not be decided.
    clock->advance(std::chrono::seconds(1));
    const QString older = create({.title = QStringLiteral("Older"), .kind = QStringLiteral("custom")});
    clock->advance(std::chrono::seconds(1));
    const QString newer = create({.title = QStringLiteral("Newer"), .kind = QStringLiteral("custom")});
    // From 20:00 on the 13th to 12:30 on the 14th is 16.5 hours. The goal is achieved at once,
    // with start and target both 16.5, and achievedAt is the time passed in rather than the
    // clock's, which stands just past 12:00.
    const QString fast = await(repo.recordAchievement(localTime(2026, 3, 14, 12, 30), profile, localTime(2026, 3, 13, 20),
                                                      QStringLiteral("16:8 fast completed"), 16.5));
    const UserGoal f = goal(fast);
    EXPECT_TRUE(f.achieved);
    EXPECT_EQ(f.startValue, 16.5);
    EXPECT_EQ(f.targetValue, 16.5);
    EXPECT_EQ(f.unit, QStringLiteral("h"));
    EXPECT_EQ(f.achievedAt, localTime(2026, 3, 14, 12, 30).toMSecsSinceEpoch());

    // The achieved fast does not appear in this list, and the two goals without a target date come
    // ahead of the dated one.
    QStringList order;
    for (const UserGoal& g : await(repo.goals(profile))) order.append(g.uuid);
    EXPECT_EQ(order, (QStringList{newer, older, dated}));
    await(repo.updateGoal(fast, {.title = f.title, .targetValue = 18.0}));  // a fast's target raised: not reached
    EXPECT_FALSE(goal(fast).achieved);
}

TEST_F(GoalsTest, AMeasurementGoalStartsFromItsFirstReading) {
    const QString g = create({.title = QStringLiteral("Weight"), .kind = QStringLiteral("measurement"),
                              .targetValue = 75.0, .unit = QStringLiteral("kg"), .targetRefUuid = weight});
    // With no reference there is no reading to look up, and the refresh has to get past this goal
    // without failing.
    create({.title = QStringLiteral("No reference"), .kind = QStringLiteral("measurement"), .targetValue = 1.0});
    await(repo.refreshMeasurementGoals(profile));
    EXPECT_FALSE(goal(g).startValue);  // no reading yet

    await(profiles.recordMeasurement(weight, profile, localTime(2026, 3, 10), 82));
    await(repo.refreshMeasurementGoals(profile));
    EXPECT_EQ(goal(g).startValue, 82.0);
    EXPECT_EQ(goal(g).currentValue, 82.0);

    // The start must stay at 82, because it sets the direction: 74.5 is then past the target of
    // 75. Had the start moved to 74.5, the target would lie above it and the goal would not be
    // reached.
    await(profiles.recordMeasurement(weight, profile, localTime(2026, 3, 12), 74.5));
    await(repo.refreshMeasurementGoals(profile));
    EXPECT_EQ(goal(g).startValue, 82.0);
    EXPECT_TRUE(goal(g).achieved);
}

TEST_F(GoalsTest, StrengthGoalsCountOnlyLiveCompletedWorkingSets) {
    // Three goals share one exercise and differ in unit, which selects the figure taken from its
    // sets: load, repetitions or an estimated one-repetition maximum.
    const QString squat = newGoalUuid();
    const QString kg = create({.title = QStringLiteral("Squat"), .kind = QStringLiteral("strength"),
                               .targetValue = 200.0, .unit = QStringLiteral("kg"), .targetRefUuid = squat});
    const QString reps = create({.title = QStringLiteral("Reps"), .kind = QStringLiteral("strength"),
                                 .targetValue = 20.0, .unit = QStringLiteral("reps"), .targetRefUuid = squat});
    const QString oneRm = create({.title = QStringLiteral("1RM"), .kind = QStringLiteral("strength"),
                                  .targetValue = 150.0, .unit = QStringLiteral("1rm"), .targetRefUuid = squat});
    await(repo.refreshStrengthGoals(profile));
    EXPECT_FALSE(goal(kg).currentValue);  // no sets: left alone

    // The warm-up is both heavier and longer than the working set, so counting it would show up as
    // 160 kg or 25 reps.
    workout(squat, localTime(2026, 3, 2, 18), true, {{100.0, 10, "working"}, {160.0, 25, "warmUp"}});
    const auto [deletedSession, e1] = workout(squat, localTime(2026, 3, 3, 18), true, {{180.0, 12, "working"}});
    const auto [s2, deletedEntry] = workout(squat, localTime(2026, 3, 4, 18), true, {{170.0, 15, "working"}});
    workout(newGoalUuid(), localTime(2026, 3, 5, 18), true, {{250.0, 30, "working"}});  // another exercise
    // Only the session or the entry is marked deleted, while the sets below stay live. The refresh
    // therefore has to check both levels, or the 180 kg and 170 kg sets would count.
    sql(QStringLiteral("UPDATE workout_sessions SET deleted_at = 1 WHERE uuid = ?"), {SqlValue(deletedSession)});
    sql(QStringLiteral("UPDATE exercise_sessions SET deleted_at = 1 WHERE uuid = ?"), {SqlValue(deletedEntry)});

    await(repo.refreshStrengthGoals(profile));
    // Only the set of 100 kg for 10 reps is left. Its estimated maximum is 100 × (1 + 10 / 30),
    // about 133.333.
    EXPECT_EQ(goal(kg).currentValue, 100.0);
    EXPECT_EQ(goal(reps).currentValue, 10.0);
    EXPECT_NEAR(*goal(oneRm).currentValue, 133.333, 0.001);
    EXPECT_FALSE(goal(kg).achieved);  // no start value: never judged
}

TEST_F(GoalsTest, ConsistencyGoalsCountTheRunOfActiveDays) {
    // The unit chooses which days count: training, food, or either one when it is left out.
    const QString training = create({.title = QStringLiteral("Train"), .kind = QStringLiteral("consistency"),
                                     .targetValue = 30.0, .unit = QStringLiteral("training")});
    const QString food = create({.title = QStringLiteral("Log food"), .kind = QStringLiteral("consistency"),
                                 .targetValue = 30.0, .unit = QStringLiteral("food")});
    const QString either = create({.title = QStringLiteral("Either"), .kind = QStringLiteral("consistency"),
                                   .targetValue = 30.0});
    const QString unknown = create({.title = QStringLiteral("Odd"), .kind = QStringLiteral("consistency"),
                                    .targetValue = 30.0, .unit = QStringLiteral("sleep")});
    // Today is 14 March: training on the 13th and 12th (one unfinished on the 14th), food on the 14th and
    // 11th, and a food day on the 10th whose only item is deleted.
    workout(newGoalUuid(), localTime(2026, 3, 13, 7), true, {});
    // Half an hour before midnight checks that days are cut in local time. Cut in UTC, this
    // workout could land on the 13th and shorten the run.
    workout(newGoalUuid(), localTime(2026, 3, 12, 23, 30), true, {});
    workout(newGoalUuid(), localTime(2026, 3, 14, 7), false, {});
    foodDay(QDate(2026, 3, 14), true);
    foodDay(QDate(2026, 3, 11), true);
    foodDay(QDate(2026, 3, 10), false);

    await(repo.refreshConsistencyGoals(profile));
    // Training has the 13th and 12th, a run ending yesterday, so 2. Food has the 14th but not the
    // 13th, so 1. Together they cover the 14th back to the 11th, so 4, and the 10th adds nothing
    // because its item is deleted. A unit that is not known gives 0 rather than an error.
    EXPECT_EQ(goal(training).currentValue, 2.0);
    EXPECT_EQ(goal(food).currentValue, 1.0);
    EXPECT_EQ(goal(either).currentValue, 4.0);
    EXPECT_EQ(goal(unknown).currentValue, 0.0);
}

}  // namespace
}  // namespace tvl
