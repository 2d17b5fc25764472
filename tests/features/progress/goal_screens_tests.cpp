// The Goals tab, the goal sheet and the trophy page over a real database: what an empty list says, setting a
// goal on a measurement and reaching it, units on entry and display, the name the sheet insists on, and deleting
// a card by dragging it away or with the Delete key.

#include "features/progress/goals/goal_card.h"
#include "features/progress/goals/goal_sheet.h"
#include "features/progress/goals/goals_tab.h"
#include "features/progress/goals/trophy_screen.h"
#include "platform/ui/chips.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"

#include "progress_fixture.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::click;
using test::typeText;
using test::waitUntil;

// Shared ground for the goal tests: openTab() puts a fresh tab under the window, and the other
// helpers read that tab or open a sheet over it. A test makes its profile first, then opens the
// tab, and only then asks for cards or titles, because cards() and showsTitle() go through tab_
// without checking it.
class GoalScreensTest : public test::ProgressWindowTest {
protected:
    // The tab becomes the base of the stack before the window is shown, so the widgets the tests
    // look for are really visible. It throws where a test would assert, since a fatal gtest
    // assertion cannot be used in a function that returns a value.
    GoalsTab* openTab() {
        tab_ = new GoalsTab(*scope_);
        stack_->setBase(tab_);
        if (!show()) throw test::WidgetProblem(QStringLiteral("The window was never shown"));
        return tab_;
    }
    // Filters by visibility because findChildren also returns hidden widgets. In Qt a child counts
    // as visible only while its ancestors are shown, so before show() this list is empty whatever
    // the tab holds.
    QList<GoalCard*> cards() {
        QList<GoalCard*> shown;
        for (GoalCard* c : tab_->findChildren<GoalCard*>()) {
            if (c->isVisible()) shown.append(c);
        }
        return shown;
    }
    // Looks at every label of that name and accepts one that is visible with exactly this text. A
    // hidden label that still holds the old title therefore cannot satisfy a wait.
    bool showsTitle(const QString& text) {
        const QList<QLabel*> labels = tab_->findChildren<QLabel*>(QStringLiteral("goalsEmptyTitle"));
        return std::any_of(labels.cbegin(), labels.cend(),
                           [&](QLabel* l) { return l->isVisible() && l->text() == text; });
    }
    // The open goals as stored.
    QList<UserGoal> goals() { return await(progress().goals(profile_)); }
    // Opens the "New goal" sheet the way the floating button does.
    GoalSheet* newGoalSheet() {
        // Each call makes a new button and overwrites button_, so a test that needs the button
        // afterwards gets the latest one.
        button_ = makeNewGoalButton(*scope_, window_.get());
        button_->show();
        click(button_);
        // An EXPECT does not leave the function on failure; the lookup in the top layer still runs
        // after it.
        EXPECT_TRUE(waitUntil([&] { return !host().modalLayers().isEmpty(); }));
        return inTopLayer<GoalSheet>(QStringLiteral("goalSheet"));
    }

    // Null until openTab() has run.
    GoalsTab* tab_ = nullptr;
    // Null until newGoalSheet() has run.
    QAbstractButton* button_ = nullptr;
};

// No goal is ever stored here, so the change of title comes from the switch alone: off, the tab
// speaks of goals in progress, on, of goals at all.
TEST_F(GoalScreensTest, AnEmptyListSaysWhetherAchievedGoalsAreIncluded) {
    makeProfile();
    openTab();
    ASSERT_TRUE(waitUntil([&] { return showsTitle(QStringLiteral("No goals in progress")); }));
    click(byName<TvlChip>(tab_, QStringLiteral("goalsShowAchieved")));
    EXPECT_TRUE(waitUntil([&] { return showsTitle(QStringLiteral("No goals yet")); }));
    // The switch is shared for the run: it is still on for the next view.
    EXPECT_TRUE(scope_->read(showAchievedGoalsProvider));
}

