/*
 * Checks the training reports of a profile: the summary of a span, volume by region, muscle
 * activity, labels and stalled lifts. Cases build the chain of exercise, targets, session, entry
 * and sets through the fixture and read it back through the repository. Which kinds of set count
 * differs by report: a drop set or top set adds to region volume, while the summary counts working
 * sets only. Cases that share a day or a profile keep apart by deleting the session just read or
 * by giving each lift its own name.
 */
#include "data/repositories/report_fixture.h"

namespace tvl {
namespace {

using test::await;

class ReportTrainingTest : public test::ReportFixture {
protected:
    const DateRange december = span(QDate(2026, 12, 1), QDate(2026, 12, 19));
    TrainingSummary summary(DateRange range) { return await(repo().training(profile_, range)); }
    // Keys are region keys, and a region reached by no counted set is absent.
    QMap<QString, double> regions(DateRange range) { return await(repo().volumeByRegion(profile_, range)); }
};

// A session belongs to the span by its start, and the rows here are chosen so that a wrongly
// included one changes at least one total.
TEST_F(ReportTrainingTest, SumsTheCompletedWorkingSetsOfTheSessionsStartedInTheSpan) {
    muscle(QStringLiteral("pecs"), QStringLiteral("chest"));
    muscle(QStringLiteral("triceps"), QStringLiteral("arms"));
    const QString bench = exercise(QStringLiteral("Bench press"));
    targets(bench, QStringLiteral("pecs"), QStringLiteral("primary"));
    // The weight of 0.5 goes with half the volume: 1750 of 3500 in the figures by muscle.
    targets(bench, QStringLiteral("triceps"), QStringLiteral("secondary"), 0.5);
    // Has no targets, and its set has no load, so it appears in the count of working sets but in
    // neither volume map.
    const QString plank = exercise(QStringLiteral("Plank"));

    // Ended, with an adjusted length of 50 minutes whatever its times.
    const QString first = session(at(2026, 12, 2, 18), at(2026, 12, 2, 20), {{QStringLiteral("duration_seconds_adjusted"), 3000}});
    // Kept in a variable because the following sets have to land in the same entry.
    const QString e1 = entry(first, bench);
    set(e1, QStringLiteral("warmUp"), 40, 10);
    for (int i = 0; i < 3; ++i) set(e1, QStringLiteral("working"), 100, 10);
    set(e1, QStringLiteral("dropSet"), 60, 8);               // volume for the regions, not a working set
    set(e1, QStringLiteral("working"), 100, 10, false);      // not completed
    set(entry(first, plank), QStringLiteral("working"), std::nullopt, std::nullopt);  // a set without load or reps
    // Ended after 45 min 30 s of clock time; started twice on one day.
    const QString second = session(at(2026, 12, 2, 7), at(2026, 12, 2, 7, 45) + 30000);
    set(entry(second, bench), QStringLiteral("working"), 80, 5);
    // Never ended: counts as started with its sets, not as completed or in the time.
    set(entry(session(at(2026, 12, 9, 18), std::nullopt), bench), QStringLiteral("working"), 50, 2);
    // Outside the span, and deleted.
    set(entry(session(at(2026, 11, 30, 23, 59), at(2026, 12, 1, 1)), bench), QStringLiteral("working"), 100, 1);
    set(entry(session(at(2026, 12, 3), at(2026, 12, 3, 1), {{QStringLiteral("deleted_at"), qint64{1}}}), bench),
        QStringLiteral("working"), 100, 1);
    // Records are picked by achieved_at: this one lies in the span, the next in November.
    put(QStringLiteral("personal_records"), {{QStringLiteral("profile_uuid"), profile_}, {QStringLiteral("achieved_at"), at(2026, 12, 2, 19)}});
    put(QStringLiteral("personal_records"), {{QStringLiteral("profile_uuid"), profile_}, {QStringLiteral("achieved_at"), at(2026, 11, 2)}});

    const TrainingSummary s = summary(december);
    // The two sessions of the 2nd and the unfinished one of the 9th. The one begun at 23:59 on 30
    // November stays out though it ended in December.
    EXPECT_EQ(s.sessionsStarted, 3);
    EXPECT_EQ(s.sessionsCompleted, 2);
    // Three bench sets, the plank set, one from the second session and one from the unfinished
    // one.
    EXPECT_EQ(s.workingSets, 6);
    // 30 + 5 + 2; the set without reps adds nothing.
    EXPECT_EQ(s.repetitions, 37);
    EXPECT_DOUBLE_EQ(s.volumeKg, 3000 + 400 + 100);
    // The adjusted 50 minutes replace the two hours between the first session's times; the second
    // has no adjustment, so its clock time of 45 min 30 s is used.
    EXPECT_EQ(s.timeTraining, std::chrono::seconds(3000 + 45 * 60 + 30));
    EXPECT_EQ(s.volumeByExercise, (QMap<QString, double>{{bench, 3500}}));
    EXPECT_EQ(s.volumeByMuscle, (QMap<QString, double>{{QStringLiteral("pecs"), 3500}, {QStringLiteral("triceps"), 1750}}));
    EXPECT_EQ(s.sessionsByDay, (QMap<QDate, int>{{QDate(2026, 12, 2), 2}, {QDate(2026, 12, 9), 1}}));
    EXPECT_EQ(s.personalRecords, 1);

    // A span without sessions equals a default summary, so no field may be left at some other
    // value.
    EXPECT_EQ(summary(span(QDate(2026, 12, 10), QDate(2026, 12, 19))), TrainingSummary{});
}

// An entry's volume goes to a region once, scaled by the strongest role among its muscles there,
// however many of them are listed.
TEST_F(ReportTrainingTest, RegionsTakeEachEntryOnceAtItsStrongestRole) {
    muscle(QStringLiteral("pecs"), QStringLiteral("chest"));
    muscle(QStringLiteral("upper_pecs"), QStringLiteral("chest"));
    muscle(QStringLiteral("lower_pecs"), QStringLiteral("chest"));
    muscle(QStringLiteral("triceps"), QStringLiteral("arms"));
    muscle(QStringLiteral("front_delts"), QStringLiteral("shoulders"));
    muscle(QStringLiteral("abs"), QStringLiteral("core"));
    struct Case {
        const char* name;
        // The order is that of insertion; one case puts the secondary first to show that the
        // primary wins wherever it stands.
        QList<std::pair<QString, QString>> targets;  // muscle, role
        QMap<QString, double> regions;
    };
    // One entry of 3 × 10 × 100 kg, a warm-up and a set without reps that add nothing, and a top set of 1 × 100.
    const Case cases[] = {
        {"chest primary, triceps secondary",
         {{QStringLiteral("pecs"), QStringLiteral("primary")}, {QStringLiteral("triceps"), QStringLiteral("secondary")}},
         {{QStringLiteral("chest"), 3100}, {QStringLiteral("arms"), 1550}}},
        {"three chest muscles all primary",
         {{QStringLiteral("pecs"), QStringLiteral("primary")}, {QStringLiteral("upper_pecs"), QStringLiteral("primary")},
          {QStringLiteral("lower_pecs"), QStringLiteral("primary")}},
         {{QStringLiteral("chest"), 3100}}},
        {"a primary and a secondary in one region",
         {{QStringLiteral("upper_pecs"), QStringLiteral("secondary")}, {QStringLiteral("pecs"), QStringLiteral("primary")}},
         {{QStringLiteral("chest"), 3100}}},
        {"a stabiliser", {{QStringLiteral("front_delts"), QStringLiteral("stabiliser")}},
         {{QStringLiteral("shoulders"), 775}}},
        {"a muscle without a row", {{QStringLiteral("nowhere"), QStringLiteral("primary")}}, {}},
    };
    // The volume in each round is 3 × 10 × 100 + 1 × 100 = 3100. Secondary takes half, 1550, and
    // stabiliser a quarter, 775.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new exercise each round, although the name repeats, so that the targets of earlier
        // cases do not pile up on it.
        const QString press = exercise(QStringLiteral("Press"));
        for (const auto& [key, role] : c.targets) targets(press, key, role);
        const QString s = session(at(2026, 12, 5, 10), at(2026, 12, 5, 11));
        const QString e = entry(s, press);
        set(e, QStringLiteral("warmUp"), 60, 10);
        for (int i = 0; i < 3; ++i) set(e, QStringLiteral("working"), 100, 10);
        set(e, QStringLiteral("topSet"), 100, 1);
        set(e, QStringLiteral("working"), 100, std::nullopt);
        // A span whose first and last day are the same still covers that whole day, including the
        // session at 10:00.
        EXPECT_EQ(regions(span(QDate(2026, 12, 5), QDate(2026, 12, 5))), c.regions);
        // The next case trains on the same day, so this session has to leave the reports first or
        // its volume would be added.
        await(temp_.db().run([s](Connection& conn) {
            conn.customStatement(QStringLiteral("UPDATE workout_sessions SET deleted_at = 1 WHERE uuid = ?"), {SqlValue(s)});
        }));
    }

