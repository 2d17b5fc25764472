/*
 * Checks the advice for the next workout by writing training history straight into the database
 * and asking the progression repository about it. The fixture turns short lists of sets into
 * session, exercise and set rows, and can add a rule for a planned exercise. The first two tests
 * look at the ingredients of a suggestion, the last performance and the run of missed sessions;
 * the later ones look at how these combine with a rule or with the defaults. Start times decide
 * which session is newest, so tests write sessions in rising order of time.
 */
#include "data/repositories/training/progression_repository.h"
#include "support/temp_database.h"
#include "training_tables.g.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::TempDatabase;


// Tests fill this by position, so the field order matters: {100, 8, SetKind::working, true, false,
// 2} means 100 kg for 8 reps, completed, not deleted, with a rir of 2.
struct LoggedSet {
    std::optional<double> loadKg;
    std::optional<qint64> reps;
    SetKind kind = SetKind::working;
    bool completed = true;
    bool deleted = false;
    std::optional<qint64> rir = std::nullopt;
};

// An optional left empty is not set on the inserted rule, so the default applies. Tests name the
// fields they need, and C++ wants named fields in the order of declaration.
struct RuleSpec {
    ProgressionKind kind = ProgressionKind::doubleProgression;
    std::optional<double> incrementKg = std::nullopt;
    std::optional<qint64> failuresBeforeDeload = std::nullopt;
    std::optional<double> deloadFraction = std::nullopt;
    bool enabled = true;
    bool deleted = false;
};

// History is written row by row: the workout repository's own writing is not what is under test here.
class ProgressionRepositoryTest : public ::testing::Test {
protected:
    // Bare ids: the fixture writes no profile or exercise rows for them.
    const QString profile = newUuid();
    const QString otherProfile = newUuid();
    const QString bench = newUuid();
    const QString row = newUuid();

    // Each call builds a new repository, so a result cannot depend on state kept in the object
    // from an earlier question.
    ProgressionRepository repo() { return ProgressionRepository(temp.database()); }

    template <class F>
    void job(F f) {
        // Waiting here means the rows are in place before the test asks its next question.
        await(temp.db().run(std::move(f)));
    }

    // Also filled by position, as in {4000, true, true} for an ended and deleted session. An empty
    // profile stands for the fixture's own.
    struct SessionSpec {
        qint64 startedAt;
        bool ended = true;
        bool deleted = false;
        std::optional<QString> profileUuid = std::nullopt;
    };

    // A session with one entry of `exercise` holding `sets` in order; returns the session's uuid.
    QString session(SessionSpec spec, const QString& exercise, QList<LoggedSet> sets) {
        TvlDatabase* db = &temp.db();
        const QString sessionUuid = newUuid();
        const QString who = spec.profileUuid.value_or(profile);
        // Captured by value, so the job does not depend on the lifetime of this method's locals.
        job([db, sessionUuid, who, spec, exercise, sets](Connection& c) {
            auto s = WorkoutSessionsCompanion::insert(sessionUuid, 1, 1, who, spec.startedAt);
            // Sessions last a fixed hour, so end times sort like start times: starts of 1000 and
            // 2000 end at 3601000 and 3602000. A session without an end time counts as still open.
            if (spec.ended) s.endedAt = spec.startedAt + 3600000;
            if (spec.deleted) s.deletedAt = spec.startedAt + 4000000;
            c.insert(db->workoutSessions(), s);
            const QString entry = newUuid();
            auto es = ExerciseSessionsCompanion::insert(entry, 1, 1, sessionUuid, exercise);
            es.sortOrder = qint64(0);
            c.insert(db->exerciseSessions(), es);
            // Sets are numbered from 1 in list order. Deleted sets take a number too, as they
            // would have had one before their deletion.
            qint64 number = 1;
            for (const LoggedSet& set : sets) {
                auto l = SetLogsCompanion::insert(newUuid(), 1, 1, entry, number++);
                l.setKind = set.kind;
                l.loadKg = set.loadKg;
                l.reps = set.reps;
                l.rir = set.rir;
                l.completed = set.completed;
                if (set.deleted) l.deletedAt = qint64(5);
                c.insert(db->setLogs(), l);
            }
        });
        return sessionUuid;
    }
    QString session(qint64 startedAt, QList<LoggedSet> sets) { return session({startedAt}, bench, std::move(sets)); }

