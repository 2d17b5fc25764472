/*
 * Checks how workout plans, their days, planned exercises, set prescriptions and progression rules
 * are written, ordered, deleted and watched. The fixture writes through the repository and reads
 * most rows straight from the tables, so a test can see deletion stamps, revisions and rows that
 * the plan detail leaves out. Its manual clock is stepped by hand wherever a test must tell a new
 * stamp from an old one. Scripted uuids force a key collision half way through a transaction to
 * prove the rollback. The tests of groups and generated sets work on plain values without a
 * database.
 */
#include "data/repositories/training/plan_repository.h"
#include "data/database/tables/common.h"
#include "support/temp_database.h"
#include "training_tables.g.h"

#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace tvl {
namespace {

using test::await;
using test::TempDatabase;
using test::waitUntil;


// Hands out the given uuids first, then random ones: lets a test make an insert collide on its primary key.
UuidGenerator scriptedUuids(QStringList first) {
    // The queue sits behind a shared pointer so that copies of the generator draw from the same
    // list and do not hand out a scripted uuid twice. It also lets the lambda take from the list
    // without being mutable.
    auto queue = std::make_shared<QStringList>(std::move(first));
    return [queue] { return queue->isEmpty() ? newUuid() : queue->takeFirst(); };
}

// A record carries one load, whereas a stored prescription has a lower and an upper load bound;
// the tests below expect that one load in both. An empty field here means that nothing is
// prescribed and is stored as NULL.
PrescriptionRecord prescriptionRecord(SetKind kind, std::optional<int> repsMin, std::optional<int> repsMax,
                          std::optional<double> loadKg = std::nullopt, std::optional<int> rest = std::nullopt,
                          std::optional<QString> notes = std::nullopt) {
    PrescriptionRecord r;
    r.kind = kind;
    r.repsMin = repsMin;
    r.repsMax = repsMax;
    r.loadKg = loadKg;
    r.restSeconds = rest;
    r.notes = std::move(notes);
    return r;
}

// Uses one number as both ends of the rep range. Many tests pass a different count for each set,
// such as 1, 2, 3, purely as a marker that shows which record ended up in which row.
PrescriptionRecord working(int reps, std::optional<double> loadKg = std::nullopt) {
    return prescriptionRecord(SetKind::working, reps, reps, loadKg);
}

class PlanRepositoryTest : public ::testing::Test {
protected:
    // Runs f with a connection and waits for its result; the deduced return type lets the same
    // helper serve reads and writes that return nothing. Callers capture the database pointer and
    // the uuids by value, so the job holds no reference into the calling helper's frame.
    template <class F>
    auto job(F f) {
        return await(temp.db().run(std::move(f)));
    }

    // Exercise rows are written directly: the exercise repository is not what is under test.
    QString insertExercise(const QString& name, bool deleted = false) {
        TvlDatabase* db = &temp.db();
        const QString uuid = newUuid();
        job([db, uuid, name, deleted](Connection& c) {
            const qint64 now = db->clock().nowMs();
            ExercisesCompanion row = ExercisesCompanion::insert(uuid, now, now, name);
            // The insert call takes the uuid, both time stamps and the name. The search form and
            // the optional deletion stamp are set separately, before the row is written.
            row.searchText = normaliseForSearch(name);
            if (deleted) row.deletedAt = now;
            c.insert(db->exercises(), row);
        });
        return uuid;
    }

    // Does not filter on deletedAt, so a test can read the stamps and the revision of a row it has
    // just deleted. The day and planned helpers below work the same way.
    WorkoutPlan plan(const QString& uuid) {
        TvlDatabase* db = &temp.db();
        return job([db, uuid](Connection& c) {
            return c.select(db->workoutPlans()).where(db->workoutPlans().uuid.equals(uuid)).getSingle();
        });
    }
    WorkoutDay day(const QString& uuid) {
        TvlDatabase* db = &temp.db();
        return job([db, uuid](Connection& c) {
            return c.select(db->workoutDays()).where(db->workoutDays().uuid.equals(uuid)).getSingle();
        });
    }
    WorkoutExercise planned(const QString& uuid) {
        TvlDatabase* db = &temp.db();
        return job([db, uuid](Connection& c) {
            return c.select(db->workoutExercises()).where(db->workoutExercises().uuid.equals(uuid)).getSingle();
        });
    }
    // Covers every plan and day and includes deleted rows, which lets a test search for a row that
    // a failed call may have left behind.
    QList<WorkoutExercise> allPlannedRows() {
        TvlDatabase* db = &temp.db();
        return job([db](Connection& c) { return c.select(db->workoutExercises()).get(); });
    }
    // Every prescription of a planned exercise, deleted ones included, by set number.
    QList<WorkoutSetPrescription> prescriptions(const QString& plannedUuid) {
        TvlDatabase* db = &temp.db();
        return job([db, plannedUuid](Connection& c) {
            const WorkoutSetPrescriptionsTable& t = db->workoutSetPrescriptions();
            return c.select(t).where(t.workoutExerciseUuid.equals(plannedUuid)).orderBy({t.setNumber.asc()}).get();
        });
    }
    // Filters the complete list in memory, so the rows stay in set-number order and a gap in the
    // numbers remains visible.
    QList<WorkoutSetPrescription> livePrescriptions(const QString& plannedUuid) {
        QList<WorkoutSetPrescription> out;
        for (const WorkoutSetPrescription& p : prescriptions(plannedUuid)) {
            if (!p.deletedAt) out.append(p);
        }
        return out;
    }
    QList<ProgressionRule> rules(const QString& plannedUuid) {
        TvlDatabase* db = &temp.db();
        return job([db, plannedUuid](Connection& c) {
            const ProgressionRulesTable& t = db->progressionRules();
            return c.select(t).where(t.workoutExerciseUuid.equals(plannedUuid)).get();
        });
    }
    // Throws for a missing plan, so a test stops with a message naming the uuid and does not
    // dereference an empty optional.
    PlanDetail detailOf(const QString& planUuid) {
        std::optional<PlanDetail> d = await(repo.detail(planUuid));
        if (!d) throw StateError(QStringLiteral("no plan ") + planUuid);
        return *d;
    }
    // A plan with one day holding one planned exercise with the default three sets.
    struct Fixture {
        QString plan, day, exercise, planned;
    };
    // Follows the ownership chain: the day needs the plan's uuid, and the planned exercise needs
    // both the day and an exercise. The planned exercise is the first of its day and so gets sort
    // order 0; exercises added later in a test start at 1.
    Fixture planWithOneExercise() {
        Fixture f;
        f.plan = await(repo.createPlan(QStringLiteral("Plan")));
        f.day = await(repo.addDay(QStringLiteral("Day"), f.plan));
        f.exercise = insertExercise(QStringLiteral("Back squat"));
        f.planned = await(repo.addExercise(f.day, f.exercise));
        return f;
    }

