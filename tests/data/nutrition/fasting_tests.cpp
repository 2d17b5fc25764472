/*
 * Runs the fasting repository against a temporary database with a clock the tests move by hand, so
 * a fast of many hours takes no real time. A fast is started, the clock is advanced, and the fast
 * is ended or discarded; the tests then look at the session, the achievement it may leave, the
 * history and the summary over a range of days. At most one fast runs per profile, so each one has
 * to be ended or discarded before the next can start. Day boundaries follow local time.
 */
#include "data/database/tvl_database.h"
#include "data/repositories/nutrition/fasting_repository.h"
#include "support/local_time.h"
#include "support/temp_database.h"

#include <QObject>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::localTime;
using test::TempDatabase;
using test::waitUntil;

// The clock starts at 20:00 local time on 10 March 2026 and is shared with the database, so moving
// it changes the times the repository records. It has to be declared first because the database is
// built with it.
class Fasting : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(localTime(2026, 3, 10, 20, 0).toMSecsSinceEpoch());
    TempDatabase temp{clock};
    FastingRepository repo{temp.database()};
    const QString profile = newUuid();

    qint64 count(const QString& sql) {
        return await(temp.db().run([sql](Connection& c) { return c.selectValue(sql); })).toInteger();
    }
    // Reads the whole goals table without a filter, so a goal written for the wrong profile or of
    // another kind would show up in the counts.
    QList<UserGoal> achievements() {
        const TvlDatabase* db = &temp.db();
        return await(temp.db().run([db](Connection& c) { return c.select(db->userGoals()).get(); }));
    }
    // Starts a fast with `goal`, lets `length` pass and ends it.
    FastingSession fast(std::chrono::seconds goal, std::chrono::milliseconds length, FastKind kind = FastKind::custom) {
        // start() hands back a fast that is already running, so one left open by the caller would
        // be the one ended here, with its own goal and start.
        await(repo.start(goal, kind, profile));
        clock->advance(length);
        return *await(repo.end(profile));
    }
};

TEST_F(Fasting, TheGoalIsHeldBetweenFourAndSeventyTwoHours) {
    const struct {
        std::chrono::seconds asked;
        qint64 stored;
    } cases[] = {{3h, 14400}, {4h, 14400}, {16h, 57600}, {72h, 259200}, {100h, 259200}, {-5h, 14400}};
    // The goal is limited whatever the kind says: 3 h and even -5 h are raised to 4 h, or 14400 s,
    // and 100 h is cut to 72 h, or 259200 s.
    for (const auto& c : cases) {
        const FastingSession s = await(repo.start(c.asked, FastKind::sixteenEight, profile));
        EXPECT_EQ(s.goalSeconds, c.stored) << c.asked.count();
        EXPECT_EQ(s.kind, QStringLiteral("16_8"));
        EXPECT_EQ(s.startedAt, clock->nowMs());
        EXPECT_EQ(s.revision, 1);
        // Without this the next round would get the running fast back, with the previous goal.
        await(repo.discard(profile));
    }
}

TEST_F(Fasting, AStartWhileAFastRunsReturnsTheRunningFast) {
    const FastingSession first = await(repo.start(16h, FastKind::sixteenEight, profile));
    clock->advance(1h);
    // Two presses in a row: both see the first fast, neither writes.
    QFuture<FastingSession> a = repo.start(36h, FastKind::extended, profile);
    QFuture<FastingSession> b = repo.start(20h, FastKind::twentyFour, profile);
    // The whole session is compared, so the goal and kind asked for by the later calls must not
    // have leaked into the running fast.
    EXPECT_EQ(await(a), first);
    EXPECT_EQ(await(b), first);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM fasting_sessions")), 1);
    // Another profile's fast is its own.
    EXPECT_NE(await(repo.start(16h, FastKind::sixteenEight, newUuid())).uuid, first.uuid);
}

