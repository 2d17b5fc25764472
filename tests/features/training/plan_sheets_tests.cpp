/*
 * Drives the plan sheets and dialogs the way a user would, by clicking, typing and pressing keys
 * in a real window, then checks what was written or answered. The add-to-plan and edit-sets sheets
 * are judged by reading the stored plan back through data_, the dialogs and the set-structure
 * sheet by the value their callback receives, and the new-plan sheet by both. Sheets and dialogs
 * stack as modal layers on one overlay host, so each lookup goes to the top layer. Writes and
 * closings finish later than the click that starts them, so a test waits for the snack bar, the
 * callback or the layer count before it reads results.
 */
#include "features/training/plans/add_to_plan_sheet.h"
#include "features/training/plans/edit_sets_sheet.h"
#include "features/training/plans/new_plan_sheet.h"
#include "features/training/plans/plan_dialogs.h"
#include "features/training/plans/set_structure_sheet.h"
#include "platform/ui/switch_row.h"
#include "features/training/plans/set_entry.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/overlay_host.h"
#include "state/training/plan_providers.h"

#include "plan_fixture.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::byText;
using test::click;
using test::planned;
using test::pressKey;
using test::typeText;
using test::waitUntil;

// Shared ground for these tests: a shown window with a provider scope, and helpers that read the
// overlay host. The helpers keep no state, so they follow layers as they open and close.
class PlanSheetTest : public test::PlanWindowTest {
protected:
    void SetUp() override {
        // The base set-up has to come before the scope and the window. A failed ASSERT here makes
        // gtest skip the test body, so no test runs against a window that did not show.
        PlanWindowTest::SetUp();
        makeScope();
        ASSERT_TRUE(show());
    }

    OverlayHost& host() { return OverlayHost::of(window_.get()); }
    // Empty means that no snack bar is up, which keeps that case apart from a bar with an empty
    // message. It also lets a test compare the result directly with the expected text inside a
    // wait.
    std::optional<QString> snack() {
        QWidget* bar = host().currentSnackBar();
        if (!bar) return std::nullopt;
        return bar->findChild<QLabel*>(QStringLiteral("snackBarMessage"))->text();
    }
    bool sheetsClosed() { return host().modalLayers().isEmpty(); }
    // Needs at least one layer, because last() must not be called on an empty list. Callers either
    // wait for a widget first or have just opened a sheet or dialog.
    QWidget* topLayer() { return host().modalLayers().last(); }
    // The visible widget of type W named `name` in the top layer, once it is there.
    template <class W = QWidget>
    W* awaitShown(const QString& name) {
        // The lookup is repeated on every poll, since the top layer and its widgets can change
        // while a step is switching. Visible and enabled are both required, so a click that
        // follows reaches a widget that can take it.
        W* found = nullptr;
        waitUntil([&] {
            if (host().modalLayers().isEmpty()) return false;
            found = topLayer()->findChild<W*>(name);
            return found && found->isVisible() && found->isEnabled();
        });
        // An exception is used because the helper returns a value, and gtest's ASSERT macros work
        // only in functions returning void.
        if (!found) throw test::WidgetProblem(QStringLiteral("Nothing named ") + name + QStringLiteral(" came up"));
        return found;
    }
    // Reads the stored sets again, not what a sheet shows. The plan must have a first day with at
    // least one exercise, as front() on an empty list is not allowed.
    QList<WorkoutSetPrescription> setsOf(const QString& planUuid) {
        return data_.detail(planUuid).days.front().exercises.front().prescriptions;
    }
};

