// The coach's road through the check-in screens: a form written in the builder with one question of each type,
// sent to a client, filled in (refused while a required answer is missing), answered and replied to.

#include "features/coach/check_ins/check_in_form_builder.h"
#include "features/coach/check_ins/check_in_openers.h"
#include "features/coach/check_ins/check_in_screen.h"
#include "features/coach/check_ins/check_in_templates_screen.h"
#include "features/coach/check_ins/send_check_in.h"
#include "features/coach/coach_openers.h"
#include "features/coach/intake/intake_screen.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/chips.h"
#include "platform/ui/fab.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"
#include "platform/ui/switch_row.h"

#include "check_in_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::click;
using test::pressKey;
using test::typeText;
using test::waitUntil;

// Plays the coach's part with clicks and key presses on the real pages, then checks the widgets,
// the snack messages and the database rows. The first test carries one form from the builder to a
// client and back: the field ids are read from the stored form, and the widgets of the check-in
// page are found by those ids. The other tests start from forms saved directly, from an empty
// builder or from no form at all. Pages, snacks and rows change some time after a click, so the
// tests wait for a state before reading what depends on it.
class CheckInRoad : public test::CheckInWindowTest {};

// The stages depend on one another: the stored form gives the ids, the sent row is the one filled
// in, and the answered row is the one replied to. ASSERT guards the points where going on would
// only produce misleading failures.
TEST_F(CheckInRoad, AFormOfEveryTypeIsWrittenSentFilledInAndRepliedTo) {
    auto* list = new CheckInTemplatesScreen(*scope_);
    ASSERT_TRUE(showBase(list));
    // Starting from the empty state means the single row expected after the save can only be the
    // form written here.
    ASSERT_TRUE(waitUntil([&] { return list->shownState() == QStringLiteral("empty"); }));

    // --- the builder: refusals first, then six questions ---------------------------------------------------------
    click(list->fab());
    auto* builder = top<CheckInFormBuilderScreen>();
    EXPECT_EQ(builder->appBar()->title(), QStringLiteral("New form"));
    EXPECT_EQ(byName<QComboBox>(builder, QStringLiteral("builderCadence"))->currentText(), QStringLiteral("Weekly"));
    // isVisibleTo asks whether the widget would show if the builder did, so the check is about the
    // interval being hidden by the cadence and not about the window.
    EXPECT_FALSE(byName(builder, QStringLiteral("builderInterval"))->isVisibleTo(builder));
    // findChild gives null for a missing widget, which is the expected result here: a form not yet
    // stored has nothing to delete.
    EXPECT_EQ(builder->findChild<QWidget*>(QStringLiteral("builderDelete")), nullptr);
    // The form has neither a name nor a question at this point, and the name is what the refusal
    // speaks of, so the name is checked first.
    clickShown(byName(builder, QStringLiteral("builderSave")));
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("A form needs a name"); }));
    // The spaces around the name are there to be dropped: the list further down must show it
    // without them.
    typeText(builder->nameField(), QStringLiteral("  Weekly check-in  "));
    clickShown(byName(builder, QStringLiteral("builderSave")));
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("A form with no questions is not a form"); }));
    // Neither refusal may leave a half-written row behind.
    EXPECT_EQ(count(QStringLiteral("check_in_templates")), 0);

    // The questions are added in the order of CheckInFieldTypes::all(), which the loop over the
    // stored fields relies on. All but the second are required, which gives the five missing
    // answers counted later.
    addQuestion(QStringLiteral("How did the week go?"), CheckInFieldType::text, true);
    addQuestion(QStringLiteral("Anything to tell me?"), CheckInFieldType::longText, false);
    addQuestion(QStringLiteral("Body weight"), CheckInFieldType::number, true);
    addQuestion(QStringLiteral("Energy"), CheckInFieldType::scale, true);
    addQuestion(QStringLiteral("Trained every planned day?"), CheckInFieldType::yesNo, true);
    addQuestion(QStringLiteral("Where did you train?"), CheckInFieldType::choice, true,
                QStringLiteral(" Gym , Home,, Gym,"));
    // The size is asserted first because indexing a QList past its end is undefined.
    ASSERT_EQ(builder->fields().size(), 6);
    // The typed choices split at the commas into " Gym ", " Home", "", " Gym" and "". Trimming and
    // dropping the empty ones leaves Gym, Home, Gym: a repeated choice is kept, in its place.
    EXPECT_EQ(builder->fields()[5].options,
              (QStringList{QStringLiteral("Gym"), QStringLiteral("Home"), QStringLiteral("Gym")}));
    // Row names count from 0, so builderField_3 is the fourth question, Energy.
    auto* row = byName<ListTile>(builder, QStringLiteral("builderField_3"));
    EXPECT_EQ(row->subtitle(), QStringLiteral("Scale of 1 to 10 · required"));
    // The first question cannot go up and the last of six, index 5, cannot go down.
    EXPECT_FALSE(byName(builder, QStringLiteral("builderFieldUp_0"))->isEnabled());
    EXPECT_TRUE(byName(builder, QStringLiteral("builderFieldDown_0"))->isEnabled());
    EXPECT_FALSE(byName(builder, QStringLiteral("builderFieldDown_5"))->isEnabled());

    // A question dialog left by Escape, or saved without its text, changes nothing.
    click(byName(builder, QStringLiteral("builderField_1")));
    // The pointer is kept to show below that the very same dialog is still open after the refused
    // save.
    TvlDialog* edit = dialog();
    EXPECT_EQ(byName<QLineEdit>(edit, QStringLiteral("questionText"))->text(), QStringLiteral("Anything to tell me?"));
    typeText(byName(edit, QStringLiteral("questionText")), QStringLiteral("   "));
    // Button 1 is the one that confirms, as in addQuestion. With only spaces for a text it must
    // not close the dialog.
    click(edit->buttons().at(1));
    EXPECT_EQ(dialog(), edit);
    pressKey(byName(edit, QStringLiteral("questionText")), Qt::Key_Escape);
    ASSERT_TRUE(noDialog());
    // The builder's own field still holds the old label, so what is typed in the dialog reaches it
    // only when the dialog is accepted.
    EXPECT_EQ(builder->fields()[1].label, QStringLiteral("Anything to tell me?"));

    // Moving down and back up puts the question where it was.
    click(byName(builder, QStringLiteral("builderFieldDown_0")));
    EXPECT_EQ(builder->fields()[1].label, QStringLiteral("How did the week go?"));
    click(byName(builder, QStringLiteral("builderFieldUp_1")));
    EXPECT_EQ(builder->fields()[0].label, QStringLiteral("How did the week go?"));

    // Index 4 is the custom cadence, the one that brings up the interval; it starts at 10 days,
    // and that untouched value is what gets stored.
    byName<QComboBox>(builder, QStringLiteral("builderCadence"))->setCurrentIndex(4);
    EXPECT_TRUE(byName(builder, QStringLiteral("builderInterval"))->isVisibleTo(builder));
    EXPECT_EQ(byName<QLabel>(builder, QStringLiteral("builderInterval"))->text(), QStringLiteral("Every 10 days"));
    EXPECT_EQ(byName<QSlider>(builder, QStringLiteral("builderIntervalSlider"))->value(), 10);

    clickShown(byName(builder, QStringLiteral("builderSave")));
    // Leaving the builder and the list taking in the new row are separate events, so both are
    // waited for before the row is read.
    ASSERT_TRUE(waitUntil([&] { return stack_->top() == list && list->model()->rowCount() == 1; }));
    EXPECT_EQ(list->model()->data(list->model()->index(0), RowDelegate::headlineRole).toString(),
              QStringLiteral("Weekly check-in"));
    EXPECT_EQ(list->model()->data(list->model()->index(0), RowDelegate::supportingRole).toString(),
              QStringLiteral("6 questions · Custom"));
    // value(0) gives a default row when the list is empty, so a missing form fails the checks
    // instead of reading out of range.
    const CheckInTemplate form = forms().value(0);
    EXPECT_EQ(form.customIntervalDays, 10);
    EXPECT_EQ(count(QStringLiteral("coach_profiles")), 1);  // the first save made the coach
    // The questions are checked as decoded from the database text, which covers the way through
    // JSON and not just the builder's memory.
    const CheckInForm stored = CheckInForm::decode(form.fieldsJson);
    ASSERT_EQ(stored.fields.size(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(stored.fields[i].type, CheckInFieldTypes::all()[i]) << i;

    // --- sending it ----------------------------------------------------------------------------------------------
    const QString ann = await(coach().addClient(QStringLiteral("Ann"), std::nullopt, std::nullopt)).value();
    ASSERT_TRUE(sendCheckIn(list, *scope_, ann));
    click(byName(dialog(), QStringLiteral("whichForm_0")));
    // The row is written after the choice is clicked, so the count is polled. It must be 1 before
    // the second attempt, which is refused because of it.
    ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("client_check_ins")) == 1; }));
    ASSERT_TRUE(noDialog());
    // The same form goes to the same client while the first is unanswered: the dialog still opens,
    // and the refusal comes only after the choice.
    sendCheckIn(list, *scope_, ann);
    click(byName(dialog(), QStringLiteral("whichForm_0")));
    ASSERT_TRUE(waitUntil([&] {
        return snack() == QStringLiteral("They already have one of these outstanding, so a second was not added.");
    }));
    EXPECT_EQ(count(QStringLiteral("client_check_ins")), 1);

    // --- filling it in: refused while required answers are missing -----------------------------------------------
    openCheckIn(list, *scope_, checkIns().value(0), stored);
    auto* screen = top<CheckInScreen>();
    // Widget names on the check-in page end in the field's id. The builder made these ids, so they
    // are taken from the stored form.
    const auto id = [&](int i) { return stored.fields[i].id; };
    // Spaces alone are no text answer, and a lone minus sign is no number, though both fields have
    // something typed in them.
    typeText(byName(input(id(0)), QStringLiteral("checkInText_") + id(0)), QStringLiteral("   "));
    typeText(byName(input(id(2)), QStringLiteral("checkInText_") + id(2)), QStringLiteral("-"));
    click(byName(screen, QStringLiteral("checkInSubmit")));
    // The five are the required questions 0, 2, 3, 4 and 5. The scale and the switch count as
    // missing too, because a control nobody has touched holds no answer, whatever position it
    // shows.
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("5 questions still to answer."); }));
    EXPECT_EQ(byName<QLabel>(screen, QStringLiteral("checkInError_") + id(0))->text(), QStringLiteral("Needs an answer"));
    EXPECT_EQ(byName<QLabel>(screen, QStringLiteral("checkInError_") + id(2))->text(), QStringLiteral("Needs an answer"));
    // Question 1 is optional, so leaving it blank must not mark it.
    EXPECT_TRUE(byName<QLabel>(screen, QStringLiteral("checkInError_") + id(1))->text().isEmpty());
    // A refused attempt must leave the check-in open in the database.
    EXPECT_FALSE(checkIns().value(0).submittedAt);

    // ... and answered whole: the switch touched and put back off still counts as an answer (false).
    typeText(byName(input(id(0)), QStringLiteral("checkInText_") + id(0)), QStringLiteral("Good week"));
    typeText(byName(input(id(2)), QStringLiteral("checkInText_") + id(2)), QStringLiteral("72"));
    auto* slider = byName<QSlider>(screen, QStringLiteral("checkInScale_") + id(3));
    // The star marks a required question and 5 is where the slider rests before it is touched. One
    // press of the right arrow takes it to 6, the value expected in the stored answers.
    EXPECT_EQ(byName<QLabel>(screen, QStringLiteral("checkInCaption_") + id(3))->text(), QStringLiteral("Energy * — 5"));
    pressKey(slider, Qt::Key_Right);
    auto* yes = byName<SwitchRow>(screen, QStringLiteral("checkInSwitch_") + id(4));
    click(yes);
    click(yes);
    // The suffix is the place of the choice counted from 0: _0 is the first Gym, _1 is Home.
    click(byName(screen, QStringLiteral("checkInChoice_") + id(5) + QStringLiteral("_1")));
    click(byName(screen, QStringLiteral("checkInSubmit")));
    ASSERT_TRUE(waitUntil([&] { return stack_->top() == list; }));
    // The rows are copies, so the check-in is read again to see what the submission wrote.
    ClientCheckIn answered = checkIns().value(0);
    ASSERT_TRUE(answered.submittedAt);
    // The text is compared whole, so key order and number format count as well. Each answer is
    // kept under its field's id together with the question's label; the unanswered question 1 is
    // left out, 72 is written as 72.0, and the choice is stored by its text and not by its index.
    EXPECT_EQ(answered.answersJson,
              QStringLiteral(R"({"%1":{"label":"How did the week go?","value":"Good week"},)"
                             R"("%2":{"label":"Body weight","value":72.0},"%3":{"label":"Energy","value":6},)"
                             R"("%4":{"label":"Trained every planned day?","value":false},)"
                             R"("%5":{"label":"Where did you train?","value":"Home"}})")
                  .arg(id(0), id(2), id(3), id(4), id(5)));

    // --- the answered check-in: read-only answers and a reply ----------------------------------------------------
    openCheckIn(list, *scope_, answered, stored);
    screen = top<CheckInScreen>();
    // A submitted check-in can't be sent again, so the button is not there at all.
    EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("checkInSubmit")), nullptr);
    auto* shownText = byName<QLineEdit>(screen, QStringLiteral("checkInText_") + id(0));
    EXPECT_EQ(shownText->text(), QStringLiteral("Good week"));
    EXPECT_FALSE(shownText->isEnabled());
    // The number comes back from the stored 72.0 and not from what was typed, hence the decimal.
    EXPECT_EQ(byName<QLineEdit>(screen, QStringLiteral("checkInText_") + id(2))->text(), QStringLiteral("72.0"));
    EXPECT_EQ(byName<QSlider>(screen, QStringLiteral("checkInScale_") + id(3))->value(), 6);
    EXPECT_TRUE(byName<TvlChip>(screen, QStringLiteral("checkInChoice_") + id(5) + QStringLiteral("_1"))->isChecked());
    typeText(byName(screen, QStringLiteral("checkInReply")), QStringLiteral("  Nice work.  "));
    clickShown(byName(screen, QStringLiteral("checkInSaveReply")));
    ASSERT_TRUE(waitUntil([&] { return stack_->top() == list; }));
    // The reply is stored without the spaces around it.
    EXPECT_EQ(checkIns().value(0).coachResponse, QStringLiteral("Nice work."));
}

