/*
 * Tests WorkoutRepository from the start of a session to its end on a temporary database with a
 * hand-driven clock. Sessions, exercises and sets are mostly made through the repository. States
 * it does not produce, such as soft-deleted rows or chosen start times, are written straight into
 * the tables. Ending a session ties the parts together: it closes the row, compares the sets with
 * the stored personal records and estimates the energy used. Since a profile with an open session
 * gets that one back from a new start, tests that loop must end or discard a session before the
 * next.
 */
#include "data/repositories/training/workout_repository.h"
#include "support/temp_database.h"
#include "profile_tables.g.h"
#include "training_tables.g.h"

#include <QObject>
#include <QUuid>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::TempDatabase;
using test::waitUntil;


// Two fixed profiles let the tests show that one profile's sessions, records and weights stay out
// of the other's results. No profile row is written for either.
const QString kWorkoutProfile = QStringLiteral("11111111-1111-4111-8111-111111111111");
const QString kOtherProfile = QStringLiteral("22222222-2222-4222-8222-222222222222");

// Gathers helpers that write library, plan and measurement rows directly, shorthands that read
// tables without the repository's filters, and the three members the tests run on.
class Workouts : public ::testing::Test {
protected:
    TvlDatabase& db() { return temp.db(); }

    // Library rows are written directly: the exercise repository is not under test here.
    QString exercise(const QString& name, std::optional<double> met = std::nullopt) {
        // The closure takes copies and a plain pointer, so it does not reach back into the
        // fixture. The await below keeps the call from returning before the row is written.
        TvlDatabase* d = &db();
        const QString uuid = newUuid();
        await(d->run([d, uuid, name, met](Connection& c) {
            const qint64 now = d->clock().nowMs();
            ExercisesCompanion row = ExercisesCompanion::insert(uuid, now, now, name);
            // An exercise without a MET value is a case of its own in the energy tests, so an
            // absent value is passed on and not replaced by a default.
            row.metValue = met;
            c.insert(d->exercises(), row);
        }));
        return uuid;
    }
    // Writes a planned exercise with one set prescription. The prescription is there so that a
    // test can show that starting from a plan day does not turn it into a logged set. No row for
    // the day is needed, just its uuid.
    QString plannedExercise(const QString& dayUuid, const QString& exerciseUuid, qint64 sortOrder,
                            bool deleted = false) {
        TvlDatabase* d = &db();
        const QString uuid = newUuid();
        await(d->run([d, uuid, dayUuid, exerciseUuid, sortOrder, deleted](Connection& c) {
            const qint64 now = d->clock().nowMs();
            WorkoutExercisesCompanion row = WorkoutExercisesCompanion::insert(uuid, now, now, dayUuid, exerciseUuid);
            row.sortOrder = sortOrder;
            if (deleted) row.deletedAt = now;
            c.insert(d->workoutExercises(), row);
            WorkoutSetPrescriptionsCompanion set =
                WorkoutSetPrescriptionsCompanion::insert(newUuid(), now, now, uuid, 1);
            set.repsMin = 8;
            c.insert(d->workoutSetPrescriptions(), set);
        }));
        return uuid;
    }
    // A body-weight reading of the profile; the definition is made on first use.
    void bodyWeight(double kg, qint64 recordedAt, const QString& profile = kWorkoutProfile, bool deleted = false,
                    const QString& key = QStringLiteral("weight")) {
        TvlDatabase* d = &db();
        await(d->run([d, kg, recordedAt, profile, deleted, key](Connection& c) {
            const MeasurementDefinitionsTable& t = d->measurementDefinitions();
            // Looking the definition up by profile and key before inserting keeps it to one per
            // pair, which the single-row read relies on. Several readings then share it. Passing
            // another key, such as "waist", makes a reading that must not be taken for body
            // weight.
            std::optional<MeasurementDefinition> def =
                c.select(t).where(t.profileUuid.equals(profile) && t.builtinKey.equals(key)).getSingleOrNull();
            const qint64 now = d->clock().nowMs();
            QString defUuid = def ? def->uuid : newUuid();
            if (!def) {
                MeasurementDefinitionsCompanion row = MeasurementDefinitionsCompanion::insert(
                    defUuid, now, now, profile, key, QStringLiteral("mass"), QStringLiteral("kg"));
                row.builtinKey = key;
                c.insert(t, row);
            }
            MeasurementRecordsCompanion r =
                MeasurementRecordsCompanion::insert(newUuid(), now, now, profile, defUuid, recordedAt, kg);
            if (deleted) r.deletedAt = now;
            c.insert(d->measurementRecords(), r);
        }));
    }
    // Changes a session past the repository, writing the fields set in changes. Tests use it for
    // states the repository would not produce by itself, such as a deleted session or a start in
    // the past.
    void updateSession(const QString& uuid, const WorkoutSessionsCompanion& changes) {
        TvlDatabase* d = &db();
        await(d->run([d, uuid, changes](Connection& c) {
            c.update(d->workoutSessions(), d->workoutSessions().uuid.equals(uuid), changes);
        }));
    }
    // An empty endedAt is written as null, which reopens a session that had ended.
    void setTimes(const QString& uuid, qint64 startedAt, std::optional<qint64> endedAt) {
        WorkoutSessionsCompanion changes;
        changes.startedAt = startedAt;
        changes.endedAt = endedAt;
        updateSession(uuid, changes);
    }
    // The session must exist, since the optional is dereferenced without a check. A soft-deleted
    // one can be read as well.
    WorkoutSession sessionRow(const QString& uuid) { return await(repo.session(uuid))->session; }
    // Reads a whole table with no filter, soft-deleted rows included, so a size of 0 means that
    // the rows are really gone. The table must outlive the call because the closure holds a
    // pointer to it.
    template <class T>
    QList<typename T::Row> rows(const T& table) {
        const T* t = &table;
        return await(db().run([t](Connection& c) { return c.select(*t).get(); }));
    }
    // Sorted by set number, so tests can compare lists directly. Soft-deleted sets are not
    // filtered out.
    QList<SetLog> setsOf(const QString& exerciseSessionUuid) {
        TvlDatabase* d = &db();
        return await(d->run([d, exerciseSessionUuid](Connection& c) {
            const SetLogsTable& t = d->setLogs();
            return c.select(t)
                .where(t.exerciseSessionUuid.equals(exerciseSessionUuid))
                .orderBy({t.setNumber.asc()})
                .get();
        }));
    }
    // Logs a set by load and repetitions and leaves duration and distance empty.
    SetLog log(const QString& entry, SetKind kind, std::optional<double> load, std::optional<qint64> reps) {
        return await(repo.logSet(entry, kind, load, reps, std::nullopt, std::nullopt));
    }
    // New sets are logged as completed, so an incomplete one has to be made afterwards by changing
    // the column.
    void setCompleted(const QString& setUuid, bool completed) {
        TvlDatabase* d = &db();
        await(d->run([d, setUuid, completed](Connection& c) {
            SetLogsCompanion changes;
            changes.completed = completed;
            c.update(d->setLogs(), d->setLogs().uuid.equals(setUuid), changes);
        }));
    }
    // An ended session of one exercise with the given sets, all completed working sets unless said otherwise.
    QList<NewRecord> endWith(const QString& exerciseUuid, const QList<std::pair<double, qint64>>& sets) {
        // The profile must have no open session here. Otherwise startSession would hand back that
        // one, and its earlier exercises would count towards the records as well.
        const WorkoutSession s = await(repo.startSession(std::nullopt, kWorkoutProfile));
        const ExerciseSession e = await(repo.addExercise(s.uuid, exerciseUuid));
        for (const auto& [load, reps] : sets) log(e.uuid, SetKind::working, load, reps);
        return await(repo.endSession(s.uuid, std::nullopt));
    }

    // The database is built with the clock and the repository with the database, so this order has
    // to stay. Tests keep the shared pointer to move the same clock the database reads.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    TempDatabase temp{clock};
    WorkoutRepository repo{temp.database(), randomUuids()};
};

// --- sessions ---------------------------------------------------------------------------------------------------

