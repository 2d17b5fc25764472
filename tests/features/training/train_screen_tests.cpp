/*
 * Drives the Train page in a window: a test seeds plans and sessions through the repositories and
 * SessionActions, opens the page, clicks widgets found by object name, then checks the shown text,
 * the page stack and the stored sessions. Widgets follow the data with some delay, so changes are
 * awaited with waitUntil instead of being read at once. Time passes by advancing the app's clock,
 * not by waiting. A primary profile has to exist before a session can start. The last test writes
 * pictures.
 */
#include "features/training/session/exercise_block.h"
#include "features/training/session/session_screen.h"
#include "features/training/session/session_summary_screen.h"
#include "features/training/session/workout_photos.h"
#include "features/training/workout_rows.h"
#include "features/training/train/start_workout_flow.h"
#include "features/training/train/train_routes.h"
#include "features/training/train/train_screen.h"
#include "features/training/train/workout_history.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "state/profile/profile_providers.h"
#include "state/training/plan_providers.h"
#include "state/training/training_providers.h"
#include "state/training/workout_controller.h"
#include "support/app_fixture.h"
#include "support/screen_check.h"
#include "support/test_folders.h"
#include "support/widget_fixture.h"
#include "training_tables.g.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

namespace tvl::test {
namespace {

using namespace std::chrono_literals;

// The planned sets all get 5 to 8 reps; only the kind varies, because the start sheet counts
// working sets apart from warm-ups.
PrescriptionRecord prescribed(SetKind kind) {
    PrescriptionRecord r;
    r.kind = kind;
    r.repsMin = 5;
    r.repsMax = 8;
    return r;
}

// Joins the window of WindowTest with an AppScope that supplies the database, the clock and the
// answers to dialogs. The accessors look things up in the scope at each call and keep nothing
// themselves.
class TrainScreenTest : public WindowTest {
protected:
    void TearDown() override {
        // The widgets were built with app_'s scope, and app_, a member of this class, is destroyed
        // before anything the base class holds. Dropping the window here ends the widgets while
        // the scope still exists.
        window_.reset();
        WindowTest::TearDown();
    }

    ProviderScope& scope() { return app_.scope(); }
    TvlDatabase& db() { return app_.db(); }
    SessionActions& actions() { return *scope().read(sessionActionsProvider); }
    PlanRepository& plans() { return *scope().read(planRepositoryProvider); }
    WorkoutRepository& workouts() { return *scope().read(workoutRepositoryProvider); }

    QString createProfile() { return createPrimaryProfile(scope()); }
    QString insertExercise(const QString& name) {
        ExerciseSpec spec;
        spec.name = name;
        return insertExerciseRow(db(), spec);
    }
    void target(const QString& exercise, const QString& muscle, const QString& region, MuscleRole role) {
        insertMuscleTarget(db(), exercise, muscle, region, role);
    }

    // Adds the exercise to the day first, since the sets are stored under the uuid that this
    // returns. That uuid names the planned entry, not the exercise; a session started from the day
    // refers back to it.
    QString planExercise(const QString& day, const QString& exercise, const QList<PrescriptionRecord>& sets) {
        const QString uuid = await(plans().addExercise(day, exercise));
        await(plans().replaceSets(sets, uuid));
        return uuid;
    }

    // A finished session named `name` (none for no name), started `startedAgo` before now and lasting `length`.
    QString finishedSession(std::optional<QString> name, std::chrono::milliseconds length,
                            std::optional<std::chrono::milliseconds> adjusted = std::nullopt) {
        // The result is dereferenced at once, so callers create the primary profile first.
        const WorkoutSession s = *await(actions().start());
        if (name) await(actions().rename(s.uuid, *name));
        // Moving the clock between start and finish gives the session its length. The extra minute
        // after finish makes the next session start later than this one ended, so newest-first
        // order has no ties.
        app_.clock().advance(length);
        await(actions().finish(s.uuid, adjusted));
        app_.clock().advance(1min);
        return s.uuid;
    }