// The form is saved through the actions instead of the builder, so this test covers how a stored
// form is loaded, changed and deleted.
TEST_F(CheckInRoad, AnExistingFormOpensAsStoredAndDeletingItEmptiesTheList) {
    CheckInForm form;
    form.fields = {CheckInField{QStringLiteral("q1"), QStringLiteral("Sleep"), CheckInFieldType::scale}};
    await(business().saveCheckInTemplate(CheckInCadence::custom, 45, form, QStringLiteral("Monthly review"),
                                         FormPurpose::checkIn, std::nullopt));
    auto* list = new CheckInTemplatesScreen(*scope_);
    ASSERT_TRUE(showBase(list));
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 1; }));
    auto* rows = byName<RowListView>(list, QStringLiteral("checkInFormsList"));
    // The row is opened from the keyboard: the list needs the focus and a current row before
    // Return can act on it.
    rows->setFocus();
    rows->setCurrentIndex(list->model()->index(0));
    pressKey(rows, Qt::Key_Return);
    auto* builder = top<CheckInFormBuilderScreen>();
    EXPECT_EQ(builder->appBar()->title(), QStringLiteral("Edit form"));
    EXPECT_EQ(byName<QLabel>(builder, QStringLiteral("builderInterval"))->text(), QStringLiteral("Every 45 days"));
    // A single question is both first and last, so it can move neither way.
    EXPECT_FALSE(byName(builder, QStringLiteral("builderFieldUp_0"))->isEnabled());
    EXPECT_FALSE(byName(builder, QStringLiteral("builderFieldDown_0"))->isEnabled());
    // Monthly drops the custom interval.
    byName<QComboBox>(builder, QStringLiteral("builderCadence"))->setCurrentIndex(3);
    clickShown(byName(builder, QStringLiteral("builderSave")));
    ASSERT_TRUE(waitUntil([&] { return stack_->top() == list; }));
    // The number of forms stays 1 across an edit, so the wait is for the new cadence itself.
    ASSERT_TRUE(waitUntil([&] { return forms().value(0).cadence == QStringLiteral("monthly"); }));
    EXPECT_FALSE(forms().value(0).customIntervalDays);

    rows->setCurrentIndex(list->model()->index(0));
    pressKey(rows, Qt::Key_Return);
    builder = top<CheckInFormBuilderScreen>();
    // One click deletes the form; no dialog is answered in between.
    clickShown(byName(builder, QStringLiteral("builderDelete")));
    ASSERT_TRUE(waitUntil([&] { return stack_->top() == list && list->shownState() == QStringLiteral("empty"); }));
}