    // Moves the clock on, so that the next write's stamp is later than the last one's.
    void nextMillisecond() { clock->advance(std::chrono::milliseconds(1)); }

    // The declaration order matters: the database is built on the clock and the repository on the
    // database, and they are destroyed in the reverse order.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    TempDatabase temp{clock};
    PlanRepository repo{temp.database(), randomUuids()};
};

// --- plans ---------------------------------------------------------------------------------------------------------

TEST_F(PlanRepositoryTest, CreatePlanStoresTheNameAsGivenAndItsSearchFormWithUserDefaults) {
    // Creating keeps the spaces around the name, unlike renaming, which trims them. Only the
    // search form is trimmed and lower-cased here.
    const QString uuid = await(repo.createPlan(QStringLiteral("  Push Day  ")));
    const WorkoutPlan p = plan(uuid);
    EXPECT_EQ(p.name, QStringLiteral("  Push Day  "));
    EXPECT_EQ(p.searchText, QStringLiteral("push day"));
    EXPECT_EQ(p.provenance, Provenance::user);
    EXPECT_FALSE(p.active);
    EXPECT_EQ(p.revision, 1);
    EXPECT_EQ(p.createdAt, p.updatedAt);
    EXPECT_FALSE(p.deletedAt || p.description || p.goal || p.gymUuid);
    EXPECT_TRUE(p.tags.isEmpty());
}

// A name that is blank after trimming leaves the whole row as it was. The clock is moved first, so
// that even a write of the same name would show up in updatedAt. A real rename also rebuilds the
// search form, where "Ünd Légs" loses its accents and becomes "und legs". The revision stays at 1,
// whereas deleting a plan raises it.
TEST_F(PlanRepositoryTest, RenamePlanTrimsAndIgnoresABlankName) {
    const QString uuid = await(repo.createPlan(QStringLiteral("Old")));
    const WorkoutPlan before = plan(uuid);
    nextMillisecond();
    await(repo.renamePlan(uuid, QStringLiteral("   ")));
    EXPECT_EQ(plan(uuid), before);

    await(repo.renamePlan(uuid, QStringLiteral("  Pull Ünd Légs ")));
    const WorkoutPlan after = plan(uuid);
    EXPECT_EQ(after.name, QStringLiteral("Pull Ünd Légs"));
    EXPECT_EQ(after.searchText, QStringLiteral("pull und legs"));
    EXPECT_GT(after.updatedAt, before.updatedAt);
    EXPECT_EQ(after.revision, 1);
}

TEST_F(PlanRepositoryTest, WatchPlansListsLivePlansActiveFirstThenByNameWithoutCase) {
    const QString banana = await(repo.createPlan(QStringLiteral("banana")));
    await(repo.createPlan(QStringLiteral("apple pie")));
    await(repo.createPlan(QStringLiteral("Apple")));
    await(repo.setActive(banana, true));

    // Keeps each emission, so the size of the list counts them. The test expects one emission for
    // the subscription and one for each later write.
    QList<QStringList> seen;
    QObject context;
    WatchSubscription sub = repo.watchPlans().listen(&context, [&](const QList<WorkoutPlan>& plans) {
        QStringList names;
        for (const WorkoutPlan& p : plans) names << p.name;
        seen.append(names);
    });
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    // "banana" leads only because it is active; by name it would follow both apples. "Apple" and
    // "apple pie" agree up to the fifth letter when case is ignored, and the shorter name comes
    // first.
    EXPECT_EQ(seen.last(), (QStringList{QStringLiteral("banana"), QStringLiteral("Apple"), QStringLiteral("apple pie")}));

    // Any number of plans can be active at once.
    const QString cherry = await(repo.createPlan(QStringLiteral("cherry")));
    // Waits for this emission before the next write, so that two writes in quick succession cannot
    // blur the count.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    await(repo.setActive(cherry, true));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen.last(), (QStringList{QStringLiteral("banana"), QStringLiteral("cherry"), QStringLiteral("Apple"),
                                        QStringLiteral("apple pie")}));

    await(repo.deletePlan(banana));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 4; }));
    EXPECT_FALSE(seen.last().contains(QStringLiteral("banana")));
}

// Deleting a plan stamps the plan row alone, unlike deleting a day, which reaches down to its
// exercises and their sets. A second deletion is not ignored: it writes a later stamp and takes
// the revision from 2 to 3.
TEST_F(PlanRepositoryTest, DeletePlanStampsItAndRaisesTheRevisionEachTimeButKeepsItsDays) {
    const QString uuid = await(repo.createPlan(QStringLiteral("Plan")));
    const QString keptDay = await(repo.addDay(QStringLiteral("A"), uuid));
    const QString deletedDay = await(repo.addDay(QStringLiteral("B"), uuid));
    await(repo.deleteDay(deletedDay));

    await(repo.deletePlan(uuid));
    const WorkoutPlan once = plan(uuid);
    ASSERT_TRUE(once.deletedAt);
    EXPECT_EQ(*once.deletedAt, once.updatedAt);
    EXPECT_EQ(once.revision, 2);
    EXPECT_FALSE(day(keptDay).deletedAt);

    // A deleted plan still loads, with its live days only.
    const PlanDetail d = detailOf(uuid);
    EXPECT_EQ(d.plan, once);
    // "B" is missing because it was deleted on its own before the plan was. "A" has no stamp and
    // is still listed under the deleted plan.
    ASSERT_EQ(d.days.size(), 1);
    EXPECT_EQ(d.days.first().day.uuid, keptDay);

    nextMillisecond();
    await(repo.deletePlan(uuid));
    EXPECT_EQ(plan(uuid).revision, 3);
    EXPECT_GT(*plan(uuid).deletedAt, *once.deletedAt);
}

TEST_F(PlanRepositoryTest, UnknownUuidsChangeNothingAndDetailIsNone) {
    const QString unknown = newUuid();
    EXPECT_NO_THROW(await(repo.deletePlan(unknown)));
    EXPECT_NO_THROW(await(repo.renamePlan(unknown, QStringLiteral("X"))));
    EXPECT_NO_THROW(await(repo.setActive(unknown, true)));
    EXPECT_FALSE(await(repo.detail(unknown)).has_value());
    TvlDatabase* db = &temp.db();
    // Reads the whole table, deleted rows included, to show that the calls on an unknown uuid did
    // not create a plan either.
    EXPECT_TRUE(job([db](Connection& c) { return c.select(db->workoutPlans()).get(); }).isEmpty());
}

// --- days ----------------------------------------------------------------------------------------------------------