// Follows one goal from the sheet to the trophy page: start 90 kg, target 80 kg, then a second
// reading of 80 a day later.
TEST_F(GoalScreensTest, AGoalSetOnAMeasurementIsReachedAndThenListedAsATrophy) {
    makeProfile();
    const MeasurementDefinition weight = definition(QStringLiteral("weight"));
    // The reading has to exist before the sheet is opened, as the goal takes its starting value of
    // 90 from it. The time comes from the test clock, so the later reading can be placed exactly
    // one day on.
    await(profiles().recordMeasurement(weight.uuid, profile_, clock_->nowUtc().toLocalTime(), 90));
    openTab();
    GoalSheet* sheet = newGoalSheet();
    typeText(byName<QLineEdit>(sheet, QStringLiteral("goalName")), QStringLiteral("Down to 80"));
    // The measurement chips are not taken to be there as soon as the sheet is; clicking without
    // this wait could look for a chip that has not been built.
    ASSERT_TRUE(waitUntil([&] { return sheet->findChild<TvlChip*>(QStringLiteral("track_") + weight.uuid); }));
    click(byName<TvlChip>(sheet, QStringLiteral("track_") + weight.uuid));
    EXPECT_EQ(byName<QLabel>(sheet, QStringLiteral("goalTrackNote"))->text(),
              QStringLiteral("Starts at 90 kg and follows your readings from there."));
    typeText(byName<QLineEdit>(sheet, QStringLiteral("goalTarget")), QStringLiteral("80"));
    click(byName<QAbstractButton>(sheet, QStringLiteral("goalSave")));
    ASSERT_TRUE(waitUntil([&] { return cards().size() == 1; }));
    GoalCard* card = cards().front();
    EXPECT_EQ(byName<QLabel>(card, QStringLiteral("goalCurrent"))->text(), QStringLiteral("90 kg"));
    EXPECT_EQ(byName<QLabel>(card, QStringLiteral("goalTarget"))->text(), QStringLiteral("target 80 kg"));
    // Current and starting value are both 90, so none of the 10 kg between start and target is
    // covered.
    EXPECT_DOUBLE_EQ(byName<GoalProgressBar>(card, QStringLiteral("goalProgress"))->fraction(), 0.0);

    // A reading at the target reaches it: the open list loses the card and the trophy page has it.
    clock_->advance(std::chrono::hours(24));
    await(profiles().recordMeasurement(weight.uuid, profile_, clock_->nowUtc().toLocalTime(), 80));
    // The test asks for the goals to be brought up to date itself and awaits it, so the waits that
    // follow are for the screen and not for this step.
    await(progress().refreshMeasurementGoals(profile_));
    ASSERT_TRUE(waitUntil([&] { return cards().isEmpty(); }));
    click(byName<IconButton>(tab_, QStringLiteral("goalsTrophies")));
    // The base does not count towards the depth: 1 means that one screen has been pushed over the
    // tab.
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 1; }));
    auto* trophies = qobject_cast<TrophyScreen*>(stack_->top());
    ASSERT_NE(trophies, nullptr);
    // The count label appears after the screen itself, so it has to be waited for before its text
    // is read.
    ASSERT_TRUE(waitUntil([&] { return trophies->findChild<QLabel*>(QStringLiteral("trophyCount")); }));
    EXPECT_EQ(byName<QLabel>(trophies, QStringLiteral("trophyCount"))->text(), QStringLiteral("One goal reached."));
    const QModelIndex trophy = byName<RowListView>(trophies, QStringLiteral("trophyRows"))->model()->index(0, 0);
    EXPECT_EQ(trophy.data(RowDelegate::headlineRole).toString(), QStringLiteral("Down to 80"));
    // Just the beginning is compared, which leaves the wording of the date out of the test.
    EXPECT_TRUE(trophy.data(RowDelegate::supportingRole).toString().startsWith(QStringLiteral("reached 80 kg \u00B7 on ")));
}

