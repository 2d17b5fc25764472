/*
 * Runs the workout session page and the pages and dialogs it opens, from adding an exercise to the
 * summary or a discard. A test prepares a profile, an exercise and a session through the database
 * helpers and SessionActions, opens the page over an empty base page, then clicks and types as a
 * user would. Widgets, the database, the rest timer and the page stack are each checked on their
 * own, so a page that only looks right still fails. Writes finish after the click that starts
 * them, which is why most steps wait for a condition before they go on.
 */
#include "features/training/session/cardio_mode_screen.h"
#include "features/training/session/exercise_block.h"
#include "features/training/session/session_muscle_map.h"
#include "features/training/session/session_screen.h"
#include "features/training/session/session_summary_screen.h"
#include "features/training/scripted_exercise_picker.h"
#include "features/training/workout_rows.h"
#include "features/training/session/set_entry.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/chips.h"
#include "platform/ui/fab.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "support/app_fixture.h"
#include "support/screen_check.h"
#include "support/test_folders.h"
#include "support/widget_fixture.h"
#include "training_tables.g.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QUuid>
#include <QVBoxLayout>

namespace tvl::test {
namespace {

using namespace std::chrono_literals;

// Fixture for the session page: it holds the application scope, a scripted exercise picker and the
// page stack, next to the window inherited from WindowTest. Its finders skip hidden widgets, since
// replaced rows and closed layers can linger until Qt deletes them.
class SessionScreenTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The override is in place before a test builds its first page, so the add button reaches
        // the scripted picker and no real chooser opens.
        app_.scope().override(exercisePickerProvider.overrideWithValue(std::shared_ptr<ExercisePicker>(picker_)));
    }
    void TearDown() override {
        // Pages hold on to the scope inside app_, which is destroyed before the inherited window
        // would be, so the widgets have to go first.
        window_.reset();
        WindowTest::TearDown();
    }

    ProviderScope& scope() { return app_.scope(); }
    SessionActions& actions() { return *scope().read(sessionActionsProvider); }
    TvlDatabase& db() { return app_.db(); }

    QString createProfile(UnitSystemValue units = UnitSystemValue::metric) { return createPrimaryProfile(scope(), units); }
    QString insertExercise(const ExerciseSpec& spec = {}) { return insertExerciseRow(db(), spec); }
    void target(const QString& exercise, const QString& muscle, const QString& region, MuscleRole role) {
        insertMuscleTarget(db(), exercise, muscle, region, role);
    }

    // Returns an empty string when no session was started. EXPECT is used because a gtest ASSERT
    // cannot stand in a function that returns a value.
    QString startSession() {
        const std::optional<WorkoutSession> session = await(actions().start());
        EXPECT_TRUE(session);
        return session ? session->uuid : QString();
    }

    // The session page pushed over an empty page, in a window of the given size.
    SessionScreen* open(const QString& sessionUuid, int width = 900, int height = 1000, bool active = false) {
        // The layout is installed on the window itself, and a widget takes only one, so call this
        // once for each window; Screenshots makes a new window before every call.
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        stack_ = new PageStack(window_.get());
        // The base page does not count towards the stack's depth: it is 1 with the session page on
        // top and 0 once that page is gone.
        stack_->setBase(new QWidget);
        layout->addWidget(stack_);
        auto* screen = new SessionScreen(scope(), sessionUuid);
        stack_->push(screen);
        if (!showWindow(width, height, active)) throw WidgetProblem(QStringLiteral("The window was never shown"));
        // The Finish button becomes enabled only some time after the page is shown; waiting for it
        // keeps tests from clicking a page that is not ready.
        EXPECT_TRUE(waitUntil([screen] { return byName<TvlButton>(screen, QStringLiteral("sessionFinish"))->isEnabled(); }));
        return screen;
    }