TEST_F(Workouts, StartWritesANewSessionAndReturnsTheOpenOneAfterwards) {
    const qint64 before = clock->nowMs();
    const WorkoutSession s =
        await(repo.startSession(QStringLiteral("  Push Day "), kWorkoutProfile, QStringLiteral("plan"),
                                QStringLiteral("day")));
    EXPECT_EQ(s.profileUuid, kWorkoutProfile);
    EXPECT_EQ(s.name, QStringLiteral("  Push Day "));  // stored as given
    // The search text is trimmed and lower-cased even though the name beside it keeps its spaces.
    EXPECT_EQ(s.searchText, QStringLiteral("push day"));
    EXPECT_EQ(s.planUuid, QStringLiteral("plan"));
    EXPECT_EQ(s.dayUuid, QStringLiteral("day"));
    EXPECT_FALSE(s.gymUuid);
    EXPECT_FALSE(s.endedAt);
    EXPECT_FALSE(s.completed);
    EXPECT_GE(s.startedAt, before);
    // The three timestamps come from one reading of the clock, so a new row has equal times.
    EXPECT_EQ(s.createdAt, s.startedAt);
    EXPECT_EQ(s.updatedAt, s.startedAt);
    EXPECT_EQ(s.uuid.size(), 36);

    // Starting again returns the open session unchanged, whatever is asked for.
    const WorkoutSession again =
        await(repo.startSession(QStringLiteral("Other"), kWorkoutProfile, QStringLiteral("p2")));
    // The whole row is compared, so the second start may not even touch the update time of the
    // open session.
    EXPECT_EQ(again, s);
    EXPECT_EQ(rows(db().workoutSessions()).size(), 1);

    // Another profile's open session is not this profile's.
    const WorkoutSession other = await(repo.startSession(std::nullopt, kOtherProfile));
    EXPECT_NE(other.uuid, s.uuid);
    EXPECT_FALSE(other.name);
    // A session without a name is still given a search text, the word "workout".
    EXPECT_EQ(other.searchText, QStringLiteral("workout"));
    EXPECT_FALSE(other.planUuid);
    EXPECT_EQ(await(repo.activeSession(kWorkoutProfile))->uuid, s.uuid);
    EXPECT_EQ(await(repo.activeSession(kOtherProfile))->uuid, other.uuid);
}

TEST_F(Workouts, TheOpenSessionIsTheLatestStartedThatHasNotEndedAndIsNotDeleted) {
    EXPECT_FALSE(await(repo.activeSession(kWorkoutProfile)));
    const WorkoutSession a = await(repo.startSession(QStringLiteral("a"), kWorkoutProfile));
    // An ended session no longer counts as open, so the next start must create a new row.
    await(repo.endSession(a.uuid, std::nullopt));
    EXPECT_FALSE(await(repo.activeSession(kWorkoutProfile)));

    const WorkoutSession b = await(repo.startSession(QStringLiteral("b"), kWorkoutProfile));
    EXPECT_NE(b.uuid, a.uuid);
    // A second open row can only come from elsewhere (an import); the later start wins.
    TvlDatabase* d = &db();
    const QString later = newUuid();
    const QString deleted = newUuid();
    await(d->run([d, later, deleted, b](Connection& c) {
        const qint64 now = d->clock().nowMs();
        c.insert(d->workoutSessions(),
                 WorkoutSessionsCompanion::insert(later, now, now, kWorkoutProfile, b.startedAt + 10));
        // The deleted row starts 20 ms after b, later than the live one at 10 ms. If deletion were
        // ignored, this row would win.
        WorkoutSessionsCompanion gone =
            WorkoutSessionsCompanion::insert(deleted, now, now, kWorkoutProfile, b.startedAt + 20);
        gone.deletedAt = now;
        c.insert(d->workoutSessions(), gone);
    }));
    EXPECT_EQ(await(repo.activeSession(kWorkoutProfile))->uuid, later);
}

TEST_F(Workouts, WatchedOpenSessionFollowsStartAndEnd) {
    QObject context;
    QList<std::optional<QString>> seen;
    WatchSubscription sub =
        repo.watchActiveSession(kWorkoutProfile).listen(&context, [&](const std::optional<WorkoutSession>& s) {
            seen.append(s ? std::optional<QString>(s->uuid) : std::nullopt);
        });
    // The first emission reports that nothing is open. Waiting for it before the start gives the
    // new session an emission of its own.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    EXPECT_FALSE(seen.last());
    const WorkoutSession s = await(repo.startSession(std::nullopt, kWorkoutProfile));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen.last(), s.uuid);
    await(repo.endSession(s.uuid, std::nullopt));
    // Ending a session may write more than once and so emit more than once. The wait accepts
    // further emissions as long as the last one is empty.
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 3 && !seen.last(); }));
}

TEST_F(Workouts, StartFromPlanDayCopiesTheLivePlannedExercisesInOrderWithoutSets) {
    const QString squat = exercise(QStringLiteral("Squat"));
    const QString bench = exercise(QStringLiteral("Bench press"));
    const QString row = exercise(QStringLiteral("Row"));
    const QString day = newUuid();
    // The planned exercises are inserted out of order, bench at 5 before squat at 2, so the result
    // shows sorting by position and not by insertion.
    const QString second = plannedExercise(day, bench, 5);
    const QString first = plannedExercise(day, squat, 2);
    // The deleted row lies between the two live ones. The copies must be numbered 0 and 1, which
    // closes the gaps of the planned positions 2, 3 and 5.
    plannedExercise(day, row, 3, /*deleted=*/true);
    plannedExercise(newUuid(), row, 0);  // another day

    const WorkoutSession s =
        await(repo.startFromPlanDay(day, QStringLiteral("Legs"), QStringLiteral("plan-1"), kWorkoutProfile));
    EXPECT_EQ(s.dayUuid, day);
    EXPECT_EQ(s.planUuid, QStringLiteral("plan-1"));
    EXPECT_EQ(s.name, QStringLiteral("Legs"));

    const std::optional<SessionDetail> detail = await(repo.session(s.uuid));
    ASSERT_TRUE(detail);
    ASSERT_EQ(detail->exercises.size(), 2);
    EXPECT_EQ(detail->exercises[0].exercise.name, QStringLiteral("Squat"));
    EXPECT_EQ(detail->exercises[0].exerciseSession.sortOrder, 0);
    // The copied entry keeps a reference to the planned exercise it came from, while an exercise
    // added by hand has none.
    EXPECT_EQ(detail->exercises[0].exerciseSession.workoutExerciseUuid, first);
    EXPECT_EQ(detail->exercises[1].exercise.name, QStringLiteral("Bench press"));
    EXPECT_EQ(detail->exercises[1].exerciseSession.sortOrder, 1);
    EXPECT_EQ(detail->exercises[1].exerciseSession.workoutExerciseUuid, second);
    // Both planned exercises carry a prescription, so an empty table shows that prescriptions were
    // not copied as sets.
    EXPECT_TRUE(rows(db().setLogs()).isEmpty());

    // With the session open, starting from another day copies nothing.
    const QString otherDay = newUuid();
    plannedExercise(otherDay, row, 0);
    const WorkoutSession again =
        await(repo.startFromPlanDay(otherDay, std::nullopt, QStringLiteral("p"), kWorkoutProfile));
    EXPECT_EQ(again, s);
    // Still the two entries from the first day: the planned row of the other day was not added to
    // the open session.
    EXPECT_EQ(rows(db().exerciseSessions()).size(), 2);
    EXPECT_EQ(rows(db().workoutSessions()).size(), 1);
}

TEST_F(Workouts, StartSessionWithAPlanDayWhileOpenCopiesNothing) {
    const QString day = newUuid();
    plannedExercise(day, exercise(QStringLiteral("Squat")), 0);
    // This session was opened without a plan. Starting from a day must return it as it is, without
    // the day's exercise or plan.
    const WorkoutSession open = await(repo.startSession(std::nullopt, kWorkoutProfile));
    EXPECT_EQ(await(repo.startFromPlanDay(day, QStringLiteral("Legs"), QStringLiteral("p"), kWorkoutProfile)), open);
    EXPECT_TRUE(rows(db().exerciseSessions()).isEmpty());
}

