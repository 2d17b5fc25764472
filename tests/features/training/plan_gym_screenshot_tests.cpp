// Pictures of the plan list, the plan editor, the gym list and a gym's detail at a wide and a narrow window size in
// both themes, saved under the build tree (screenshots/training/) for a person to look at. Each check makes sure
// the picture shows what its name says before it is taken.

#include "platform/utf8_text.h"
#include "data/database/tables/common.h"
#include "data/repositories/training/gym_repository.h"
#include "features/training/gyms/gym_detail_screen.h"
#include "platform/ui/overlay_host.h"
#include "features/training/plans/edit_sets_sheet.h"
#include "features/training/plans/new_plan_sheet.h"
#include "features/training/plans/set_structure_sheet.h"
#include "features/training/progression_sheet.h"
#include "state/training/training_providers.h"
#include "features/training/gyms/gyms_screen.h"
#include "features/training/plan_editor/plan_editor_screen.h"
#include "features/training/plans/plans_screen.h"
#include "platform/ui/chips.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/theme_host.h"

#include "plan_fixture.h"
#include "support/test_folders.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::planned;
using test::waitUntil;


// Pages go on a PageStack that fills the window, one at a time: shoot() pushes a page, waits for
// it, saves the picture and pops it. The sheet tests leave the stack alone and open their layer
// over the window itself, so each of them must close that layer before its next pass.
class PlanGymScreenshots : public test::PlanWindowTest {
protected:
    // The scope comes first because every page built later takes its database, clock and services
    // from it. The window is shown last, with the stack already in the layout.
    void SetUp() override {
        PlanWindowTest::SetUp();
        makeScope();
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        stack_ = new PageStack(window_.get());
        layout->addWidget(stack_);
        // A blank base lies under every pushed page, so popping one leaves nothing of it behind
        // for the next picture.
        stack_->setBase(new QWidget);
        // A fatal failure here makes GoogleTest skip the test body, so the tests can count on a
        // shown window.
        ASSERT_TRUE(show(1440, 900));
    }
    void save(const QString& name) { saveScreenshot(test::screenshotDir(QStringLiteral("training")), name); }
    // Every size and theme of the page `make` builds, once `ready` says it shows what it should.
    template <class Make, class Ready>
    void shoot(const QString& name, Make make, Ready ready) {
        // Two themes by two sizes make four pictures for each name, the dark ones first.
        for (const bool dark : {true, false}) {
            applyTheme(dark);
            for (const QSize size : {QSize(1440, 900), QSize(500, 800)}) {
                // The resize comes before make(), so the new page is laid out for this size from
                // the start.
                window_->resize(size);
                // make() runs again for each picture, so no scroll position or other state carries
                // over from the last one.
                QWidget* page = make();
                stack_->push(page);
                // The assertion returns from shoot() alone: a page that never gets ready ends the
                // remaining sizes of its name, while the test goes on with its next statement.
                // ready() is asked again on each poll because pages fill in from the database over
                // several turns of the event loop.
                ASSERT_TRUE(waitUntil([&] { return ready(page); })) << name.toStdString();
                // The arg() calls bind before the plus, so they fill only the suffix and a percent
                // sign in the name would stay as it is. The name "plans" at the first size gives
                // "plans-1440x900-dark".
                save(name + QStringLiteral("-%1x%2-%3")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
                stack_->pop();
            }
        }
    }
    PageStack* stack_ = nullptr;
};

// The plan and gym pages before anything is made, also at twice the text size: their empty states show whole.
TEST_F(PlanGymScreenshots, TheEmptyPlansAndGyms) {
    // Makes a readiness check for the widget of the given name. The inner lambda copies the name
    // because it is still called after this outer call, and the argument it was given, are gone.
    const auto shown = [](const QString& name) {
        return [name](QWidget* page) {
            auto* empty = page->findChild<QWidget*>(name);
            return empty && empty->isVisible();
        };
    };
    // The scale is set before the pages are built. The tail keeps the two rounds apart on disk:
    // scale 1.0 saves "plans-empty-1440x900-dark" and scale 2.0 saves
    // "plans-empty-200-1440x900-dark".
    for (const double scale : {1.0, 2.0}) {
        ThemeHost::instance().setTextScaleOverride(scale);
        const QString tail = scale > 1.0 ? u8text("-200") : QString();
        shoot(u8text("plans-empty") + tail, [this] { return new PlansScreen(*scope_); }, shown(u8text("plansScreenEmpty")));
        shoot(u8text("gyms-empty") + tail, [this] { return new GymsScreen(*scope_); }, shown(u8text("gymsScreenEmpty")));
    }
}

// Fills one plan with the cases that are hard to lay out: long names, a warm-up before working
// sets, a superset, a rest day and a day with nothing on it. Both screens are then photographed
// from the same data, so the counts in the readiness checks follow from the rows made here.
TEST_F(PlanGymScreenshots, PlansAndTheEditor) {
    const QString squat = data_.exercise(u8text("Back squat"));
    const QString bench = data_.exercise(u8text("Bench press"));
    const QString row = data_.exercise(u8text("Chest-supported dumbbell row with a long name that must be cut"));
    const QString plank = data_.exercise(u8text("Plank"));
    const QString plan = data_.plan(u8text("Upper / lower, four days — the off-season block"), true);
    const QString upper = data_.day(plan, u8text("Upper A"));
    data_.planned(upper, bench,
                  {planned(SetKind::warmUp, 10, 10, 40.0), planned(SetKind::working, 5, 5, 80.0),
                   planned(SetKind::working, 5, 5, 80.0), planned(SetKind::working, 5, 5, 80.0)});
    // The uuids kept here are those of the planned rows, not of the exercises. group() below needs
    // the planned ones, since the same exercise could be planned more than once.
    const QString a = data_.planned(upper, row, {planned(SetKind::working, 8, 12, 30.0), planned(SetKind::working, 8, 12, 30.0)});
    const QString b = data_.planned(upper, plank, {planned(SetKind::working, 1, 1)});
    await(data_.plans().group(ExerciseGrouping::superset, {a, b}));
    data_.day(plan, u8text("Rest"), true);
    const QString lower = data_.day(plan, u8text("Lower A"));
    data_.planned(lower, squat,
                  {planned(SetKind::working, 5, 5, 100.0), planned(SetKind::working, 5, 5, 100.0),
                   planned(SetKind::working, 3, 3, 110.0)});
    // This day has no exercises but is not marked as rest, so it counts as a training day in the
    // line checked below.
    data_.day(plan, u8text("Saturday"));
    // An inactive plan without days gives the list its second card.
    data_.plan(u8text("Old programme"));

    shoot(
        u8text("plans"), [this] { return new PlansScreen(*scope_); },
        [](QWidget* page) {
            auto* screen = static_cast<PlansScreen*>(page);
            // The size is tested first so that front() is never called on an empty list. Of the
            // four days, Upper A, Lower A and Saturday are training days and one is rest, which
            // gives "3 training days, 1 rest".
            return screen->cards().size() == 2 &&
                   screen->cards().front()->daysLine() == u8text("3 training days, 1 rest");
        });
    shoot(
        u8text("plan-editor"), [this, plan] { return new PlanEditorScreen(*scope_, plan); },
        [](QWidget* page) { return static_cast<PlanEditorScreen*>(page)->dayCards().size() == 4; });
}

// Types a set count of 0 into the sheet and takes the picture with that entry in place. Nothing is
// submitted, so the callback has no work to do.
TEST_F(PlanGymScreenshots, TheSetStructureSheetWithASetCountThatDoesNotRead) {
    for (const bool dark : {true, false}) {
        applyTheme(dark);
        for (const QSize size : {QSize(1440, 900), QSize(500, 800)}) {
            window_->resize(size);
            showSetStructureSheet(window_.get(), *scope_, std::nullopt, u8text("Rebuild Squat"), u8text("Replace the sets"),
                                  [](std::optional<SetSpec>) {});
            OverlayHost& host = OverlayHost::of(window_.get());
            // The sheet's field is looked up only once a layer exists, as last() must not be
            // called on an empty list.
            ASSERT_TRUE(waitUntil([&] {
                return !host.modalLayers().isEmpty() && host.modalLayers().last()->findChild<QLineEdit*>(u8text("setsField"));
            }));
            auto* sets = host.modalLayers().last()->findChild<QLineEdit*>(u8text("setsField"));
            test::typeText(sets, u8text("0"));
            // The sheet slides in, and a slide of 1.0 means it has arrived. A picture taken
            // earlier would show it partway up.
            ASSERT_TRUE(waitUntil([&] {
                auto* sheet = qobject_cast<BottomSheet*>(host.modalLayers().last());
                return sheet && sheet->slide() >= 1.0;
            }));
            save(u8text("set-structure-%1x%2-%3").arg(size.width()).arg(size.height()).arg(dark ? u8text("dark") : u8text("light")));
            test::pressKey(sets, Qt::Key_Escape);
            // The next pass takes the last modal layer to be its own sheet, so this one has to be
            // gone before another is opened.
            ASSERT_TRUE(waitUntil([&] { return host.modalLayers().isEmpty(); }));
        }
    }
}

// Brings up the error by saving a rep range that runs backwards, then takes the picture with the
// refused row and the message both on show.
TEST_F(PlanGymScreenshots, TheEditSetsSheetWithARowItRefuses) {
    const QString plan = data_.plan(u8text("Split"), true);
    const QString plannedUuid = data_.planned(data_.day(plan, u8text("Day 1")), data_.exercise(u8text("Row")),
                                          {test::planned(SetKind::warmUp, 8, 8, 40.0, 60),
                                           test::planned(SetKind::working, 8, 12, 60.0, 120),
                                           test::planned(SetKind::working, 8, 12, 60.0, 120)});
    // Reads the sets back from the database, because the sheet edits stored prescriptions and not
    // the records passed in above. The plan has one day with one exercise, so front() finds the
    // right one at both levels.
    const PlannedExercise exercise = data_.detail(plan).days.front().exercises.front();
    for (const bool dark : {true, false}) {
        applyTheme(dark);
        for (const QSize size : {QSize(1440, 900), QSize(500, 800)}) {
            window_->resize(size);
            showEditSetsSheet(window_.get(), *scope_, u8text("Row"), exercise.prescriptions, plannedUuid);
            OverlayHost& host = OverlayHost::of(window_.get());
            ASSERT_TRUE(waitUntil([&] {
                return !host.modalLayers().isEmpty() && host.modalLayers().last()->findChild<QLineEdit*>(u8text("repsMax_2"));
            }));
            auto* top = host.modalLayers().last()->findChild<QLineEdit*>(u8text("repsMax_2"));
            // Both working sets ask for 8 to 12 reps, so a maximum of 6 falls below the minimum of
            // 8 and the save is refused.
            test::typeText(top, u8text("6"));
            // QAbstractButton::click() needs no mouse position, so it reaches the button even
            // while the sheet is still sliding.
            host.modalLayers().last()->findChild<QAbstractButton*>(u8text("saveSets"))->click();
            // The error and the end of the slide can come in either order, so one wait asks for
            // both.
            ASSERT_TRUE(waitUntil([&] {
                auto* sheet = qobject_cast<BottomSheet*>(host.modalLayers().last());
                auto* error = host.modalLayers().last()->findChild<QLabel*>(u8text("setsError"));
                return sheet && sheet->slide() >= 1.0 && error && error->isVisible();
            }));
            save(u8text("edit-sets-%1x%2-%3").arg(size.width()).arg(size.height()).arg(dark ? u8text("dark") : u8text("light")));
            test::pressKey(top, Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return host.modalLayers().isEmpty(); }));
        }
    }
}