    // Finds the first exercise block under root, so it suits sessions with a single exercise. The
    // block may appear only after the database answers, hence the wait.
    ExerciseBlock* block(QWidget* root) {
        ExerciseBlock* found = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            found = root->findChild<ExerciseBlock*>();
            return found && found->isVisible();
        }));
        return found;
    }
    QLineEdit* field(QWidget* root, const char* name) { return byName<QLineEdit>(root, QLatin1String(name)); }
    // The shown row of set `number`; rows replaced a moment ago may still be there, hidden, until deleted.
    QWidget* setRow(ExerciseBlock* b, int number) {
        QWidget* shown = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            for (QWidget* row : b->findChildren<QWidget*>(QStringLiteral("setRow_%1").arg(number))) {
                if (row->isVisible()) shown = row;
            }
            return shown != nullptr;
        })) << "set " << number;
        // Throws instead of returning null, so callers can look inside the row without a check of
        // their own.
        if (!shown) throw WidgetProblem(QStringLiteral("No set row %1 is shown").arg(number));
        return shown;
    }

    // Reads the sets straight from the table, ordered by set number, so at(0) is the lowest number
    // still stored and not necessarily set 1.
    QList<SetLog> setsOf(const QString& exerciseSessionUuid) {
        TvlDatabase* d = &db();
        return await(d->run([d, exerciseSessionUuid](Connection& c) {
            const SetLogsTable& t = d->setLogs();
            return c.select(t).where(t.exerciseSessionUuid.equals(exerciseSessionUuid)).orderBy({t.setNumber.asc()}).get();
        }));
    }
    // Polls the database, because a click on Log returns before the set is written.
    bool setCountIs(const QString& exerciseSessionUuid, int n) {
        return waitUntil([&] { return setsOf(exerciseSessionUuid).size() == n; });
    }
    // Gives nullopt once the session no longer exists, which is how the discard test sees the
    // deletion.
    std::optional<SessionDetail> detailOf(const QString& sessionUuid) {
        return await(scope().read(workoutRepositoryProvider)->session(sessionUuid));
    }

    // Joins the text of all labels in the current snack bar, or gives an empty string when none is
    // visible.
    QString snackText() {
        QWidget* bar = OverlayHost::of(window_.get()).currentSnackBar();
        if (!bar || !bar->isVisible()) return QString();
        QStringList texts;
        for (QLabel* label : bar->findChildren<QLabel*>()) texts << label->text();
        return texts.join(QLatin1Char(' '));
    }
    // Looks for a part of the text, so a test may name only the telling words of a longer message.
    bool snackShows(const QString& text) {
        return waitUntil([&] { return snackText().contains(text); }, 5000);
    }
    // Searches the whole window and not just the session page, because dialogs, option sheets and
    // pushed pages lie outside it. After a timeout it records a failure and returns null, so
    // callers assert the result before using it.
    template <class W = QWidget>
    W* waitFor(const QString& name) {
        W* found = nullptr;
        // A layer closed a moment ago may still be there, hidden, until it is deleted.
        EXPECT_TRUE(waitUntil([&] {
            for (W* w : window_->findChildren<W*>(name)) {
                if (w->isVisible()) found = w;
            }
            return found != nullptr;
        })) << name.toStdString();
        return found;
    }

    // Types the set into the block's fields and presses Enter in the last one, once the set before is written.
    void logWithEnter(ExerciseBlock* b, const QString& load, const QString& reps) {
        ASSERT_TRUE(waitUntil([&] { return byName<TvlButton>(b, QStringLiteral("exerciseLog"))->isEnabled(); }));
        typeText(field(b, "setLoadField"), load);
        typeText(field(b, "setRepsField"), reps);
        pressKey(field(b, "setRepsField"), Qt::Key_Return);
    }

    AppScope app_;
    // Shared with the provider override, so the test can script answers and count requests on the
    // same object the page uses.
    std::shared_ptr<ScriptedExercisePicker> picker_ = std::make_shared<ScriptedExercisePicker>();
    PageStack* stack_ = nullptr;
};

