// The plans screen and the plan editor on a real database: a plan made from a template, days and exercises added,
// moved and removed, a prescription edited, and what the database holds after each step.

#include "platform/utf8_text.h"
#include "features/training/exercise_picker.h"
#include "features/training/plan_editor/plan_day_start.h"
#include "features/training/plan_editor/plan_editor_screen.h"
#include "features/training/plans/plans_screen.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/fab.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/switch_row.h"
#include "state/training/plan_providers.h"

#include "plan_fixture.h"
#include "scripted_exercise_picker.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::byName;
using test::byText;
using test::click;
using test::planned;
using test::pressKey;
using test::typeText;
using test::waitUntil;


// Records the days the screens ask to start instead of starting a session.
class RecordingStarter final : public PlanDayStarter {
public:
    // The arguments are kept in the order they come, so a test can compare the whole entry with
    // one list: day name, day uuid, plan uuid.
    void startDay(QWidget*, const QString& dayName, const QString& dayUuid, const QString& planUuid) override {
        started.append({dayName, dayUuid, planUuid});
    }
    // Called when a plan is to be trained but no day has been chosen yet, so only the plan is
    // recorded.
    void pickDay(QWidget*, const QString& planName, const QString& planUuid) override {
        picked.append({planName, planUuid});
    }
    // Entries stay in call order. Tests check the size before the content, so a request made twice
    // is noticed too.
    QList<QStringList> started;
    QList<QStringList> picked;
};

class PlanScreensTest : public test::PlanWindowTest {
protected:
    // The scope has to exist before anything can be overridden in it, and the overrides have to be
    // in place before a screen asks for the picker or the starter. Tests build their screens only
    // after this.
    void SetUp() override {
        PlanWindowTest::SetUp();
        makeScope();
        scope_->override(exercisePickerProvider.overrideWithValue(std::shared_ptr<ExercisePicker>(picker_)));
        scope_->override(planDayStarterProvider.overrideWithValue(std::shared_ptr<PlanDayStarter>(starter_)));
    }

    // Puts the page at the bottom of a new page stack that fills the window. Call it once per
    // test, since it gives the window its layout. Pages pushed later lie above the base, so a
    // depth of 0 means that only this page is left.
    void open(QWidget* page) {
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        stack_ = new PageStack(window_.get());
        layout->addWidget(stack_);
        stack_->setBase(page);
        ASSERT_TRUE(show(900, 1000));
    }
    void openPlans() { open(new PlansScreen(*scope_)); }
    // Null when the base is another kind of page, as in the tests that open a plain widget and
    // push the editor onto it.
    PlansScreen* plansScreen() { return qobject_cast<PlansScreen*>(stack_->base()); }
    // Null while the top page is not an editor. A test that expects one to open by itself checks
    // for null inside its wait.
    PlanEditorScreen* editor() { return qobject_cast<PlanEditorScreen*>(stack_->top()); }

    // A button of the top dialog by its text.
    void pressDialogButton(const QString& text) {
        // The dialog may open after the click that asks for it. A failed assertion leaves only
        // this helper, not the test that called it.
        ASSERT_TRUE(waitUntil([&] { return topLayer() != nullptr; }));
        clickShown(byText<QPushButton>(topLayer(), text));
    }
    bool layersClosed() { return host().modalLayers().isEmpty(); }

    // Gives the first card with this name, or null. Waits use the null both for a day that has not
    // appeared yet and for one that has gone.
    PlanDayCard* dayCard(const QString& name) {
        for (PlanDayCard* card : editor()->dayCards()) {
            if (card->day().day.name == name) return card;
        }
        return nullptr;
    }
    // Names in the order of the editor's cards, which is what the reordering steps compare.
    QStringList dayNames() {
        QStringList out;
        for (PlanDayCard* card : editor()->dayCards()) out << card->day().day.name;
        return out;
    }
    QStringList rowNames(PlanDayCard* card) {
        QStringList out;
        for (PlanExerciseRow* row : card->rows()) out << row->exercise().exerciseName;
        return out;
    }
    // The counterpart of dayNames() for what the database holds; comparing the two shows that
    // screen and storage agree.
    static QStringList storedDayNames(const PlanDetail& detail) {
        QStringList out;
        for (const PlannedDay& d : detail.days) out << d.day.name;
        return out;
    }
    // The result points into the detail passed in, so the caller must keep that detail in a
    // variable for as long as it uses the day. Null when no day has the name.
    static const PlannedDay* storedDay(const PlanDetail& detail, const QString& name) {
        for (const PlannedDay& d : detail.days) {
            if (d.day.name == name) return &d;
        }
        return nullptr;
    }
    static QStringList storedExerciseNames(const PlannedDay& day) {
        QStringList out;
        for (const PlannedExercise& e : day.exercises) out << e.exerciseName;
        return out;
    }
    // Every live day's slot and every live exercise's position differ from their neighbours'.
    static bool positionsUnique(const PlanDetail& detail) {
        QSet<qint64> slots;
        for (const PlannedDay& d : detail.days) {
            if (slots.contains(d.day.slot)) return false;
            slots.insert(d.day.slot);
            // Starts empty for each day, since positions only have to differ within one day: two
            // days may both have an exercise at the same position. Slots are compared across the
            // whole plan.
            QSet<qint64> orders;
            for (const PlannedExercise& e : d.exercises) {
                if (orders.contains(e.row.sortOrder)) return false;
                orders.insert(e.row.sortOrder);
            }
        }
        return true;
    }