TEST_F(PlanSheetTest, AddsAnExerciseThroughBothStepsAndThenChangesItsSets) {
    const QString goblet = data_.exercise(QStringLiteral("Goblet squat"));
    // No plan exists yet at this point, so the sheet has to open on its "noPlans" label with the
    // new-plan tile still on offer.
    showAddToPlanSheet(window_.get(), *scope_, QStringLiteral("Goblet squat"), goblet);
    EXPECT_TRUE(awaitShown<QLabel>(QStringLiteral("noPlans"))->isVisible());
    EXPECT_EQ(byName<QLabel>(topLayer(), QStringLiteral("sheetTitle"))->text(), QStringLiteral("Add to a plan"));

    // A blank name writes nothing and leaves the sheet as it was.
    click(awaitShown<ListTile>(QStringLiteral("newPlan")));
    typeText(awaitShown<QLineEdit>(QStringLiteral("nameField")), QStringLiteral("   "));
    pressKey(byName<QLineEdit>(topLayer(), QStringLiteral("nameField")), Qt::Key_Return);
    // The name dialog lies as a second layer over the sheet. One layer left means that Enter
    // closed the dialog and the sheet stayed.
    ASSERT_TRUE(waitUntil([&] { return host().modalLayers().size() == 1; }));
    EXPECT_TRUE(data_.livePlans().isEmpty());

    // The same tile is clicked again, which also proves that the blank name left the sheet usable.
    click(awaitShown<ListTile>(QStringLiteral("newPlan")));
    typeText(awaitShown<QLineEdit>(QStringLiteral("nameField")), QStringLiteral("Legs first"));
    pressKey(byName<QLineEdit>(topLayer(), QStringLiteral("nameField")), Qt::Key_Return);
    // The message and the closing are waited for separately, and only then is the plan read.
    // Reading straight after Enter could come before the write has finished.
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("Goblet squat added to Day 1."); }));
    ASSERT_TRUE(waitUntil([&] { return sheetsClosed(); }));

    const QList<WorkoutPlan> plans = data_.livePlans();
    ASSERT_EQ(plans.size(), 1);
    EXPECT_EQ(plans.front().name, QStringLiteral("Legs first"));
    const PlanDetail detail = data_.detail(plans.front().uuid);
    // The size is asserted, not just expected, because the front() calls below would otherwise run
    // on an empty list.
    ASSERT_EQ(detail.days.size(), 1);
    EXPECT_EQ(detail.days.front().day.name, QStringLiteral("Day 1"));
    EXPECT_FALSE(detail.days.front().day.isRestDay);
    ASSERT_EQ(detail.days.front().exercises.size(), 1);
    const PlannedExercise added = detail.days.front().exercises.front();
    // A newly added exercise starts with three sets of 8 to 12 reps and no load. The edit-sets
    // part below relies on these numbers.
    ASSERT_EQ(added.prescriptions.size(), 3);
    for (const WorkoutSetPrescription& p : added.prescriptions) {
        EXPECT_EQ(p.repsMin, 8);
        EXPECT_EQ(p.repsMax, 12);
        EXPECT_FALSE(p.loadMinKg.has_value());
    }

    // Now the edit-sets sheet for the planned exercise.
    showEditSetsSheet(window_.get(), *scope_, added.exerciseName, added.prescriptions, added.row.uuid);
    // The number at the end of a field name is the set number, counted from 1, so "repsMin_1"
    // belongs to prescriptions[0].
    EXPECT_EQ(awaitShown<QLineEdit>(QStringLiteral("repsMin_1"))->text(), QStringLiteral("8"));
    EXPECT_EQ(byName<QLineEdit>(topLayer(), QStringLiteral("repsMax_1"))->text(), QStringLiteral("12"));
    // Makes the second row run from 12 down to 8, so that saving has to be refused with both
    // numbers and the set number in the message.
    typeText(byName<QLineEdit>(topLayer(), QStringLiteral("repsMin_2")), QStringLiteral("12"));
    typeText(byName<QLineEdit>(topLayer(), QStringLiteral("repsMax_2")), QStringLiteral("8"));
    click(byName<QPushButton>(topLayer(), QStringLiteral("saveSets")));
    EXPECT_EQ(awaitShown<QLabel>(QStringLiteral("setsError"))->text(),
              QStringLiteral("Set 2: the rep range runs backwards — 12 to 8."));
    EXPECT_EQ(setsOf(plans.front().uuid), added.prescriptions) << "a refused row writes nothing";

    // A change in any field clears the message.
    typeText(byName<QLineEdit>(topLayer(), QStringLiteral("repsMax_2")), QString());
    // Emptying the field is itself the change that hides the message. The bottom of 12 stays in
    // the row and decides the saved top further down.
    EXPECT_FALSE(byName<QLabel>(topLayer(), QStringLiteral("setsError"))->isVisible());
    typeText(byName<QLineEdit>(topLayer(), QStringLiteral("load_1")), QStringLiteral("22.5"));
    typeText(byName<QLineEdit>(topLayer(), QStringLiteral("rest_1")), QStringLiteral("75"));
    click(byName<QWidget>(topLayer(), QStringLiteral("removeSet_3")));
    // The row may still be there just after the click, so the test polls until the lookup finds
    // nothing. Saving before that could race with the removal.
    ASSERT_TRUE(waitUntil([&] { return topLayer()->findChild<QWidget*>(QStringLiteral("removeSet_3")) == nullptr; }));
    click(byName<QPushButton>(topLayer(), QStringLiteral("saveSets")));
    ASSERT_TRUE(waitUntil([&] { return sheetsClosed(); }));

    const QList<WorkoutSetPrescription> saved = setsOf(plans.front().uuid);
    // Three rows less the removed third leave two. The first keeps 8 to 12 and gains 22.5 kg and
    // 75 seconds, and the second has 12 with an empty top, which is stored as 12 to 12.
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].repsMin, 8);
    EXPECT_EQ(saved[0].repsMax, 12);
    EXPECT_EQ(saved[0].loadMinKg, 22.5);
    EXPECT_EQ(saved[0].restSeconds, 75);
    EXPECT_EQ(saved[1].repsMin, 12);
    EXPECT_EQ(saved[1].repsMax, 12) << "an empty top of the range repeats the bottom";
}