// Follows one workout through logging, a warm-up, an edit, a deletion and the finish. The sets are
// 100 kg for 5, 100 kg for 6 (later 8) and a 60 kg warm-up for 10; with the first deleted, one
// working set of 800 kg volume remains.
TEST_F(SessionScreenTest, AWorkoutFromEmptyToFinishedAgreesWithTheDatabase) {
    createProfile();
    const QString bench = insertExercise();
    target(bench, QStringLiteral("pectorals"), QStringLiteral("chest"), MuscleRole::primary);
    target(bench, QStringLiteral("triceps"), QStringLiteral("arms"), MuscleRole::secondary);
    const QString session = startSession();
    SessionScreen* screen = open(session);

    EXPECT_TRUE(byName(screen, QStringLiteral("sessionEmpty"))->isVisible());
    EXPECT_EQ(byName<TvlButton>(screen, QStringLiteral("sessionTitle"))->text(), QStringLiteral("Workout"));

    // The answer has to be queued before the click: the picker takes it when it is asked, and an
    // empty queue means that the user chose nothing.
    picker_->answer({bench});
    click(byName<ExtendedFab>(screen, QStringLiteral("sessionAddExercise")));
    ExerciseBlock* b = block(screen);
    ASSERT_TRUE(b);
    EXPECT_FALSE(byName(screen, QStringLiteral("sessionEmpty"))->isVisible());
    // Identifies this exercise within this session; the set queries below use it as their key.
    const QString entry = b->exerciseSessionUuid();

    // Enter in the reps field logs the set and starts the compound rest.
    logWithEnter(b, QStringLiteral("100"), QStringLiteral("5"));
    ASSERT_TRUE(setCountIs(entry, 1));
    ASSERT_TRUE(waitUntil([&] { return byName(screen, QStringLiteral("restTimerBar"))->isVisible(); }));
    EXPECT_EQ(byName<QLabel>(screen, QStringLiteral("restTimerText"))->text(), QStringLiteral("3:00"));
    // The weight and reps stay for the next set.
    EXPECT_EQ(field(b, "setLoadField")->text(), QStringLiteral("100"));
    EXPECT_EQ(field(b, "setRepsField")->text(), QStringLiteral("5"));

    ASSERT_TRUE(waitUntil([&] { return byName<TvlButton>(b, QStringLiteral("exerciseLog"))->isEnabled(); }));
    // Only the reps are typed again; the load of 100 is left over from the set before, as the row
    // checked further down confirms.
    typeText(field(b, "setRepsField"), QStringLiteral("6"));
    click(byName<TvlButton>(b, QStringLiteral("exerciseLog")));
    ASSERT_TRUE(setCountIs(entry, 2));

    // A warm-up set starts no rest.
    ASSERT_TRUE(waitUntil([&] { return byName<TvlButton>(b, QStringLiteral("exerciseLog"))->isEnabled(); }));
    // The second working set may have started a rest of its own. Stopping it here makes the idle
    // check below speak about the warm-up alone.
    scope().notifier(restTimerProvider).stop();
    click(byName<TvlChip>(b, QStringLiteral("setKind_Warm-up")));
    logWithEnter(b, QStringLiteral("60"), QStringLiteral("10"));
    ASSERT_TRUE(setCountIs(entry, 3));
    // The button comes back when logging is over. Reading the timer earlier could find it idle
    // simply because the log had not got that far.
    ASSERT_TRUE(waitUntil([&] { return byName<TvlButton>(b, QStringLiteral("exerciseLog"))->isEnabled(); }));
    EXPECT_TRUE(scope().read(restTimerProvider).idle());
    EXPECT_TRUE(byName(setRow(b, 3), QStringLiteral("setWarmUp"))->isVisible());

    // Edit the second set to 8 reps.
    QWidget* row2 = setRow(b, 2);
    EXPECT_EQ(byName<QLabel>(row2, QStringLiteral("setValues"))->text(), QStringLiteral("100 kg \u00d7 6 reps"));
    // A click on the values of a row opens its edit dialog.
    click(byName<QLabel>(row2, QStringLiteral("setValues")));
    QWidget* dialog = waitFor(QStringLiteral("editSetDialog"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(QApplication::focusWidget(), byName(dialog, QStringLiteral("setLoadField")));
    typeText(byName<QLineEdit>(dialog, QStringLiteral("setRepsField")), QStringLiteral("8"));
    click(byName<TvlButton>(dialog, QStringLiteral("editSetSave")));
    // The list is ordered by set number, so index 1 is set 2 while set 1 still exists.
    ASSERT_TRUE(waitUntil([&] { return setsOf(entry).at(1).reps == 8; }));

    // Delete the first, once the rows show the edit.
    IconButton* deleteFirst = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Rows are rebuilt after an edit, so several widgets may carry this name for a moment.
        // Only a visible row with an enabled delete button will do; clicking a stale one would
        // delete nothing.
        for (QWidget* row : b->findChildren<QWidget*>(QStringLiteral("setRow_1"))) {
            auto* button = row->findChild<IconButton*>(QStringLiteral("setDelete"));
            if (row->isVisible() && button->isEnabled()) deleteFirst = button;
        }
        return deleteFirst != nullptr;
    }));
    click(deleteFirst);
    ASSERT_TRUE(setCountIs(entry, 2));
    // Two sets are left in the database but the page counts one, because warm-ups are not counted.
    // The volume leaves out the warm-up's 600 kg as well: 100 times 8 is 800.
    ASSERT_TRUE(waitUntil([&] { return byName<QLabel>(screen, QStringLiteral("sessionSets"))->text() == QStringLiteral("1"); }));
    EXPECT_EQ(byName<QLabel>(screen, QStringLiteral("sessionVolume"))->text(), QStringLiteral("800 kg"));

    // Starts a rest on purpose, so that the idle check after finishing shows that Finish stops a
    // running timer.
    scope().notifier(restTimerProvider).start(90s);
    click(byName<TvlButton>(screen, QStringLiteral("sessionFinish")));
    auto* summary = waitFor<SessionSummaryScreen>(QStringLiteral("sessionSummaryScreen"));
    ASSERT_TRUE(summary);
    // A depth of 2 would mean that the finished session page still lay beneath the summary.
    EXPECT_EQ(stack_->depth(), 1) << "the summary takes the session page's place";
    EXPECT_TRUE(scope().read(restTimerProvider).idle());

    const std::optional<SessionDetail> stored = detailOf(session);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->session.endedAt.has_value());
    const QList<SetLog> sets = setsOf(entry);
    ASSERT_EQ(sets.size(), 2);
    // The remaining sets keep their numbers after a deletion: set 2 now comes first and the
    // warm-up stays set 3.
    EXPECT_EQ(sets.at(0).setNumber, 2);
    EXPECT_EQ(sets.at(0).loadKg, 100.0);
    EXPECT_EQ(sets.at(0).reps, 8);
    EXPECT_EQ(sets.at(0).setKind, SetKind::working);
    EXPECT_EQ(sets.at(1).setKind, SetKind::warmUp);
    // The stored detail follows the same rule as the page: both sets are there, but only the
    // working one counts.
    EXPECT_EQ(stored->completedSets(), 1);
    EXPECT_EQ(stored->totalVolumeKg(), 800.0);
    ASSERT_TRUE(waitUntil([&] { return byName<QLabel>(summary, QStringLiteral("summarySets"))->text() == QStringLiteral("1"); }));
    EXPECT_EQ(byName<QLabel>(summary, QStringLiteral("summaryVolume"))->text(), QStringLiteral("800 kg"));
    EXPECT_EQ(byName<QLabel>(summary, QStringLiteral("summaryExercises"))->text(), QStringLiteral("1"));
    EXPECT_EQ(byName<QLabel>(summary, QStringLiteral("summaryLineSets"))->text(), QStringLiteral("100\u00d78"));

    // The muscle map divides the working set: chest as the prime mover counts twice what the arms do.
    ASSERT_TRUE(waitUntil([&] { return summary->findChild<QWidget*>(QStringLiteral("regionShare_chest")) != nullptr; }));
    // With chest and arms weighted 2 to 1, chest gets 2/3 of the volume and arms 1/3, rounded to
    // 67% and 33%.
    EXPECT_EQ(byName<QLabel>(byName(summary, QStringLiteral("regionShare_chest")), QStringLiteral("regionSharePercent"))->text(),
              QStringLiteral("67%"));
    EXPECT_EQ(byName<QLabel>(byName(summary, QStringLiteral("regionShare_arms")), QStringLiteral("regionSharePercent"))->text(),
              QStringLiteral("33%"));
    EXPECT_EQ(byName<QLabel>(summary, QStringLiteral("muscleMapExplanation"))->text(),
              QStringLiteral("Each region's share of this session's volume \u2014 load times reps across your "
                             "working sets."));
    // The body map is scaled to the region worked most and not to the total, so the same 2 to 1
    // ratio reads as 100 and 50 here instead of 67 and 33.
    EXPECT_EQ(byName<BodyMap>(summary, QStringLiteral("bodyMap"))->accessibleName(),
              QStringLiteral("Body map, front view. Most worked: Chest 100 per cent, Arms 50 per cent."));
}