    // A session of `load` kg for each of `reps`.
    QString straight(qint64 startedAt, double load, std::initializer_list<qint64> reps) {
        QList<LoggedSet> sets;
        for (qint64 r : reps) sets.append(LoggedSet{load, r});
        return session(startedAt, sets);
    }

    // A rule for the planned exercise; returns its uuid.
    QString rule(const QString& plannedExercise, RuleSpec spec) {
        TvlDatabase* db = &temp.db();
        const QString uuid = newUuid();
        job([db, uuid, plannedExercise, spec](Connection& c) {
            auto r = ProgressionRulesCompanion::insert(uuid, 1, 1, plannedExercise);
            r.kind = spec.kind;
            if (spec.incrementKg) r.incrementKg = *spec.incrementKg;
            if (spec.failuresBeforeDeload) r.failuresBeforeDeload = *spec.failuresBeforeDeload;
            if (spec.deloadFraction) r.deloadFraction = *spec.deloadFraction;
            r.enabled = spec.enabled;
            if (spec.deleted) r.deletedAt = qint64(9);
            c.insert(db->progressionRules(), r);
        });
        return uuid;
    }

    // Without arguments this asks in metric units, with no planned exercise and no session left
    // out. The excluded session is the last parameter here but the first one of the repository
    // call.
    ProgressionSuggestion suggest(std::optional<QString> planned = std::nullopt, UnitSystem system = UnitSystem::metric,
                                  std::optional<QString> excluded = std::nullopt) {
        return await(repo().suggestNext(excluded, bench, profile, system, planned));
    }

    TempDatabase temp;
};

TEST_F(ProgressionRepositoryTest, LastPerformanceIsTheNewestEndedSessionOfTheProfile) {
    straight(1000, 90, {10, 10});
    const QString newest =
        session(2000, {LoggedSet{40, 12, SetKind::warmUp}, LoggedSet{100, 8, SetKind::working, true, false, 2},
                       LoggedSet{100, std::nullopt, SetKind::dropSet}, LoggedSet{100, 7},
                       LoggedSet{100, 5, SetKind::working, false}, LoggedSet{100, 3, SetKind::working, true, true}});
    // Newer, but none of them is history: still open, deleted, someone else's, another exercise.
    session({3000, false}, bench, {LoggedSet{120, 1}});
    session({4000, true, true}, bench, {LoggedSet{130, 1}});
    session({5000, true, false, otherProfile}, bench, {LoggedSet{140, 1}});
    session({6000}, row, {LoggedSet{150, 1}});

    // The fields are reps, load, rir and completed. Six sets were logged and four come back, in
    // logged order: the warm-up and the deleted set are dropped, while the drop set counts.
    const QList<PerformedSet> expected = {
        PerformedSet{8, 100, 2, true}, PerformedSet{0, 100, std::nullopt, true},  // no reps logged
        PerformedSet{7, 100, std::nullopt, true},
        PerformedSet{5, 100, std::nullopt, false},  // incomplete sets are part of the performance
    };
    EXPECT_EQ(await(repo().lastPerformance(std::nullopt, bench, profile)), expected);

    // Leaving the newest out falls back to the one before, even though the left-out session has ended.
    EXPECT_EQ(
        await(repo().lastPerformance(newest, bench, profile)),
        (QList<PerformedSet>{PerformedSet{10, 90, std::nullopt, true}, PerformedSet{10, 90, std::nullopt, true}}));
    EXPECT_EQ(await(repo().lastPerformance(std::nullopt, bench, otherProfile)).size(), 1);
    EXPECT_TRUE(await(repo().lastPerformance(std::nullopt, newUuid(), profile)).isEmpty());
}