// A stored rule of a scheme the suggestions do not work out: the warning, the step, both sliders and "Back to the
// default" beside the closing buttons.
TEST_F(PlanGymScreenshots, TheProgressionSheetWithARuleItDoesNotWorkOut) {
    const QString plan = data_.plan(u8text("Split"), true);
    const QString plannedUuid = data_.planned(data_.day(plan, u8text("Day 1")), data_.exercise(u8text("Squat")),
                                              {test::planned(SetKind::working, 5, 5, 100.0, 180)});
    // Stored through the repository of the same scope that the sheet is given, and before the
    // sheet opens, so that it finds the rule in place.
    await(scope_->read(planRepositoryProvider)
              ->setProgressionRule(plannedUuid, ProgressionKind::rpeRegulated, 2.5, 3, 0.15));
    for (const bool dark : {true, false}) {
        applyTheme(dark);
        for (const QSize size : {QSize(1440, 900), QSize(500, 800)}) {
            window_->resize(size);
            showProgressionSheet(window_.get(), *scope_, u8text("Back squat"), plannedUuid);
            OverlayHost& host = OverlayHost::of(window_.get());
            // The slide may end before the stored rule has been read. Waiting for an enabled reset
            // button as well keeps the picture from showing the sheet without it.
            ASSERT_TRUE(waitUntil([&] {
                if (host.modalLayers().isEmpty()) return false;
                auto* sheet = qobject_cast<BottomSheet*>(host.modalLayers().last());
                auto* reset = sheet ? sheet->findChild<QWidget*>(u8text("progressionReset")) : nullptr;
                return sheet && sheet->slide() >= 1.0 && reset && reset->isVisible() && reset->isEnabled();
            }));
            save(u8text("progression-%1x%2-%3").arg(size.width()).arg(size.height()).arg(dark ? u8text("dark") : u8text("light")));
            // The key press needs a widget inside the sheet to go to, and the scheme field is
            // looked up afresh because each pass has a new sheet.
            test::pressKey(host.modalLayers().last()->findChild<QWidget*>(u8text("progressionScheme")), Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return host.modalLayers().isEmpty(); }));
        }
    }
}