TEST_F(PlanRepositoryTest, NewDaysGoOnePastTheHighestLiveSlotSoNoTwoLiveDaysShareOne) {
    const QString p = await(repo.createPlan(QStringLiteral("Plan")));
    const QString a = await(repo.addDay(QStringLiteral("A"), p));
    const QString b = await(repo.addDay(QStringLiteral("B"), p));
    const QString c = await(repo.addDay(QStringLiteral("C"), p));
    EXPECT_EQ((QList<qint64>{day(a).slot, day(b).slot, day(c).slot}), (QList<qint64>{0, 1, 2}));

    // Counting live days would give 2 here, the slot C still holds.
    await(repo.deleteDay(b));
    const QString d = await(repo.addDay(QStringLiteral("D"), p));
    EXPECT_EQ(day(d).slot, 3);
    EXPECT_EQ(day(c).slot, 2);  // remaining days are not renumbered

    QList<qint64> slots;
    QStringList names;
    const PlanDetail detail = detailOf(p);
    for (const PlannedDay& planned : detail.days) {
        slots << planned.day.slot;
        names << planned.day.name;
    }
    EXPECT_EQ(QSet<qint64>(slots.cbegin(), slots.cend()).size(), slots.size());
    EXPECT_EQ(names, (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")}));

    // Removing the highest day frees its slot; removing every day starts again at 0. Deleted days of other plans
    // never count.
    await(repo.deleteDay(d));
    // With "D" gone, "C" at 2 is the highest live day again, so "E" gets 2 + 1 = 3, the number "D"
    // was given. Only live days need distinct slots.
    EXPECT_EQ(day(await(repo.addDay(QStringLiteral("E"), p))).slot, 3);
    const QString other = await(repo.createPlan(QStringLiteral("Other")));
    await(repo.deleteDay(await(repo.addDay(QStringLiteral("X"), other))));
    EXPECT_EQ(day(await(repo.addDay(QStringLiteral("Y"), other))).slot, 0);
}

// Adding a day keeps its name untrimmed, while renameDay trims. The rest flag and the notes may be
// left out and then read back as false and empty.
TEST_F(PlanRepositoryTest, AddDayStoresNameFlagAndNotesAsGiven) {
    const QString p = await(repo.createPlan(QStringLiteral("Plan")));
    const WorkoutDay rest = day(await(repo.addDay(QStringLiteral(" Rest "), p, true, QStringLiteral("Walk"))));
    EXPECT_EQ(rest.name, QStringLiteral(" Rest "));
    EXPECT_TRUE(rest.isRestDay);
    EXPECT_EQ(rest.notes, QStringLiteral("Walk"));
    EXPECT_EQ(rest.planUuid, p);
    EXPECT_EQ(rest.createdAt, rest.updatedAt);
    const WorkoutDay plain = day(await(repo.addDay(QStringLiteral("Legs"), p)));
    EXPECT_FALSE(plain.isRestDay);
    EXPECT_FALSE(plain.notes);
}

// The name and the rest flag are accepted or refused together: with a blank name, the flag passed
// beside it is not written either, so the row compares equal to its earlier state.
TEST_F(PlanRepositoryTest, RenameDayWritesTheFlagOnlyWithANonBlankName) {
    const QString p = await(repo.createPlan(QStringLiteral("Plan")));
    const QString d = await(repo.addDay(QStringLiteral("Push"), p));
    const WorkoutDay before = day(d);

    await(repo.renameDay(d, QStringLiteral("  "), true));
    EXPECT_EQ(day(d), before);

    await(repo.renameDay(d, QStringLiteral(" Rest "), true));
    EXPECT_EQ(day(d).name, QStringLiteral("Rest"));
    EXPECT_TRUE(day(d).isRestDay);

    await(repo.renameDay(d, QStringLiteral("Still rest")));
    EXPECT_EQ(day(d).name, QStringLiteral("Still rest"));
    EXPECT_TRUE(day(d).isRestDay);  // no flag given: left as stored
}

TEST_F(PlanRepositoryTest, DeleteDayStampsEveryExerciseAndPrescriptionOfTheDayWithOneTime) {
    const Fixture f = planWithOneExercise();
    const QString removedEarlier = await(repo.addExercise(f.day, f.exercise, {.sets = 2}));
    await(repo.removeExercise(removedEarlier));
    const QString ruleUuid =
        await(repo.setProgressionRule(f.planned, ProgressionKind::linearLoad, 2.5, 2, 0.9));
    const QString otherDay = await(repo.addDay(QStringLiteral("Other"), f.plan));
    const QString otherPlanned = await(repo.addExercise(otherDay, f.exercise));
    // Separates the earlier removal from the day's deletion. At one and the same time, the checks
    // below could not tell whether the removed exercise and its sets were stamped again or left
    // alone.
    nextMillisecond();

    await(repo.deleteDay(f.day));
    const WorkoutDay gone = day(f.day);
    ASSERT_TRUE(gone.deletedAt);
    const qint64 stamp = *gone.deletedAt;
    EXPECT_EQ(gone.updatedAt, stamp);
    for (const QString& uuid : {f.planned, removedEarlier}) {
        EXPECT_EQ(planned(uuid).deletedAt, stamp);
        EXPECT_EQ(planned(uuid).updatedAt, stamp);
        for (const WorkoutSetPrescription& p : prescriptions(uuid)) {
            EXPECT_EQ(p.deletedAt, stamp);
            EXPECT_EQ(p.updatedAt, stamp);
        }
    }
    // The progression rule, the other day and its exercise are left alone.
    ASSERT_EQ(rules(f.planned).size(), 1);
    EXPECT_EQ(rules(f.planned).first().uuid, ruleUuid);
    EXPECT_FALSE(rules(f.planned).first().deletedAt);
    // The other day keeps slot 1 although slot 0 is now free; deleting a day does not close the
    // gap.
    EXPECT_EQ(day(otherDay).slot, 1);
    EXPECT_EQ(livePrescriptions(otherPlanned).size(), 3);
}

// --- planned exercises ---------------------------------------------------------------------------------------------

TEST_F(PlanRepositoryTest, AddExerciseWithDefaultsWritesThreeWorkingSetsOfEightToTwelveWithOneTimeStamp) {
    const Fixture f = planWithOneExercise();
    const WorkoutExercise row = planned(f.planned);
    EXPECT_EQ(row.dayUuid, f.day);
    EXPECT_EQ(row.exerciseUuid, f.exercise);
    EXPECT_EQ(row.sortOrder, 0);
    EXPECT_FALSE(row.groupKey || row.groupKind || row.notes || row.restSecondsOverride);

    const QList<WorkoutSetPrescription> sets = prescriptions(f.planned);
    ASSERT_EQ(sets.size(), 3);
    // Set numbers start at 1, while day slots and sort orders start at 0. All the sets share the
    // creation time of their planned exercise, since one call writes them together.
    for (qsizetype i = 0; i < sets.size(); ++i) {
        const WorkoutSetPrescription& p = sets.at(i);
        EXPECT_EQ(p.setNumber, i + 1);
        EXPECT_EQ(p.setKind, SetKind::working);
        EXPECT_EQ(p.repsMin, 8);
        EXPECT_EQ(p.repsMax, 12);
        EXPECT_FALSE(p.loadMinKg || p.loadMaxKg || p.restSeconds || p.notes || p.deletedAt);
        EXPECT_EQ(p.createdAt, row.createdAt);
        EXPECT_EQ(p.updatedAt, row.createdAt);
    }
    EXPECT_EQ(row.updatedAt, row.createdAt);
}

// The set count covers working sets only, and the warm-ups come on top: 3 + 3 = 6 rows. With a top
// load of 100 the warm-ups get 50, 70 and 85, followed by three sets at 100. The requested rest of
// 120 also lands on the planned exercise as its override.
TEST_F(PlanRepositoryTest, AddExerciseStoresWarmUpsFirstTheRestAsOverrideAndBothLoadBounds) {
    const Fixture f = planWithOneExercise();
    const QString uuid = await(repo.addExercise(
        f.day, f.exercise, {.sets = 3, .topLoadKg = 100, .restSeconds = 120, .includeWarmUp = true}));
    EXPECT_EQ(planned(uuid).restSecondsOverride, 120);
    EXPECT_EQ(planned(uuid).sortOrder, 1);
    const QList<WorkoutSetPrescription> sets = prescriptions(uuid);
    ASSERT_EQ(sets.size(), 6);
    const QList<SetKind> kinds{SetKind::warmUp, SetKind::warmUp, SetKind::warmUp,
                               SetKind::working, SetKind::working, SetKind::working};
    const QList<double> loads{50, 70, 85, 100, 100, 100};
    for (qsizetype i = 0; i < sets.size(); ++i) {
        EXPECT_EQ(sets.at(i).setNumber, i + 1);
        EXPECT_EQ(sets.at(i).setKind, kinds.at(i));
        ASSERT_TRUE(sets.at(i).loadMinKg);
        EXPECT_DOUBLE_EQ(*sets.at(i).loadMinKg, loads.at(i));
        // The generated set has a single load, which is written to both bounds.
        EXPECT_EQ(sets.at(i).loadMaxKg, sets.at(i).loadMinKg);
    }
}

// The first three exercises take 0, 1 and 2. Once the one at 1 is removed, the highest live order
// is still 2, so the next gets 3. Counting the live rows would give 2 and clash with the third.
// The numbering is separate for each day.
TEST_F(PlanRepositoryTest, NewExercisesGoOnePastTheHighestLiveSortOrderSoNoTwoShareOne) {
    const Fixture f = planWithOneExercise();
    const QString second = await(repo.addExercise(f.day, f.exercise));
    const QString third = await(repo.addExercise(f.day, f.exercise));
    await(repo.removeExercise(second));
    const QString fourth = await(repo.addExercise(f.day, f.exercise));
    EXPECT_EQ(planned(third).sortOrder, 2);
    EXPECT_EQ(planned(fourth).sortOrder, 3);

    QList<qint64> orders;
    const PlanDetail detail = detailOf(f.plan);
    for (const PlannedExercise& e : detail.days.first().exercises) orders << e.row.sortOrder;
    EXPECT_EQ(orders, (QList<qint64>{0, 2, 3}));

    // Another day's exercises never count.
    const QString otherDay = await(repo.addDay(QStringLiteral("Other"), f.plan));
    EXPECT_EQ(planned(await(repo.addExercise(otherDay, f.exercise))).sortOrder, 0);
}

TEST_F(PlanRepositoryTest, MovingADayOrAnExerciseRenumbersTheLiveOnesInTheirNewOrder) {
    const QString p = await(repo.createPlan(QStringLiteral("Plan")));
    QStringList days;
    for (const char* name : {"A", "B", "C", "D"}) days << await(repo.addDay(QString::fromLatin1(name), p));
    await(repo.deleteDay(days.at(1)));  // the live slots are 0, 2, 3 now
    // Reads the order through the plan detail, which lists live days only. The names are joined
    // into one short string so that each expected order can be written as a word.
    auto dayOrder = [&] {
        QString out;
        QList<qint64> slots;
        for (const PlannedDay& d : detailOf(p).days) {
            out += d.day.name;
            slots << d.day.slot;
        }
        return std::make_pair(out, slots);
    };
    // Each move starts from the order left by the one before. From A, C, D, moving D up by one
    // gives ADC. A moved by 5 stops at the end, giving DCA, and C moved by -10 stops at the front,
    // giving CDA. The live days are numbered from 0 without gaps after each move.
    struct Move {
        int day;  // index into days
        int by;
        const char* order;
        QList<qint64> slots;
    } moves[] = {
        {3, -1, "ADC", {0, 1, 2}},   // past the deleted day, and every live day numbered again
        {0, -1, "ADC", {0, 1, 2}},   // already first: stays
        {0, 5, "DCA", {0, 1, 2}},    // stops at the end
        {2, -10, "CDA", {0, 1, 2}},  // and at the start
        {1, 1, "CDA", {0, 1, 2}},    // a deleted day does not move
    };
    for (const Move& m : moves) {
        await(repo.moveDay(days.at(m.day), m.by));
        EXPECT_EQ(dayOrder(), std::make_pair(QString::fromLatin1(m.order), m.slots)) << m.order;
    }
    // A day added afterwards goes after them all.
    await(repo.addDay(QStringLiteral("E"), p));
    EXPECT_EQ(dayOrder().first, QStringLiteral("CDAE"));

    const Fixture f = planWithOneExercise();
    const QString second = await(repo.addExercise(f.day, insertExercise(QStringLiteral("Row"))));
    const QString third = await(repo.addExercise(f.day, insertExercise(QStringLiteral("Press"))));
    await(repo.removeExercise(second));
    // The squat is at 0 and the press at 2, with the removed exercise at 1. One step up takes the
    // press past the squat, because a deleted row does not count as a place. The two live rows
    // then get 0 and 1.
    await(repo.moveExercise(third, -1));
    QStringList names;
    QList<qint64> orders;
    const PlanDetail detail = detailOf(f.plan);
    for (const PlannedExercise& e : detail.days.first().exercises) {
        names << e.exerciseName;
        orders << e.row.sortOrder;
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Press"), QStringLiteral("Back squat")}));
    EXPECT_EQ(orders, (QList<qint64>{0, 1}));
    EXPECT_TRUE(planned(second).deletedAt.has_value());
}

// The prescriptions share the removal's stamp, but the progression rule stays live and can still
// be read. Unlike a plan's deletion, the removal leaves the revision at 1.
TEST_F(PlanRepositoryTest, RemoveExerciseDeletesItsPrescriptionsButNotItsRule) {
    const Fixture f = planWithOneExercise();
    await(repo.setProgressionRule(f.planned, ProgressionKind::doubleProgression, std::nullopt, 2, 0.9));
    await(repo.removeExercise(f.planned));
    const WorkoutExercise row = planned(f.planned);
    ASSERT_TRUE(row.deletedAt);
    EXPECT_EQ(row.revision, 1);
    for (const WorkoutSetPrescription& p : prescriptions(f.planned)) EXPECT_EQ(p.deletedAt, row.deletedAt);
    EXPECT_TRUE(detailOf(f.plan).days.first().exercises.isEmpty());
    EXPECT_TRUE(await(repo.progressionRule(f.planned)).has_value());
}

TEST_F(PlanRepositoryTest, AFailureInsideAddExerciseLeavesNoPlannedExerciseBehind) {
    const Fixture f = planWithOneExercise();
    const QString plannedUuid = newUuid();
    const QString clash = newUuid();
    // The second prescription reuses the first one's uuid, so the transaction fails half way.
    PlanRepository failing{temp.database(), scriptedUuids({plannedUuid, clash, clash})};
    EXPECT_THROW(await(failing.addExercise(f.day, f.exercise)), SqlError);
    // By the time of the clash the planned row and its first set have already been written, so
    // their absence shows that the transaction undid them.
    for (const WorkoutExercise& e : allPlannedRows()) EXPECT_NE(e.uuid, plannedUuid);
    EXPECT_TRUE(prescriptions(plannedUuid).isEmpty());
}

TEST_F(PlanRepositoryTest, ExerciseNamesComeFromTheExerciseRowWhateverItsState) {
    const Fixture f = planWithOneExercise();
    const QString deletedExercise = insertExercise(QStringLiteral("Good morning"), true);
    await(repo.addExercise(f.day, deletedExercise));
    // No exercise has this uuid, yet the planned exercise is accepted. The detail keeps it in the
    // list under a placeholder name, so one missing row does not hide a part of the plan.
    await(repo.addExercise(f.day, newUuid()));
    QStringList names;
    const PlanDetail detail = detailOf(f.plan);
    for (const PlannedExercise& e : detail.days.first().exercises) names << e.exerciseName;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Back squat"), QStringLiteral("Good morning"),
                                  QStringLiteral("Unknown exercise")}));
}