TEST_F(ProgressionRepositoryTest, ConsecutiveFailuresCountFromTheNewestUntilAGoodSession) {
    struct Case {
        const char* name;
        QList<QList<LoggedSet>> oldestFirst;
        int expected;
    };
    // 4 reps fall short of the target and 8 reach it. One short set is enough to make a session a
    // miss, as the set of 5 after a good one shows in the third case.
    const LoggedSet miss{100, 4};
    const LoggedSet good{100, 8};
    // Counting starts at the right end of each list. Good, miss, warm-up only, miss gives 2,
    // because the warm-up session is stepped over; miss, no reps, miss gives 1, because the middle
    // session ends the run.
    const Case cases[] = {
        {"no history", {}, 0},
        {"last session good", {{miss}, {good}}, 0},
        {"two misses after a good one", {{good}, {miss}, {good, LoggedSet{100, 5}}}, 2},
        {"warm-ups and incomplete sets do not make a miss",
         {{good}, {LoggedSet{20, 2, SetKind::warmUp}, good, LoggedSet{100, 1, SetKind::working, false}}},
         0},
        {"a session without a qualifying set neither counts nor stops",
         {{good}, {miss}, {LoggedSet{20, 2, SetKind::warmUp}}, {miss}},
         2},
        {"a session whose sets have no reps stops the count", {{miss}, {LoggedSet{100, std::nullopt}}, {miss}}, 1},
        {"at most five sessions are looked at", {{miss}, {miss}, {miss}, {miss}, {miss}, {miss}, {miss}}, 5},
    };
    qint64 start = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has an exercise of its own.
        const QString exercise = newUuid();
        // The start time keeps rising, so list order is order in time. The case without sessions
        // asks about an exercise that has no rows at all.
        for (const QList<LoggedSet>& sets : c.oldestFirst) session({start += 1000}, exercise, sets);
        EXPECT_EQ(await(repo().consecutiveFailures(exercise, profile)), c.expected);
    }
}

TEST_F(ProgressionRepositoryTest, WithoutHistoryOrWithProgressionOffThereIsNoSuggestion) {
    EXPECT_EQ(suggest(), ProgressionSuggestion::noHistory());
    session(1000, {LoggedSet{100, 8, SetKind::working, false}});  // nothing completed
    EXPECT_EQ(suggest(), ProgressionSuggestion::noHistory());

    straight(2000, 100, {8, 8, 7});
    const QString planned = newUuid();
    // By now there is a usable performance, so the same answer comes from the rule's kind and no
    // longer from a lack of completed sets.
    rule(planned, {.kind = ProgressionKind::none});
    EXPECT_EQ(suggest(planned), ProgressionSuggestion::noHistory());
}

TEST_F(ProgressionRepositoryTest, RulesThatAreOffOrDeletedLeaveTheDefaults) {
    straight(1000, 100, {12, 12, 12});
    const QString disabled = newUuid();
    // If this rule were followed there would be no suggestion, and the deleted one below would
    // lead to 110 kg. Both differ from the default's 102.5 kg, so a rule wrongly applied would
    // show.
    rule(disabled, {.kind = ProgressionKind::none, .enabled = false});
    const QString deleted = newUuid();
    rule(deleted, {.kind = ProgressionKind::linearLoad, .incrementKg = 10, .deleted = true});

    for (const std::optional<QString>& planned :
         {std::optional<QString>(), std::optional(disabled), std::optional(deleted), std::optional(newUuid())}) {
        const ProgressionSuggestion s = suggest(planned);
        EXPECT_EQ(s.action, ProgressionAction::increaseLoad);
        // 12 reps on each set end a round of double progression: the load rises by the default 2.5
        // kg and the reps return to 6.
        EXPECT_DOUBLE_EQ(s.loadKg.value_or(0), 102.5);
        EXPECT_EQ(s.reps, 6);
    }
    const ProgressionSuggestion us = suggest(std::nullopt, UnitSystem::usCustomary);
    // 100 kg is about 220.46 lb, and 5 lb more makes 225.46. The expected value is 225 times
    // 0.45359237, so the suggestion lands on a round weight in pounds and not on the plain sum.
    EXPECT_NEAR(us.loadKg.value_or(0), 102.05828325, 1e-9);
    EXPECT_EQ(us.message, QStringLiteral("Hit 12 reps on every set. Adding 5 lb and starting again at 6."));
}