// Each case breaks one rule of the set fields: no reps, no weight, reps above 1000 and weight
// above 1000 kg. An empty weight is refused and not taken as bodyweight, which has to be typed as
// 0.
TEST_F(SessionScreenTest, AnEntryThatDoesNotReadIsRefusedWithItsMessageAndNothingIsWritten) {
    createProfile();
    const QString bench = insertExercise();
    const QString session = startSession();
    const QString entry = await(actions().addExercise(session, bench)).uuid;
    SessionScreen* screen = open(session);
    ExerciseBlock* b = block(screen);
    ASSERT_TRUE(b);

    // Zero reps gets the message for a missing count, while 1001 gets the one for the range. The
    // four messages differ, so a snack bar left from one case cannot satisfy the next.
    const struct {
        const char* load;
        const char* reps;
        QString message;
    } cases[] = {
        {"100", "0", QStringLiteral("Enter the number of reps you did.")},
        {"", "5", QStringLiteral("Enter the weight in kg, or 0 for bodyweight.")},
        {"100", "1001", QStringLiteral("Enter a number of reps from 1 to 1000.")},
        {"1200", "5", QStringLiteral("Enter a weight from 0 to 1000 kg.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        logWithEnter(b, QLatin1String(c.load), QLatin1String(c.reps));
        EXPECT_TRUE(snackShows(c.message));
        EXPECT_EQ(field(b, "setRepsField")->text(), QLatin1String(c.reps)) << "the fields keep what was typed";
    }
    // Checked after all the cases, so a single refused entry that was written anyway would show up
    // here.
    EXPECT_TRUE(setsOf(entry).isEmpty());
    EXPECT_TRUE(scope().read(restTimerProvider).idle());
}

TEST_F(SessionScreenTest, TabRunsThroughTheSetFieldsToTheLogButtonAndTheKinds) {
    createProfile();
    const QString bench = insertExercise();
    const QString session = startSession();
    await(actions().addExercise(session, bench));
    // The last argument asks for an active window, since keyboard focus in Qt belongs to the
    // active window.
    SessionScreen* screen = open(session, 900, 1000, true);
    ExerciseBlock* b = block(screen);
    ASSERT_TRUE(b);
    field(b, "setLoadField")->setFocus(Qt::TabFocusReason);
    const QStringList expected = {QStringLiteral("setRepsField"), QStringLiteral("exerciseLog"),
                                  QStringLiteral("setKind_Warm-up")};
    for (const QString& next : expected) {
        // The key goes to whichever widget has the focus now, so each step starts where the last
        // one landed and the order is checked as a chain.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget()->objectName(), next);
    }
}

// Makes the database refuse the insert and checks that the error is shown, the typed reps survive
// and the controls can be used again for another try.
TEST_F(SessionScreenTest, AFailedLogShowsTheErrorAndGivesTheControlsBack) {
    createProfile();
    const QString bench = insertExercise();
    const QString session = startSession();
    await(actions().addExercise(session, bench));
    SessionScreen* screen = open(session);
    ExerciseBlock* b = block(screen);
    ASSERT_TRUE(b);
    // The disk refuses every new set.
    TvlDatabase* d = &db();
    // The trigger aborts inserts into set_logs only, so the page can still read and everything
    // prepared above stays. Being TEMP, it belongs to the database connection and is not kept in
    // the file.
    await(d->run([](Connection& c) {
        c.customStatement(QStringLiteral("CREATE TEMP TRIGGER refuse_sets BEFORE INSERT ON set_logs "
                                         "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    }));

    logWithEnter(b, QStringLiteral("100"), QStringLiteral("5"));
    EXPECT_TRUE(snackShows(QStringLiteral("disk is full")));
    auto* log = byName<TvlButton>(b, QStringLiteral("exerciseLog"));
    // The controls are locked while a set is being written; a failure has to unlock them just as a
    // success does.
    EXPECT_TRUE(waitUntil([&] { return log->isEnabled() && field(b, "setRepsField")->isEnabled(); }));
    EXPECT_EQ(field(b, "setRepsField")->text(), QStringLiteral("5"));
    EXPECT_TRUE(scope().read(restTimerProvider).idle()) << "a set that was not logged starts no rest";
}

TEST_F(SessionScreenTest, LeavingThePickerWithoutAChoiceAddsNothing) {
    createProfile();
    const QString session = startSession();
    SessionScreen* screen = open(session);
    click(byName<ExtendedFab>(screen, QStringLiteral("sessionAddExercise")));
    // The request is counted before its answer is delivered, so this only proves that the picker
    // was asked.
    ASSERT_TRUE(waitUntil([&] { return picker_->asked() == 1; }));
    // The picker answers through a zero timer; processing events lets the empty answer reach the
    // page before the check that nothing was added.
    QCoreApplication::processEvents();
    EXPECT_TRUE(detailOf(session)->exercises.isEmpty());
    EXPECT_TRUE(byName(screen, QStringLiteral("sessionEmpty"))->isVisible());
}

// Runs two renames on the same page: a name with spaces around it, which is trimmed, and an empty
// one, which brings back the default title.
TEST_F(SessionScreenTest, RenamingSetsTheTitleAndAnEmptyNameShowsWorkoutAgain) {
    createProfile();
    const QString session = startSession();
    SessionScreen* screen = open(session);
    auto* title = byName<TvlButton>(screen, QStringLiteral("sessionTitle"));

    const struct {
        QString typed;
        QString shown;
    } cases[] = {{QStringLiteral("  Leg day "), QStringLiteral("Leg day")}, {QString(), QStringLiteral("Workout")}};
    for (const auto& c : cases) {
        click(title);
        QWidget* dialog = waitFor(QStringLiteral("renameSessionDialog"));
        ASSERT_TRUE(dialog);
        auto* edit = byName<QLineEdit>(dialog, QStringLiteral("renameSessionField"));
        EXPECT_EQ(QApplication::focusWidget(), edit);
        typeText(edit, c.typed);
        // Enter in the field confirms the dialog, without a click on a button.
        pressKey(edit, Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return title->text() == c.shown; })) << c.shown.toStdString();
    }

    // Escape closes the dialog without writing.
    click(title);
    QWidget* dialog = waitFor(QStringLiteral("renameSessionDialog"));
    ASSERT_TRUE(dialog);
    typeText(byName<QLineEdit>(dialog, QStringLiteral("renameSessionField")), QStringLiteral("Push"));
    pressKey(byName<QLineEdit>(dialog, QStringLiteral("renameSessionField")), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return OverlayHost::of(window_.get()).modalLayers().isEmpty(); }));
    // Lets pending events run, so that a write wrongly started by Escape has a chance to show up
    // in the checks below.
    QCoreApplication::processEvents();
    // The empty name from the loop above is stored as no name at all, and the discarded "Push" did
    // not replace it.
    EXPECT_EQ(detailOf(session)->session.name, std::nullopt);
    EXPECT_EQ(title->text(), QStringLiteral("Workout"));
}

TEST_F(SessionScreenTest, FinishingAfterMoreThanThreeHoursAsksForTheDurationFirst) {
    createProfile();
    const QString session = startSession();
    SessionScreen* screen = open(session);
    auto* finish = byName<TvlButton>(screen, QStringLiteral("sessionFinish"));

    // One second past the limit is enough to bring up the question. The test moves the
    // application's clock, so nothing waits for real time.
    app_.clock().advance(3h + 1s);
    click(finish);
    QWidget* dialog = waitFor(QStringLiteral("durationCheckDialog"));
    ASSERT_TRUE(dialog);
    auto* time = byName<QLineEdit>(dialog, QStringLiteral("durationCheckField"));
    // The field starts with the measured duration, so accepting it needs no typing.
    EXPECT_EQ(time->text(), QStringLiteral("3:00:01"));
    // After a colon the minutes stop at 59, so 1:75 is refused and not read as 2 h 15 min; the Use
    // button stays disabled with it.
    typeText(time, QStringLiteral("1:75"));
    EXPECT_EQ(byName<QLabel>(dialog, QStringLiteral("durationCheckReading"))->text(),
              QStringLiteral("Could not read that. Try 1:15:00, or 75 for minutes."));
    EXPECT_FALSE(byName<TvlButton>(dialog, QStringLiteral("durationCheckUse"))->isEnabled());
    click(byName<TvlButton>(dialog, QStringLiteral("durationCheckCancel")));
    ASSERT_TRUE(waitUntil([&] { return OverlayHost::of(window_.get()).modalLayers().isEmpty(); }));
    EXPECT_FALSE(detailOf(session)->session.endedAt.has_value()) << "cancelling leaves the workout open";
    EXPECT_EQ(stack_->top(), screen);

    // The workout is still open after Cancel, so Finish asks again.
    click(finish);
    dialog = waitFor(QStringLiteral("durationCheckDialog"));
    ASSERT_TRUE(dialog);
    // A bare number is read as minutes: 75 becomes 1 h 15 min, stored as 4500 seconds.
    typeText(byName<QLineEdit>(dialog, QStringLiteral("durationCheckField")), QStringLiteral("75"));
    EXPECT_EQ(byName<QLabel>(dialog, QStringLiteral("durationCheckReading"))->text(), QStringLiteral("= 1 h 15 min"));
    click(byName<TvlButton>(dialog, QStringLiteral("durationCheckUse")));
    ASSERT_TRUE(waitFor<SessionSummaryScreen>(QStringLiteral("sessionSummaryScreen")));
    EXPECT_EQ(detailOf(session)->session.durationSecondsAdjusted, 75 * 60);
}

// The other side of the limit: at exactly 3 hours there is no question, the summary comes at once
// and no adjusted duration is stored.
TEST_F(SessionScreenTest, FinishingAtExactlyThreeHoursAsksNothing) {
    createProfile();
    const QString session = startSession();
    SessionScreen* screen = open(session);
    app_.clock().advance(3h);
    click(byName<TvlButton>(screen, QStringLiteral("sessionFinish")));
    ASSERT_TRUE(waitFor<SessionSummaryScreen>(QStringLiteral("sessionSummaryScreen")));
    EXPECT_EQ(detailOf(session)->session.durationSecondsAdjusted, std::nullopt);
}

TEST_F(SessionScreenTest, DiscardingAsksAndKeepsEverythingUnlessConfirmed) {
    createProfile();
    const QString bench = insertExercise();
    const QString session = startSession();
    const QString entry = await(actions().addExercise(session, bench)).uuid;
    await(actions().logSet(entry, SetKindChoice::working, 50.0, 5));
    SessionScreen* screen = open(session);

    // The refusal comes first because it has to leave the same session and page in place for the
    // confirmed round.
    for (bool confirm : {false, true}) {
        // The answer is set before the click, since the confirmation is answered by the test
        // service and not by a dialog on the screen.
        app_.services().answerConfirmation(confirm);
        click(byName<IconButton>(screen, QStringLiteral("sessionOptions")));
        click(waitFor<ListTile>(QStringLiteral("sessionOptionDiscard")));
        if (!confirm) {
            // Without this wait the checks below could pass simply because the question had not
            // been asked yet.
            ASSERT_TRUE(waitUntil([&] { return app_.services().confirmations().size() == 1; }));
            QCoreApplication::processEvents();
            EXPECT_TRUE(detailOf(session).has_value());
            EXPECT_EQ(setsOf(entry).size(), 1);
            EXPECT_EQ(stack_->top(), screen);
        }
    }
    EXPECT_EQ(app_.services().confirmations().back().title, QStringLiteral("Discard this workout?"));
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 0; })) << "back to the page that opened the session";
    // The confirmed round removes the session row and its sets, not just the page.
    EXPECT_EQ(detailOf(session), std::nullopt);
    EXPECT_TRUE(setsOf(entry).isEmpty());
}