TEST_F(PlanRepositoryTest, DetailCountsWorkingSetsAndTrainingDays) {
    // Warm-ups do not count as working sets, but drop sets do: of the six sets here, three working
    // sets and one drop set give 4. The second exercise adds one live set, so the day's total is
    // 5.
    const Fixture f = planWithOneExercise();
    await(repo.replaceSets({prescriptionRecord(SetKind::warmUp, 8, 8), prescriptionRecord(SetKind::warmUp, 5, 5),
                            working(10), working(10), working(10), prescriptionRecord(SetKind::dropSet, 10, 10)},
                           f.planned));
    const QString second = await(repo.addExercise(f.day, f.exercise, {.sets = 2}));
    await(repo.replaceSets({working(5)}, second));  // one live set, one soft-deleted that must not count
    // The first four of these six days are rest days. Together with the fixture's day there are
    // seven, which leaves 7 - 4 = 3 training days.
    for (int i = 0; i < 6; ++i) await(repo.addDay(QStringLiteral("D"), f.plan, i < 4));

    const PlanDetail d = detailOf(f.plan);
    ASSERT_EQ(d.days.size(), 7);
    EXPECT_EQ(d.trainingDays(), 3);
    const PlannedDay& first = d.days.first();
    ASSERT_EQ(first.exercises.size(), 2);
    EXPECT_EQ(first.exercises.at(0).workingSets(), 4);
    EXPECT_EQ(first.exercises.at(1).prescriptions.size(), 1);
    EXPECT_EQ(first.totalWorkingSets(), 5);
    EXPECT_EQ(d.days.last().totalWorkingSets(), 0);
}