    // Shared with the provider override, so an answer scripted by the test reaches the picker that
    // the screen asks.
    std::shared_ptr<test::ScriptedExercisePicker> picker_ = std::make_shared<test::ScriptedExercisePicker>();
    std::shared_ptr<RecordingStarter> starter_ = std::make_shared<RecordingStarter>();
    PageStack* stack_ = nullptr;
};

TEST_F(PlanScreensTest, BuildsAPlanFromATemplateAndEditsItEndToEnd) {
    // These two get a key as well as a name, and they are the ones the template's first day shows
    // later. The next two have a name only and are added by hand through the picker.
    data_.exercise(u8text("Goblet squat"), u8text("goblet_squat"));
    data_.exercise(u8text("Dumbbell bench press"), u8text("dumbbell_bench_press"));
    const QString curl = data_.exercise(u8text("Hammer curl"));
    const QString dips = data_.exercise(u8text("Bench dip"));
    openPlans();
    ASSERT_TRUE(waitUntil([&] { return plansScreen()->shownState() == u8text("empty"); }));

    // New plan from the first template.
    clickShown(byName(plansScreen(), u8text("plansNewPlan")));
    typeText(awaitInLayer<QLineEdit>(u8text("planName")), u8text("Two days"));
    clickShown(byName<QPushButton>(topLayer(), u8text("createPlan")));
    // The editor is looked for first and its state read only once it is there, since editor() is
    // null until the new page is on top.
    ASSERT_TRUE(waitUntil([&] { return editor() != nullptr && editor()->shownState() == u8text("content"); }));
    // The template brings seven days, rest days included. Later counts build on this: 8 after Arms
    // is added, 7 after one is removed, 8 again with Legs.
    ASSERT_TRUE(waitUntil([&] { return editor()->dayCards().size() == 7; }));
    EXPECT_EQ(editor()->appBar()->title(), u8text("Two days"));
    const QString planUuid = editor()->planUuid();
    ASSERT_NE(dayCard(u8text("Full body A")), nullptr);
    EXPECT_EQ(rowNames(dayCard(u8text("Full body A"))),
              (QStringList{u8text("Goblet squat"), u8text("Dumbbell bench press")}));
    EXPECT_EQ(dayCard(u8text("Rest"))->summary(), u8text("Rest"));

    // Add a day.
    clickShown(byName(editor(), u8text("planEditorAddDay")));
    // The spaces around the name must be gone by the time it is stored, as the card is looked up
    // as "Arms".
    typeText(awaitInLayer<QLineEdit>(u8text("dayName")), u8text("  Arms  "));
    pressDialogButton(u8text("Add"));
    ASSERT_TRUE(waitUntil([&] { return dayCard(u8text("Arms")) != nullptr; }));
    EXPECT_EQ(dayNames().last(), u8text("Arms"));
    PlanDayCard* arms = dayCard(u8text("Arms"));
    EXPECT_EQ(arms->summary(), u8text("0 working sets"));
    // A day without exercises has nothing to group or start. isVisibleTo() asks whether the button
    // is shown within its card, whatever the state of the window around it.
    EXPECT_FALSE(byName(arms, u8text("planDaySuperset"))->isVisibleTo(arms));
    EXPECT_FALSE(byName(arms, u8text("planDayStart"))->isVisibleTo(arms));

    // Add two exercises through the picker and the set-structure sheet.
    for (const QString& exercise : {curl, dips}) {
        const qsizetype before = arms->rows().size();
        // The answer is set before the click, because the click is what asks the picker for it.
        picker_->answer({exercise});
        clickShown(byName(arms, u8text("planDayAddExercise")));
        // The sheet is saved as it opens, so each exercise gets the default of three sets of 8–12.
        // Two exercises then give the 6 working sets expected below.
        clickShown(awaitInLayer<QPushButton>(u8text("saveScheme")));
        ASSERT_TRUE(waitUntil([&] { return arms->rows().size() == before + 1; }));
    }
    EXPECT_EQ(rowNames(arms), (QStringList{u8text("Hammer curl"), u8text("Bench dip")}));
    EXPECT_EQ(arms->summary(), u8text("6 working sets"));
    EXPECT_EQ(arms->rows().front()->summary(), u8text("3 × 8–12"));
    EXPECT_TRUE(byName(arms, u8text("planDaySuperset"))->isVisibleTo(arms));
    EXPECT_TRUE(byName(arms, u8text("planDayStart"))->isVisibleTo(arms));

    // Reorder the exercises: the rows are kept and only move.
    PlanExerciseRow* curlRow = arms->rows().front();
    clickShown(byName(curlRow, u8text("planExerciseDown")));
    ASSERT_TRUE(waitUntil([&] { return rowNames(arms) == QStringList{u8text("Bench dip"), u8text("Hammer curl")}; }));
    // The very same widget has to be at the new place. The rest of the test relies on this too, as
    // it goes on using curlRow and arms.
    EXPECT_EQ(arms->rows().last(), curlRow) << "the row was rebuilt instead of moved";
    const PlanDetail moved = data_.detail(planUuid);
    EXPECT_EQ(storedExerciseNames(*storedDay(moved, u8text("Arms"))),
              (QStringList{u8text("Bench dip"), u8text("Hammer curl")}));

    // Reorder the days: Arms goes up one place, the same card moving.
    clickShown(byName(arms, u8text("planDayUp")));
    // Arms was the last of eight days, at index 7, so one step up puts it at index 6.
    ASSERT_TRUE(waitUntil([&] { return dayNames().size() == 8 && dayNames().at(6) == u8text("Arms"); }));
    EXPECT_EQ(dayCard(u8text("Arms")), arms);
    EXPECT_EQ(storedDayNames(data_.detail(planUuid)).at(6), u8text("Arms"));

    // Edit a prescription: the first set of the curl becomes 5 reps at 20 kg.
    clickShown(byName(curlRow, u8text("planExerciseEdit")));
    typeText(awaitInLayer<QLineEdit>(u8text("repsMin_1")), u8text("5"));
    // With the upper bound emptied, the range becomes a single number of reps.
    typeText(byName<QLineEdit>(topLayer(), u8text("repsMax_1")), QString());
    typeText(byName<QLineEdit>(topLayer(), u8text("load_1")), u8text("20"));
    clickShown(byName<QPushButton>(topLayer(), u8text("saveSets")));
    // The sets are no longer alike, so the summary names each one where it read "3 × 8–12" before:
    // 5 reps at 20 kg, then the two unchanged sets.
    ASSERT_TRUE(waitUntil([&] { return curlRow->summary() == u8text("5@20 · 8–12 · 8–12"); }));
    const PlanDetail edited = data_.detail(planUuid);
    const PlannedDay* stored = storedDay(edited, u8text("Arms"));
    // The curl was moved below the dip earlier, so it is the last exercise of the day.
    const WorkoutSetPrescription first = stored->exercises.last().prescriptions.front();
    EXPECT_EQ(first.repsMin, 5);
    EXPECT_EQ(first.loadMinKg, 20.0);

    // Group the two into a superset, then take one out again.
    clickShown(byName(arms, u8text("planDaySuperset")));
    ASSERT_TRUE(waitUntil([&] { return topLayer() != nullptr; }));
    // The boxes are named after the uuid of the planned row, not of the exercise itself. This
    // still reads from the detail held in edited.
    for (const PlannedExercise& e : stored->exercises) {
        // On the box and its text: the check box is wider than what it answers to.
        QWidget* box = byName(topLayer(), u8text("pick_") + e.row.uuid);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }
    pressDialogButton(u8text("Group them"));
    ASSERT_TRUE(waitUntil([&] {
        // Blocks without a group's label can be among those found, so one visible block with the
        // right text is enough.
        const QList<PlanGroupBlock*> blocks = arms->findChildren<PlanGroupBlock*>();
        return std::any_of(blocks.begin(), blocks.end(), [](PlanGroupBlock* b) {
            return b->isVisibleTo(b->parentWidget()) &&
                   b->label() == u8text("SUPERSET — 2 exercises, no rest between them");
        });
    }));
    clickShown(byName(curlRow, u8text("planExerciseMenu")));
    clickShown(awaitInLayer(u8text("exerciseUngroup")));
    // Taking one out of a pair leaves a single exercise, which no longer counts as a group, so no
    // block may keep a label.
    ASSERT_TRUE(waitUntil([&] {
        const QList<PlanGroupBlock*> blocks = arms->findChildren<PlanGroupBlock*>();
        return std::none_of(blocks.begin(), blocks.end(), [](PlanGroupBlock* b) { return !b->label().isEmpty(); });
    }));
    clickShown(byName(curlRow, u8text("planExerciseMenu")));
    // Waits for an entry that has to be in the menu. Without it, the missing Ungroup entry could
    // just mean that the menu had not opened yet.
    ASSERT_TRUE(waitUntil([&] { return topLayer() && topLayer()->findChild<QWidget*>(u8text("exerciseRemove")); }));
    EXPECT_EQ(topLayer()->findChild<QWidget*>(u8text("exerciseUngroup")), nullptr)
        << "a lone exercise cannot leave a group";
    pressKey(QApplication::focusWidget(), Qt::Key_Escape);
    // The menu has to be gone before the next one is opened, as later steps look for their widgets
    // in the open layers.
    ASSERT_TRUE(waitUntil([&] { return layersClosed(); }));

    // Remove a day; a day added afterwards takes a slot nobody holds.
    clickShown(byName(dayCard(u8text("Full body B")), u8text("planDayMenu")));
    clickShown(awaitInLayer(u8text("dayRemove")));
    ASSERT_TRUE(waitUntil([&] { return dayCard(u8text("Full body B")) == nullptr && dayNames().size() == 7; }));
    clickShown(byName(editor(), u8text("planEditorAddDay")));
    typeText(awaitInLayer<QLineEdit>(u8text("dayName")), u8text("Legs"));
    pressDialogButton(u8text("Add"));
    ASSERT_TRUE(waitUntil([&] { return dayCard(u8text("Legs")) != nullptr; }));
    const PlanDetail after = data_.detail(planUuid);
    // Same names in the same order, on the screen and in the database.
    EXPECT_EQ(storedDayNames(after), dayNames());
    EXPECT_EQ(storedDay(after, u8text("Full body B")), nullptr);
    // Counting the days would not give a free slot here: seven are left after the removal, yet the
    // last of them may still hold the eighth slot.
    EXPECT_TRUE(positionsUnique(after));

    // Back on the list the card sums up the days.
    ASSERT_TRUE(waitUntil([&] { return editor()->appBar()->backButton() && editor()->appBar()->backButton()->isVisible(); }));
    click(editor()->appBar()->backButton());
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 0 && plansScreen()->cards().size() == 1; }));
    PlanCard* card = plansScreen()->cards().front();
    // Full body A, Arms and Legs are the training days. The five rest days are what the template's
    // seven leave without Full body A and B.
    ASSERT_TRUE(waitUntil([&] { return card->daysLine() == u8text("3 training days, 5 rest"); }));
    clickShown(byName(card, u8text("planCardTrain")));
    // The card's button hands over the plan and leaves the choice of day to the starter.
    ASSERT_EQ(starter_->picked.size(), 1);
    EXPECT_EQ(starter_->picked.front(), (QStringList{u8text("Two days"), planUuid}));
}