TEST_F(PlanSheetTest, DayStepListsTrainingDaysAndProposesTheNextDayNumber) {
    const QString exercise = data_.exercise(QStringLiteral("Row"));
    const QString plan = data_.plan(QStringLiteral("Split"), true);
    const QString push = data_.day(plan, QStringLiteral("Push"));
    // The rest day must not be offered as a place for an exercise, yet it still counts towards the
    // next day number.
    data_.day(plan, QStringLiteral("Off"), true);
    data_.day(plan, QStringLiteral("Pull"));
    data_.planned(push, exercise, {planned(SetKind::working, 5, 5)});
    showAddToPlanSheet(window_.get(), *scope_, QStringLiteral("Row"), exercise);

    ListTile* tile = awaitShown<ListTile>(QStringLiteral("plan_") + plan);
    EXPECT_EQ(tile->subtitle(), QStringLiteral("Active"));
    click(tile);
    EXPECT_EQ(awaitShown<QLabel>(QStringLiteral("sheetTitle"))->text(), QStringLiteral("Which day of Split?"));
    QStringList days;
    // The list is rebuilt on each poll, or tiles from an earlier try would be counted twice. The
    // visibility check keeps out tiles that exist but are not on show, and the "day_" prefix keeps
    // out the new-day tile.
    ASSERT_TRUE(waitUntil([&] {
        days.clear();
        for (ListTile* t : topLayer()->findChildren<ListTile*>()) {
            if (t->isVisible() && t->objectName().startsWith(QStringLiteral("day_"))) {
                days.append(t->title() + QStringLiteral(": ") + t->subtitle());
            }
        }
        return days.size() == 2;
    }));
    // The order matters too: the days come in the order they were added, with the rest day left
    // out.
    EXPECT_EQ(days, (QStringList{QStringLiteral("Push: 1 exercise"), QStringLiteral("Pull: Empty")}));

    click(awaitShown<ListTile>(QStringLiteral("newDay")));
    QLineEdit* name = awaitShown<QLineEdit>(QStringLiteral("nameField"));
    // Push, Off and Pull make three days, so the proposal is 3 + 1 = 4. Counting only the two
    // training days shown would give "Day 3".
    EXPECT_EQ(name->text(), QStringLiteral("Day 4"));
    EXPECT_EQ(name->placeholderText(), QStringLiteral("Push, Legs, Day 4…"));
    pressKey(name, Qt::Key_Escape);
    // Escape closes just the name dialog, so the day step is still there for the back button.
    ASSERT_TRUE(waitUntil([&] { return host().modalLayers().size() == 1; }));

    // Back to the plan list, writing nothing.
    click(awaitShown<QWidget>(QStringLiteral("backToPlans")));
    EXPECT_EQ(awaitShown<QLabel>(QStringLiteral("sheetTitle"))->text(), QStringLiteral("Add to a plan"));
    // Still the three days from the set-up, so neither the cancelled name nor the way back wrote
    // one.
    EXPECT_EQ(data_.detail(plan).days.size(), 3);
}