// Shows that an open session lives in the database and not in memory: a second scope finds it as
// the active session and displays both sets.
TEST_F(SessionScreenTest, AnOpenSessionIsShownAgainWithItsSetsByANewScope) {
    createProfile();
    const QString bench = insertExercise();
    const QString session = startSession();
    const QString entry = await(actions().addExercise(session, bench)).uuid;
    await(actions().logSet(entry, SetKindChoice::working, 80.0, 5));
    await(actions().logSet(entry, SetKindChoice::working, 80.0, 4));

    // A second start of the program over the same file: a fresh scope, the same database.
    ProviderScope restarted;
    // Only the database and the clock are carried over; the other providers are built anew, as
    // they would be after a restart.
    restarted.override(databaseProvider.overrideWithValue(scope().read(databaseProvider)));
    restarted.override(clockProvider.overrideWithValue(scope().read(clockProvider)));
    // The active session is loaded asynchronously, so the provider may have no data at first; it
    // may also have data that says no session is open. Both are ruled out before the value is
    // used.
    ASSERT_TRUE(waitUntil([&] {
        const auto& open = restarted.read(activeSessionProvider);
        return open.hasData() && open.value() && open.value()->uuid == session;
    }));
    auto* layout = new QVBoxLayout(window_.get());
    // The page stands directly in the window here, without a page stack, because nothing is pushed
    // or popped.
    auto* screen = new SessionScreen(restarted, session, window_.get());
    layout->addWidget(screen);
    ASSERT_TRUE(showWindow(900, 1000));
    ExerciseBlock* b = block(screen);
    ASSERT_TRUE(b);
    EXPECT_EQ(byName<QLabel>(setRow(b, 1), QStringLiteral("setValues"))->text(),
              QStringLiteral("80 kg \u00d7 5 reps"));
    EXPECT_EQ(byName<QLabel>(setRow(b, 2), QStringLiteral("setValues"))->text(),
              QStringLiteral("80 kg \u00d7 4 reps"));
    // The page uses the local scope, which is destroyed when this test body ends, before TearDown
    // runs. The window therefore has to be destroyed here.
    window_.reset();
}