// A group is a run of neighbours with the same key. In K, J, K the two K exercises are not
// adjacent, so they form separate groups. Exercises without a key each stand alone, even side by
// side, and a day without exercises has no groups.
TEST(PlannedDayGroups, ConsecutiveExercisesWithOneKeyFormARun) {
    const auto day = [](QList<std::optional<QString>> keys) {
        PlannedDay d{};
        for (qsizetype i = 0; i < keys.size(); ++i) {
            PlannedExercise e{};
            // Serves as a label: orders counting from 1 let the expected groups be read as
            // positions in the list of keys.
            e.row.sortOrder = i + 1;
            e.row.groupKey = keys.at(i);
            d.exercises.append(e);
        }
        return d;
    };
    const auto orders = [](const QList<QList<PlannedExercise>>& groups) {
        QList<QList<qint64>> out;
        for (const QList<PlannedExercise>& g : groups) {
            QList<qint64> members;
            for (const PlannedExercise& e : g) members << e.row.sortOrder;
            out << members;
        }
        return out;
    };
    const std::optional<QString> none;
    const QString k = QStringLiteral("K");
    const QString j = QStringLiteral("J");
    struct Case {
        QList<std::optional<QString>> keys;
        QList<QList<qint64>> groups;
    };
    const QList<Case> cases{
        {{none, k, k, none, k}, {{1}, {2, 3}, {4}, {5}}},
        {{k, k, j, j}, {{1, 2}, {3, 4}}},
        {{k, j, k}, {{1}, {2}, {3}}},
        {{none, none}, {{1}, {2}}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(orders(day(c.keys).groups()), c.groups);
}

TEST_F(PlanRepositoryTest, GroupingASupersetNeedsTwoExercisesAndUngroupingClearsOnlyTheGivenOnes) {
    const Fixture f = planWithOneExercise();
    const QString b = await(repo.addExercise(f.day, f.exercise));
    const QString c = await(repo.addExercise(f.day, f.exercise));
    const WorkoutExercise before = planned(f.planned);

    // One exercise cannot form a superset. The call returns no key and leaves the row exactly as
    // it was, its time stamp included.
    EXPECT_FALSE(await(repo.group(ExerciseGrouping::superset, {f.planned})).has_value());
    EXPECT_EQ(planned(f.planned), before);

    const std::optional<QString> key = await(repo.group(ExerciseGrouping::superset, {f.planned, b, c}));
    ASSERT_TRUE(key.has_value());
    // A uuid written with hyphens and without braces has 36 characters.
    EXPECT_EQ(key->size(), 36);
    for (const QString& uuid : {f.planned, b, c}) {
        EXPECT_EQ(planned(uuid).groupKey, key);
        EXPECT_EQ(planned(uuid).groupKind, QStringLiteral("superset"));
    }
    EXPECT_EQ(detailOf(f.plan).days.first().groups().size(), 1);

    // A new superset overwrites a member's old key; the other members keep theirs.
    const std::optional<QString> second = await(repo.group(ExerciseGrouping::superset, {b, c}));
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(second, key);
    EXPECT_EQ(planned(f.planned).groupKey, key);

    // Ungrouping has no minimum of two: it clears the key and the kind of just the exercise named
    // and returns no key. The other member keeps both, although it is now the only one left with
    // that key.
    EXPECT_FALSE(await(repo.group(ExerciseGrouping::none, {b})).has_value());
    EXPECT_FALSE(planned(b).groupKey || planned(b).groupKind);
    EXPECT_EQ(planned(c).groupKey, second);
    EXPECT_EQ(planned(c).groupKind, QStringLiteral("superset"));
}

TEST_F(PlanRepositoryTest, WatchDetailReadsTheDetailAgainAfterEveryPlanWrite) {
    const Fixture f = planWithOneExercise();
    QList<std::optional<PlanDetail>> seen;
    QObject context;
    WatchSubscription sub = repo.watchDetail(f.plan).listen(
        &context, [&](const std::optional<PlanDetail>& d) { seen.append(d); });
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    ASSERT_TRUE(seen.last());
    EXPECT_EQ(seen.last()->days.first().exercises.first().prescriptions.size(), 3);

    // Replacing the sets rewrites one row, deletes two and touches the planned exercise, yet the
    // watcher is expected to emit once, with all of it already in place.
    await(repo.replaceSets({working(5, 60)}, f.planned));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    const QList<WorkoutSetPrescription>& sets = seen.last()->days.first().exercises.first().prescriptions;
    // The sets are read through a reference into the list of emissions, so they must be checked
    // before the next emission is appended, which may relocate its elements.
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(sets.first().loadMinKg, 60.0);

    await(repo.addDay(QStringLiteral("Second"), f.plan));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 3; }));
    EXPECT_EQ(seen.last()->days.size(), 2);

    await(repo.renamePlan(f.plan, QStringLiteral("Renamed")));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 4; }));
    EXPECT_EQ(seen.last()->plan.name, QStringLiteral("Renamed"));

    QList<std::optional<PlanDetail>> unknown;
    WatchSubscription none = repo.watchDetail(newUuid()).listen(
        &context, [&](const std::optional<PlanDetail>& d) { unknown.append(d); });
    // An unknown plan still produces a first emission, an empty one, so a listener can tell a
    // missing plan from one that is still loading.
    ASSERT_TRUE(waitUntil([&] { return unknown.size() == 1; }));
    EXPECT_FALSE(unknown.first().has_value());
}