TEST_F(Workouts, SessionReadsExercisesByPositionAndSetsByNumber) {
    const QString squat = exercise(QStringLiteral("Squat"));
    const QString bench = exercise(QStringLiteral("Bench press"));
    const QString gone = newUuid();  // never in the library
    const WorkoutSession s = await(repo.startSession(std::nullopt, kWorkoutProfile));
    const ExerciseSession a = await(repo.addExercise(s.uuid, squat));
    // addExercise accepts a uuid the library does not know, and the entry takes position 1 like
    // any other.
    const ExerciseSession missing = await(repo.addExercise(s.uuid, gone));
    const ExerciseSession b = await(repo.addExercise(s.uuid, bench));
    EXPECT_EQ(a.sortOrder, 0);
    EXPECT_EQ(missing.sortOrder, 1);
    EXPECT_EQ(b.sortOrder, 2);
    log(b.uuid, SetKind::working, 60, 10);
    log(b.uuid, SetKind::working, 62.5, 8);

    // A soft-deleted exercise still shows; one missing from the library drops out.
    TvlDatabase* d = &db();
    await(d->run([d, squat](Connection& c) {
        ExercisesCompanion changes;
        changes.deletedAt = d->clock().nowMs();
        c.update(d->exercises(), d->exercises().uuid.equals(squat), changes);
    }));
    const std::optional<SessionDetail> detail = await(repo.session(s.uuid));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->session, s);
    // Three entries were added but two are read. The one unknown to the library is left out, so
    // index 1 holds the entry at position 2.
    ASSERT_EQ(detail->exercises.size(), 2);
    EXPECT_EQ(detail->exercises[0].exerciseSession, a);
    EXPECT_EQ(detail->exercises[1].exerciseSession, b);
    ASSERT_EQ(detail->exercises[1].sets.size(), 2);
    EXPECT_EQ(detail->exercises[1].sets[0].setNumber, 1);
    EXPECT_EQ(detail->exercises[1].sets[1].loadKg, 62.5);

    EXPECT_FALSE(await(repo.session(newUuid())));

    // A deleted session is still read by its uuid, but is neither open nor in the history.
    WorkoutSessionsCompanion del;
    del.deletedAt = d->clock().nowMs();
    updateSession(s.uuid, del);
    // Reading by uuid ignores the deletion mark, while looking for the open session respects it.
    EXPECT_TRUE(await(repo.session(s.uuid)));
    EXPECT_FALSE(await(repo.activeSession(kWorkoutProfile)));
}

TEST_F(Workouts, VolumeAndCompletedSetsCountOnlyCompletedNonWarmUps) {
    struct Case {
        const char* what;
        SetKind kind;
        std::optional<double> load;
        std::optional<qint64> reps;
        bool completed;
        double volume;
        int working;
    };
    // Volume is load times repetitions, so 20 kg for 10 gives 200. A missing load or count makes
    // the volume 0, yet the set still counts as completed work. Warm-ups and incomplete sets add
    // to neither number, however heavy they are.
    const Case cases[] = {
        {"completed warm-up", SetKind::warmUp, 100, 10, true, 0, 0},
        {"drop set", SetKind::dropSet, 20, 10, true, 200, 1},
        {"working set without load", SetKind::working, std::nullopt, 12, true, 0, 1},
        {"working set without reps", SetKind::working, 80, std::nullopt, true, 0, 1},
        {"incomplete working set", SetKind::working, 100, 5, false, 0, 0},
        {"completed cluster", SetKind::cluster, 50, 3, true, 150, 1},
    };
    const QString ex = exercise(QStringLiteral("Bench press"));
    for (const Case& c : cases) {
        const WorkoutSession s = await(repo.startSession(std::nullopt, kWorkoutProfile));
        const ExerciseSession e = await(repo.addExercise(s.uuid, ex));
        const SetLog set = log(e.uuid, c.kind, c.load, c.reps);
        EXPECT_TRUE(set.completed) << c.what;  // new sets are completed
        if (!c.completed) setCompleted(set.uuid, false);
        const SessionDetail detail = *await(repo.session(s.uuid));
        EXPECT_EQ(detail.totalVolumeKg(), c.volume) << c.what;
        EXPECT_EQ(detail.exercises[0].volumeKg(), c.volume) << c.what;
        EXPECT_EQ(detail.completedSets(), c.working) << c.what;
        EXPECT_EQ(detail.exercises[0].workingSets().size(), c.working) << c.what;
        // The session was not ended. Without this, the next round would get it back with the
        // exercise and set of this case still in it.
        await(repo.discardSession(s.uuid));
    }

    // Summed over exercises.
    const WorkoutSession s = await(repo.startSession(std::nullopt, kWorkoutProfile));
    const ExerciseSession a = await(repo.addExercise(s.uuid, ex));
    const ExerciseSession b = await(repo.addExercise(s.uuid, ex));
    log(a.uuid, SetKind::working, 100, 5);
    log(a.uuid, SetKind::warmUp, 40, 10);
    log(b.uuid, SetKind::backoff, 80, 8);
    // The first entry gives 100 x 5 = 500 and the second 80 x 8 = 640. The warm-up of 40 x 10
    // would add 400 and is left out, so two sets remain.
    const SessionDetail detail = *await(repo.session(s.uuid));
    EXPECT_EQ(detail.totalVolumeKg(), 500 + 640);
    EXPECT_EQ(detail.completedSets(), 2);
    EXPECT_EQ(detail.exercises[0].workingSets().size(), 1);
    EXPECT_EQ(detail.exercises[0].workingSets()[0].setKind, SetKind::working);
}

TEST_F(Workouts, ElapsedRunsWhileOpenAndIsFixedOnceEnded) {
    const WorkoutSession s = await(repo.startSession(std::nullopt, kWorkoutProfile));
    // The start is moved back by 5000 ms, so the elapsed time is known without waiting.
    setTimes(s.uuid, clock->nowMs() - 5000, std::nullopt);
    const SessionDetail open = *await(repo.session(s.uuid));
    const auto first = open.elapsed(clock->nowMs());
    EXPECT_EQ(first, 5000ms);
    clock->advance(30ms);
    // The same detail object gives a new answer for a later time. The elapsed time is worked out
    // from the time passed in and not stored when the session was read.
    EXPECT_EQ(open.elapsed(clock->nowMs()), 5030ms);

    WorkoutSessionsCompanion end;
    end.startedAt = 1'000'000;
    end.endedAt = 1'000'000 + 90 * 60 * 1000;
    // The adjusted duration of 60 seconds is a decoy: the elapsed time has to come from start and
    // end, which lie 90 minutes apart.
    end.durationSecondsAdjusted = 60;
    updateSession(s.uuid, end);
    const SessionDetail ended = *await(repo.session(s.uuid));
    EXPECT_EQ(ended.elapsed(clock->nowMs()), 90min);
    clock->advance(10ms);
    EXPECT_EQ(ended.elapsed(clock->nowMs()), 90min);
}

TEST_F(Workouts, RenameTrimsAndKeepsTheSearchTextInStep) {
    const WorkoutSession s = await(repo.startSession(QStringLiteral("Old"), kWorkoutProfile));
    // The spaces around the name go, and the search text is lower-cased and loses the umlaut:
    // "Pull Day Ö" becomes "pull day o".
    await(repo.renameSession(s.uuid, QStringLiteral("  Pull Day Ö  ")));
    WorkoutSession row = sessionRow(s.uuid);
    EXPECT_EQ(row.name, QStringLiteral("Pull Day Ö"));
    EXPECT_EQ(row.searchText, QStringLiteral("pull day o"));
    EXPECT_GE(row.updatedAt, s.updatedAt);

    // A name of nothing but spaces is empty after trimming. It is stored as no name, and the
    // search text falls back to "workout".
    await(repo.renameSession(s.uuid, QStringLiteral("   ")));
    row = sessionRow(s.uuid);
    EXPECT_FALSE(row.name);
    EXPECT_EQ(row.searchText, QStringLiteral("workout"));
}