    // Sets at 0 kg reach their regions with nothing; body-weight sets without a load reach none.
    const QString plank = exercise(QStringLiteral("Plank"));
    targets(plank, QStringLiteral("abs"), QStringLiteral("primary"));
    const QString e = entry(session(at(2026, 12, 6, 10), at(2026, 12, 6, 11)), plank);
    set(e, QStringLiteral("working"), 0, 20);
    set(e, QStringLiteral("working"), std::nullopt, 20);
    // A region present with 0.0 is not the same as an empty map: the 0 kg set is enough to list
    // "core".
    EXPECT_EQ(regions(span(QDate(2026, 12, 6), QDate(2026, 12, 6))), (QMap<QString, double>{{QStringLiteral("core"), 0.0}}));
}

// Only primary targets count here, so glutes, secondary in the squat, appears in neither map.
TEST_F(ReportTrainingTest, MuscleActivityCountsPrimeMoverSetsAndDaysSince) {
    muscle(QStringLiteral("quads"), QStringLiteral("thighs"));
    muscle(QStringLiteral("glutes"), QStringLiteral("glutes"));
    const QString squat = exercise(QStringLiteral("Squat"));
    targets(squat, QStringLiteral("quads"), QStringLiteral("primary"));
    targets(squat, QStringLiteral("glutes"), QStringLiteral("secondary"));
    set(entry(session(at(2026, 12, 2, 23, 30), at(2026, 12, 3, 0, 30)), squat), QStringLiteral("working"), 100, 5);
    // Two working sets here and one on the 2nd make 3; the set of kind "amrap" is not counted.
    const QString last = entry(session(at(2026, 12, 16, 8), at(2026, 12, 16, 9)), squat);
    set(last, QStringLiteral("working"), 100, 5);
    set(last, QStringLiteral("working"), 100, 5);
    set(last, QStringLiteral("amrap"), 80, 12);

    const MuscleActivity a = await(repo().muscleActivity(profile_, december));
    EXPECT_EQ(a.sets, (QMap<QString, int>{{QStringLiteral("quads"), 3}}));
    // Measured from the latest session, not from the first one on the 2nd.
    EXPECT_EQ(a.daysSince, (QMap<QString, int>{{QStringLiteral("quads"), 3}}));  // 16 to 19 December
}

// Old reports still need a name for an exercise that has since been deleted, so the lookup ignores
// the deletion mark.
TEST_F(ReportTrainingTest, LabelsKeepDeletedRowsAndLeaveUnknownKeysOut) {
    const QString old = exercise(QStringLiteral("Cable fly"));
    await(temp_.db().run([old](Connection& c) {
        c.customStatement(QStringLiteral("UPDATE exercises SET deleted_at = 1 WHERE uuid = ?"), {SqlValue(old)});
    }));
    muscle(QStringLiteral("lats"), QStringLiteral("back"), QStringLiteral("Lats"));
    muscle(QStringLiteral("teres_major"), QStringLiteral("back"));
    EXPECT_EQ(await(repo().exerciseNames({old, QStringLiteral("missing")})),
              (QMap<QString, QString>{{old, QStringLiteral("Cable fly")}}));
    // The common name is used where there is one, otherwise the name, which the fixture sets to
    // the key. The unknown "x" is dropped and not returned with an empty label.
    EXPECT_EQ(await(repo().muscleNames({QStringLiteral("lats"), QStringLiteral("teres_major"), QStringLiteral("x")})),
              (QMap<QString, QString>{{QStringLiteral("lats"), QStringLiteral("Lats")},
                                      {QStringLiteral("teres_major"), QStringLiteral("teres_major")}}));
    EXPECT_TRUE(await(repo().exerciseNames({})).isEmpty());
}

// Going back from the newest entry, each is compared with the one before it in time until one
// shows progress. The count of those without progress is reported from 2 upwards and stops at 5.
TEST_F(ReportTrainingTest, StalledLiftsAreTheNewestEntriesThatBeatNothing) {
    struct Case {
        const char* name;
        QList<std::pair<double, int>> newestFirst;  // top load and reps of each entry
        // None means that the lift must be missing from the result.
        std::optional<int> stalled;
    };
    // In the second case 100 × 5 does not beat 100 × 6, but that beats 95 × 5, so the count is 1
    // and is not reported. In the third, 8 reps at 80 do not make up for the drop from 100. Seven
    // equal entries give six comparisons, reported as 5.
    const Case cases[] = {
        {"three equal, then a lighter one", {{100, 5}, {100, 5}, {100, 5}, {95, 5}}, 2},
        {"fewer reps at the same load, then progress", {{100, 5}, {100, 6}, {95, 5}}, std::nullopt},
        {"a drop in load counts as no progress", {{80, 8}, {100, 5}, {100, 5}}, 2},
        {"only two entries", {{100, 5}, {100, 5}}, std::nullopt},
        {"seven without progress", {{100, 5}, {100, 5}, {100, 5}, {100, 5}, {100, 5}, {100, 5}, {100, 5}}, 5},
        {"the newest improved", {{105, 5}, {100, 5}, {100, 5}, {100, 5}}, std::nullopt},
    };
    // Runs on through all cases: their 23 entries take 2 to 24 November, so added entries must
    // still fit into the month.
    int day = 1;
    for (const Case& c : cases) {
        // The result is keyed by exercise name, so the case name serves to find each lift again.
        const QString lift = exercise(QString::fromLatin1(c.name));
        // Oldest first, one entry a day; each entry's top load and top reps come from different sets.
        for (qsizetype i = c.newestFirst.size() - 1; i >= 0; --i) {
            ++day;
            // Splitting top load and top reps over two sets, such as 100 × 1 and 80 × 5 for an
            // entry of 100 × 5, requires the two maxima to be taken separately.
            const QString e = entry(session(at(2026, 11, day, 9), at(2026, 11, day, 10)), lift);
            set(e, QStringLiteral("working"), c.newestFirst[i].first, 1);
            set(e, QStringLiteral("working"), c.newestFirst[i].first - 20, c.newestFirst[i].second);
            set(e, QStringLiteral("backoff"), c.newestFirst[i].first + 50, 20);  // not a working set
        }
    }
    // Read once after all lifts are in place, so each one must be judged by its own entries alone.
    const QMap<QString, int> stalled = await(repo().stalledLifts(profile_));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        // contains() is asked first because value() would give 0 for a lift that is not there.
        EXPECT_EQ(stalled.contains(name) ? std::optional<int>(stalled.value(name)) : std::nullopt, c.stalled);
    }
}

}  // namespace
}  // namespace tvl