TEST_F(Fasting, EndingAtTheGoalRecordsAnAchievementAndOneSecondShortDoesNot) {
    // Taken before the helper runs, because it moves the clock to the end of the fast.
    const QDateTime started = QDateTime::fromMSecsSinceEpoch(clock->nowMs());
    const FastingSession reached = fast(16h, 16h, FastKind::sixteenEight);
    EXPECT_TRUE(reached.reachedGoal);
    EXPECT_EQ(reached.endedAt, clock->nowMs());
    // Starting writes revision 1 and ending raises it by one.
    EXPECT_EQ(reached.revision, 2);
    const QList<UserGoal> goals = achievements();
    ASSERT_EQ(goals.size(), 1);
    EXPECT_EQ(goals[0].title, QStringLiteral("16:8 fast completed"));
    EXPECT_EQ(goals[0].goalKind, QStringLiteral("fasting"));
    EXPECT_EQ(goals[0].profileUuid, profile);
    EXPECT_EQ(goals[0].unit, QStringLiteral("h"));
    // Start, target and current value all hold the length reached in hours, so the goal is
    // complete from the moment it is written.
    EXPECT_EQ(goals[0].targetValue, 16.0);
    EXPECT_EQ(goals[0].startValue, 16.0);
    EXPECT_EQ(goals[0].currentValue, 16.0);
    EXPECT_TRUE(goals[0].achieved);
    EXPECT_EQ(goals[0].startDate, started.toMSecsSinceEpoch());
    EXPECT_EQ(goals[0].achievedAt, clock->nowMs());
    EXPECT_EQ(goals[0].targetDate, clock->nowMs());
    EXPECT_EQ(goals[0].notes, std::nullopt);

    // 57599 s against a goal of 57600 s. The count stays at the one achievement from before.
    const FastingSession shortOne = fast(16h, 16h - 1s, FastKind::sixteenEight);
    EXPECT_FALSE(shortOne.reachedGoal);
    EXPECT_EQ(achievements().size(), 1);
}

TEST_F(Fasting, TheAchievementCountsWholeMinutes) {
    fast(16h, 16h + 45min + 50s + 999ms, FastKind::omad);
    const QList<UserGoal> goals = achievements();
    ASSERT_EQ(goals.size(), 1);
    // The 50.999 s are dropped, which leaves 1005 minutes, and 1005 / 60 is 16.75 h. The value is
    // the time fasted, not the goal of 16 h.
    EXPECT_EQ(goals[0].targetValue, 16.75);
    EXPECT_EQ(goals[0].title, QStringLiteral("One meal a day fast completed"));
}

TEST_F(Fasting, AnEndNeverPrecedesItsStart) {
    const FastingSession s = await(repo.start(16h, FastKind::sixteenEight, profile));
    clock->setNowMs(s.startedAt - 3600000);  // the clock was put back
    const FastingSession ended = *await(repo.end(profile));
    // The end is held at the start, so the length is zero and never negative, and the goal counts
    // as missed.
    EXPECT_EQ(ended.endedAt, s.startedAt);
    EXPECT_FALSE(ended.reachedGoal);
}

TEST_F(Fasting, EndAndDiscardWithoutARunningFastDoNothing) {
    EXPECT_EQ(await(repo.end(profile)), std::nullopt);
    await(repo.discard(profile));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM fasting_sessions")), 0);
}

TEST_F(Fasting, ADiscardedFastIsNeitherRunningNorInTheHistory) {
    QObject context;
    QList<QList<FastingSession>> history;
    QList<std::optional<FastingSession>> running;
    auto h = repo.watchHistory(profile).listen(&context, [&](const QList<FastingSession>& l) { history.append(l); });
    auto r = repo.watchActive(profile).listen(&context, [&](const std::optional<FastingSession>& s) { running.append(s); });
    // Both watchers must have delivered their first state before the fast starts; otherwise the
    // empty values could not be told from later ones.
    ASSERT_TRUE(waitUntil([&] { return history.size() == 1 && running.size() == 1; }));
    EXPECT_EQ(running.last(), std::nullopt);

    const FastingSession s = await(repo.start(16h, FastKind::sixteenEight, profile));
    ASSERT_TRUE(waitUntil([&] { return running.last().has_value(); }));
    EXPECT_EQ(running.last()->uuid, s.uuid);
    await(repo.discard(profile));
    ASSERT_TRUE(waitUntil([&] { return !running.last().has_value(); }));
    EXPECT_EQ(await(repo.active(profile)), std::nullopt);
    EXPECT_TRUE(history.last().isEmpty());
    // The row is kept and marked as deleted, with its revision raised from 1 to 2 like any other
    // change.
    EXPECT_EQ(count(QStringLiteral("SELECT revision FROM fasting_sessions WHERE deleted_at IS NOT NULL")), 2);

    const FastingSession done = fast(16h, 17h);
    ASSERT_TRUE(waitUntil([&] { return history.last().size() == 1; }));
    EXPECT_EQ(history.last().first().uuid, done.uuid);
}