TEST_F(Workouts, HistoryShowsTheLatestFiftyEndedSessionsOfTheProfile) {
    TvlDatabase* d = &db();
    await(d->run([d](Connection& c) {
        const qint64 now = d->clock().nowMs();
        // The 55 sessions start one second apart, s0 first and s54 last. The latest fifty
        // therefore run from s54 down to s5, and s0 to s4 fall off the end.
        for (int i = 0; i < 55; ++i) {
            WorkoutSessionsCompanion row =
                WorkoutSessionsCompanion::insert(newUuid(), now, now, kWorkoutProfile, 1'000'000 + i * 1000);
            row.endedAt = 1'000'500 + i * 1000;
            row.name = QStringLiteral("s%1").arg(i);
            c.insert(d->workoutSessions(), row);
        }
        // The deleted session and the other profile's session both start after s54. Either would
        // head the list if its filter were missing.
        WorkoutSessionsCompanion deleted =
            WorkoutSessionsCompanion::insert(newUuid(), now, now, kWorkoutProfile, 9'000'000);
        deleted.endedAt = 9'000'100;
        deleted.deletedAt = now;
        c.insert(d->workoutSessions(), deleted);
        WorkoutSessionsCompanion other =
            WorkoutSessionsCompanion::insert(newUuid(), now, now, kOtherProfile, 9'000'000);
        other.endedAt = 9'000'100;
        c.insert(d->workoutSessions(), other);
    }));
    // This session has no end, so it must not appear in the history either.
    await(repo.startSession(QStringLiteral("open"), kWorkoutProfile));

    QObject context;
    QList<QList<WorkoutSession>> seen;
    WatchSubscription sub = repo.watchHistory(kWorkoutProfile).listen(
        &context, [&](const QList<WorkoutSession>& sessions) { seen.append(sessions); });
    ASSERT_TRUE(waitUntil([&] { return !seen.isEmpty(); }));
    const QList<WorkoutSession>& history = seen.last();
    ASSERT_EQ(history.size(), 50);
    EXPECT_EQ(history.first().name, QStringLiteral("s54"));
    EXPECT_EQ(history.last().name, QStringLiteral("s5"));
    for (const WorkoutSession& s : history) {
        EXPECT_EQ(s.profileUuid, kWorkoutProfile);
        EXPECT_TRUE(s.endedAt);
        EXPECT_FALSE(s.deletedAt);
    }
}

TEST_F(Workouts, WatchedSessionFollowsSetsButNotTheLibrary) {
    const QString ex = exercise(QStringLiteral("Squat"));
    const WorkoutSession s = await(repo.startSession(std::nullopt, kWorkoutProfile));
    const ExerciseSession e = await(repo.addExercise(s.uuid, ex));

    QObject context;
    QList<std::optional<SessionDetail>> seen;
    WatchSubscription sub = repo.watchSession(s.uuid).listen(
        &context, [&](const std::optional<SessionDetail>& d) { seen.append(d); });
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    EXPECT_TRUE(seen.last()->exercises[0].sets.isEmpty());

    log(e.uuid, SetKind::working, 100, 5);
    // Logging a set touches neither the session nor its exercise entry, so this second emission
    // shows that the watch follows the set table too.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen.last()->completedSets(), 1);

    TvlDatabase* d = &db();
    await(d->run([d, ex](Connection& c) {
        ExercisesCompanion changes;
        changes.name = QStringLiteral("Back squat");
        c.update(d->exercises(), d->exercises().uuid.equals(ex), changes);
    }));
    // The expected result is that nothing happens, so this line waits out its whole time limit.
    // The name in seen is the old one until something other than the library changes.
    EXPECT_FALSE(waitUntil([&] { return seen.size() > 2; }, 300));

    // Watching an unknown session is no error: the watch emits an empty value.
    QList<std::optional<SessionDetail>> unknown;
    WatchSubscription none = repo.watchSession(newUuid()).listen(
        &context, [&](const std::optional<SessionDetail>& d) { unknown.append(d); });
    ASSERT_TRUE(waitUntil([&] { return unknown.size() == 1; }));
    EXPECT_FALSE(unknown.first());
}

TEST_F(Workouts, DiscardRemovesTheSessionWithItsExercisesAndSetsOnly) {
    const QString ex = exercise(QStringLiteral("Squat"));
    // The session that must survive belongs to the other profile, because a second start for the
    // same profile would return the first session.
    const WorkoutSession keep = await(repo.startSession(std::nullopt, kOtherProfile));
    const ExerciseSession keptEntry = await(repo.addExercise(keep.uuid, ex));
    log(keptEntry.uuid, SetKind::working, 100, 5);

    const WorkoutSession s = await(repo.startSession(std::nullopt, kWorkoutProfile));
    const ExerciseSession a = await(repo.addExercise(s.uuid, ex));
    const ExerciseSession b = await(repo.addExercise(s.uuid, ex));
    log(a.uuid, SetKind::working, 100, 5);
    log(b.uuid, SetKind::working, 100, 6);
    await(repo.endSession(s.uuid, std::nullopt));
    // Ending the session wrote personal records, and their number is kept to show that discarding
    // leaves them alone. The assertion makes sure there was something to lose.
    const qsizetype records = rows(db().personalRecords()).size();
    ASSERT_GT(records, 0);
    TvlDatabase* d = &db();
    await(d->run([d, s](Connection& c) {
        const qint64 now = d->clock().nowMs();
        // A photo link to the session is written directly, as a second kind of row that must
        // outlive it.
        WorkoutAttachmentsCompanion photo = WorkoutAttachmentsCompanion::insert(newUuid(), now, now, newUuid());
        photo.sessionUuid = s.uuid;
        c.insert(d->workoutAttachments(), photo);
    }));

    await(repo.discardSession(s.uuid));
    EXPECT_FALSE(await(repo.session(s.uuid)));
    // These reads have no filter, so the discarded session, its two entries and their sets are
    // really deleted and not just marked.
    EXPECT_EQ(rows(db().workoutSessions()).size(), 1);
    ASSERT_EQ(rows(db().exerciseSessions()).size(), 1);
    EXPECT_EQ(rows(db().exerciseSessions()).first(), keptEntry);
    ASSERT_EQ(rows(db().setLogs()).size(), 1);
    EXPECT_EQ(rows(db().setLogs()).first().exerciseSessionUuid, keptEntry.uuid);
    EXPECT_EQ(rows(db().personalRecords()).size(), records);
    EXPECT_EQ(rows(db().workoutAttachments()).size(), 1);

    // A session without exercises goes alone.
    const WorkoutSession empty = await(repo.startSession(std::nullopt, kWorkoutProfile));
    await(repo.discardSession(empty.uuid));
    EXPECT_EQ(rows(db().workoutSessions()).size(), 1);
    EXPECT_EQ(rows(db().setLogs()).size(), 1);
}

// --- exercises and sets -----------------------------------------------------------------------------------------

TEST_F(Workouts, NewExercisesGoOnePastTheHighestPosition) {
    const QString ex = exercise(QStringLiteral("Squat"));
    struct Case {
        const char* what;
        int removed;  // index of the exercise removed from positions 0, 1, 2
        qint64 next;
    };
    // Numbering by count would give 2 in all three cases. With the first or middle entry removed,
    // position 2 is still taken, and the new entry would collide with it. Highest plus one gives 3
    // there, and 2 when the last entry is the one removed.
    const Case cases[] = {
        {"removing the first", 0, 3},
        {"removing the middle", 1, 3},
        {"removing the last", 2, 2},
    };
    for (const Case& c : cases) {
        const WorkoutSession s = await(repo.startSession(std::nullopt, kWorkoutProfile));
        QList<ExerciseSession> entries;
        for (int i = 0; i < 3; ++i) entries.append(await(repo.addExercise(s.uuid, ex)));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(entries[i].sortOrder, i) << c.what;
        await(repo.removeExercise(entries[c.removed].uuid));
        const ExerciseSession added = await(repo.addExercise(s.uuid, ex));
        EXPECT_EQ(added.sortOrder, c.next) << c.what;

        // No two exercises share a position.
        const SessionDetail detail = *await(repo.session(s.uuid));
        QList<qint64> positions;
        for (const SessionExercise& e : detail.exercises) positions.append(e.exerciseSession.sortOrder);
        EXPECT_EQ(QSet<qint64>(positions.begin(), positions.end()).size(), 3) << c.what;
        // Frees the profile for the next case, which has to begin with positions 0, 1 and 2 again.
        await(repo.discardSession(s.uuid));
    }
}