// Besides taking the pictures, measures that the three closing buttons lie wholly inside the
// window at both sizes.
TEST_F(PlanGymScreenshots, TheNewPlanSheetWithItsThreeButtonsInView) {
    for (const bool dark : {true, false}) {
        applyTheme(dark);
        for (const QSize size : {QSize(1440, 900), QSize(500, 800)}) {
            window_->resize(size);
            showNewPlanSheet(window_.get(), *scope_, [](std::optional<QString>) {});
            OverlayHost& host = OverlayHost::of(window_.get());
            ASSERT_TRUE(waitUntil([&] {
                if (host.modalLayers().isEmpty()) return false;
                auto* sheet = qobject_cast<BottomSheet*>(host.modalLayers().last());
                auto* empty = sheet ? sheet->findChild<QWidget*>(u8text("createEmpty")) : nullptr;
                return sheet && sheet->slide() >= 1.0 && empty && empty->isVisible();
            }));
            // The closing row stays in view under the scrolled templates, whatever the window's height.
            for (const char* name : {"createEmpty", "newPlanSheetCancel", "createPlan"}) {
                auto* button = host.modalLayers().last()->findChild<QWidget*>(u8text(name));
                ASSERT_NE(button, nullptr) << name;
                // Maps the button's corner into window coordinates, since its own position is
                // relative to its parent. contains() holds only if the whole rectangle fits: in a
                // window 800 high, a button 40 high placed at y 770 would reach past the bottom
                // edge and fail.
                const QRect inWindow(button->mapTo(window_.get(), QPoint()), button->size());
                // An expectation and not an assertion, so the picture that shows the misplaced
                // button is still saved.
                EXPECT_TRUE(window_->rect().contains(inWindow)) << name;
            }
            save(u8text("new-plan-%1x%2-%3").arg(size.width()).arg(size.height()).arg(dark ? u8text("dark") : u8text("light")));
            test::pressKey(host.modalLayers().last()->findChild<QWidget*>(u8text("planName")), Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return host.modalLayers().isEmpty(); }));
        }
    }
}