TEST_F(SessionScreenTest, UsCustomaryLoadsAreTypedInPoundsAndStoredInKilograms) {
    createProfile(UnitSystemValue::usCustomary);
    const QString bench = insertExercise();
    const QString session = startSession();
    const QString entry = await(actions().addExercise(session, bench)).uuid;
    SessionScreen* screen = open(session);
    ExerciseBlock* b = block(screen);
    ASSERT_TRUE(b);
    // An empty weight is refused as in metric, but the message has to name the profile's unit.
    logWithEnter(b, QString(), QStringLiteral("5"));
    EXPECT_TRUE(snackShows(QStringLiteral("Enter the weight in lb, or 0 for bodyweight.")));
    logWithEnter(b, QStringLiteral("135"), QStringLiteral("5"));
    ASSERT_TRUE(setCountIs(entry, 1));
    // 135 lb is stored as about 61.235 kg; the column holds kilograms whatever the profile shows.
    EXPECT_DOUBLE_EQ(*setsOf(entry).at(0).loadKg, 135 * 0.45359237);
}

// Takes an effort of 5 km in 27:30 through the cardio page: the clock runs, is paused and is saved
// as one set, and in between the page refuses to be left.
TEST_F(SessionScreenTest, CardioModeSavesOneTimedSetAndRefusesToLeaveWithTimeOnTheClock) {
    createProfile();
    const QString exercise = insertExercise(timedDistance(QStringLiteral("Running")));
    const QString session = startSession();
    const QString entry = await(actions().addExercise(session, exercise)).uuid;
    SessionScreen* screen = open(session);
    ExerciseBlock* b = block(screen);
    ASSERT_TRUE(b);

    // The logger of a time-and-distance exercise needs one of them.
    click(byName<TvlButton>(b, QStringLiteral("exerciseLog")));
    EXPECT_TRUE(snackShows(QStringLiteral("Enter a time, a distance, or both.")));

    click(byName<IconButton>(b, QStringLiteral("exerciseCardio")));
    auto* cardio = waitFor<CardioModeScreen>(QStringLiteral("cardioModeScreen"));
    ASSERT_TRUE(cardio);
    auto* save = byName<TvlButton>(cardio, QStringLiteral("cardioSave"));
    auto* toggle = byName<TvlButton>(cardio, QStringLiteral("cardioToggle"));
    // With neither time nor distance there is nothing to save yet.
    EXPECT_FALSE(save->isEnabled());
    typeText(byName<QLineEdit>(cardio, QStringLiteral("cardioDistance")), QStringLiteral("5"));
    click(toggle);
    EXPECT_EQ(toggle->text(), QStringLiteral("Pause"));
    EXPECT_FALSE(save->isEnabled()) << "not while the clock runs";
    // Each tick adds one second: 27 times 60 plus 30 is 1650. Over 5 km that makes 330 seconds per
    // km, the pace of 5:30 expected below.
    for (int i = 0; i < 27 * 60 + 30; ++i) cardio->tick();
    ASSERT_TRUE(waitUntil([&] { return byName<QLabel>(cardio, QStringLiteral("cardioPace"))->text() == QStringLiteral("5:30 per km"); }));
    EXPECT_EQ(byName<QLabel>(cardio, QStringLiteral("cardioClock"))->text(), QStringLiteral("27:30"));

    // There are two reasons to refuse, checked in turn: first the running clock, then, after the
    // pause, the time that has not been saved.
    EXPECT_FALSE(cardio->tryLeave());
    EXPECT_TRUE(snackShows(QStringLiteral("The clock is still running. Pause it first.")));
    click(toggle);
    EXPECT_FALSE(cardio->tryLeave());
    EXPECT_TRUE(snackShows(QStringLiteral("Save this effort or reset it before leaving.")));
    EXPECT_EQ(stack_->top(), cardio);

    // Saving is possible now that the clock is paused with time on it.
    click(save);
    ASSERT_TRUE(setCountIs(entry, 1));
    const SetLog set = setsOf(entry).at(0);
    EXPECT_EQ(set.setKind, SetKind::working);
    EXPECT_EQ(set.durationSeconds, 1650);
    // The distance is typed in kilometres and stored in metres. Load and reps stay empty and are
    // not stored as 0.
    EXPECT_EQ(set.distanceMetres, 5000.0);
    EXPECT_EQ(set.loadKg, std::nullopt);
    EXPECT_EQ(set.reps, std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return stack_->top() == screen; })) << "saving closes the page";
    EXPECT_TRUE(scope().read(restTimerProvider).idle()) << "a saved effort starts no rest";
}