TEST_F(PlanScreensTest, CardsShowTheirDaysAndSwitchOnlyTheirOwnPlan) {
    const QString rests = data_.plan(u8text("All rest"), true);
    data_.day(rests, u8text("Sunday"), true);
    data_.day(rests, u8text("Monday"), true);
    const QString bare = data_.plan(u8text("Bare"));
    const QString other = data_.plan(u8text("Other"), true);
    data_.day(other, u8text("Push"));
    openPlans();
    ASSERT_TRUE(waitUntil([&] { return plansScreen()->cards().size() == 3; }));
    // Looks the card up by uuid on every call, because switching a plan re-sorts the list and a
    // card kept from before might no longer be the right one.
    auto cardOf = [&](const QString& uuid) -> PlanCard* {
        for (PlanCard* c : plansScreen()->cards()) {
            if (c->plan().uuid == uuid) return c;
        }
        return nullptr;
    };
    // The cards can be there before their day lines are, so each line is waited for on its own.
    ASSERT_TRUE(waitUntil([&] { return cardOf(rests)->daysLine() == u8text("0 training days, 2 rest"); }));
    ASSERT_TRUE(waitUntil([&] { return cardOf(bare)->daysLine() == u8text("No days yet"); }));
    ASSERT_TRUE(waitUntil([&] { return cardOf(other)->daysLine() == u8text("1 training day, 0 rest"); }));
    // Training is offered only with a training day to start: neither a plan of rest days nor one
    // without days shows the button.
    EXPECT_FALSE(byName(cardOf(rests), u8text("planCardTrain"))->isVisibleTo(cardOf(rests)));
    EXPECT_FALSE(byName(cardOf(bare), u8text("planCardTrain"))->isVisibleTo(cardOf(bare)));
    EXPECT_TRUE(byName(cardOf(other), u8text("planCardTrain"))->isVisibleTo(cardOf(other)));

    // Active plans first; switching the inactive one on leaves the others as they were and re-sorts the list.
    EXPECT_EQ(plansScreen()->cards().last()->plan().uuid, bare);
    clickShown(byName(cardOf(bare), u8text("planCardActive")));
    // The card is tested for null first, as the list may be between two states while it is
    // re-sorted.
    ASSERT_TRUE(waitUntil([&] { return cardOf(bare) && cardOf(bare)->plan().active; }));
    // Several plans can be active at once, so switching one on must not switch another off.
    for (const WorkoutPlan& p : data_.livePlans()) EXPECT_TRUE(p.active) << p.name.toStdString();
    const QStringList names = [&] {
        QStringList out;
        for (PlanCard* c : plansScreen()->cards()) out << c->plan().name;
        return out;
    }();
    // With all three active only the name decides the order, and Bare moves from the end to the
    // middle.
    EXPECT_EQ(names, (QStringList{u8text("All rest"), u8text("Bare"), u8text("Other")}));

    // Dismissing the new-plan sheet opens no editor.
    clickShown(byName(plansScreen(), u8text("plansNewPlan")));
    // Called for its wait alone: the sheet has to be open before Escape is sent, or the key would
    // go to the page below.
    awaitInLayer<QLineEdit>(u8text("planName"));
    pressKey(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return layersClosed(); }));
    EXPECT_EQ(stack_->depth(), 0);
}