TEST_F(Workouts, AddedExerciseRowCarriesTheSessionAndExercise) {
    const QString ex = exercise(QStringLiteral("Squat"));
    const WorkoutSession s = await(repo.startSession(std::nullopt, kWorkoutProfile));
    const qint64 before = clock->nowMs();
    const ExerciseSession e = await(repo.addExercise(s.uuid, ex));
    EXPECT_EQ(e.sessionUuid, s.uuid);
    EXPECT_EQ(e.exerciseUuid, ex);
    EXPECT_FALSE(e.workoutExerciseUuid);
    EXPECT_FALSE(e.skipped);
    EXPECT_GE(e.createdAt, before);
    EXPECT_EQ(e.updatedAt, e.createdAt);
}

TEST_F(Workouts, RemovingAnExerciseDeletesItsSetsAndLeavesTheOthers) {
    const QString ex = exercise(QStringLiteral("Squat"));
    const WorkoutSession s = await(repo.startSession(std::nullopt, kWorkoutProfile));
    const ExerciseSession a = await(repo.addExercise(s.uuid, ex));
    const ExerciseSession b = await(repo.addExercise(s.uuid, ex));
    const ExerciseSession c = await(repo.addExercise(s.uuid, ex));
    log(a.uuid, SetKind::working, 100, 5);
    log(b.uuid, SetKind::working, 100, 5);
    log(b.uuid, SetKind::working, 100, 5);
    await(repo.removeExercise(b.uuid));
    const SessionDetail detail = *await(repo.session(s.uuid));
    ASSERT_EQ(detail.exercises.size(), 2);
    EXPECT_EQ(detail.exercises[0].exerciseSession, a);
    EXPECT_EQ(detail.exercises[1].exerciseSession, c);  // not renumbered
    // The read does not filter out soft-deleted rows, so an empty list means that the sets were
    // deleted for good.
    EXPECT_TRUE(setsOf(b.uuid).isEmpty());
    EXPECT_EQ(setsOf(a.uuid).size(), 1);
}

TEST_F(Workouts, LoggedSetsAreNumberedOnePastTheHighest) {
    const QString ex = exercise(QStringLiteral("Squat"));
    struct Case {
        const char* what;
        QList<qint64> deleted;  // set numbers deleted after logging 1, 2, 3
        qint64 next;
    };
    // The next number depends on the sets that remain. Without set 2, the numbers 1 and 3 are left
    // and 4 follows. Without set 3, the number 3 is given out again, and with no sets left the
    // count restarts at 1.
    const Case cases[] = {
        {"nothing deleted", {}, 4},
        {"the last deleted", {3}, 3},
        {"the middle deleted", {2}, 4},
        {"all deleted", {1, 2, 3}, 1},
    };
    const WorkoutSession s = await(repo.startSession(std::nullopt, kWorkoutProfile));
    for (const Case& c : cases) {
        // Numbers run per entry, so a fresh entry starts at 1 within the same session and with the
        // same exercise.
        const ExerciseSession e = await(repo.addExercise(s.uuid, ex));
        QList<SetLog> logged;
        for (int i = 0; i < 3; ++i) logged.append(log(e.uuid, SetKind::working, 100, 5));
        EXPECT_EQ(logged[0].setNumber, 1) << c.what;
        // Set numbers start at 1 and list indexes at 0, hence the minus one.
        for (qint64 n : c.deleted) await(repo.deleteSet(logged[n - 1].uuid));
        EXPECT_EQ(log(e.uuid, SetKind::working, 100, 5).setNumber, c.next) << c.what;
        // The sets that stayed keep their numbers.
        QList<qint64> numbers;
        for (const SetLog& set : setsOf(e.uuid)) numbers.append(set.setNumber);
        QList<qint64> expected;
        for (qint64 n : {1, 2, 3}) {
            if (!c.deleted.contains(n)) expected.append(n);
        }
        // The new number is higher than any that stayed, so appending it keeps the expected list
        // in order.
        expected.append(c.next);
        EXPECT_EQ(numbers, expected) << c.what;
    }
}

TEST_F(Workouts, LogSetWritesTheGivenValuesAndLeavesTheRestEmpty) {
    const QString ex = exercise(QStringLiteral("Rower"));
    const WorkoutSession s = await(repo.startSession(std::nullopt, kWorkoutProfile));
    const ExerciseSession e = await(repo.addExercise(s.uuid, ex));
    const qint64 before = clock->nowMs();
    // A timed set with a duration and a distance but no load or repetitions. The absent values
    // must stay null and not become 0.
    const SetLog set = await(repo.logSet(e.uuid, SetKind::timed, std::nullopt, std::nullopt, 600, 2000.5));
    EXPECT_EQ(set.exerciseSessionUuid, e.uuid);
    EXPECT_EQ(set.setNumber, 1);
    EXPECT_EQ(set.setKind, SetKind::timed);
    EXPECT_FALSE(set.loadKg);
    EXPECT_FALSE(set.reps);
    EXPECT_EQ(set.durationSeconds, 600);
    EXPECT_EQ(set.distanceMetres, 2000.5);
    EXPECT_FALSE(set.rpe);
    EXPECT_FALSE(set.rir);
    EXPECT_FALSE(set.restTakenSeconds);
    EXPECT_FALSE(set.notes);
    EXPECT_FALSE(set.heartRateBpm);
    EXPECT_TRUE(set.completed);
    EXPECT_GE(set.createdAt, before);
    EXPECT_EQ(set.updatedAt, set.createdAt);
    EXPECT_EQ(set.performedAt, set.createdAt);
}

TEST_F(Workouts, UpdateSetWritesOnlyTheGivenValues) {
    const QString ex = exercise(QStringLiteral("Squat"));
    const WorkoutSession s = await(repo.startSession(std::nullopt, kWorkoutProfile));
    const ExerciseSession e = await(repo.addExercise(s.uuid, ex));
    const SetLog set = await(repo.logSet(e.uuid, SetKind::working, 100, 5, 40, 10));
    // Marked incomplete first, so the check further down shows that an update does not set the
    // mark again.
    setCompleted(set.uuid, false);

    // A field of the edit can be left out, set to null or set to a value. The first keeps what is
    // stored and the second clears it, so the two must not be mixed up.
    SetLogEdit edit;
    edit.loadKg = 102.5;
    edit.reps = std::nullopt;  // a given null clears
    edit.setKind = SetKind::amrap;
    // The update time is compared strictly below, so the clock has to move first.
    clock->advance(2ms);
    await(repo.updateSet(set.uuid, edit));
    SetLog after = setsOf(e.uuid).first();
    EXPECT_EQ(after.loadKg, 102.5);
    EXPECT_FALSE(after.reps);
    EXPECT_EQ(after.setKind, SetKind::amrap);
    EXPECT_EQ(after.durationSeconds, 40);  // left out, so kept
    EXPECT_EQ(after.distanceMetres, 10);
    EXPECT_GT(after.updatedAt, set.updatedAt);
    EXPECT_EQ(after.setNumber, set.setNumber);
    EXPECT_EQ(after.performedAt, set.performedAt);
    EXPECT_FALSE(after.completed);

    // Nothing given still stamps the update time and keeps the kind.
    SetLogEdit other;
    other.durationSeconds = std::nullopt;
    other.distanceMetres = 15.0;
    await(repo.updateSet(set.uuid, other));
    after = setsOf(e.uuid).first();
    // The second edit gives no kind, so the one from the first edit remains.
    EXPECT_EQ(after.setKind, SetKind::amrap);
    EXPECT_FALSE(after.durationSeconds);
    EXPECT_EQ(after.distanceMetres, 15.0);
    EXPECT_EQ(after.loadKg, 102.5);
}