// Two goals from 0 to 10 differ in title alone. The first is reached before the page opens, the
// second while it is showing, so the page has to take in a change it did not load with.
TEST_F(GoalScreensTest, AGoalReachedWhileTheTrophiesShowJoinsItsYearAtTheTop) {
    makeProfile();
    NewGoal goal;
    goal.profileUuid = profile_;
    goal.kind = QStringLiteral("custom");
    goal.startDate = clock_->nowUtc();
    goal.startValue = 0;
    goal.targetValue = 10;
    goal.title = QStringLiteral("Ten push-ups");
    // The same NewGoal is used twice with another title; the id returned by each call is what
    // tells the two goals apart later.
    const QString first = await(progress().createGoal(goal));
    goal.title = QStringLiteral("Ten pull-ups");
    const QString second = await(progress().createGoal(goal));
    // Progress equal to the target is enough to make the goal a trophy: 10 of 10.
    await(progress().updateGoalProgress(first, 10));
    openTab();
    click(byName<IconButton>(tab_, QStringLiteral("goalsTrophies")));
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 1; }));
    auto* trophies = qobject_cast<TrophyScreen*>(stack_->top());
    ASSERT_NE(trophies, nullptr);
    ASSERT_TRUE(waitUntil([&] { return trophies->findChild<RowListView*>(QStringLiteral("trophyRows")); }));
    // A QPointer turns null if the list is destroyed. Were the page to rebuild its list, a plain
    // pointer would dangle and the lambda below would read freed memory.
    const QPointer<RowListView> rows = byName<RowListView>(trophies, QStringLiteral("trophyRows"));
    const auto titles = [&rows] {
        QStringList out;
        // With the list gone the loop does not start and the result is empty, so the test fails on
        // its comparison instead of crashing.
        for (int i = 0; rows && i < rows->model()->rowCount(); ++i) {
            out << rows->model()->index(i, 0).data(RowDelegate::headlineRole).toString();
        }
        return out;
    };
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Ten push-ups")});

    // An hour between the two makes their order certain; reached at the same instant, neither
    // would be the latest.
    clock_->advance(std::chrono::hours(1));
    await(progress().updateGoalProgress(second, 10));
    // The year's list stays and takes the new trophy, latest first.
    ASSERT_TRUE(waitUntil([&] { return titles().size() == 2; }));
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Ten pull-ups"), QStringLiteral("Ten push-ups")}));
    // Compares pointers, not contents: there is one list, and it is the very widget found before
    // the second goal was reached.
    EXPECT_EQ(trophies->findChildren<RowListView*>(QStringLiteral("trophyRows")), QList<RowListView*>{rows.data()});
    EXPECT_EQ(byName<QLabel>(trophies, QStringLiteral("trophyCount"))->text(), QStringLiteral("2 goals reached."));
}

// Entry in inches, storage in centimetres and display in inches again, for a measurement that has
// no reading yet.
TEST_F(GoalScreensTest, UsValuesAreConvertedOnEntryAndAnEditOfTheNameKeepsTheStoredNumbers) {
    makeProfile(UnitSystemValue::usCustomary);
    const MeasurementDefinition waist = definition(QStringLiteral("waist"));
    openTab();
    GoalSheet* sheet = newGoalSheet();
    typeText(byName<QLineEdit>(sheet, QStringLiteral("goalName")), QStringLiteral("Waist"));
    ASSERT_TRUE(waitUntil([&] { return sheet->findChild<TvlChip*>(QStringLiteral("track_") + waist.uuid); }));
    click(byName<TvlChip>(sheet, QStringLiteral("track_") + waist.uuid));
    EXPECT_EQ(byName<QLabel>(sheet, QStringLiteral("goalTrackNote"))->text(),
              QStringLiteral("No reading yet, so this goal starts once you record one."));
    typeText(byName<QLineEdit>(sheet, QStringLiteral("goalTarget")), QStringLiteral("33"));
    click(byName<QAbstractButton>(sheet, QStringLiteral("goalSave")));
    ASSERT_TRUE(waitUntil([&] { return goals().size() == 1; }));
    const UserGoal stored = goals().front();
    // 33 in is 83.82 cm. The stored number is the converted one at full precision, not a rounded
    // display value.
    EXPECT_DOUBLE_EQ(*stored.targetValue, 33 * 2.54);
    EXPECT_EQ(stored.unit, QStringLiteral("cm"));
    // Without a reading there is nothing to start from, so the value stays absent instead of
    // becoming 0.
    EXPECT_FALSE(stored.startValue.has_value());

    // Editing shows 33 again; a new name alone sends no number back, so nothing is rounded through inches.
    ASSERT_TRUE(waitUntil([&] { return cards().size() == 1; }));
    // Clicking a card opens the same kind of sheet as the button does, this time filled from the
    // goal.
    click(cards().front());
    ASSERT_TRUE(waitUntil([&] { return host().modalLayers().size() == 1; }));
    GoalSheet* edit = inTopLayer<GoalSheet>(QStringLiteral("goalSheet"));
    // The fields are filled after the sheet appears. Typing or saving before that would work on an
    // empty form.
    ASSERT_TRUE(waitUntil([&] { return byName<QLineEdit>(edit, QStringLiteral("goalTarget"))->text() == QStringLiteral("33"); }));
    EXPECT_EQ(byName<QLabel>(edit, QStringLiteral("goalTargetUnit"))->text(), QStringLiteral("in"));
    // typeText replaces what the field held, as the title expected below has no trace of the old
    // name in front.
    typeText(byName<QLineEdit>(edit, QStringLiteral("goalName")), QStringLiteral("Waist, slimmer"));
    click(byName<QAbstractButton>(edit, QStringLiteral("goalSave")));
    ASSERT_TRUE(waitUntil([&] { return goals().front().title == QStringLiteral("Waist, slimmer"); }));
    // Both sides are optionals compared exactly, without a tolerance, so a change in the last bit
    // from a trip through inches would fail.
    EXPECT_EQ(goals().front().targetValue, stored.targetValue);
}