    TrainDestination* open(int width = 900, int height = 900) {
        // A QWidget takes one layout, so a second call needs a fresh window_, as the screenshot
        // loop provides.
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        destination_ = new TrainDestination(scope(), window_.get());
        layout->addWidget(destination_);
        // Many checks rely on isVisible(), which is false for children of a hidden window, so the
        // test stops here instead of failing later for no clear reason.
        if (!showWindow(width, height, true)) throw WidgetProblem(QStringLiteral("The window was never shown"));
        return destination_;
    }
    TrainScreen* home() { return destination_->home(); }
    PageStack* pages() { return destination_->pages(); }

    // Waits for a visible widget of that name and skips hidden ones, such as a sheet that is
    // already closed. If several are visible the last one found wins. On a timeout it records a
    // failure and returns null, so callers assert the pointer before using it.
    template <class W = QWidget>
    W* waitFor(const QString& name) {
        W* found = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            for (W* w : window_->findChildren<W*>(name)) {
                if (w->isVisible()) found = w;
            }
            return found != nullptr;
        })) << name.toStdString();
        return found;
    }
    // The page on top of the Train page's stack once it is of type W.
    template <class W>
    W* topPage() {
        W* page = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            // The cast gives null while a page of another type is on top, and page is set anew on
            // each poll, so no earlier page is returned. After a timeout the result is null.
            page = qobject_cast<W*>(pages()->top());
            return page != nullptr;
        })) << W::staticMetaObject.className();
        return page;
    }
    // Reads the table itself and not what the page shows, so it proves what was written. Open and
    // finished sessions both appear, and no order is asked for.
    QList<WorkoutSession> sessions() {
        TvlDatabase* d = &db();
        return await(d->run([d](Connection& c) { return c.select(d->workoutSessions()).get(); }));
    }
    // Joins the texts of all labels in the bar, so callers look for a part of the result. No bar
    // or a hidden one gives an empty string.
    QString snackText() {
        QWidget* bar = OverlayHost::of(window_.get()).currentSnackBar();
        if (!bar || !bar->isVisible()) return QString();
        QStringList texts;
        for (QLabel* label : bar->findChildren<QLabel*>()) texts << label->text();
        return texts.join(QLatin1Char(' '));
    }

    AppScope app_;
    // Owned by window_ through its parent, so it is valid only after open() and until window_ is
    // reset or replaced.
    TrainDestination* destination_ = nullptr;
};

TEST_F(TrainScreenTest, WithoutPlansStartOpensAnEmptySessionAtOnceAndTheResumeCardTakesItsPlace) {
    createProfile();
    open();
    EXPECT_TRUE(waitUntil([&] {
        return byName<QLabel>(home(), QStringLiteral("trainStartText"))->text() ==
               QStringLiteral("An empty session you add exercises to as you go. The clock starts when you do.");
    }));
    EXPECT_FALSE(byName(home(), QStringLiteral("trainResumeCard"))->isVisible());
    click(byName<TvlButton>(home(), QStringLiteral("trainStart")));
    SessionScreen* session = topPage<SessionScreen>();
    ASSERT_TRUE(session);
    EXPECT_TRUE(window_->findChildren<QWidget*>(QStringLiteral("startSheet")).isEmpty()) << "no sheet without plans";
    ASSERT_EQ(sessions().size(), 1);
    EXPECT_FALSE(sessions().front().name.has_value()) << "an empty session has no name";

    // Leaving the page does not end the session; it stays open, which is what brings up the resume
    // card.
    pages()->pop();
    // 61 s is one full minute and a second, and the text counts whole minutes.
    app_.clock().advance(61s);
    EXPECT_TRUE(waitUntil([&] { return byName(home(), QStringLiteral("trainResumeCard"))->isVisible(); }));
    EXPECT_FALSE(byName(home(), QStringLiteral("trainStartCard"))->isVisible());
    // The elapsed text is worked out when the page rebuilds; a new history value rebuilds it.
    await(actions().rename(sessions().front().uuid, QStringLiteral("Push")));
    EXPECT_TRUE(waitUntil([&] {
        return byName<QLabel>(home(), QStringLiteral("trainResumeAgo"))->text() == QStringLiteral("Started 1 minute ago.");
    }));
    click(byName<TvlButton>(home(), QStringLiteral("trainResume")));
    SessionScreen* resumed = topPage<SessionScreen>();
    ASSERT_TRUE(resumed);
    EXPECT_EQ(resumed->sessionUuid(), sessions().front().uuid);
}