TEST_F(PlanSheetTest, AFailedWriteGivesTheSheetBackAndSaysWhy) {
    // A database whose folder is a plain file: every job fails.
    QFile blocker(data_.temp().directory() + QStringLiteral("/not-a-folder"));
    // The file has to exist before the database is pointed at it, since a path with nothing there
    // might simply be created as a folder.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TvlDatabase::Options options;
    options.directory = blocker.fileName();
    auto broken = std::make_shared<TvlDatabase>(options);
    // A new scope replaces the one from SetUp, so the overrides must be in place before the sheet
    // opens. data_ does not go through this scope and can still create the exercise.
    scope_ = std::make_unique<ProviderScope>();
    scope_->override(planRepositoryProvider.overrideWithValue(
        std::make_shared<PlanRepository>(broken, [] { return newUuid(); })));
    scope_->override(unitSystemProvider.overrideWithValue(UnitSystem::metric));

    showAddToPlanSheet(window_.get(), *scope_, QStringLiteral("Row"), data_.exercise(QStringLiteral("Row")));
    click(awaitShown<ListTile>(QStringLiteral("newPlan")));
    typeText(awaitShown<QLineEdit>(QStringLiteral("nameField")), QStringLiteral("Doomed"));
    pressKey(byName<QLineEdit>(topLayer(), QStringLiteral("nameField")), Qt::Key_Return);
    // Any message will do here, as the wording of a failure is left open.
    ASSERT_TRUE(waitUntil([&] { return snack().has_value(); }));
    // By name: the sheet has no meta-object of its own for findChild to tell it apart by.
    auto* sheet = dynamic_cast<AddToPlanSheet*>(topLayer()->findChild<QWidget*>(QStringLiteral("addToPlanSheet")));
    ASSERT_NE(sheet, nullptr);
    // The end of the busy state is waited for by itself, because the message alone does not show
    // that the sheet takes input again.
    ASSERT_TRUE(waitUntil([&] { return !sheet->isBusy(); }));
    EXPECT_TRUE(awaitShown<ListTile>(QStringLiteral("newPlan"))->isEnabled());
    // The name dialog is gone but the sheet is not, so the user can try again from where they
    // were.
    EXPECT_EQ(host().modalLayers().size(), 1);
}

