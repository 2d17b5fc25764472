/*
 * Drives the session actions against a temporary database and checks what the providers show
 * afterwards: the open session, the progression suggestion, the rest timer and the session detail.
 * Writes finish through awaited futures, but the providers may catch up later, so the tests poll
 * with waitUntil before they compare. A profile has to exist before a session can start, and a
 * session has to be finished before its sets count as history for a suggestion. Recomputation is
 * measured by counting how often the scope computed a suggestion, so each baseline is taken only
 * once earlier changes have settled.
 */
#include "state/training/workout_controller.h"

#include "data/database/tables/common.h"
#include "support/app_fixture.h"
#include "profile_tables.g.h"
#include "training_tables.g.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using namespace std::chrono_literals;
using test::AppScope;
using test::await;
using test::waitUntil;


// gtest builds a new fixture object for each test, so the database, the manual clock and the
// computation counts start afresh and no test depends on another's rows.
class WorkoutController : public ::testing::Test {
protected:
    AppScope app;
    // Bound to the scope inside app, so app has to stay declared above it: members are initialised
    // in declaration order.
    ProviderScope& scope = app.scope();

    SessionActions& actions() { return *scope.read(sessionActionsProvider); }
    RestTimerNotifier& restTimer() { return scope.notifier(restTimerProvider); }

    // Creates the primary profile and waits until the scope has it.
    QString createProfile(UnitSystemValue units = UnitSystemValue::metric) {
        CreateProfileRequest request;
        request.displayName = QStringLiteral("Alex");
        request.unitSystem = units;
        const QString uuid = await(scope.read(profileRepositoryProvider)->createProfile(request));
        // The repository's answer can come before the provider has seen the new row. Without this
        // wait a start() right after could still find no primary profile and answer nullopt.
        EXPECT_TRUE(waitUntil([&] { return scope.read(primaryProfileUuidProvider) == uuid; }));
        return uuid;
    }

    // Writes the row directly through a database job, with both time arguments taken from one
    // reading of the database's manual clock.
    QString insertExercise() {
        TvlDatabase* db = &app.db();
        const QString uuid = newUuid();
        await(db->run([db, uuid](Connection& c) {
            const qint64 now = db->clock().nowMs();
            c.insert(db->exercises(), ExercisesCompanion::insert(uuid, now, now, QStringLiteral("Bench press")));
        }));
        return uuid;
    }

    struct Finished {
        QString sessionUuid;
        QList<QString> setUuids;
    };
    // An ended session of the exercise with sets of `load` kg × each of `reps`.
    Finished finishedSession(const QString& exercise, double load, std::initializer_list<qint64> reps) {
        // Needs a primary profile: start() answers nullopt without one, and the session is
        // dereferenced just below.
        const std::optional<WorkoutSession> session = await(actions().start());
        EXPECT_TRUE(session);
        const ExerciseSession entry = await(actions().addExercise(session->uuid, exercise));
        QList<QString> sets;
        for (qint64 r : reps) {
            await(actions().logSet(entry.uuid, SetKindChoice::working, load, r));
            // The uuid is looked up after each awaited logSet, while that set still has the
            // highest number, so setUuids[i] belongs to the i-th entry of reps.
            sets.append(lastSetOf(entry.uuid));
        }
        // Finishing is what turns the sets into history; those of an open session are left out of
        // the suggestion.
        await(actions().finish(session->uuid));
        return {session->uuid, sets};
    }

    // Finds the newest set as the one with the highest set number. The entry must already hold a
    // set, because the single row is used without a check.
    QString lastSetOf(const QString& exerciseSessionUuid) {
        TvlDatabase* db = &app.db();
        return await(db->run([db, exerciseSessionUuid](Connection& c) {
            const SetLogsTable& t = db->setLogs();
            return c.select(t)
                .where(t.exerciseSessionUuid.equals(exerciseSessionUuid))
                .orderBy({t.setNumber.desc()})
                .limit(1)
                .getSingle()
                .uuid;
        }));
    }