TEST_F(TrainScreenTest, TheStartSheetStartsTheChosenPlanDayWithItsExercises) {
    createProfile();
    const QString bench = insertExercise(QStringLiteral("Bench press"));
    const QString squat = insertExercise(QStringLiteral("Squat"));
    const QString deadlift = insertExercise(QStringLiteral("Deadlift"));
    const QString plan = await(plans().createPlan(QStringLiteral("Upper lower")));
    const QString upper = await(plans().addDay(QStringLiteral("Upper"), plan));
    const QString rest = await(plans().addDay(QStringLiteral("Rest"), plan, true));
    const QString lower = await(plans().addDay(QStringLiteral("Lower"), plan));
    // The warm-up is left out of the count, so these three sets read as 2 working sets. Lower gets
    // one working set on each of two exercises, which also makes 2 but with 2 exercises.
    planExercise(upper, bench, {prescribed(SetKind::warmUp), prescribed(SetKind::working), prescribed(SetKind::working)});
    const QString plannedSquat = planExercise(lower, squat, {prescribed(SetKind::working)});
    const QString plannedDeadlift = planExercise(lower, deadlift, {prescribed(SetKind::working)});
    await(plans().createPlan(QStringLiteral("Empty plan")));
    open();
    // Start opens a sheet or an empty session depending on whether there are plans, so the page
    // has to know both plans before the click. Neither was set active, hence 0 active.
    ASSERT_TRUE(waitUntil([&] {
        return byName<QLabel>(home(), QStringLiteral("trainPlansCardSubtitle"))->text() == QStringLiteral("2 plans, 0 active");
    }));

    click(byName<TvlButton>(home(), QStringLiteral("trainStart")));
    QWidget* sheet = waitFor(QStringLiteral("startSheet"));
    ASSERT_TRUE(sheet);
    // The sheet can be visible before its days are loaded. Each tile is named after its day's
    // uuid, so waiting for one day's tile is enough to know its plan has arrived.
    ASSERT_TRUE(waitUntil([&] { return sheet->findChild<ListTile*>(QStringLiteral("startDay_") + lower) != nullptr; }));
    EXPECT_EQ(byName<ListTile>(sheet, QStringLiteral("startDay_") + upper)->subtitle(),
              QStringLiteral("1 exercise \u00b7 2 working sets"));
    EXPECT_EQ(byName<ListTile>(sheet, QStringLiteral("startDay_") + lower)->subtitle(),
              QStringLiteral("2 exercises \u00b7 2 working sets"));
    EXPECT_EQ(sheet->findChild<ListTile*>(QStringLiteral("startDay_") + rest), nullptr) << "rest days are never offered";
    // The line is looked up by its text among the visible labels, because a plan without days has
    // no day tile to look for.
    EXPECT_TRUE(waitUntil([&] {
        for (QLabel* label : sheet->findChildren<QLabel*>()) {
            if (label->isVisible() && label->text() == QStringLiteral("No training days on this plan yet.")) return true;
        }
        return false;
    })) << "the plan without days says so";

    click(byName<ListTile>(sheet, QStringLiteral("startDay_") + lower));
    SessionScreen* screen = topPage<SessionScreen>();
    ASSERT_TRUE(screen);
    const QList<WorkoutSession> started = sessions();
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.front().name, QStringLiteral("Lower"));
    EXPECT_EQ(started.front().planUuid, plan);
    EXPECT_EQ(started.front().dayUuid, lower);
    // Read back from the repository to show that the planned exercises were carried into the
    // session in plan order, each linked to its planned entry.
    const std::optional<SessionDetail> detail = await(workouts().session(started.front().uuid));
    ASSERT_TRUE(detail);
    ASSERT_EQ(detail->exercises.size(), 2);
    EXPECT_EQ(detail->exercises[0].exercise.name, QStringLiteral("Squat"));
    EXPECT_EQ(detail->exercises[0].exerciseSession.workoutExerciseUuid, plannedSquat);
    EXPECT_EQ(detail->exercises[1].exerciseSession.workoutExerciseUuid, plannedDeadlift);
    EXPECT_TRUE(waitUntil([&] { return screen->findChildren<ExerciseBlock*>().size() == 2; }));

    // While it is open, starting another day opens the same session, unchanged.
    startPlanDay(screen, scope(), QStringLiteral("Upper"), upper, plan);
    // Depth counts the pages above home: the first session screen is 1, and the one opened from it
    // lies on top as 2. Upper was asked for, but the open Lower session is what it shows.
    EXPECT_TRUE(waitUntil([&] { return pages()->depth() == 2; }));
    EXPECT_EQ(qobject_cast<SessionScreen*>(pages()->top())->sessionUuid(), started.front().uuid);
    EXPECT_EQ(sessions().size(), 1);
}