TEST_F(PlanSheetTest, SupersetDialogAnswersTheExercisesInTheOrderTicked) {
    const QString plan = data_.plan(QStringLiteral("P"));
    const QString day = data_.day(plan, QStringLiteral("D"));
    const QString exercise = data_.exercise(QStringLiteral("Curl"));
    // One exercise is planned three times on purpose. The rows can then be told apart only by
    // row.uuid, which is what the check box names and the answer use.
    for (int i = 0; i < 3; ++i) data_.planned(day, exercise, {planned(SetKind::working, 5, 5)});
    const QList<PlannedExercise> exercises = data_.detail(plan).days.front().exercises;
    // Two levels of optional: the outer one stays empty until the callback runs, and the inner one
    // is the answer, which may be nothing. A plain optional could not tell "not answered yet" from
    // "answered with nothing". The tests below use the same pattern.
    std::optional<std::optional<QStringList>> answer;
    askSuperset(window_.get(), exercises, [&](std::optional<QStringList> a) { answer = a; });
    QPushButton* group = byText<QPushButton>(topLayer(), QStringLiteral("Group them"));
    auto box = [&](int i) { return awaitShown<QCheckBox>(QStringLiteral("pick_") + exercises[i].row.uuid); };
    // A click on the box itself: the check box is as wide as the dialog, its label is not.
    auto tick = [&](int i) { QTest::mouseClick(box(i), Qt::LeftButton, {}, QPoint(8, box(i)->height() / 2)); };
    EXPECT_FALSE(group->isEnabled());
    tick(1);
    EXPECT_FALSE(group->isEnabled()) << "one is not a superset";
    tick(0);
    tick(2);
    tick(1);  // unticked and ticked again: it moves to the end
    tick(1);
    ASSERT_TRUE(group->isEnabled());
    click(group);
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    ASSERT_TRUE(answer->has_value());
    // The ticks build the order step by step: [1], [1, 0], [1, 0, 2], then [0, 2] when 1 is
    // unticked and [0, 2, 1] when it is ticked again. An answer in list order would fail here.
    EXPECT_EQ(**answer, (QStringList{exercises[0].row.uuid, exercises[2].row.uuid, exercises[1].row.uuid}));
}

TEST_F(PlanSheetTest, DayAndPlanNameDialogsAnswerWhatWasTyped) {
    std::optional<std::optional<DayAnswer>> day;
    // Passing a name opens the dialog for an existing day, with "Save" on the button. Passing no
    // name, as further down, gives "Add".
    askDay(window_.get(), QStringLiteral("Sunday"), true, [&](std::optional<DayAnswer> a) { day = a; });
    EXPECT_EQ(byText<QPushButton>(topLayer(), QStringLiteral("Save"))->text(), QStringLiteral("Save"));
    auto* rest = awaitShown<SwitchRow>(QStringLiteral("restDaySwitch"));
    EXPECT_TRUE(rest->isChecked());
    // Enter in the name field does not answer: the switch is part of the answer.
    pressKey(byName<QLineEdit>(topLayer(), QStringLiteral("dayName")), Qt::Key_Return);
    EXPECT_FALSE(day.has_value());
    rest->setChecked(false);
    typeText(byName<QLineEdit>(topLayer(), QStringLiteral("dayName")), QStringLiteral("  Long run  "));
    click(byText<QPushButton>(topLayer(), QStringLiteral("Save")));
    ASSERT_TRUE(waitUntil([&] { return day.has_value(); }));
    // The spaces around the name are trimmed and the switch counts as it stands on saving, so a
    // day that came in as a rest day is answered as a training day.
    EXPECT_EQ(*day, (DayAnswer{QStringLiteral("Long run"), false}));

    // Without the reset the next wait would be satisfied at once by the previous answer.
    day.reset();
    askDay(window_.get(), std::nullopt, false, [&](std::optional<DayAnswer> a) { day = a; });
    EXPECT_FALSE(awaitShown<SwitchRow>(QStringLiteral("restDaySwitch"))->isChecked());
    click(byText<QPushButton>(topLayer(), QStringLiteral("Add")));
    ASSERT_TRUE(waitUntil([&] { return day.has_value(); }));
    EXPECT_EQ(*day, (DayAnswer{QString(), false})) << "an empty name is the caller's to refuse";

    std::optional<std::optional<QString>> name;
    askPlanName(window_.get(), QStringLiteral("Old name"), [&](std::optional<QString> a) { name = a; });
    QLineEdit* field = awaitShown<QLineEdit>(QStringLiteral("nameField"));
    EXPECT_EQ(field->selectedText(), QStringLiteral("Old name"));
    // A bare key press, because the point is that the selected old name is replaced by the first
    // key. Had the text not been selected, the field would still hold the old name along with the
    // new letter.
    QTest::keyClick(field, Qt::Key_N);
    EXPECT_EQ(field->text(), QStringLiteral("n"));
    // Enter does answer in this dialog, unlike the day dialog above, since the name is all there
    // is to answer.
    pressKey(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return name.has_value(); }));
    EXPECT_EQ(*name, std::optional<QString>(QStringLiteral("n")));

    name.reset();
    askPlanName(window_.get(), QStringLiteral("Old name"), [&](std::optional<QString> a) { name = a; });
    pressKey(awaitShown<QLineEdit>(QStringLiteral("nameField")), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return name.has_value(); }));
    // The callback ran but brought no name, so a caller hears about Escape too and is not left
    // waiting.
    EXPECT_FALSE(name->has_value());
}