TEST_F(PlanGymScreenshots, GymsAndADetail) {
    TvlDatabase* d = &data_.temp().db();
    // Equipment types and exercises are inserted as plain rows in one run and share one timestamp
    // from the database's clock.
    await(d->run([d](Connection& c) {
        const qint64 now = d->clock().nowMs();
        // The first string of each row is the key by which addEquipment() and chip() name the type
        // further down; the second is the name to display.
        const char* types[][3] = {{"barbell", "Barbell", "free_weights"},   {"dumbbell", "Dumbbells", "free_weights"},
                                  {"kettlebell", "Kettlebells", "free_weights"}, {"vest", "Weight vest", "free_weights"},
                                  {"olympic", "Olympic barbell, 20 kg", "free_weights"},
                                  {"olympic_w", "Olympic barbell, 15 kg", "free_weights"},
                                  {"ez", "EZ curl bar", "free_weights"}, {"plates", "Bumper plates", "free_weights"},
                                  {"rack", "Squat rack", "racks_and_benches"},
                                  {"bench", "Flat bench", "racks_and_benches"}, {"cable", "Cable station", "machines"},
                                  {"rower", "Rowing machine", "cardio"},     {"mat", "Mat", ""}};
        for (const auto& t : types) {
            c.insert(d->equipmentTypes(),
                     EquipmentTypesCompanion::insert(newUuid(), now, now, u8text(t[0]), u8text(t[1]), u8text(t[2])));
        }
        for (const char* name : {"Back squat", "Push-up", "Cable row"}) {
            c.insert(d->exercises(), ExercisesCompanion::insert(newUuid(), now, now, u8text(name)));
        }
    }));
    // Works on the same database as the scope, so the screens find the gyms made here.
    GymRepository gyms(data_.temp().database());
    const QString home = await(gyms.createGym(u8text("Home garage"), u8text("12 Long Lane, Springfield")));
    await(gyms.addEquipment(u8text("barbell"), home));
    await(gyms.addEquipment(u8text("rack"), home));
    await(gyms.addEquipment(u8text("mat"), home));
    // This gym has no address and no equipment, and its name is long for a window 500 wide.
    await(gyms.createGym(u8text("Iron Works, the big one across town with the long name")));

    shoot(
        u8text("gyms"), [this] { return new GymsScreen(*scope_); },
        [](QWidget* page) {
            auto* screen = static_cast<GymsScreen*>(page);
            // A card can be there before its coverage line has any text, so counting the cards
            // alone would not be enough.
            return screen->cards().size() == 2 && !screen->cards().front()->coverageLine().isEmpty();
        });
    shoot(
        u8text("gym-detail"), [this, home] { return new GymDetailScreen(*scope_, home); },
        [](QWidget* page) {
            auto* screen = static_cast<GymDetailScreen*>(page);
            // The chip is tested for null before it is asked for its state. It must be checked
            // because the barbell was added to this gym above.
            return screen->showsCoverage() && screen->chip(u8text("barbell")) &&
                   screen->chip(u8text("barbell"))->isChecked();
        });
}