TEST_F(Fasting, TheHistoryListsTheSixtyLatestStartedFasts) {
    QStringList started;
    // Two more than the limit, so the two oldest must drop out. Each fast moves the clock on by an
    // hour, which gives every start its own time, and prepending keeps the newest first. Fasts
    // ended early are listed too.
    for (int i = 0; i < FastingRepository::historyLimit + 2; ++i) started.prepend(fast(4h, 1h).uuid);
    QObject context;
    std::optional<QList<FastingSession>> history;
    auto h = repo.watchHistory(profile).listen(&context, [&](const QList<FastingSession>& l) { history = l; });
    ASSERT_TRUE(waitUntil([&] { return history.has_value(); }));
    ASSERT_EQ(history->size(), FastingRepository::historyLimit);
    for (int i = 0; i < history->size(); ++i) EXPECT_EQ(history->at(i).uuid, started[i]);
}

TEST_F(Fasting, TheSummaryCountsTheFastsThatEndedWithinTheRange) {
    const QDate first(2026, 3, 10);
    EXPECT_TRUE(await(repo.summary(profile, DateRange(first, first.addDays(7)))).isEmpty());

    clock->setNow(localTime(2026, 3, 10, 6, 0));
    fast(16h, 16h);  // ends 22:00 on the 10th, reached
    clock->advance(30min);
    fast(16h, 17h + 1s);  // ends 15:30:01 on the 11th, reached
    clock->setNow(localTime(2026, 3, 11, 18, 0));
    fast(16h, 2h);  // ends 20:00 on the 11th, early
    clock->setNow(localTime(2026, 3, 12, 23, 0));
    fast(16h, std::chrono::milliseconds(3599999));  // the last millisecond of the 12th, early
    clock->setNow(localTime(2026, 3, 13, 1, 0));
    fast(16h, 1h);  // the 13th: outside
    await(repo.start(16h, FastKind::sixteenEight, profile));  // still running: never counts

    // Both days of the range are included.
    const FastingSummary s = await(repo.summary(profile, DateRange(first, QDate(2026, 3, 12))));
    EXPECT_EQ(s.reached, 2);
    EXPECT_EQ(s.endedEarly, 2);
    // The two-hour fast on the 11th and the one that ends in the last millisecond of the 12th.
    EXPECT_EQ(s.fastDays, 3);
    // The extra second tells this fast from one cut to whole hours.
    EXPECT_EQ(s.longest, FastDuration(std::chrono::hours(17) + 1s));
    EXPECT_EQ(s.totalLength, FastDuration(16h + 17h + 1s + 2h + std::chrono::milliseconds(3599999)));
    // Two of the four ended fasts reached their goal.
    EXPECT_EQ(s.completionRate(), 0.5);

    const FastingSummary from11 = await(repo.summary(profile, DateRange(QDate(2026, 3, 11), QDate(2026, 3, 11))));
    // The fast begun on the evening of the 10th counts here, since the day of its end decides. The
    // other is the early one ending at 20:00, and together they make one fast day.
    EXPECT_EQ(from11.reached + from11.endedEarly, 2);
    EXPECT_EQ(from11.fastDays, 1);
    // 61201 s and 7200 s make 68401 s; half of that is 34200.5 s, and the mean is given as 34200
    // whole seconds.
    EXPECT_EQ(from11.meanLength(), std::chrono::seconds((17 * 3600 + 1 + 2 * 3600) / 2));
    // Without a start the range reaches back to the first fast.
    EXPECT_EQ(await(repo.summary(profile, DateRange(std::nullopt, QDate(2026, 3, 13)))).fastDays, 4);
}

TEST_F(Fasting, TheEndDayOfASummaryCountsWhollyWhenTheClocksGoBack) {
    // 25 October 2026 lasts 25 hours in the test zone; a fast ending in its last hour still belongs to it.
    clock->setNow(localTime(2026, 10, 25, 8, 0));
    // Ends one millisecond before the next local midnight. A range that closed 24 hours after the
    // day began would stop at 23:00 by the clock and miss this fast.
    fast(4h, std::chrono::milliseconds(localTime(2026, 10, 26).toMSecsSinceEpoch() - 1 - clock->nowMs()));
    const FastingSummary s = await(repo.summary(profile, DateRange(QDate(2026, 10, 25), QDate(2026, 10, 25))));
    EXPECT_EQ(s.reached, 1);
}

}  // namespace
}  // namespace tvl