// The lift chip needs no measurement behind it: it sets the unit of the target field and the kind
// of the goal by itself.
TEST_F(GoalScreensTest, ALiftGoalInPoundsIsStoredInKilogramsAndShownInPounds) {
    makeProfile(UnitSystemValue::usCustomary);
    openTab();
    GoalSheet* sheet = newGoalSheet();
    typeText(byName<QLineEdit>(sheet, QStringLiteral("goalName")), QStringLiteral("Squat 315"));
    click(byName<TvlChip>(sheet, QStringLiteral("trackLift")));
    EXPECT_EQ(byName<QLabel>(sheet, QStringLiteral("goalTargetUnit"))->text(), QStringLiteral("lb"));
    typeText(byName<QLineEdit>(sheet, QStringLiteral("goalTarget")), QStringLiteral("315"));
    click(byName<QAbstractButton>(sheet, QStringLiteral("goalSave")));
    ASSERT_TRUE(waitUntil([&] { return goals().size() == 1; }));
    const UserGoal stored = goals().front();
    EXPECT_EQ(stored.goalKind, QStringLiteral("strength"));
    EXPECT_EQ(stored.unit, QStringLiteral("kg"));
    // 315 lb times 0.45359237 is about 142.8816 kg, which lies within the tolerance of 142.88.
    EXPECT_NEAR(*stored.targetValue, 142.88, 0.01);
    ASSERT_TRUE(waitUntil([&] { return cards().size() == 1; }));
    EXPECT_EQ(byName<QLabel>(cards().front(), QStringLiteral("goalTarget"))->text(), QStringLiteral("target 315 lb"));
    // No start was entered and no reading supplies one, so the card explains itself in place of
    // showing progress.
    EXPECT_EQ(byName<QLabel>(cards().front(), QStringLiteral("goalNoStart"))->text(),
              QStringLiteral("No starting value, so progress cannot be measured."));
}