// Both halves press their key in the name field after a question was added, so the form is
// complete in each case and only the key decides whether it is stored.
TEST_F(CheckInRoad, EscapeLeavesTheBuilderStoringNothingAndEnterSaves) {
    auto* list = new CheckInTemplatesScreen(*scope_);
    ASSERT_TRUE(showBase(list));
    openCheckInFormBuilder(list, *scope_, std::nullopt, FormPurpose::checkIn);
    auto* builder = top<CheckInFormBuilderScreen>();
    // The builder puts the focus in the name field by itself; no click is made for it here.
    ASSERT_TRUE(waitUntil([&] { return builder->nameField()->hasFocus(); }));
    typeText(builder->nameField(), QStringLiteral("Left behind"));
    addQuestion(QStringLiteral("Sleep"), CheckInFieldType::scale, false);
    pressKey(builder->nameField(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return stack_->top() == list; }));
    EXPECT_EQ(count(QStringLiteral("check_in_templates")), 0);

    openCheckInFormBuilder(list, *scope_, std::nullopt, FormPurpose::checkIn);
    builder = top<CheckInFormBuilderScreen>();
    typeText(builder->nameField(), QStringLiteral("Kept"));
    addQuestion(QStringLiteral("Sleep"), CheckInFieldType::scale, false);
    pressKey(builder->nameField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return stack_->top() == list && list->model()->rowCount() == 1; }));
}