TEST_F(PlanSheetTest, SetStructureSheetFollowsTheFieldsAndAnswersTheScheme) {
    std::optional<std::optional<SetSpec>> answer;
    // With no scheme passed in, the sheet starts from its defaults: three sets of 8 to 12 reps
    // with 120 in the rest field.
    showSetStructureSheet(window_.get(), *scope_, std::nullopt, QStringLiteral("Rebuild Squat"),
                          QStringLiteral("Replace the sets"), [&](std::optional<SetSpec> s) { answer = s; });
    EXPECT_EQ(awaitShown<QLabel>(QStringLiteral("preview"))->text(),
              QStringLiteral("1. 8–12 reps\n2. 8–12 reps\n3. 8–12 reps"));
    EXPECT_EQ(byName<QLineEdit>(topLayer(), QStringLiteral("restField"))->text(), QStringLiteral("120"));
    // The fields line up: three of one width above, two of one width below, with the same outer edges.
    {
        const auto edges = [&](const char* name) {
            // Positions are mapped to the top layer because the fields may sit in different
            // parents, where their own x values could not be compared.
            QWidget* f = byName<QLineEdit>(topLayer(), QLatin1String(name));
            const QPoint at = f->mapTo(topLayer(), QPoint(0, 0));
            return std::pair<int, int>(at.x(), at.x() + f->width());
        };
        const auto [setsLeft, setsRight] = edges("setsField");
        const auto [fromLeft, fromRight] = edges("repsFromField");
        const auto [toLeft, toRight] = edges("repsToField");
        const auto [loadLeft, loadRight] = edges("topLoadField");
        const auto [restLeft, restRight] = edges("restField");
        // Guards the comparisons below, which fields squeezed to nothing would also pass.
        EXPECT_GT(toRight - toLeft, 40);
        // One pixel of slack covers a row that does not divide evenly, as 100 pixels shared by
        // three give 33, 33 and 34. The outer edges further down must match exactly.
        EXPECT_NEAR(setsRight - setsLeft, toRight - toLeft, 1);
        EXPECT_NEAR(fromRight - fromLeft, toRight - toLeft, 1);
        EXPECT_NEAR(loadRight - loadLeft, restRight - restLeft, 1);
        EXPECT_EQ(loadLeft, setsLeft);
        EXPECT_EQ(restRight, toRight);
    }
    auto* warmUp = byName<SwitchRow>(topLayer(), QStringLiteral("warmUpSwitch"));
    EXPECT_FALSE(warmUp->isEnabled());
    EXPECT_EQ(warmUp->subtitle(), QStringLiteral("Needs a top load to ramp toward."));

    typeText(byName<QLineEdit>(topLayer(), QStringLiteral("topLoadField")), QStringLiteral("100"));
    ASSERT_TRUE(warmUp->isEnabled());
    // With a top load of 100 the preview has to start with a warm-up at 50 kg, half of it, ahead
    // of the working sets.
    warmUp->setChecked(true);
    EXPECT_TRUE(byName<QLabel>(topLayer(), QStringLiteral("preview"))->text().startsWith(
        QStringLiteral("1. 8 reps at 50 kg  (warm-up)")));
    // Clearing the load leaves the switch on but disabled, and the ramp out of the preview.
    typeText(byName<QLineEdit>(topLayer(), QStringLiteral("topLoadField")), QString());
    EXPECT_FALSE(warmUp->isEnabled());
    EXPECT_TRUE(warmUp->isChecked());
    EXPECT_FALSE(byName<QLabel>(topLayer(), QStringLiteral("preview"))->text().contains(QStringLiteral("warm-up")));

    // Zero sets is not a readable scheme, so the preview box is hidden and the save button must
    // not call back.
    typeText(byName<QLineEdit>(topLayer(), QStringLiteral("setsField")), QStringLiteral("0"));
    EXPECT_FALSE(byName<QWidget>(topLayer(), QStringLiteral("previewBox"))->isVisible());
    click(byName<QPushButton>(topLayer(), QStringLiteral("saveScheme")));
    EXPECT_FALSE(answer.has_value()) << "nothing to answer while the scheme does not read";

    typeText(byName<QLineEdit>(topLayer(), QStringLiteral("setsField")), QStringLiteral("4"));
    click(byName<QPushButton>(topLayer(), QStringLiteral("saveScheme")));
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    ASSERT_TRUE(answer->has_value());
    EXPECT_EQ((*answer)->sets, 4);
    // The answer carries the switch as it was left, even with no top load. Code that takes a
    // SetSpec therefore has to expect includeWarmUp together with an empty topLoadKg.
    EXPECT_TRUE((*answer)->includeWarmUp);
    EXPECT_FALSE((*answer)->topLoadKg.has_value());
}