// Covers two edits of one stored set: a distance that cannot be read keeps the dialog open with a
// message, and clearing both fields is accepted.
TEST_F(SessionScreenTest, EditingASetKeepsADistanceThatDoesNotReadAndMayClearBothTimeAndDistance) {
    createProfile();
    const QString exercise = insertExercise(timedDistance(QStringLiteral("Rowing")));
    const QString session = startSession();
    const QString entry = await(actions().addExercise(session, exercise)).uuid;
    // The two empty values are load and reps; 1200 seconds and 5000 metres appear in the dialog as
    // 20:00 and 5.
    await(actions().logSet(entry, SetKindChoice::working, std::nullopt, std::nullopt, 1200, 5000.0));
    SessionScreen* screen = open(session);
    ExerciseBlock* b = block(screen);
    ASSERT_TRUE(b);

    // Looks up the row anew at each call, because the rows may have been replaced since the last
    // one.
    auto openEdit = [&] {
        click(byName<QLabel>(setRow(b, 1), QStringLiteral("setValues")));
        return waitFor(QStringLiteral("editSetDialog"));
    };
    QWidget* dialog = openEdit();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(byName<QLineEdit>(dialog, QStringLiteral("setDistanceField"))->text(), QStringLiteral("5"));
    EXPECT_EQ(byName<QLineEdit>(dialog, QStringLiteral("setTimeField"))->text(), QStringLiteral("20:00"));
    byName<QLineEdit>(dialog, QStringLiteral("setDistanceField"))->clear();
    // A lone decimal point is not empty but holds no number, so it must be reported and not taken
    // as a cleared distance.
    typeText(byName<QLineEdit>(dialog, QStringLiteral("setDistanceField")), QStringLiteral("."));
    click(byName<TvlButton>(dialog, QStringLiteral("editSetSave")));
    auto* problem = byName<QLabel>(dialog, QStringLiteral("editSetProblem"));
    EXPECT_TRUE(waitUntil([&] { return problem->isVisible(); }));
    EXPECT_EQ(problem->text(), QStringLiteral("Could not read that distance. Try 5, or 2.5."));
    // Typing again clears the message; Cancel writes nothing, so the distance is still there.
    typeText(byName<QLineEdit>(dialog, QStringLiteral("setDistanceField")), QStringLiteral("5"));
    EXPECT_FALSE(problem->isVisible());
    click(byName<TvlButton>(dialog, QStringLiteral("editSetCancel")));
    EXPECT_EQ(setsOf(entry).at(0).distanceMetres, 5000.0);

    // Unlike a new set, an edit may leave neither a time nor a distance.
    ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));
    dialog = openEdit();
    ASSERT_TRUE(dialog);
    byName<QLineEdit>(dialog, QStringLiteral("setDistanceField"))->clear();
    byName<QLineEdit>(dialog, QStringLiteral("setTimeField"))->clear();
    click(byName<TvlButton>(dialog, QStringLiteral("editSetSave")));
    // The cleared distance has to be stored as no value and not as 0; the time is checked the same
    // way below.
    ASSERT_TRUE(waitUntil([&] { return !setsOf(entry).at(0).distanceMetres.has_value(); }));
    EXPECT_FALSE(setsOf(entry).at(0).durationSeconds.has_value());
}