    // The suggestion for `key`, listened to for the rest of the test as a screen showing it would, so that the
    // scope keeps the member and its count of computations.
    const FutureProvider<ProgressionSuggestion>& shownSuggestion(const ProgressionKey& key) {
        const auto& member = progressionSuggestionProvider(key);
        scope.listen(member, [] {});
        return member;
    }
    // Reads the suggestion, waiting for its first value.
    const ProgressionSuggestion& suggestionFor(const ProgressionKey& key) {
        // Returns a reference to the value held by the scope. Tests that expect a changed
        // suggestion call this again inside waitUntil, since having data says nothing about how
        // recent it is.
        const auto& member = progressionSuggestionProvider(key);
        EXPECT_TRUE(waitUntil([&] { return scope.read(member).hasData(); }));
        return scope.read(member).value();
    }
    // Waits until the scope's open session is `expected` (by uuid; none for none).
    bool activeSessionIs(std::optional<QString> expected) {
        return waitUntil([&] {
            const auto& v = scope.read(activeSessionProvider);
            // A provider that has not answered counts as no match, so waiting for none is met only
            // by a real answer without a session, not by one still loading.
            if (!v.hasData()) return false;
            const std::optional<WorkoutSession>& s = v.value();
            return (s ? std::optional<QString>(s->uuid) : std::nullopt) == expected;
        });
    }
};

TEST_F(WorkoutController, WithoutAPrimaryProfileThereIsNoSessionAndNoSuggestion) {
    // Waits for the answer that there is no profile, so the checks below test its absence and not
    // a provider that is still loading.
    ASSERT_TRUE(waitUntil([&] { return scope.read(primaryProfileProvider).hasData(); }));
    EXPECT_TRUE(activeSessionIs(std::nullopt));
    EXPECT_EQ(await(actions().start()), std::nullopt);
    EXPECT_EQ(await(actions().startFromPlanDay(newUuid(), std::nullopt, newUuid())), std::nullopt);

    const ProgressionSuggestion& suggestion = suggestionFor({newUuid(), newUuid()});
    EXPECT_EQ(suggestion, ProgressionSuggestion::noHistory());
    EXPECT_EQ(suggestion.action, ProgressionAction::none);
    EXPECT_EQ(suggestion.message, QStringLiteral("No previous performance to progress from."));
}

TEST_F(WorkoutController, StartingOpensTheProfilesSession) {
    const QString profile = createProfile();
    const std::optional<WorkoutSession> session = await(actions().start());
    ASSERT_TRUE(session);
    EXPECT_EQ(session->profileUuid, profile);
    EXPECT_EQ(session->name, std::nullopt);
    EXPECT_TRUE(activeSessionIs(session->uuid));

    // The same provider has to go back to no session, which shows that it follows the stream and
    // not just the first start.
    await(actions().finish(session->uuid));
    EXPECT_TRUE(activeSessionIs(std::nullopt));
}