TEST_F(PlanSheetTest, NewPlanSheetFillsTheNameFromTheTemplateUntilOneIsTyped) {
    std::optional<std::optional<QString>> created;
    showNewPlanSheet(window_.get(), *scope_, [&](std::optional<QString> uuid) { created = uuid; });
    auto* name = awaitShown<QLineEdit>(QStringLiteral("planName"));
    const QList<WorkoutPlanTemplate>& templates = workoutPlanTemplates();
    // The test switches between the first and second template, so both must exist before they are
    // indexed.
    ASSERT_GE(templates.size(), 2);
    // The starting number is 12 sets a day, which the summary splits into 4 exercises of 3 sets,
    // as 4 × 3 = 12.
    EXPECT_EQ(byName<QLabel>(topLayer(), QStringLiteral("setsPerDay"))->text(), QStringLiteral("12"));
    EXPECT_EQ(byName<QLabel>(topLayer(), QStringLiteral("shapeSummary"))->text(),
              QStringLiteral("4 exercises, 3 sets each"));
    click(byName<ListTile>(topLayer(), QStringLiteral("template_") + templates[0].key));
    EXPECT_EQ(name->text(), templates[0].name);
    // From here the name counts as the user's own, so choosing another template must not overwrite
    // it.
    typeText(name, QStringLiteral("Mine"));
    click(byName<ListTile>(topLayer(), QStringLiteral("template_") + templates[1].key));
    EXPECT_EQ(name->text(), QStringLiteral("Mine"));
    // Exactly the chosen tile looks selected, and it carries its days summary on a line of its own.
    for (int i = 0; i < templates.size(); ++i) {
        auto* tile = byName<ListTile>(topLayer(), QStringLiteral("template_") + templates[i].key);
        EXPECT_EQ(tile->isSelected(), i == 1) << templates[i].key.toStdString();
        EXPECT_EQ(tile->detail(), templateDaysSummary(templates[i]));
    }
    // Emptying the field gives the name back to the templates, and the next one chosen fills it
    // again.
    typeText(name, QString());
    click(byName<ListTile>(topLayer(), QStringLiteral("template_") + templates[0].key));
    EXPECT_EQ(name->text(), templates[0].name);

    auto* fewer = byName<QWidget>(topLayer(), QStringLiteral("fewerSets"));
    // Eleven clicks take 12 down to 1, the lowest value, where the button turns itself off.
    for (int i = 0; i < 11; ++i) click(fewer);
    EXPECT_FALSE(fewer->isEnabled());
    EXPECT_EQ(byName<QLabel>(topLayer(), QStringLiteral("shapeSummary"))->text(), QStringLiteral("1 exercise, 1 set each"));
    click(byName<ListTile>(topLayer(), QStringLiteral("template_") + templates[1].key));
    EXPECT_EQ(byName<QLabel>(topLayer(), QStringLiteral("setsPerDay"))->text(), QStringLiteral("1"))
        << "a number chosen by hand stays";

    // An empty plan with an empty name falls back to "My plan".
    typeText(name, QString());
    // The second template is still selected here, but this button ignores it: the plan gets a
    // single "Day 1".
    click(byName<QPushButton>(topLayer(), QStringLiteral("createEmpty")));
    ASSERT_TRUE(waitUntil([&] { return created.has_value(); }));
    ASSERT_TRUE(created->has_value());
    const PlanDetail plan = data_.detail(**created);
    EXPECT_EQ(plan.plan.name, QStringLiteral("My plan"));
    ASSERT_EQ(plan.days.size(), 1);
    EXPECT_EQ(plan.days.front().day.name, QStringLiteral("Day 1"));
}