TEST_F(PlanScreensTest, EditorStatesAndDeletingThePlan) {
    const QString plan = data_.plan(u8text("Upper/lower"));
    // A plain widget serves as the base, since this test needs only the editor on top of it.
    open(new QWidget);
    stack_->push(new PlanEditorScreen(*scope_, plan));
    ASSERT_TRUE(waitUntil([&] { return editor()->shownState() == u8text("content"); }));
    // Without days: the hint, and "Add a day".
    EXPECT_TRUE(editor()->hint()->isVisible());
    EXPECT_TRUE(editor()->fab()->isVisible());
    // The days are written to the database while the editor is open. Their cards have to appear
    // without the page being opened again.
    const QString rest = data_.day(plan, u8text("Sunday"), true);
    const QString push = data_.day(plan, u8text("Push"));
    ASSERT_TRUE(waitUntil([&] { return editor()->dayCards().size() == 2; }));
    EXPECT_FALSE(editor()->hint()->isVisible());
    PlanDayCard* sunday = editor()->dayCards().front();
    EXPECT_EQ(sunday->summary(), u8text("Rest"));
    // A rest day can be neither started nor given exercises, but its menu stays, as that is the
    // way to rename it or turn it into a training day.
    EXPECT_FALSE(byName(sunday, u8text("planDayPlay"))->isVisibleTo(sunday));
    EXPECT_TRUE(byName(sunday, u8text("planDayMenu"))->isVisibleTo(sunday));
    EXPECT_FALSE(byName(sunday, u8text("planDayAddExercise"))->isVisibleTo(sunday));
    PlanDayCard* pushCard = editor()->dayCards().last();
    EXPECT_EQ(byName<QToolButton>(pushCard, u8text("planDayPlay"))->toolTip(), u8text("Start Push"));
    EXPECT_EQ(byName<QToolButton>(pushCard, u8text("planDayMenu"))->toolTip(), u8text("Options for Push"));
    ASSERT_TRUE(waitUntil([&] { return byName(pushCard, u8text("planDayPlay"))->isVisible(); }));
    clickShown(byName(pushCard, u8text("planDayPlay")));
    ASSERT_EQ(starter_->started.size(), 1);
    EXPECT_EQ(starter_->started.front(), (QStringList{u8text("Push"), push, plan}));

    // Renaming the rest day into a training day.
    clickShown(byName(sunday, u8text("planDayMenu")));
    clickShown(awaitInLayer(u8text("dayRename")));
    typeText(awaitInLayer<QLineEdit>(u8text("dayName")), u8text("Pull"));
    // The day is a rest day, so one click turns the switch off.
    clickShown(byName(topLayer(), u8text("restDaySwitch")));
    pressDialogButton(u8text("Save"));
    // Read from the card obtained before the edit, so the card has to be updated in place.
    ASSERT_TRUE(waitUntil([&] { return sunday->day().day.name == u8text("Pull") && !sunday->day().day.isRestDay; }));
    // The uuid is the old one: the edit changes the stored day and does not replace it with a new
    // one.
    EXPECT_EQ(data_.detail(plan).days.front().day.uuid, rest);

    // Keep cancels the delete; Delete removes the plan softly and closes the editor.
    services_->answerConfirmation(false);
    // The answer was set beforehand. The confirmation is asked for during the click, so it can be
    // read right after it without waiting.
    clickShown(byName(editor()->appBar(), u8text("planEditorDelete")));
    ASSERT_EQ(services_->confirmations().size(), 1);
    EXPECT_EQ(services_->confirmations().front().title, u8text("Delete this plan?"));
    EXPECT_EQ(services_->confirmations().front().cancelLabel, u8text("Keep"));
    // After Keep, the plan is still live and the editor still open.
    EXPECT_EQ(data_.livePlans().size(), 1);
    EXPECT_EQ(stack_->depth(), 1);
    services_->answerConfirmation(true);
    clickShown(byName(editor()->appBar(), u8text("planEditorDelete")));
    // The closed editor is the sign that the deletion is done, so the database is read only after
    // this.
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 0; }));
    EXPECT_TRUE(data_.livePlans().isEmpty());

    // An editor for a plan that is gone says so.
    stack_->push(new PlanEditorScreen(*scope_, plan + u8text("-missing")));
    // The added suffix gives a uuid that no plan has. With nothing to edit, the button for adding
    // days and the app bar's actions must be absent too.
    ASSERT_TRUE(waitUntil([&] { return editor()->message() == u8text("That plan no longer exists."); }));
    EXPECT_FALSE(editor()->fab()->isVisible());
    EXPECT_TRUE(editor()->appBar()->actionButtons().isEmpty());
}