// --- the end of a session ---------------------------------------------------------------------------------------

TEST_F(Workouts, EndSessionClosesTheRow) {
    const WorkoutSession s = await(repo.startSession(std::nullopt, kWorkoutProfile));
    // Written before the end to show that closing the session updates its own columns and does not
    // replace the whole row.
    WorkoutSessionsCompanion extra;
    extra.sessionRpe = 8.0;
    extra.notes = QStringLiteral("felt heavy");
    updateSession(s.uuid, extra);

    const qint64 before = clock->nowMs();
    // A session without sets can be ended and yields no records.
    EXPECT_TRUE(await(repo.endSession(s.uuid, std::nullopt)).isEmpty());
    WorkoutSession row = sessionRow(s.uuid);
    ASSERT_TRUE(row.endedAt);
    EXPECT_GE(*row.endedAt, before);
    EXPECT_EQ(row.updatedAt, *row.endedAt);
    EXPECT_TRUE(row.completed);
    EXPECT_FALSE(row.durationSecondsAdjusted);
    // What the user wrote about the session before finishing is kept.
    EXPECT_EQ(row.sessionRpe, 8.0);
    EXPECT_EQ(row.notes, QStringLiteral("felt heavy"));
    EXPECT_FALSE(row.estimatedEnergyKcal);  // no body weight

    // Ending again gives a new end and keeps the adjusted duration in whole seconds, truncated.
    clock->advance(2ms);
    // One hour is 3600 seconds, 30 minutes are 1800, and with 59 that makes 5459. The 900 ms are
    // dropped, where rounding would have given 5460.
    await(repo.endSession(s.uuid, 1h + 30min + 59s + 900ms));
    const WorkoutSession again = sessionRow(s.uuid);
    EXPECT_GT(*again.endedAt, *row.endedAt);
    EXPECT_EQ(again.durationSecondsAdjusted, 5459);

    // An unknown session ends nothing.
    EXPECT_TRUE(await(repo.endSession(newUuid(), 10min)).isEmpty());
    EXPECT_EQ(rows(db().workoutSessions()).size(), 1);
}

TEST_F(Workouts, FirstSessionRecordsEveryKindAndLaterOnesOnlyWhatTheyBeat) {
    const QString bench = exercise(QStringLiteral("Bench press"));
    const QString squat = exercise(QStringLiteral("Squat"));
    const WorkoutSession s = await(repo.startSession(std::nullopt, kWorkoutProfile));
    const ExerciseSession b = await(repo.addExercise(s.uuid, bench));
    const ExerciseSession q = await(repo.addExercise(s.uuid, squat));
    log(b.uuid, SetKind::working, 80, 8);
    log(b.uuid, SetKind::working, 100, 5);
    log(q.uuid, SetKind::topSet, 140, 3);
    const qint64 before = clock->nowMs();
    const QList<NewRecord> first = await(repo.endSession(s.uuid, std::nullopt));

    // For bench, the volume is 80 x 8 + 100 x 5 = 1140. The estimate is load times (1 + reps /
    // 30): 116.67 for the heavy set against 101.33 for the light one. Weight and repetitions may
    // come from different sets, here 100 kg and 8. The list follows the exercises in session order
    // and, within one exercise, the order weight, repetitions, volume, estimate.
    const QList<NewRecord> expected = {
        {RecordKind::maxWeight, 100, std::nullopt, QStringLiteral("Bench press"), RecordUnit::kg},
        {RecordKind::maxReps, 8, std::nullopt, QStringLiteral("Bench press"), RecordUnit::reps},
        {RecordKind::maxVolume, 1140, std::nullopt, QStringLiteral("Bench press"), RecordUnit::kg},
        {RecordKind::estimatedOneRm, 100.0 * (1.0 + 5.0 / 30.0), std::nullopt, QStringLiteral("Bench press"),
         RecordUnit::kg},
        {RecordKind::maxWeight, 140, std::nullopt, QStringLiteral("Squat"), RecordUnit::kg},
        {RecordKind::maxReps, 3, std::nullopt, QStringLiteral("Squat"), RecordUnit::reps},
        {RecordKind::maxVolume, 420, std::nullopt, QStringLiteral("Squat"), RecordUnit::kg},
        {RecordKind::estimatedOneRm, 140.0 * (1.0 + 3.0 / 30.0), std::nullopt, QStringLiteral("Squat"),
         RecordUnit::kg},
    };
    EXPECT_EQ(first, expected);

    const QList<PersonalRecord> stored = rows(db().personalRecords());
    ASSERT_EQ(stored.size(), 8);
    for (const PersonalRecord& r : stored) {
        EXPECT_EQ(r.profileUuid, kWorkoutProfile);
        EXPECT_GE(r.achievedAt, before);
        EXPECT_EQ(r.createdAt, r.achievedAt);
        EXPECT_FALSE(r.previousValue);
        EXPECT_FALSE(r.setLogUuid);
        // An estimate is worked out from a single set, so the row keeps that set's load and
        // repetitions. The other kinds leave both empty.
        if (r.recordKind == QStringLiteral("estimatedOneRm")) {
            EXPECT_EQ(r.contextLoadKg, r.exerciseUuid == bench ? 100.0 : 140.0);
            EXPECT_EQ(r.contextReps, r.exerciseUuid == bench ? 5 : 3);
        } else {
            EXPECT_FALSE(r.contextLoadKg);
            EXPECT_FALSE(r.contextReps);
        }
        // The kind is stored as text and must parse back, and the stored unit must be the one that
        // belongs to the kind.
        const std::optional<RecordKind> kind = parseRecordKind(r.recordKind);
        ASSERT_TRUE(kind) << r.recordKind.toStdString();
        EXPECT_EQ(r.unit, recordUnitName(unitOf(*kind)));
    }

    // Equal to the stored bests: nothing.
    EXPECT_TRUE(endWith(bench, {{80, 8}, {100, 5}}).isEmpty());
    // Half a kilogram heavier on the top set: a new maximum weight, volume and estimate, not reps.
    const QList<NewRecord> heavier = endWith(bench, {{80, 8}, {100.5, 5}});
    // The volume is now 640 + 502.5 = 1142.5 and the estimate 117.25, both above the stored
    // values. The 8 repetitions merely equal the old best, and a tie is not a record. Three new
    // rows join the first eight.
    ASSERT_EQ(heavier.size(), 3);
    EXPECT_EQ(heavier[0].kind, RecordKind::maxWeight);
    EXPECT_EQ(heavier[0].value, 100.5);
    EXPECT_EQ(heavier[0].previousValue, 100.0);
    EXPECT_EQ(heavier[1].kind, RecordKind::maxVolume);
    EXPECT_EQ(heavier[1].previousValue, 1140.0);
    EXPECT_EQ(heavier[2].kind, RecordKind::estimatedOneRm);
    // The history is kept: old rows are never rewritten.
    EXPECT_EQ(rows(db().personalRecords()).size(), 11);

    // A lighter session beats nothing, even against the older, lower rows.
    EXPECT_TRUE(endWith(bench, {{90, 5}}).isEmpty());
}

TEST_F(Workouts, RecordsOfAnotherProfileOrADeletedRecordDoNotCount) {
    const QString ex = exercise(QStringLiteral("Deadlift"));
    TvlDatabase* d = &db();
    // Both stored weights, 300 and 250, are above the 200 lifted below. If either were counted, no
    // weight record would come out.
    await(d->run([d, ex](Connection& c) {
        const qint64 now = d->clock().nowMs();
        c.insert(d->personalRecords(), PersonalRecordsCompanion::insert(newUuid(), now, now, kOtherProfile, ex,
                                                                        QStringLiteral("maxWeight"), 300, now));
        PersonalRecordsCompanion deleted = PersonalRecordsCompanion::insert(newUuid(), now, now, kWorkoutProfile, ex,
                                                                            QStringLiteral("maxWeight"), 250, now);
        deleted.deletedAt = now;
        c.insert(d->personalRecords(), deleted);
    }));
    const QList<NewRecord> records = endWith(ex, {{200, 1}});
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records[0].kind, RecordKind::maxWeight);
    EXPECT_FALSE(records[0].previousValue);
    // A single is the tested maximum.
    EXPECT_EQ(records[3].kind, RecordKind::estimatedOneRm);
    // The general formula would give 200 x (1 + 1/30) = 206.67. One repetition is taken as it is.
    EXPECT_EQ(records[3].value, 200);
}