// Finishing writes to a session row that already holds an effort rating and notes. Both have to
// survive, and Done has to lead back to the base page.
TEST_F(SessionScreenTest, FinishingKeepsWhatWasWrittenAboutTheSessionAndDoneGoesBackToTheStart) {
    createProfile();
    const QString bench = insertExercise();
    const QString session = startSession();
    const QString entry = await(actions().addExercise(session, bench)).uuid;
    await(actions().logSet(entry, SetKindChoice::working, 80.0, 5));
    TvlDatabase* d = &db();
    await(d->run([d, session](Connection& c) {
        // The companion sets just these two columns, written directly to the table so that they
        // are there before the page opens.
        WorkoutSessionsCompanion extra;
        extra.sessionRpe = 7.5;
        extra.notes = QStringLiteral("Shoulder felt fine");
        c.update(d->workoutSessions(), d->workoutSessions().uuid.equals(session), extra);
    }));
    SessionScreen* screen = open(session);
    click(byName<TvlButton>(screen, QStringLiteral("sessionFinish")));
    auto* summary = waitFor<SessionSummaryScreen>(QStringLiteral("sessionSummaryScreen"));
    ASSERT_TRUE(summary);
    const std::optional<SessionDetail> stored = detailOf(session);
    ASSERT_TRUE(stored && stored->session.endedAt);
    EXPECT_EQ(stored->session.sessionRpe, 7.5);
    EXPECT_EQ(stored->session.notes, QStringLiteral("Shoulder felt fine"));

    // After finishing: no back arrow, "Workout complete", the first records, and Done.
    EXPECT_EQ(summary->appBar()->backButton(), nullptr);
    EXPECT_EQ(summary->appBar()->title(), QStringLiteral("Workout complete"));
    // The records appear after the summary itself, so their heading has to be awaited.
    ASSERT_TRUE(waitUntil([&] { return summary->findChild<QLabel*>(QStringLiteral("summaryRecordsHeading")) != nullptr; }));
    EXPECT_EQ(byName<QLabel>(summary, QStringLiteral("summaryRecordsHeading"))->text(), QStringLiteral("First time logged"));
    // The name comes from the default ExerciseSpec that insertExercise() uses when it is given
    // none.
    EXPECT_TRUE(byName<QLabel>(summary, QStringLiteral("summaryFirstRecords"))->text().startsWith(QStringLiteral("Bench press logged")));
    click(byName<TvlButton>(summary, QStringLiteral("summaryDone")));
    // The depth falls to 0 in one step, because the summary had replaced the session page instead
    // of lying on top of it.
    EXPECT_TRUE(waitUntil([&] { return stack_->depth() == 0; }));
}

// Pictures of the session page with logged sets and the rest timer running, in both themes and two window sizes,
// written below the build directory for a person to look at.
TEST_F(SessionScreenTest, Screenshots) {
    createProfile();
    const QString bench = insertExercise();
    // The long name makes the pictures show how a block's heading behaves in the narrow window.
    const QString curl = insertExercise({QStringLiteral("Incline dumbbell curl with a long name that has to wrap"),
                                         Mechanics::isolation, ExerciseKind::resistance, {}});
    const QString session = startSession();
    const QString first = await(actions().addExercise(session, bench)).uuid;
    await(actions().addExercise(session, curl));
    // The tags are part of the name and have to appear as typed; a title that took them for rich
    // text would show a bold word instead.
    await(actions().rename(session, QStringLiteral("Push <b>day</b>")));
    await(actions().logSet(first, SetKindChoice::warmUp, 60.0, 10));
    await(actions().logSet(first, SetKindChoice::working, 100.0, 5));
    await(actions().logSet(first, SetKindChoice::working, 100.0, 5));
    app_.clock().advance(23min + 12s);
    const QString dir = test::screenshotDir(QStringLiteral("training"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const struct {
        int width, height;
    } sizes[] = {{1440, 900}, {500, 800}};
    // Two themes times two sizes give four pictures of the same session.
    for (bool dark : {true, false}) {
        for (const auto& size : sizes) {
            // The theme is set before the window is built, so every widget is created under it.
            applyTheme(dark);
            // Replacing the window destroys the page and layout of the round before, which leaves
            // open() a window without a layout.
            window_ = std::make_unique<QWidget>();
            SessionScreen* screen = open(session, size.width, size.height);
            scope().notifier(restTimerProvider).start(180s);
            // Ticking by hand makes the picture repeatable: 180 seconds less 47 is 133, shown as
            // 2:13.
            for (int i = 0; i < 47; ++i) scope().notifier(restTimerProvider).tick();
            ASSERT_TRUE(waitUntil([&] { return byName<QLabel>(screen, QStringLiteral("restTimerText"))->text() == QStringLiteral("2:13"); }));
            // Both exercises have to be there before the picture is taken, or it could show a page
            // that is only half filled.
            ASSERT_TRUE(waitUntil([&] { return screen->findChildren<ExerciseBlock*>().size() == 2; }));
            EXPECT_EQ(byName<TvlButton>(screen, QStringLiteral("sessionTitle"))->text(), QStringLiteral("Push <b>day</b>"));
            // Lets outstanding layout and paint events run before the window is captured.
            QCoreApplication::processEvents();
            // Size and theme are part of the name, as in session_1440x900_dark.png, so the four
            // pictures do not overwrite each other.
            const QString file = QStringLiteral("%1/session_%2x%3_%4.png")
                                     .arg(dir)
                                     .arg(size.width)
                                     .arg(size.height)
                                     .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
            test::saveCheckedScreenshot(*window_, file);
        }
    }
}

}  // namespace
}  // namespace tvl::test