TEST_F(TrainScreenTest, APlanCardStartsItsOnlyTrainingDayAtOnceAndOffersSeveralInAPicker) {
    createProfile();
    const QString bench = insertExercise(QStringLiteral("Bench press"));
    const QString plan = await(plans().createPlan(QStringLiteral("Full body")));
    await(plans().addDay(QStringLiteral("Rest"), plan, true));
    const QString only = await(plans().addDay(QStringLiteral("Full body A"), plan));
    await(plans().addDay(QStringLiteral("Rest again"), plan, true));
    planExercise(only, bench, {prescribed(SetKind::working)});
    open();
    // The picker is called directly here, so the plan's days must be loaded beforehand. Of the
    // three days two are rest days, which leaves one to start.
    ASSERT_TRUE(waitUntil([&] {
        const auto& detail = scope().read(planDetailProvider(plan));
        return detail.hasData() && detail.value() && detail.value()->days.size() == 3;
    }));
    showPlanDayPicker(home(), scope(), QStringLiteral("Full body"), plan);
    ASSERT_TRUE(topPage<SessionScreen>());
    EXPECT_TRUE(window_->findChildren<QWidget*>(QStringLiteral("dayPicker")).isEmpty()) << "one day needs no picker";
    EXPECT_EQ(sessions().front().name, QStringLiteral("Full body A"));
    // An open session would be opened again by the next start, so it has to go before the second
    // day can be started.
    await(actions().discard(sessions().front().uuid));
    pages()->pop();

    const QString second = await(plans().addDay(QStringLiteral("Full body B"), plan));
    // Until the provider has the fourth day, the plan still seems to have a single training day
    // and would start that one without a picker.
    ASSERT_TRUE(waitUntil([&] {
        const auto& detail = scope().read(planDetailProvider(plan));
        return detail.hasData() && detail.value() && detail.value()->days.size() == 4;
    }));
    showPlanDayPicker(home(), scope(), QStringLiteral("Full body"), plan);
    QWidget* picker = waitFor(QStringLiteral("dayPicker"));
    ASSERT_TRUE(picker);
    click(byName<ListTile>(picker, QStringLiteral("startDay_") + second));
    ASSERT_TRUE(topPage<SessionScreen>());
    EXPECT_EQ(sessions().front().name, QStringLiteral("Full body B"));
}

TEST_F(TrainScreenTest, HistoryListsFinishedWorkoutsNewestFirstAndOpensTheirSummary) {
    createProfile();
    const QString first = finishedSession(QStringLiteral("Push"), 50min);
    // This session runs for three hours but is finished with a corrected length of 45 minutes. It
    // is the later of the two and so belongs in row 0.
    const QString second = finishedSession(std::nullopt, 3h, 45min);
    open();
    auto* list = byName<WorkoutHistoryList>(home(), QStringLiteral("trainHistory"));
    ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->model()->rowCount() == 2; }));
    EXPECT_FALSE(byName(home(), QStringLiteral("trainHistoryEmpty"))->isVisible());
    const QModelIndex top = list->model()->index(0, 0);
    // Qt::DisplayRole holds the workout's name; this role holds the line of details, which ends
    // with the length.
    EXPECT_TRUE(list->model()->data(top, Qt::UserRole + 1).toString().endsWith(QStringLiteral(" \u00b7 45 min")))
        << "the corrected length, not the three hours";
    EXPECT_EQ(list->model()->data(list->model()->index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("Push"));
    EXPECT_GT(list->height(), 0);

    // Enter on the current row opens its summary, from history: a back arrow and no Done.
    list->setFocus();
    // The key acts on the current row, so the row is set before Enter is sent.
    list->setCurrentIndex(top);
    pressKey(list, Qt::Key_Return);
    SessionSummaryScreen* summary = topPage<SessionSummaryScreen>();
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->sessionUuid(), second);
    EXPECT_TRUE(summary->fromHistory());
    EXPECT_NE(summary->appBar()->backButton(), nullptr);
    EXPECT_EQ(summary->findChild<TvlButton*>(QStringLiteral("summaryDone")), nullptr);
    EXPECT_TRUE(waitUntil([&] { return byName<QLabel>(summary, QStringLiteral("summaryDuration"))->text() == QStringLiteral("45 min"); }));
    EXPECT_EQ(summary->appBar()->title(), QStringLiteral("Workout"));
    click(summary->appBar()->backButton());
    EXPECT_TRUE(waitUntil([&] { return pages()->depth() == 0; }));

    // A rename anywhere shows in the list.
    await(actions().rename(first, QStringLiteral("Push, heavy")));
    // first is the older session, hence row 1. The same list and model are read, without reopening
    // the page.
    EXPECT_TRUE(waitUntil([&] {
        return list->model()->data(list->model()->index(1, 0), Qt::DisplayRole).toString() == QStringLiteral("Push, heavy");
    }));
}