// The gym's menu opens at its button in a wide window and as a sheet along the bottom of a narrow one.
TEST_F(PlanGymScreenshots, TheGymMenuAtItsButtonOrAlongTheBottom) {
    GymRepository gyms(data_.temp().database());
    const QString home = await(gyms.createGym(u8text("Home garage"), u8text("12 Long Lane, Springfield")));
    OverlayHost& host = OverlayHost::of(window_.get());
    for (const bool dark : {true, false}) {
        applyTheme(dark);
        for (const QSize size : {QSize(1440, 900), QSize(500, 800)}) {
            window_->resize(size);
            auto* page = new GymDetailScreen(*scope_, home);
            stack_->push(page);
            // Where the menu opens follows the window's width and the button's being shown, as they are now.
            ASSERT_TRUE(waitUntil([&] {
                auto* button = page->findChild<QToolButton*>(u8text("gymDetailMenu"));
                return window_->size() == size && page->shownState() == u8text("content") && button &&
                       button->isVisible();
            }));
            page->openMenu();
            ASSERT_TRUE(waitUntil([&] { return !host.modalLayers().isEmpty(); }));
            // The limit only tells this test's two sizes apart: 1440 is wide and 500 is narrow.
            const bool wide = size.width() > 1000;
            if (wide) {
                // qobject_cast gives null for a layer of another class, so this checks which kind
                // of layer opened and not merely that one did.
                EXPECT_NE(qobject_cast<AnchoredMenu*>(host.modalLayers().last()), nullptr);
            } else {
                EXPECT_NE(qobject_cast<BottomSheet*>(host.modalLayers().last()), nullptr);
            }
            save(u8text("gym-menu-%1x%2-%3").arg(size.width()).arg(size.height()).arg(dark ? u8text("dark") : u8text("light")));
            // The menu belongs to a button on the page, so it is closed before the page is popped.
            closeModalLayers();
            stack_->pop();
        }
    }
}

}  // namespace
}  // namespace tvl
