/*
 * Checks how the work of a single session is divided among body regions, by volume where there is
 * any and otherwise by number of sets. Muscles and exercises are inserted directly, with a switch
 * to mark them or their targets deleted, while sessions, entries and sets are made through the
 * workout repository. workOf() then reads the division back for a session's uuid. The muscles and
 * the exercise that targets them are set up before the sets are logged against it.
 */
#include "data/repositories/reports/report_repository.h"
#include "data/repositories/training/workout_repository.h"
#include "support/temp_database.h"
#include "training_tables.g.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::TempDatabase;

// Also passed to WorkoutRepository as its source of ids, hence a plain function.
QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

class RegionWorkTest : public ::testing::Test {
protected:
    TvlDatabase& db() { return temp_.db(); }
    WorkoutRepository workouts() { return WorkoutRepository(temp_.database(), newId); }

    // A muscle of `region`; `deleted` marks the muscle row deleted.
    void muscle(const QString& key, const QString& region, bool deleted = false) {
        // The lambda captures the plain pointer, which stays valid because temp_ owns the database
        // and await() returns only once the work is done.
        TvlDatabase* d = &db();
        await(d->run([d, key, region, deleted](Connection& c) {
            const qint64 now = d->clock().nowMs();
            auto row = MusclesCompanion::insert(newId(), now, now, key, region, key);
            // The deletion mark is any set time; a live row leaves deletedAt untouched.
            if (deleted) row.deletedAt = now;
            c.insert(d->muscles(), row);
        }));
    }
    // Each tuple is a muscle key, its role and whether the target row is deleted. A muscle may be
    // listed twice, as a live and a deleted target.
    QString exercise(const QList<std::tuple<QString, MuscleRole, bool>>& targets) {
        TvlDatabase* d = &db();
        const QString uuid = newId();
        await(d->run([d, uuid, targets](Connection& c) {
            const qint64 now = d->clock().nowMs();
            // The exercise goes in before the targets, which refer to its uuid.
            c.insert(d->exercises(), ExercisesCompanion::insert(uuid, now, now, QStringLiteral("Exercise")));
            for (const auto& [muscleKey, role, deleted] : targets) {
                auto row = ExerciseMuscleTargetsCompanion::insert(newId(), now, now, uuid, muscleKey, role);
                if (deleted) row.deletedAt = now;
                c.insert(d->exerciseMuscleTargets(), row);
            }
        }));
        return uuid;
    }
    RegionWork workOf(const QString& session) { return await(ReportRepository(temp_.database()).regionWorkForSession(session)); }

    TempDatabase temp_;
};

TEST_F(RegionWorkTest, CreditsEachExerciseToItsRegionsByTheStrongestRole) {
    muscle(QStringLiteral("pecs"), QStringLiteral("chest"));
    muscle(QStringLiteral("upper_pecs"), QStringLiteral("chest"));
    muscle(QStringLiteral("triceps"), QStringLiteral("arms"));
    muscle(QStringLiteral("front_delts"), QStringLiteral("shoulders"));
    // The only muscle of "back", so that region would show up in the result if deleted muscles
    // were counted.
    muscle(QStringLiteral("old_delts"), QStringLiteral("back"), true);
    // Triceps is live as secondary and deleted as primary: were the deleted row read, arms would
    // get 800 instead of 400. Two chest muscles are listed to show that their shares are not added
    // up.
    const QString press = exercise({{QStringLiteral("pecs"), MuscleRole::primary, false},
                                    {QStringLiteral("upper_pecs"), MuscleRole::secondary, false},
                                    {QStringLiteral("triceps"), MuscleRole::secondary, false},
                                    {QStringLiteral("front_delts"), MuscleRole::stabiliser, false},
                                    {QStringLiteral("old_delts"), MuscleRole::primary, false},
                                    {QStringLiteral("triceps"), MuscleRole::primary, true}});
    const WorkoutRepository repo = workouts();
    const QString session = await(repo.startSession(std::nullopt, newId())).uuid;
    const QString entry = await(repo.addExercise(session, press)).uuid;
    // Would add 400 if warm-ups counted.
    await(repo.logSet(entry, SetKind::warmUp, 40.0, 10, std::nullopt, std::nullopt));
    await(repo.logSet(entry, SetKind::working, 100.0, 5, std::nullopt, std::nullopt));
    await(repo.logSet(entry, SetKind::working, 100.0, std::nullopt, std::nullopt, std::nullopt));
    await(repo.logSet(entry, SetKind::dropSet, 50.0, 6, std::nullopt, std::nullopt));

    // 800 of volume: the warm-up does not count and the set without reps adds nothing; chest once at full weight
    // though two of its muscles are listed; the deleted muscle and the deleted target are left out.
    const RegionWork work = workOf(session);
    EXPECT_TRUE(work.byVolume);
    // The 800 comes from 100 × 5 + 50 × 6. Primary takes all of it, secondary half and stabiliser
    // a quarter, hence 800, 400 and 200. The result is a list, so the order of regions is checked
    // as well.
    EXPECT_EQ(work.byRegion, (QList<std::pair<QString, double>>{
                                 {QStringLiteral("arms"), 400.0},
                                 {QStringLiteral("chest"), 800.0},
                                 {QStringLiteral("shoulders"), 200.0},
                             }));
}

// When the volume comes to 0, the sets themselves become the measure, so body-weight sessions
// still show which regions were worked.
TEST_F(RegionWorkTest, WithoutAnyWeightTheSetsAreCounted) {
    muscle(QStringLiteral("abs"), QStringLiteral("core"));
    const QString plank = exercise({{QStringLiteral("abs"), MuscleRole::primary, false}});
    const WorkoutRepository repo = workouts();
    const QString session = await(repo.startSession(std::nullopt, newId())).uuid;
    const QString entry = await(repo.addExercise(session, plank)).uuid;
    // Neither this set nor the next has any volume, one lacking load and reps, the other having 20
    // reps at 0 kg; both still count as one set each.
    await(repo.logSet(entry, SetKind::working, std::nullopt, std::nullopt, 60, std::nullopt));
    await(repo.logSet(entry, SetKind::working, 0.0, 20, std::nullopt, std::nullopt));

    const RegionWork work = workOf(session);
    EXPECT_FALSE(work.byVolume);
    // Two sets at the full share of a primary muscle give 2.0.
    EXPECT_EQ(work.byRegion, (QList<std::pair<QString, double>>{{QStringLiteral("core"), 2.0}}));

    // A session with nothing logged, and one that does not exist, have nothing to divide.
    const QString empty = await(repo.startSession(std::nullopt, newId())).uuid;
    // The entry is there but has no sets, which must not list "core" with 0.
    await(repo.addExercise(empty, plank));
    EXPECT_TRUE(workOf(empty).byRegion.isEmpty());
    // An unknown uuid gives an empty result and not an error.
    EXPECT_TRUE(workOf(newId()).byRegion.isEmpty());
}

}  // namespace
}  // namespace tvl