TEST_F(TrainScreenTest, WithoutAPrimaryProfileTheHistoryIsEmptyAndStartWritesNothing) {
    open();
    EXPECT_TRUE(waitUntil([&] { return byName(home(), QStringLiteral("trainHistoryEmpty"))->isVisible(); }));
    EXPECT_EQ(byName<QLabel>(home(), QStringLiteral("trainHistoryEmpty"))->text(),
              QStringLiteral("Nothing logged yet. Your finished workouts appear here."));
    EXPECT_TRUE(byName(home(), QStringLiteral("trainStartCard"))->isVisible());
    click(byName<TvlButton>(home(), QStringLiteral("trainStart")));
    // Lets work queued by the click run, so that a session written by mistake would be there for
    // the checks below. The button must also be usable again after an attempt that starts nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(waitUntil([&] { return byName<TvlButton>(home(), QStringLiteral("trainStart"))->isEnabled(); }));
    EXPECT_EQ(pages()->depth(), 0);
    EXPECT_TRUE(sessions().isEmpty());
}

TEST_F(TrainScreenTest, ThePlansCardFollowsTheRoutesAndTheLibraryCardOpensTheLibrary) {
    createProfile();
    open();
    EXPECT_TRUE(waitUntil([&] {
        return byName<QLabel>(home(), QStringLiteral("trainPlansCardSubtitle"))->text() ==
               QStringLiteral("Write out the days you train and the sets on each");
    }));
    // By default the card opens the plans page.
    click(byName<TvlCard>(home(), QStringLiteral("trainPlansCard")));
    EXPECT_TRUE(waitUntil([&] { return pages()->depth() == 1 && pages()->top()->objectName() == QStringLiteral("plansScreen"); }));
    pages()->pop();
    // The plans page has to be gone first, or the library page would land at depth 2 and the next
    // check would time out.
    ASSERT_TRUE(waitUntil([&] { return pages()->depth() == 0; }));

    click(byName<TvlCard>(home(), QStringLiteral("trainLibraryCard")));
    EXPECT_TRUE(waitUntil([&] { return pages()->depth() == 1 && pages()->top()->objectName() == QStringLiteral("exerciseLibraryScreen"); }));
}

TEST_F(TrainScreenTest, ThePlansCardOpensThePlansPageOnceOneIsWiredIn) {
    auto routes = std::make_shared<TrainRoutes>();
    // The route is a factory that returns a new page without a parent; its object name is how the
    // test recognises it on the stack.
    routes->plans = [](ProviderScope&) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("plansPage"));
        return page;
    };
    // Replaced before open(), so the page is built with this route in force.
    scope().override(trainRoutesProvider.overrideWithValue(std::shared_ptr<const TrainRoutes>(routes)));
    open();
    click(byName<TvlCard>(home(), QStringLiteral("trainPlansCard")));
    EXPECT_TRUE(waitUntil([&] { return pages()->top()->objectName() == QStringLiteral("plansPage"); }));
}