// --- generated sets ------------------------------------------------------------------------------------------------

QList<SetKind> kindsOf(const QList<PrescriptionRecord>& records) {
    QList<SetKind> out;
    for (const PrescriptionRecord& r : records) out << r.kind;
    return out;
}

// Warm-up loads are worked out from the top load, so asking for warm-ups without one yields only
// the default three working sets. With 100, the reps fall from 8 to 5 to 3 as the load climbs
// through 50, 70 and 85. The given rest of 120 applies to the working sets, while the warm-ups get
// 60.
TEST(GenerateSets, WarmUpsNeedATopLoadAndComeFirst) {
    EXPECT_EQ(kindsOf(PlanRepository::generateSets({.includeWarmUp = true})),
              (QList<SetKind>{SetKind::working, SetKind::working, SetKind::working}));

    const QList<PrescriptionRecord> sets =
        PlanRepository::generateSets({.topLoadKg = 100, .restSeconds = 120, .includeWarmUp = true});
    const QList<PrescriptionRecord> expected{
        prescriptionRecord(SetKind::warmUp, 8, 8, 50.0, 60),
        prescriptionRecord(SetKind::warmUp, 5, 5, 70.0, 60),
        prescriptionRecord(SetKind::warmUp, 3, 3, 85.0, 60),
        prescriptionRecord(SetKind::working, 8, 12, 100.0, 120),
        prescriptionRecord(SetKind::working, 8, 12, 100.0, 120),
        prescriptionRecord(SetKind::working, 8, 12, 100.0, 120),
    };
    EXPECT_EQ(sets, expected);
}

// The two structures count differently. A drop set is added after the default three working sets,
// making four. A top set with back-offs stays within the three: one top set and two back-offs, all
// of kind working, so only their notes tell them apart.
TEST(GenerateSets, DropsAreDropSetsAndTopSetsAndBackOffsAreWorkingSetsWithNotes) {
    const QList<PrescriptionRecord> drop = PlanRepository::generateSets({.structure = SetStructure::dropSet});
    EXPECT_EQ(kindsOf(drop), (QList<SetKind>{SetKind::working, SetKind::working, SetKind::working, SetKind::dropSet}));

    const QList<PrescriptionRecord> top = PlanRepository::generateSets({.structure = SetStructure::topBackoff});
    EXPECT_EQ(kindsOf(top), (QList<SetKind>{SetKind::working, SetKind::working, SetKind::working}));
    EXPECT_EQ(top.at(0).notes, QStringLiteral("Top set"));
    EXPECT_EQ(top.at(1).notes, QStringLiteral("Back-off"));
    EXPECT_EQ(top.at(2).notes, QStringLiteral("Back-off"));

    // Asking for no sets gives an empty list. replaceSets takes such a list as no change, which is
    // why rebuilding with zero sets keeps the existing ones.
    EXPECT_TRUE(PlanRepository::generateSets({.sets = 0}).isEmpty());
}

TEST(GenerateSets, LoadsAreRoundedToTheGivenPlates) {
    // 101 kg is not loadable with metric plates on a 20 kg bar; 100 kg is the nearest total.
    const QList<PrescriptionRecord> sets = PlanRepository::generateSets(
        {.sets = 1, .topLoadKg = 101, .plates = PlateRounding::forSystem(UnitSystem::metric)});
    ASSERT_EQ(sets.size(), 1);
    ASSERT_TRUE(sets.first().loadKg);
    EXPECT_NEAR(*sets.first().loadKg, 100.0, 1e-9);
    // Without plates the load passes through unrounded.
    EXPECT_NEAR(*PlanRepository::generateSets({.sets = 1, .topLoadKg = 101}).first().loadKg, 101.0, 1e-9);
}

// --- replacing sets ------------------------------------------------------------------------------------------------

QStringList planUuidsOf(const QList<WorkoutSetPrescription>& rows) {
    // These are the uuids of the prescriptions, in row order. Comparing them before and after a
    // change tells a reused row from one that was newly inserted.
    QStringList out;
    for (const WorkoutSetPrescription& r : rows) out << r.uuid;
    return out;
}

// An empty list does not mean "delete all sets": the rows stay, and the planned exercise is not
// touched. The clock is moved first so that any write would show up as a later stamp.
TEST_F(PlanRepositoryTest, ReplaceSetsWithAnEmptyListChangesNothing) {
    const Fixture f = planWithOneExercise();
    const QList<WorkoutSetPrescription> before = prescriptions(f.planned);
    const WorkoutExercise row = planned(f.planned);
    nextMillisecond();
    await(repo.replaceSets({}, f.planned));
    EXPECT_EQ(prescriptions(f.planned), before);
    EXPECT_EQ(planned(f.planned), row);
}