// The opener hears one answer however the sheet closes: nothing on Escape, the new plan from either button, and
// the sheet's close after the empty plan does not answer nothing over it.
TEST_F(PlanSheetTest, NewPlanSheetAnswersOnceHoweverItCloses) {
    struct Case {
        const char* how;
        const char* button;  // none: Escape
        bool answersAPlan;
    } cases[] = {{"Escape", nullptr, false}, {"Create", "createPlan", true}, {"empty plan", "createEmpty", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // A list and not an optional, because a second answer would overwrite the first unnoticed.
        QList<std::optional<QString>> answers;
        showNewPlanSheet(window_.get(), *scope_, [&](std::optional<QString> uuid) { answers.append(uuid); });
        auto* name = awaitShown<QLineEdit>(QStringLiteral("planName"));
        typeText(name, QStringLiteral("Block"));
        if (c.button) {
            click(byName<QPushButton>(topLayer(), QString::fromLatin1(c.button)));
        } else {
            pressKey(name, Qt::Key_Escape);
        }
        // The sheet's close is where an answer of nothing would come, so by then every answer is in.
        ASSERT_TRUE(waitUntil([&] { return sheetsClosed() && !answers.isEmpty(); }));
        ASSERT_EQ(answers.size(), 1);
        EXPECT_EQ(answers.front().has_value(), c.answersAPlan);
        if (c.answersAPlan) {
            // Two of the cases create a plan called "Block", so the plan is looked up by the uuid
            // answered and not by its name.
            EXPECT_EQ(data_.detail(*answers.front()).plan.name, QStringLiteral("Block"));
        }
    }
}

TEST_F(PlanSheetTest, NewPlanSheetAsksForANameBeforeCreatingFromATemplate) {
    showNewPlanSheet(window_.get(), *scope_, [](std::optional<QString>) {});
    // Spaces alone count as no name. Creating from a template refuses that with a message, while
    // the empty-plan button above fell back to a default for an empty field.
    typeText(awaitShown<QLineEdit>(QStringLiteral("planName")), QStringLiteral("   "));
    click(byName<QPushButton>(topLayer(), QStringLiteral("createPlan")));
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("Give the plan a name first."); }));
    EXPECT_TRUE(data_.livePlans().isEmpty());
}

}  // namespace
}  // namespace tvl