TEST_F(TrainScreenTest, WorkoutPhotosAreAddedOnceEachAndRemovedAfterAConfirmation) {
    createProfile();
    const QString session = finishedSession(QStringLiteral("Legs"), 40min);
    QTemporaryDir files;
    const QString picture = files.filePath(QStringLiteral("form.png"));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture));
    // Named like a picture but filled with text, so the dialog's filter would accept it and only
    // reading the content can turn it down.
    const QString notAPicture = files.filePath(QStringLiteral("notes.png"));
    {
        // f closes at the end of this block, which writes the text out before the app opens the
        // file.
        QFile f(notAPicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("just some text, not a picture");
    }
    open();
    // The empty list means no new records to show, and true opens the summary as from history.
    pages()->push(new SessionSummaryScreen(scope(), session, {}, true));
    auto* section = topPage<SessionSummaryScreen>()->findChild<WorkoutPhotosSection*>();
    ASSERT_TRUE(section);
    auto* message = byName<QLabel>(section, QStringLiteral("workoutPhotosMessage"));
    EXPECT_TRUE(waitUntil([&] { return message->isVisible(); }));
    EXPECT_EQ(message->text(),
              QStringLiteral("Nothing yet. A form check or the whiteboard, kept with the session it belongs to."));

    auto* add = byName<TvlButton>(section, QStringLiteral("workoutPhotosAdd"));
    // The answer is set before the click, because the file dialog is asked for while the click is
    // being handled.
    app_.services().answerOpenFile(notAPicture);
    click(add);
    EXPECT_TRUE(waitUntil([&] { return snackText().contains(QStringLiteral("That file could not be read as an image.")); }));
    ASSERT_FALSE(app_.services().openFileRequests().isEmpty());
    EXPECT_EQ(app_.services().openFileRequests().back().filter,
              QStringLiteral("Images (*.jpg *.jpeg *.png *.webp *.heic)"));

    // The same picture twice: two links, one stored file.
    for (int i = 0; i < 2; ++i) {
        // The button has to be enabled again after the previous file before it can take another
        // click, and each click gets its own answer.
        ASSERT_TRUE(waitUntil([&] { return add->isEnabled(); }));
        app_.services().answerOpenFile(picture);
        click(add);
    }
    // Collected anew at each call and limited to visible thumbnails, so one that is hidden but not
    // yet deleted is not counted.
    auto shownThumbs = [&] {
        QList<WorkoutPhotoThumb*> shown;
        for (WorkoutPhotoThumb* t : section->findChildren<WorkoutPhotoThumb*>()) {
            if (t->isVisible()) shown << t;
        }
        return shown;
    };
    ASSERT_TRUE(waitUntil([&] { return shownThumbs().size() == 2; }));
    // Equal attachment ids show that the stored file is shared, while two thumbnails show that
    // each adding made its own link.
    EXPECT_EQ(shownThumbs()[0]->photo().attachment.attachmentUuid, shownThumbs()[1]->photo().attachment.attachmentUuid);
    EXPECT_TRUE(waitUntil([&] { return shownThumbs()[0]->showsPicture(); })) << "the thumbnail is decoded and shown";

    // Keeping it changes nothing; removing one leaves the other.
    WorkoutPhotoThumb* first = shownThumbs()[0];
    app_.services().answerConfirmation(false);
    first->setFocus();
    pressKey(first, Qt::Key_Delete);
    ASSERT_FALSE(app_.services().confirmations().isEmpty());
    EXPECT_EQ(app_.services().confirmations().back().title, QStringLiteral("Remove this photo?"));
    EXPECT_EQ(app_.services().confirmations().back().confirmLabel, QStringLiteral("Remove"));
    EXPECT_EQ(app_.services().confirmations().back().cancelLabel, QStringLiteral("Keep it"));
    // Runs pending events before counting, so a removal started despite the refusal would show up
    // as a missing thumbnail.
    QCoreApplication::processEvents();
    EXPECT_EQ(shownThumbs().size(), 2);
    app_.services().answerConfirmation(true);
    // Asks through the method this time, not the Delete key. The refusal left the thumbnails
    // alone, so first still points to one of them.
    first->confirmRemove();
    EXPECT_TRUE(waitUntil([&] { return shownThumbs().size() == 1; }));
}