TEST_F(PlanScreensTest, AFailedWriteShowsItsErrorAndGivesTheControlBack) {
    const QString plan = data_.plan(u8text("Short"));
    data_.day(plan, u8text("Push"));
    open(new QWidget);
    stack_->push(new PlanEditorScreen(*scope_, plan));
    ASSERT_TRUE(waitUntil([&] { return editor()->dayCards().size() == 1; }));
    // Kept so that the same card can be checked after the failure.
    PlanDayCard* card = editor()->dayCards().front();
    // The database refuses every write to the days from here on.
    test::await(data_.temp().db().run([](Connection& c) {
        // The trigger aborts each update of a day before it takes effect. It catches the removal
        // because removing a day updates its row. It is created after the day has been added and
        // the editor has loaded, so only the removal meets it.
        c.customStatement(
            u8text("CREATE TRIGGER refuse_days BEFORE UPDATE ON workout_days BEGIN SELECT RAISE(ABORT, 'disk is "
                   "full'); END"));
    }));
    clickShown(byName(card, u8text("planDayMenu")));
    clickShown(awaitInLayer(u8text("dayRemove")));
    ASSERT_TRUE(waitUntil([&] { return snack().has_value(); }));
    // The database's own message has to be part of what the user is shown.
    EXPECT_TRUE(snack()->contains(u8text("disk is full"))) << snack()->toStdString();
    // The menu button must be usable again once the write has failed, so that the user can try
    // once more.
    ASSERT_TRUE(waitUntil([&] { return byName(card, u8text("planDayMenu"))->isEnabled(); }));
    // The refused update changed nothing, so the day is still in the plan.
    EXPECT_EQ(data_.detail(plan).days.size(), 1);
}

}  // namespace
}  // namespace tvl