TEST_F(PlanRepositoryTest, ShorteningThenLengtheningRevivesTheSameRowsAndInsertsNothing) {
    const Fixture f = planWithOneExercise();
    // The planned exercise starts with three rows, so five records fill those and insert two more.
    // Reps 1 to 5 match the set numbers and act as markers in the checks below.
    await(repo.replaceSets({working(1), working(2), working(3), working(4), working(5)}, f.planned));
    const QStringList original = planUuidsOf(prescriptions(f.planned));
    ASSERT_EQ(original.size(), 5);
    const qint64 firstCreated = prescriptions(f.planned).first().createdAt;
    const qint64 plannedBefore = planned(f.planned).updatedAt;
    nextMillisecond();

    // Three records over five rows: the first three rows are rewritten in place and the last two
    // are soft-deleted with their numbers 4 and 5 kept. The kept rows are what a later, longer
    // list can pick up again.
    await(repo.replaceSets({working(10, 40), working(11, 50), prescriptionRecord(SetKind::dropSet, 12, 15, 30.0, 0)},
                           f.planned));
    QList<WorkoutSetPrescription> rows = prescriptions(f.planned);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(planUuidsOf(rows), original);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(rows.at(i).deletedAt) << i;
    EXPECT_EQ(rows.at(0).repsMin, 10);
    EXPECT_EQ(rows.at(1).loadMaxKg, 50.0);
    EXPECT_EQ(rows.at(2).setKind, SetKind::dropSet);
    EXPECT_EQ(rows.at(2).repsMax, 15);
    // A rest of 0 is a value of its own and must not be stored as "no rest given".
    EXPECT_EQ(rows.at(2).restSeconds, 0);
    EXPECT_EQ(rows.at(0).createdAt, firstCreated);
    for (int i = 3; i < 5; ++i) {
        ASSERT_TRUE(rows.at(i).deletedAt) << i;
        EXPECT_EQ(rows.at(i).setNumber, i + 1);
        EXPECT_EQ(rows.at(i).updatedAt, *rows.at(i).deletedAt);
        EXPECT_EQ(rows.at(i).repsMin, i + 1);  // a deleted row keeps what it held
    }
    // The planned exercise is touched at the same moment, so plan watchers see the change.
    EXPECT_GT(planned(f.planned).updatedAt, plannedBefore);
    EXPECT_EQ(planned(f.planned).updatedAt, rows.at(0).updatedAt);

    // Five records meet three live and two deleted rows. Rows 4 and 5 come back to life under
    // their old uuids, so nothing is inserted.
    await(repo.replaceSets({working(6), working(7), working(8), working(9),
                            prescriptionRecord(SetKind::failure, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                               QStringLiteral("Last"))},
                           f.planned));
    rows = prescriptions(f.planned);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(planUuidsOf(rows), original);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_FALSE(rows.at(i).deletedAt) << i;
        EXPECT_EQ(rows.at(i).setNumber, i + 1);
    }
    EXPECT_EQ(rows.at(3).repsMin, 9);
    // Empty record fields write NULL over what the revived row held.
    EXPECT_EQ(rows.at(4).setKind, SetKind::failure);
    EXPECT_FALSE(rows.at(4).repsMin || rows.at(4).repsMax || rows.at(4).loadMinKg || rows.at(4).restSeconds);
    EXPECT_EQ(rows.at(4).notes, QStringLiteral("Last"));
}

TEST_F(PlanRepositoryTest, LengtheningWithoutDeletedRowsInsertsTheMissingNumbers) {
    const Fixture f = planWithOneExercise();
    await(repo.replaceSets({working(1), working(2)}, f.planned));  // third row soft-deleted, holds number 3
    const QStringList kept = planUuidsOf(livePrescriptions(f.planned));
    const QString other = await(repo.addExercise(f.day, f.exercise, {.sets = 2}));
    const QStringList otherKept = planUuidsOf(prescriptions(other));

    // This exercise has two rows, so four records rewrite those and insert numbers 3 and 4. Reps
    // of i + 3 show that each record reached its own row. The deleted number 3 of the first
    // exercise lies outside this exercise and must not be revived for it.
    await(repo.replaceSets({working(3), working(4), working(5), working(6)}, other));
    const QList<WorkoutSetPrescription> rows = prescriptions(other);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(planUuidsOf(rows).mid(0, 2), otherKept);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows.at(i).setNumber, i + 1);
        EXPECT_EQ(rows.at(i).repsMin, i + 3);
        EXPECT_FALSE(rows.at(i).deletedAt);
        EXPECT_EQ(rows.at(i).workoutExerciseUuid, other);
    }
    EXPECT_EQ(rows.at(2).createdAt, rows.at(2).updatedAt);
    // The first exercise's deleted row was not borrowed.
    EXPECT_EQ(planUuidsOf(livePrescriptions(f.planned)), kept);
    EXPECT_EQ(prescriptions(f.planned).size(), 3);
}

TEST_F(PlanRepositoryTest, ReplaceSetsRenumbersLiveRowsPastADeletedRowInTheirWay) {
    // Imported rows can leave gaps: live sets 2, 3 and 4 and a deleted set 1.
    const Fixture f = planWithOneExercise();
    TvlDatabase* db = &temp.db();
    const QString planned = f.planned;
    job([db, planned](Connection& c) {
        const WorkoutSetPrescriptionsTable& t = db->workoutSetPrescriptions();
        const qint64 now = db->clock().nowMs();
        // Runs from the highest number down, so that each row moves to a number already vacated: 3
        // to 4, 2 to 3, 1 to 2. In the other direction, the row moved from 1 to 2 would be matched
        // again by the next pass, and all of them would end up at 4.
        for (qint64 number : {3, 2, 1}) {
            WorkoutSetPrescriptionsCompanion move;
            move.setNumber = number + 1;
            c.update(t, t.workoutExerciseUuid.equals(planned) && t.setNumber.equals(number), move);
        }
        WorkoutSetPrescriptionsCompanion deletedOne =
            WorkoutSetPrescriptionsCompanion::insert(newUuid(), now, now, planned, 1);
        deletedOne.deletedAt = now;
        c.insert(t, deletedOne);
    });
    QList<qint64> liveNumbers;
    for (const WorkoutSetPrescription& p : livePrescriptions(f.planned)) liveNumbers << p.setNumber;
    ASSERT_EQ(liveNumbers, (QList<qint64>{2, 3, 4}));
    const QStringList liveBefore = planUuidsOf(livePrescriptions(f.planned));

    // The three live rows must move down from 2, 3 and 4 to 1, 2 and 3 while the deleted row holds
    // number 1. They keep their uuids and their order, and the fourth record needs one more live
    // row.
    ASSERT_NO_THROW(await(repo.replaceSets({working(1), working(2), working(3), working(4)}, f.planned)));
    const QList<WorkoutSetPrescription> live = livePrescriptions(f.planned);
    ASSERT_EQ(live.size(), 4);
    EXPECT_EQ(planUuidsOf(live).mid(0, 3), liveBefore);
    for (qsizetype i = 0; i < live.size(); ++i) {
        EXPECT_EQ(live.at(i).setNumber, i + 1);
        EXPECT_EQ(live.at(i).repsMin, i + 1);
    }
    // Includes deleted rows: within one exercise, no two rows may end up with the same number,
    // whether live or deleted.
    QList<qint64> all;
    for (const WorkoutSetPrescription& p : prescriptions(f.planned)) all << p.setNumber;
    EXPECT_EQ(QSet<qint64>(all.cbegin(), all.cend()).size(), all.size());
}