TEST_F(WorkoutController, SetChangesRecomputeTheSuggestionsOtherActionsDoNot) {
    createProfile();
    const QString bench = insertExercise();
    // Three sets of 12 at 100 kg lead to a higher load; the expected 102.5 is one metric step of
    // 2.5 kg above it.
    const Finished history = finishedSession(bench, 100, {12, 12, 12});
    const QList<QString>& sets = history.setUuids;
    const ProgressionKey key{bench, std::nullopt};
    const auto& member = shownSuggestion(key);

    // A copy, not a reference, because it is compared later with the value after a recomputation.
    const ProgressionSuggestion first = suggestionFor(key);
    EXPECT_EQ(first.action, ProgressionAction::increaseLoad);
    // value_or(0) turns a missing load into an ordinary failed comparison with 102.5.
    EXPECT_DOUBLE_EQ(first.loadKg.value_or(0), 102.5);

    const std::optional<WorkoutSession> open = await(actions().start());
    ASSERT_TRUE(open);
    // Opening a session recomputes the suggestion by itself, so both waits have to pass before the
    // baseline count is taken.
    ASSERT_TRUE(activeSessionIs(open->uuid));
    ASSERT_TRUE(waitUntil([&] { return scope.read(member).hasData(); }));

    // Neither adding, removing nor renaming touches the suggestions.
    int computed = scope.computations(member);
    const ExerciseSession entry = await(actions().addExercise(open->uuid, bench));
    const ExerciseSession extra = await(actions().addExercise(open->uuid, insertExercise()));
    await(actions().removeExercise(extra.uuid));
    // Renames the finished session on purpose: renaming the open one does cause a recomputation,
    // as the next test shows.
    await(actions().rename(history.sessionUuid, QStringLiteral("Heavy bench")));
    // The open session's stream answers again after these writes, with the same session.
    ASSERT_TRUE(waitUntil([&] {
        const auto detail = await(scope.read(workoutRepositoryProvider)->session(history.sessionUuid));
        return detail && detail->session.name == QStringLiteral("Heavy bench");
    }));
    // The condition turns true on its 21st check. That leaves time for a late recomputation to
    // show up in the count before it is compared.
    test::pumpUntil([n = 0]() mutable { return ++n > 20; });
    EXPECT_EQ(scope.computations(member), computed);

    // A set logged in the open session: recomputed (the open session itself stays out of the history).
    await(actions().logSet(entry.uuid, SetKindChoice::working, 105, 6));
    // Exactly one more: zero would mean the logged set went unnoticed, two that the action
    // triggered the work twice.
    EXPECT_EQ(scope.computations(member), computed + 1);
    EXPECT_EQ(suggestionFor(key), first);

    // Editing a set of the finished session: the recomputation already sees the edit when the action completes.
    computed = scope.computations(member);
    SetLogEdit edit;
    // Lowers the third set, so the history becomes 12, 12, 8 and no longer earns a higher load.
    edit.reps = qint64(8);
    await(actions().editSet(sets[2], edit));
    EXPECT_EQ(scope.computations(member), computed + 1);
    EXPECT_TRUE(waitUntil([&] { return suggestionFor(key).action == ProgressionAction::increaseReps; }));
    EXPECT_EQ(suggestionFor(key).reps, 9);  // 12, 12, 8: one more rep than the lowest

    computed = scope.computations(member);
    // With the set of 8 gone the history is 12, 12, which is enough for a higher load again.
    await(actions().deleteSet(sets[2]));
    EXPECT_EQ(scope.computations(member), computed + 1);
    EXPECT_TRUE(waitUntil([&] { return suggestionFor(key).action == ProgressionAction::increaseLoad; }));
}

TEST_F(WorkoutController, OpeningOrRenamingTheOpenSessionRecomputesTheSuggestion) {
    createProfile();
    const QString bench = insertExercise();
    // A single set of 8 gives a suggestion of more reps, which has to stay the same through
    // opening and renaming; only the count may move.
    finishedSession(bench, 100, {8});
    const ProgressionKey key{bench, std::nullopt};
    const auto& member = shownSuggestion(key);
    ASSERT_EQ(suggestionFor(key).action, ProgressionAction::increaseReps);
    const int computed = scope.computations(member);

    const std::optional<WorkoutSession> open = await(actions().start());
    ASSERT_TRUE(open);
    ASSERT_TRUE(activeSessionIs(open->uuid));
    // Only a rise is required here, as the number of computations caused by opening is not part of
    // the rule. The count is then read again as the baseline for the rename.
    EXPECT_GT(scope.computations(member), computed);
    const int afterOpen = scope.computations(member);

    await(actions().rename(open->uuid, QStringLiteral("Push")));
    // The value can be dereferenced because activeSessionIs has already seen the open session
    // arrive.
    ASSERT_TRUE(waitUntil([&] { return scope.read(activeSessionProvider).value()->name == QStringLiteral("Push"); }));
    EXPECT_EQ(scope.computations(member), afterOpen + 1);
    EXPECT_EQ(suggestionFor(key).action, ProgressionAction::increaseReps);
}