// Name and target are both unusable at first. The name alone stops the save, and spaces count as
// no name.
TEST_F(GoalScreensTest, TheSheetRefusesAGoalWithoutAName) {
    makeProfile();
    openTab();
    GoalSheet* sheet = newGoalSheet();
    typeText(byName<QLineEdit>(sheet, QStringLiteral("goalName")), QStringLiteral("   "));
    typeText(byName<QLineEdit>(sheet, QStringLiteral("goalTarget")), QStringLiteral("1.2.3"));
    click(byName<QAbstractButton>(sheet, QStringLiteral("goalSave")));
    EXPECT_EQ(byName<QLabel>(sheet, QStringLiteral("goalError"))->text(), QStringLiteral("Give the goal a name."));
    EXPECT_TRUE(byName<QLabel>(sheet, QStringLiteral("goalError"))->isVisible());
    // The layer is still there: a refused save leaves the sheet open with what was typed.
    EXPECT_EQ(host().modalLayers().size(), 1);
    // A target with two points is unreadable: the goal is made without one.
    typeText(byName<QLineEdit>(sheet, QStringLiteral("goalName")), QStringLiteral("Feel better"));
    // The target field still holds 1.2.3 from the first attempt, as just the name was typed again.
    click(byName<QAbstractButton>(sheet, QStringLiteral("goalSave")));
    ASSERT_TRUE(waitUntil([&] { return goals().size() == 1; }));
    EXPECT_FALSE(goals().front().targetValue.has_value());
    // No chip was chosen, so the goal is tied to neither a measurement nor a lift.
    EXPECT_EQ(goals().front().goalKind, QStringLiteral("custom"));
    EXPECT_TRUE(waitUntil([&] { return host().modalLayers().isEmpty(); }));
}

// Two goals, one for each way of deleting. Both ways must remove the goal from the database as
// well as its card from the tab.
TEST_F(GoalScreensTest, ACardDraggedAwayOrDeletedFromTheKeyboardIsGone) {
    makeProfile();
    NewGoal a;
    a.profileUuid = profile_;
    a.title = QStringLiteral("First");
    a.kind = QStringLiteral("custom");
    a.startDate = clock_->nowUtc();
    await(progress().createGoal(a));
    a.title = QStringLiteral("Second");
    await(progress().createGoal(a));
    openTab();
    ASSERT_TRUE(waitUntil([&] { return cards().size() == 2; }));

    GoalCard* card = cards().front();
    // The title is copied before the drag, because the card may be destroyed once the release
    // deletes its goal.
    const QString first = card->goal().title;
    // Starts 10 px inside the right edge, halfway down, which leaves nearly the full width for a
    // drag to the left.
    const QPoint from(card->width() - 10, card->height() / 2);
    QTest::mousePress(card, Qt::LeftButton, {}, from);
    QTest::mouseMove(card, QPoint(from.x() - 30, from.y()));
    // The pointer ends 10 px from the left edge, so it has travelled the card's width less 20 px,
    // and the offset is positive for a drag to the left.
    QTest::mouseMove(card, QPoint(10, from.y()));
    EXPECT_GT(card->swipeOffset(), card->width() / 3);
    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(10, from.y()));
    ASSERT_TRUE(waitUntil([&] { return cards().size() == 1; }));
    // The test does not assume which goal is listed first; it is enough that the one left is not
    // the one dragged.
    EXPECT_NE(cards().front()->goal().title, first);

    cards().front()->setFocus();
    QTest::keyClick(cards().front(), Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return cards().isEmpty(); }));
    EXPECT_TRUE(goals().isEmpty());
    EXPECT_TRUE(host().modalLayers().isEmpty());  // deleted without asking, and no sheet was opened
}

// The counterpart to the long drag: 40 px to the left, then let go.
TEST_F(GoalScreensTest, AShortDragOpensNothingAndDeletesNothing) {
    makeProfile();
    NewGoal a;
    a.profileUuid = profile_;
    a.title = QStringLiteral("Keep me");
    a.kind = QStringLiteral("custom");
    a.startDate = clock_->nowUtc();
    await(progress().createGoal(a));
    openTab();
    ASSERT_TRUE(waitUntil([&] { return cards().size() == 1; }));
    GoalCard* card = cards().front();
    const QPoint from(card->width() - 10, card->height() / 2);
    QTest::mousePress(card, Qt::LeftButton, {}, from);
    QTest::mouseMove(card, QPoint(from.x() - 40, from.y()));
    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(from.x() - 40, from.y()));
    // Read straight after the release, without a wait, so the card has to be back in place by the
    // time the release has been handled.
    EXPECT_EQ(card->swipeOffset(), 0);
    EXPECT_EQ(goals().size(), 1);
    // A plain click on a card opens its sheet, so this shows that a press and release with a drag
    // between them is not taken for one.
    EXPECT_TRUE(host().modalLayers().isEmpty());
}

}  // namespace
}  // namespace tvl