TEST_F(ProgressionRepositoryTest, TheRuleGivesKindStepMissesAndFraction) {
    straight(1000, 80, {6, 7, 6});
    const QString linear = newUuid();
    rule(linear, {.kind = ProgressionKind::linearLoad, .incrementKg = 5});
    // 6, 7 and 6 reps all meet the target of 6, which is enough for the linear kind to add its 5
    // kg to 80. The percentage rule below answers the same sets with more reps instead.
    ProgressionSuggestion s = suggest(linear);
    EXPECT_EQ(s.action, ProgressionAction::increaseLoad);
    EXPECT_DOUBLE_EQ(s.loadKg.value_or(0), 85);
    EXPECT_EQ(s.message, QStringLiteral("Met the target of 6 on every set. Adding 5 kg."));

    const QString percentage = newUuid();
    rule(percentage, {.kind = ProgressionKind::percentageOfMax});
    s = suggest(percentage);
    EXPECT_EQ(s.action, ProgressionAction::increaseReps);
    EXPECT_TRUE(s.message.endsWith(QStringLiteral("so the suggestion below is double progression.)")));

    // One miss after the good session: the default holds, a rule with one miss before deload drops the load by
    // its own fraction.
    straight(2000, 80, {5, 4});
    EXPECT_EQ(suggest().action, ProgressionAction::hold);
    const QString quick = newUuid();
    // The kind stays double progression. One miss already reaches this rule's limit, and the load
    // becomes 80 * (1 - 0.25) = 60 kg.
    rule(quick, {.failuresBeforeDeload = 1, .deloadFraction = 0.25});
    s = suggest(quick);
    EXPECT_EQ(s.action, ProgressionAction::deload);
    EXPECT_DOUBLE_EQ(s.loadKg.value_or(0), 60);
}

TEST_F(ProgressionRepositoryTest, TheSecondMissInARowDeloads) {
    straight(1000, 62.5, {8, 8});
    // The 6 meets the target but the 4 does not, so this is one miss after a good session, and the
    // default still holds the load.
    straight(2000, 62.5, {6, 4});
    ProgressionSuggestion s = suggest();
    EXPECT_EQ(s.action, ProgressionAction::hold);
    EXPECT_DOUBLE_EQ(s.loadKg.value_or(0), 62.5);
    EXPECT_EQ(s.reps, 6);

    const QString second = straight(3000, 62.5, {5, 4});
    s = suggest();
    EXPECT_EQ(s.action, ProgressionAction::deload);
    // The default deload takes 5 kg off and ends on a multiple of the 2.5 kg step.
    EXPECT_DOUBLE_EQ(s.loadKg.value_or(0), 57.5);
    EXPECT_EQ(s.lastLoadKg, 62.5);
    EXPECT_EQ(s.lastReps, 4);

    // Leaving the latest session out of the performance still counts its miss: the run of misses reads every
    // ended session, so the earlier miss is judged as the second one.
    EXPECT_EQ(suggest(std::nullopt, UnitSystem::metric, second).action, ProgressionAction::deload);
}

}  // namespace
}  // namespace tvl