TEST_F(WorkoutController, TheSuggestionFollowsTheUnitSystemOfTheProfile) {
    const QString profile = createProfile();
    const QString bench = insertExercise();
    finishedSession(bench, 100, {12, 12, 12});
    const ProgressionKey key{bench, std::nullopt};
    EXPECT_DOUBLE_EQ(suggestionFor(key).loadKg.value_or(0), 102.5);

    UserProfilesCompanion change;
    // Only the unit system is set in the companion; the recorded sets stay as they are, so a
    // different suggestion can come only from the units.
    change.unitSystem = UnitSystemValue::usCustomary;
    await(scope.read(profileRepositoryProvider)->updateProfile(profile, change));
    // Waits for the message to mention pounds, since the metric suggestion may still be there as
    // data right after the update.
    EXPECT_TRUE(waitUntil([&] {
        const auto& v = scope.read(progressionSuggestionProvider(key));
        return v.hasData() && v.value().message.contains(QStringLiteral("5 lb"));
    }));
    // This is 225 lb × 0.45359237. 100 kg is about 220.46 lb, and one step of 5 lb gives about
    // 225.46, so the result is the round 225 lb and not 100 kg plus 5 lb (about 102.27 kg).
    EXPECT_NEAR(suggestionFor(key).loadKg.value_or(0), 102.05828325, 1e-9);
}

TEST_F(WorkoutController, EndingOrDiscardingAWorkoutStopsTheRestTimerFirst) {
    createProfile();
    // Both ways of closing a workout run in one database, so the wait at the end of a round also
    // makes sure that the next start() finds no open session.
    for (bool discard : {false, true}) {
        SCOPED_TRACE(discard ? "discard" : "finish");
        const std::optional<WorkoutSession> session = await(actions().start());
        ASSERT_TRUE(session);
        restTimer().start(90s);
        restTimer().tick();
        // finish() yields the new records and discard() nothing; the empty continuation drops the
        // records so that both branches have the type QFuture<void>.
        QFuture<void> done = discard ? actions().discard(session->uuid)
                                     : QFuture<void>(actions().finish(session->uuid).then([](QList<NewRecord>) {}));
        // Stopped before the repository call has answered.
        EXPECT_EQ(scope.read(restTimerProvider), RestTimerState{});
        EXPECT_FALSE(restTimer().ticking());
        // Awaited only after the timer checks: waiting earlier would hide a timer that stops late.
        await(done);
        EXPECT_TRUE(activeSessionIs(std::nullopt));
    }
}

TEST_F(WorkoutController, ASessionThatNoLongerExistsHasNoDetail) {
    createProfile();
    const std::optional<WorkoutSession> session = await(actions().start());
    ASSERT_TRUE(session);
    const auto& live = sessionDetailProvider(session->uuid);
    ASSERT_TRUE(waitUntil([&] { return scope.read(live).hasData(); }));
    ASSERT_TRUE(scope.read(live).value());
    EXPECT_EQ(scope.read(live).value()->session.uuid, session->uuid);

    const auto& unknown = sessionDetailProvider(newUuid());
    // Waits for loading to end, not for data, so that an error would also end the wait and be
    // reported by the next check.
    ASSERT_TRUE(waitUntil([&] { return !scope.read(unknown).isLoading(); }));
    EXPECT_FALSE(scope.read(unknown).hasError());
    EXPECT_EQ(scope.read(unknown).value(), std::nullopt);
}

TEST(SetKindChoices, LabelsAndStoredKindsInLoggerOrder) {
    struct Case {
        SetKindChoice choice;
        const char* label;
        SetKind stored;
    };
    const Case cases[] = {
        {SetKindChoice::warmUp, "Warm-up", SetKind::warmUp},    {SetKindChoice::working, "Working", SetKind::working},
        {SetKindChoice::dropSet, "Drop set", SetKind::dropSet}, {SetKindChoice::amrap, "AMRAP", SetKind::amrap},
        {SetKindChoice::backoff, "Back-off", SetKind::backoff},
    };
    // Collected from the table above, so the order of the cases is itself the expected order. A
    // choice added to setKindChoices() but not to the table makes the final comparison fail.
    QList<SetKindChoice> order;
    for (const Case& c : cases) {
        order.append(c.choice);
        EXPECT_EQ(setKindChoiceLabel(c.choice), QString::fromUtf8(c.label));
        EXPECT_EQ(setKindOf(c.choice), c.stored);
    }
    EXPECT_EQ(setKindChoices(), order);
}

}  // namespace
}  // namespace tvl