TEST_F(CheckInRoad, TheCoachOpenersReachTheCheckInAndIntakePages) {
    // The registry is the program's one: emptied again however the test ends.
    struct EmptiedAfter {
        ~EmptiedAfter() { coachOpeners() = CoachOpeners{}; }
    } emptied;
    // Fills the registry that the calls below go through, so it has to run before the first of
    // them.
    installCheckInOpeners();
    CheckInForm form;
    form.fields = {CheckInField{QStringLiteral("q1"), QStringLiteral("Sleep"), CheckInFieldType::scale, true}};
    const QString formUuid = await(business().saveCheckInTemplate(CheckInCadence::weekly, std::nullopt, form,
                                                                  QStringLiteral("Weekly"), FormPurpose::checkIn,
                                                                  std::nullopt));
    const QString ann = await(coach().addClient(QStringLiteral("Ann"), std::nullopt, std::nullopt)).value();
    // A bare widget is enough as the base, which shows that the openers don't depend on which page
    // they are called from.
    ASSERT_TRUE(showBase(new QWidget));
    CoachOpeners& openers = coachOpeners();
    // The client page hands over the check-in row and its form's row; the screen asks the form's questions.
    const std::optional<QString> made = await(business().scheduleCheckIn(ann, formUuid));
    ASSERT_TRUE(made);
    openers.openCheckIn(stack_->base(), *scope_, checkIns().value(0), forms().value(0));
    // top() throws when another page is on top, so the call is itself the check.
    top<CheckInScreen>();
    // Finding the input for q1 proves that the questions were read from the form's row.
    EXPECT_NO_THROW(input(QStringLiteral("q1")));
    stack_->pop();
    openers.openCheckInForms(stack_->base(), *scope_);
    EXPECT_NO_THROW(top<CheckInTemplatesScreen>());
    stack_->pop();
    openers.openIntake(stack_->base(), *scope_);
    EXPECT_NO_THROW(top<IntakeScreen>());
    stack_->pop();
    // The dialog offers the stored forms, so they have to be loaded before sending.
    ASSERT_TRUE(waitUntil([&] { return scope_->read(checkInTemplatesProvider).hasData(); }));
    openers.sendCheckIn(stack_->base(), *scope_, ann);
    // Ann already has this form outstanding from scheduleCheckIn above. Getting the refusal for a
    // second one shows that the opener passed on the right client and form.
    click(byName(dialog(), QStringLiteral("whichForm_0")));
    ASSERT_TRUE(waitUntil([&] {
        return snack() == QStringLiteral("They already have one of these outstanding, so a second was not added.");
    }));
}

TEST_F(CheckInRoad, SendingWithoutAFormSaysWhereToWriteOne) {
    const QString ann = await(coach().addClient(QStringLiteral("Ann"), std::nullopt, std::nullopt)).value();
    ASSERT_TRUE(showBase(new QWidget));
    // With no form to choose from there is no dialog, and null comes back at once. The snack is
    // already up by then, so it is read without waiting.
    EXPECT_EQ(sendCheckIn(stack_->top(), *scope_, ann), nullptr);
    EXPECT_EQ(snack(), QStringLiteral("Write a check-in form first, under Clients."));
    EXPECT_TRUE(host().modalLayers().isEmpty());
}

}  // namespace
}  // namespace tvl