TEST_F(Workouts, OnlyQualifyingSetsMakeRecords) {
    const QString pullUp = exercise(QStringLiteral("Pull-up"));
    const QString bench = exercise(QStringLiteral("Bench press"));
    const WorkoutSession s = await(repo.startSession(std::nullopt, kWorkoutProfile));
    const ExerciseSession p = await(repo.addExercise(s.uuid, pullUp));
    const ExerciseSession b = await(repo.addExercise(s.uuid, bench));
    // Bodyweight only: no records at all, not even reps.
    log(p.uuid, SetKind::working, std::nullopt, 12);
    // A load of 0 is treated like a missing load.
    log(p.uuid, SetKind::working, 0, 10);
    // A heavy completed warm-up and a heavy incomplete set set nothing.
    log(b.uuid, SetKind::warmUp, 150, 10);
    const SetLog missed = log(b.uuid, SetKind::working, 140, 20);
    setCompleted(missed.uuid, false);
    // Heavier than the set below but without repetitions, this set does not count even for the
    // maximum weight, which is why 90 is expected there.
    log(b.uuid, SetKind::working, 100, std::nullopt);
    log(b.uuid, SetKind::working, 90, 3);

    const QList<NewRecord> records = await(repo.endSession(s.uuid, std::nullopt));
    ASSERT_EQ(records.size(), 4);
    for (const NewRecord& r : records) EXPECT_EQ(r.exerciseName, QStringLiteral("Bench press"));
    EXPECT_EQ(records[0].value, 90);   // maxWeight
    EXPECT_EQ(records[1].value, 3);    // maxReps
    EXPECT_EQ(records[2].value, 270);  // maxVolume: the set without reps adds nothing
    // 90 x (1 + 3/30) = 99, compared with a small tolerance because the division is not exact in
    // binary.
    EXPECT_DOUBLE_EQ(records[3].value, 99);
}

TEST_F(Workouts, TheEstimatedMaximumTakesTheFirstBestSet) {
    struct Case {
        const char* what;
        QList<std::pair<double, qint64>> sets;
        std::optional<double> value;
        std::optional<double> contextLoad;
        std::optional<qint64> contextReps;
    };
    // The tied cases both give 225: 112.5 x (1 + 30/30) and 150 x (1 + 15/30). The set logged
    // first is kept, so swapping the order swaps the stored context. Thirty repetitions still
    // yield an estimate and forty do not, though such a set still counts for weight, repetitions
    // and volume.
    const Case cases[] = {
        {"a single", {{100, 1}}, 100, 100, 1},
        {"ten reps", {{100, 10}}, 100.0 * (1.0 + 10.0 / 30.0), 100, 10},
        {"equal estimates, light set first", {{112.5, 30}, {150, 15}}, 225, 112.5, 30},
        {"equal estimates, heavy set first", {{150, 15}, {112.5, 30}}, 225, 150, 15},
        {"forty reps has no estimate", {{60, 40}}, std::nullopt, std::nullopt, std::nullopt},
        {"forty reps beside an estimable set", {{60, 40}, {50, 10}}, 50.0 * (1.0 + 10.0 / 30.0), 50, 10},
    };
    for (const Case& c : cases) {
        // A new exercise for each case means that there are no earlier records to beat.
        const QString ex = exercise(QString::fromUtf8(c.what));
        const QList<NewRecord> records = endWith(ex, c.sets);
        ASSERT_GE(records.size(), 3) << c.what;
        EXPECT_EQ(records[0].kind, RecordKind::maxWeight) << c.what;
        EXPECT_EQ(records[1].kind, RecordKind::maxReps) << c.what;
        EXPECT_EQ(records[2].kind, RecordKind::maxVolume) << c.what;
        // Without an estimate, the other three kinds must still be recorded.
        if (!c.value) {
            EXPECT_EQ(records.size(), 3) << c.what;
            continue;
        }
        ASSERT_EQ(records.size(), 4) << c.what;
        EXPECT_EQ(records[3].kind, RecordKind::estimatedOneRm) << c.what;
        EXPECT_DOUBLE_EQ(records[3].value, *c.value) << c.what;
        std::optional<PersonalRecord> row;
        // Records of the earlier cases are still in the table, so the row is picked by exercise as
        // well as by kind.
        for (const PersonalRecord& r : rows(db().personalRecords())) {
            if (r.exerciseUuid == ex && r.recordKind == QStringLiteral("estimatedOneRm")) row = r;
        }
        ASSERT_TRUE(row) << c.what;
        EXPECT_EQ(row->contextLoadKg, c.contextLoad) << c.what;
        EXPECT_EQ(row->contextReps, c.contextReps) << c.what;
    }
}

TEST_F(Workouts, TheSameExerciseTwiceIsComparedWithWhatItsFirstEntryWrote) {
    const QString ex = exercise(QStringLiteral("Squat"));
    const WorkoutSession s = await(repo.startSession(std::nullopt, kWorkoutProfile));
    const ExerciseSession a = await(repo.addExercise(s.uuid, ex));
    const ExerciseSession b = await(repo.addExercise(s.uuid, ex));
    log(a.uuid, SetKind::working, 100, 5);
    log(b.uuid, SetKind::working, 100, 5);  // equals the first entry: nothing more
    const ExerciseSession c = await(repo.addExercise(s.uuid, ex));
    log(c.uuid, SetKind::working, 100, 6);  // beats reps, volume and estimate of the first entry

    const QList<NewRecord> records = await(repo.endSession(s.uuid, std::nullopt));
    // The first entry writes four records, the second none and the third three. The weight of 100
    // is only equalled, while the repetitions rise from 5 to 6, the volume from 500 to 600 and the
    // estimate from 116.67 to 120. The comparison therefore has to see rows written earlier in the
    // same ending.
    ASSERT_EQ(records.size(), 7);
    EXPECT_EQ(records[4].kind, RecordKind::maxReps);
    EXPECT_EQ(records[4].value, 6);
    EXPECT_EQ(records[4].previousValue, 5.0);
    EXPECT_EQ(records[5].kind, RecordKind::maxVolume);
    EXPECT_EQ(records[5].previousValue, 500.0);
    EXPECT_EQ(records[6].kind, RecordKind::estimatedOneRm);
    EXPECT_DOUBLE_EQ(*records[6].previousValue, 100.0 * (1.0 + 5.0 / 30.0));
}

// --- energy -----------------------------------------------------------------------------------------------------

class SessionEnergy : public Workouts {
protected:
    // A session of one hour with its exercises and the given number of set logs each.
    QString session(const QList<std::pair<std::optional<double>, int>>& exercises, qint64 lengthMs = 3'600'000) {
        // The profile must have no open session. The end is set directly and not through
        // endSession, so nothing is estimated or recorded before the test asks for it.
        const WorkoutSession s = await(repo.startSession(std::nullopt, kWorkoutProfile));
        for (const auto& [met, sets] : exercises) {
            const ExerciseSession e = await(repo.addExercise(s.uuid, exercise(QStringLiteral("x"), met)));
            // The first set is a warm-up, so the expected shares come out right only if warm-ups
            // count towards the time.
            for (int i = 0; i < sets; ++i) log(e.uuid, i == 0 ? SetKind::warmUp : SetKind::working, 50, 5);
        }
        setTimes(s.uuid, 1'000'000, 1'000'000 + lengthMs);
        return s.uuid;
    }
};