TEST_F(PlanRepositoryTest, AFailureInsideReplaceSetsRollsEveryWriteBack) {
    const Fixture f = planWithOneExercise();
    const QList<WorkoutSetPrescription> before = prescriptions(f.planned);
    const WorkoutExercise row = planned(f.planned);
    // The fourth set would be inserted under a uuid the first set already has.
    PlanRepository failing{temp.database(), scriptedUuids({before.first().uuid})};
    EXPECT_THROW(await(failing.replaceSets({working(1), working(2), working(3), working(4)}, f.planned)), SqlError);
    // The three existing sets must still hold their old contents, and the planned exercise its old
    // updatedAt. A partly applied change would show up in either comparison.
    EXPECT_EQ(prescriptions(f.planned), before);
    EXPECT_EQ(planned(f.planned), row);
}

// The rest and the sets are handled separately. With zero sets no list is generated, so the
// prescriptions stay untouched, but the rest of 90 is still stored on the planned exercise.
TEST_F(PlanRepositoryTest, RebuildSetsStoresAGivenRestAsTheOverrideEvenWithoutSets) {
    const Fixture f = planWithOneExercise();
    const QList<WorkoutSetPrescription> before = prescriptions(f.planned);
    await(repo.rebuildSets(f.planned, {.sets = 0, .restSeconds = 90}));
    EXPECT_EQ(prescriptions(f.planned), before);
    EXPECT_EQ(planned(f.planned).restSecondsOverride, 90);

    // Three warm-ups and two working sets make five records for three existing rows: the first
    // three rows are reused and two are inserted. The working sets carry the full top load of 80.
    await(repo.rebuildSets(f.planned, {.sets = 2, .repsMin = 5, .repsMax = 5, .structure = SetStructure::straight,
                                       .topLoadKg = 80, .includeWarmUp = true}));
    EXPECT_EQ(planned(f.planned).restSecondsOverride, 90);  // no rest given: the override stays
    const QList<WorkoutSetPrescription> live = livePrescriptions(f.planned);
    QList<SetKind> kinds;
    for (const WorkoutSetPrescription& p : live) kinds << p.setKind;
    EXPECT_EQ(kinds, (QList<SetKind>{SetKind::warmUp, SetKind::warmUp, SetKind::warmUp, SetKind::working,
                                     SetKind::working}));
    EXPECT_EQ(planUuidsOf(live).mid(0, 3), planUuidsOf(before));
    EXPECT_EQ(live.last().loadMinKg, 80.0);
}

// --- progression rules ---------------------------------------------------------------------------------------------

TEST_F(PlanRepositoryTest, SettingARuleInsertsOnceThenUpdatesTheSameRowRaisingItsRevision) {
    // A planned exercise has at most one live rule, so setting a rule again overwrites that row
    // and returns the same uuid. The arguments after the kind are the increment, the number of
    // failures before a deload and the deload fraction. The successes required are not passed and
    // come out as 1.
    const Fixture f = planWithOneExercise();
    EXPECT_FALSE(await(repo.progressionRule(f.planned)).has_value());

    const QString uuid = await(repo.setProgressionRule(f.planned, ProgressionKind::linearLoad, 2.5, 3, 0.9));
    std::optional<ProgressionRule> rule = await(repo.progressionRule(f.planned));
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->uuid, uuid);
    EXPECT_EQ(rule->revision, 1);
    EXPECT_EQ(rule->kind, ProgressionKind::linearLoad);
    EXPECT_EQ(rule->incrementKg, 2.5);
    EXPECT_EQ(rule->successesRequired, 1);
    EXPECT_EQ(rule->failuresBeforeDeload, 3);
    EXPECT_EQ(rule->deloadFraction, 0.9);
    EXPECT_TRUE(rule->enabled);
    EXPECT_EQ(rule->createdAt, rule->updatedAt);
    EXPECT_FALSE(rule->minRirForSuccess || rule->maxRpeForSuccess || rule->customRuleJson);

    EXPECT_EQ(await(repo.setProgressionRule(f.planned, ProgressionKind::doubleProgression, std::nullopt, 2, 0.85)),
              uuid);
    rule = await(repo.progressionRule(f.planned));
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->revision, 2);
    EXPECT_EQ(rule->kind, ProgressionKind::doubleProgression);
    // Leaving out the increment clears the stored 2.5; a second call replaces the settings and
    // does not merge them with the old ones.
    EXPECT_FALSE(rule->incrementKg);
    EXPECT_EQ(rule->deloadFraction, 0.85);
    EXPECT_EQ(rules(f.planned).size(), 1);
}

// Setting a rule after clearing behaves differently from setting it twice: the deleted row is not
// revived, and a new row starts at revision 1. The watcher is expected to emit four times: no
// rule, the first rule, no rule, the second rule.
TEST_F(PlanRepositoryTest, ClearingARuleDeletesEveryRowAndANewRuleIsANewRow) {
    const Fixture f = planWithOneExercise();
    QList<std::optional<ProgressionRule>> seen;
    QObject context;
    WatchSubscription sub = repo.watchProgressionRule(f.planned).listen(
        &context, [&](const std::optional<ProgressionRule>& r) { seen.append(r); });
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    EXPECT_FALSE(seen.last());

    const QString first = await(repo.setProgressionRule(f.planned, ProgressionKind::linearLoad, 5, 2, 0.9));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    ASSERT_TRUE(seen.last());
    EXPECT_EQ(seen.last()->uuid, first);

    await(repo.clearProgressionRule(f.planned));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 3; }));
    EXPECT_FALSE(seen.last());
    EXPECT_FALSE(await(repo.progressionRule(f.planned)).has_value());

    const QString second = await(repo.setProgressionRule(f.planned, ProgressionKind::rpeRegulated, 1, 2, 0.9));
    EXPECT_NE(second, first);
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 4; }));
    EXPECT_EQ(seen.last()->uuid, second);
    EXPECT_EQ(seen.last()->revision, 1);

    // Clearing again stamps the old row too, but leaves revision and enabled as they were.
    nextMillisecond();
    await(repo.clearProgressionRule(f.planned));
    const QList<ProgressionRule> all = rules(f.planned);
    ASSERT_EQ(all.size(), 2);
    ASSERT_TRUE(all.at(0).deletedAt && all.at(1).deletedAt);
    // The first rule was cleared a millisecond earlier than the second. Equal stamps therefore
    // show that the last call wrote over the older deletion time as well.
    EXPECT_EQ(all.at(0).deletedAt, all.at(1).deletedAt);
    for (const ProgressionRule& r : all) {
        EXPECT_EQ(r.revision, 1);
        EXPECT_TRUE(r.enabled);
        EXPECT_EQ(r.updatedAt, *r.deletedAt);
    }
}

}  // namespace
}  // namespace tvl