TEST_F(TrainScreenTest, WithoutAnAttachmentStoreThePhotosCannotBeAdded) {
    // An empty pointer means there is no store. It is put in place before the page is built; the
    // section still shows its message, and only adding is disabled.
    scope().override(attachmentStoreProvider.overrideWithValue(std::shared_ptr<AttachmentStore>()));
    createProfile();
    const QString session = finishedSession(std::nullopt, 10min);
    open();
    pages()->push(new SessionSummaryScreen(scope(), session, {}, true));
    auto* section = topPage<SessionSummaryScreen>()->findChild<WorkoutPhotosSection*>();
    ASSERT_TRUE(section);
    EXPECT_TRUE(waitUntil([&] { return byName<QLabel>(section, QStringLiteral("workoutPhotosMessage"))->isVisible(); }));
    EXPECT_FALSE(byName<TvlButton>(section, QStringLiteral("workoutPhotosAdd"))->isEnabled());
}

// Pictures of the Train page (with plans and history, and with an open workout) and of a summary, in both themes
// and two window sizes, written below the build directory for a person to look at.
TEST_F(TrainScreenTest, Screenshots) {
    createProfile();
    const QString bench = insertExercise(QStringLiteral("Bench press"));
    const QString plan = await(plans().createPlan(QStringLiteral("Upper lower")));
    await(plans().setActive(plan, true));
    const QString upper = await(plans().addDay(QStringLiteral("Upper"), plan));
    planExercise(upper, bench, {prescribed(SetKind::warmUp), prescribed(SetKind::working)});
    // The tags must appear as typed, not as bold text, and the length forces eliding at the 500
    // pixel width.
    await(plans().createPlan(QStringLiteral("Summer <b>cut</b> with a name long enough to need eliding in a narrow window")));
    finishedSession(QStringLiteral("Pull"), 52min);
    finishedSession(std::nullopt, 3h, 61min);
    // The regions given here feed the shares on the summary; the chest row is awaited before its
    // picture is taken.
    target(bench, QStringLiteral("pectorals"), QStringLiteral("chest"), MuscleRole::primary);
    target(bench, QStringLiteral("triceps"), QStringLiteral("arms"), MuscleRole::secondary);
    target(bench, QStringLiteral("front deltoids"), QStringLiteral("shoulders"), MuscleRole::secondary);
    const QString row = insertExercise(QStringLiteral("Seated cable row"));
    target(row, QStringLiteral("lats"), QStringLiteral("back"), MuscleRole::primary);
    {
        // An earlier bench session at 75 kg gives the later sets of 80 and 85 kg something to
        // beat. The cable row has no earlier session, so the summary can show a broken record
        // beside a first one.
        const WorkoutSession before = *await(actions().start());
        const QString earlier = await(actions().addExercise(before.uuid, bench)).uuid;
        await(actions().logSet(earlier, SetKindChoice::working, 75.0, 8));
        app_.clock().advance(40min);
        await(actions().finish(before.uuid));
    }
    const WorkoutSession s = *await(actions().start());
    await(actions().rename(s.uuid, QStringLiteral("Push <b>day</b>")));
    const QString entry = await(actions().addExercise(s.uuid, bench)).uuid;
    await(actions().logSet(entry, SetKindChoice::warmUp, 40.0, 10));
    await(actions().logSet(entry, SetKindChoice::working, 80.0, 8));
    await(actions().logSet(entry, SetKindChoice::working, 85.0, 6));
    const QString rowEntry = await(actions().addExercise(s.uuid, row)).uuid;
    await(actions().logSet(rowEntry, SetKindChoice::working, 60.0, 12));
    app_.clock().advance(47min);
    // finish() returns the new records, and they are kept because the summary screen is handed
    // them when it is created.
    const QList<NewRecord> records = await(actions().finish(s.uuid));
    QTemporaryDir files;
    QImage whiteboard(320, 240, QImage::Format_RGB32);
    whiteboard.fill(QColor(70, 120, 160));
    ASSERT_TRUE(whiteboard.save(files.filePath(QStringLiteral("board.jpg"))));
    await(scope().read(workoutMediaRepositoryProvider)->attachFile(files.filePath(QStringLiteral("board.jpg")), s.uuid));
    // The fifth finished session, after the two at the top, the earlier bench one and the one just
    // logged; the loop below waits for exactly five rows.
    finishedSession(QStringLiteral("Legs"), 70min);

    const QString dir = test::screenshotDir(QStringLiteral("training"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const struct {
        int width, height;
    } sizes[] = {{1440, 900}, {500, 800}};
    // Two themes and two sizes make four passes, each writing four pictures: the page, the start
    // sheet, the summary and the page with an open workout.
    for (bool dark : {true, false}) {
        for (const auto& size : sizes) {
            const QString suffix = QStringLiteral("%1x%2_%3").arg(size.width).arg(size.height).arg(dark ? "dark" : "light");
            applyTheme(dark);
            // Replacing the window deletes the previous page with it, and open() then sets
            // destination_ again. The theme is applied first, so the widgets are built under it.
            window_ = std::make_unique<QWidget>();
            open(size.width, size.height);
            auto* list = byName<WorkoutHistoryList>(home(), QStringLiteral("trainHistory"));
            ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->model()->rowCount() == 5; }));
            QCoreApplication::processEvents();
            test::saveCheckedScreenshot(*window_, dir + QStringLiteral("/train_") + suffix + QStringLiteral(".png"));

            click(byName<TvlButton>(home(), QStringLiteral("trainStart")));
            QWidget* sheet = waitFor(QStringLiteral("startSheet"));
            ASSERT_TRUE(sheet);
            ASSERT_TRUE(waitUntil([&] { return sheet->findChild<ListTile*>(QStringLiteral("startDay_") + upper) != nullptr; }));
            // The sheet counts as visible while it is still sliding in; a slide of 1 means it has
            // arrived and the picture is not taken halfway.
            ASSERT_TRUE(waitUntil([&] {
                for (BottomSheet* b : window_->findChildren<BottomSheet*>()) {
                    if (b->isVisible() && b->slide() >= 1.0) return true;
                }
                return false;
            }));
            QCoreApplication::processEvents();
            test::saveCheckedScreenshot(*window_, dir + QStringLiteral("/train_start_sheet_") + suffix + QStringLiteral(".png"));
            pressKey(sheet, Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return !sheet->isVisible(); }));

            pages()->push(new SessionSummaryScreen(scope(), s.uuid, records, false));
            auto* summary = topPage<SessionSummaryScreen>();
            // The summary line, the region shares and the decoded photo can arrive at different
            // times, so each is awaited before the picture.
            ASSERT_TRUE(waitUntil([&] { return summary->findChild<QWidget*>(QStringLiteral("summaryLine")) != nullptr; }));
            ASSERT_TRUE(waitUntil([&] { return summary->findChild<QWidget*>(QStringLiteral("regionShare_chest")) != nullptr; }));
            ASSERT_TRUE(waitUntil([&] {
                auto* thumb = summary->findChild<WorkoutPhotoThumb*>();
                return thumb && thumb->showsPicture();
            }));
            QCoreApplication::processEvents();
            test::saveCheckedScreenshot(*window_, dir + QStringLiteral("/summary_") + suffix + QStringLiteral(".png"));

            // With a workout open, the resume card takes the start card's place.
            pages()->pop();
            const WorkoutSession open = *await(actions().start());
            // The clock moves before the rename, because the rename is what makes the page rebuild
            // and work out the elapsed text.
            app_.clock().advance(12min);
            await(actions().rename(open.uuid, QStringLiteral("Pull")));
            ASSERT_TRUE(waitUntil([&] {
                return byName<QLabel>(home(), QStringLiteral("trainResumeAgo"))->text() == QStringLiteral("Started 12 minutes ago.");
            }));
            QCoreApplication::processEvents();
            test::saveCheckedScreenshot(*window_, dir + QStringLiteral("/train_open_") + suffix + QStringLiteral(".png"));
            // Leaves the data as the pass found it: an open session would keep the start card away
            // from the next pass, which needs it to open the sheet.
            await(actions().discard(open.uuid));
            ASSERT_TRUE(waitUntil([&] { return byName(home(), QStringLiteral("trainStartCard"))->isVisible(); }));
        }
    }
}

}  // namespace
}  // namespace tvl::test