TEST_F(SessionEnergy, TheTimeIsSharedBySetsAndEachExerciseCostsItsMet) {
    bodyWeight(80, 1000);
    // A: 6 set logs at MET 6 takes 45 minutes, B: 2 at MET 3 takes 15.
    const QString uuid = session({{6.0, 6}, {3.0, 2}});
    const std::optional<double> kcal = await(repo.estimateSessionEnergy(uuid));
    ASSERT_TRUE(kcal);
    // The cost per minute is (MET - 1) x 0.0175 x body weight. A gives 5 x 1.4 x 45 = 315 and B
    // gives 2 x 1.4 x 15 = 42, together 357.
    EXPECT_NEAR(*kcal, 357, 1e-9);
    EXPECT_EQ(sessionRow(uuid).estimatedEnergyKcal, kcal);
}

TEST_F(SessionEnergy, CasesOfMinutesAndSharing) {
    struct Case {
        const char* what;
        QList<std::pair<std::optional<double>, int>> exercises;
        qint64 lengthMs;
        std::optional<double> kcal;
    };
    // The part of the cost shared by all cases, 1.4 for 80 kg. It is multiplied by MET minus one
    // and by the minutes, so 6.0 appears below as 5 and 3.0 as 2.
    const double k = 0.0175 * 80;
    // The length is rounded to whole seconds first: 59,500 ms and 60,499 ms both become 60
    // seconds, and 400 ms becomes 0, which gives no estimate. A MET of 0 is treated like a missing
    // one. When no sets were logged at all, the hour is split evenly between the exercises.
    const Case cases[] = {
        // An exercise without a MET still takes its share: A 30 min, B 10, C 20.
        {"no MET takes a share", {{6.0, 6}, {3.0, 2}, {std::nullopt, 4}}, 3'600'000, 5 * k * 30 + 2 * k * 10},
        {"no sets shares evenly", {{6.0, 0}, {3.0, 0}}, 3'600'000, 5 * k * 30 + 2 * k * 30},
        {"halves of a second round up", {{6.0, 1}}, 59'500, 5 * k * 1},
        {"below half a second rounds down", {{6.0, 1}}, 60'499, 5 * k * 1},
        {"nothing with a MET", {{std::nullopt, 3}, {0.0, 2}}, 3'600'000, std::nullopt},
        {"no exercises", {}, 3'600'000, std::nullopt},
        {"no length", {{6.0, 1}}, 0, std::nullopt},
        {"under half a second", {{6.0, 1}}, 400, std::nullopt},
    };
    bodyWeight(80, 1000);
    for (const Case& c : cases) {
        const QString uuid = session(c.exercises, c.lengthMs);
        const std::optional<double> kcal = await(repo.estimateSessionEnergy(uuid));
        // Having no estimate is a result of its own, kept apart from an estimate of 0. The
        // assertion also protects the dereference below.
        ASSERT_EQ(kcal.has_value(), c.kcal.has_value()) << c.what;
        if (c.kcal) {
            EXPECT_NEAR(*kcal, *c.kcal, 1e-9) << c.what;
        }
        EXPECT_EQ(sessionRow(uuid).estimatedEnergyKcal.has_value(), c.kcal.has_value()) << c.what;
        await(repo.discardSession(uuid));
    }
}

TEST_F(SessionEnergy, SkippedExercisesAndDeletedSetsTakeNoTime) {
    bodyWeight(80, 1000);
    const QString uuid = session({{6.0, 3}, {3.0, 3}, {10.0, 4}});
    // The uuids are taken from the detail before anything is changed. The third exercise is the
    // one to be skipped, and one of the three sets of the second is to be deleted.
    const SessionDetail detail = *await(repo.session(uuid));
    TvlDatabase* d = &db();
    const QString skipped = detail.exercises[2].exerciseSession.uuid;
    const QString deletedSet = detail.exercises[1].sets[0].uuid;
    // Both changes are written directly. If the skipped exercise still counted, its 4 sets would
    // take time from the others, and its MET of 10 would add to the total.
    await(d->run([d, skipped, deletedSet](Connection& c) {
        ExerciseSessionsCompanion skip;
        skip.skipped = true;
        c.update(d->exerciseSessions(), d->exerciseSessions().uuid.equals(skipped), skip);
        SetLogsCompanion gone;
        gone.deletedAt = d->clock().nowMs();
        c.update(d->setLogs(), d->setLogs().uuid.equals(deletedSet), gone);
    }));
    // A has 3 of 5 counted sets (36 min), B 2 (24 min); the skipped one none.
    const double k = 0.0175 * 80;
    EXPECT_NEAR(*await(repo.estimateSessionEnergy(uuid)), 5 * k * 36 + 2 * k * 24, 1e-9);
}

TEST_F(SessionEnergy, TheNewestLiveWeightReadingOfTheProfileIsUsed) {
    // The readings of 90, 120 and 30 are all newer than the 80, and each is ruled out by one
    // condition alone: it is deleted, belongs to another profile or is not a weight. The 70 is
    // valid but older.
    bodyWeight(70, 1000);
    bodyWeight(90, 3000, kWorkoutProfile, /*deleted=*/true);
    bodyWeight(80, 2000);
    bodyWeight(120, 5000, kOtherProfile);
    bodyWeight(30, 6000, kWorkoutProfile, false, QStringLiteral("waist"));
    const QString uuid = session({{6.0, 1}});
    // One exercise takes the whole hour: 5 x 1.4 x 60 = 420.
    EXPECT_NEAR(*await(repo.estimateSessionEnergy(uuid)), 5 * 0.0175 * 80 * 60, 1e-9);
}

TEST_F(SessionEnergy, NoWeightOrNoEndStoresNothing) {
    const QString uuid = session({{6.0, 2}});
    // The session has a length and a MET but the profile has no weight yet, so the estimate is
    // empty and the column stays null.
    EXPECT_FALSE(await(repo.estimateSessionEnergy(uuid)));
    EXPECT_FALSE(sessionRow(uuid).estimatedEnergyKcal);
    EXPECT_FALSE(await(repo.estimateSessionEnergy(newUuid())));

    bodyWeight(80, 1000);
    setTimes(uuid, 1'000'000, std::nullopt);  // open, no adjusted length
    EXPECT_FALSE(await(repo.estimateSessionEnergy(uuid)));

    // A stored estimate stays when a later estimate has nothing to go on.
    setTimes(uuid, 1'000'000, 1'000'000 + 600'000);
    const std::optional<double> stored = await(repo.estimateSessionEnergy(uuid));
    ASSERT_TRUE(stored);
    WorkoutSessionsCompanion adjusted;
    // The adjusted length is used before the ten minutes between start and end. At 0 it leaves no
    // time to estimate from, so the call returns nothing, and the value stored earlier must not be
    // cleared.
    adjusted.durationSecondsAdjusted = 0;
    updateSession(uuid, adjusted);
    EXPECT_FALSE(await(repo.estimateSessionEnergy(uuid)));
    EXPECT_EQ(sessionRow(uuid).estimatedEnergyKcal, stored);
}

TEST_F(SessionEnergy, EndingUsesTheAdjustedDurationNotTheClock) {
    bodyWeight(80, 1000);
    const WorkoutSession s = await(repo.startSession(std::nullopt, kWorkoutProfile));
    const ExerciseSession e = await(repo.addExercise(s.uuid, exercise(QStringLiteral("Squat"), 5.0)));
    log(e.uuid, SetKind::working, 100, 5);
    // The start is moved back so that the clock and the adjusted duration disagree widely. The
    // clock would give 600 minutes and 3360 kcal.
    setTimes(s.uuid, clock->nowMs() - 10 * 3'600'000, std::nullopt);  // left running for ten hours
    await(repo.endSession(s.uuid, 1h + 30min + 59s + 900ms));
    const WorkoutSession row = sessionRow(s.uuid);
    EXPECT_EQ(row.durationSecondsAdjusted, 5459);
    ASSERT_TRUE(row.estimatedEnergyKcal);
    // The 5459 whole seconds are about 90.98 minutes. With a MET of 5 that makes 4 x 1.4 x 90.98,
    // about 509.5 kcal. The estimate uses the truncated seconds that were stored, not the 900 ms
    // passed in with them.
    EXPECT_NEAR(*row.estimatedEnergyKcal, 4 * 0.0175 * 80 * 5459.0 / 60.0, 1e-9);
}

}  // namespace
}  // namespace tvl
