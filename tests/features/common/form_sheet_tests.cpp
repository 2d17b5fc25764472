/*
 * Drives a form in a bottom sheet along its whole save path: the checks run first, an accepted
 * save starts the write and holds the form, and the outcome either closes the sheet or gives the
 * form back. The fixture keeps the promise behind the write, so each test decides when it ends and
 * how, and separate counters tell a started write from a completed one. Other tests replace the
 * write with a callback or with an answer that can refuse, or add checks beside the fields' own. A
 * close is awaited with waitUntil, since the sheet need not be gone when finish() returns.
 */
#include "features/common/form_sheet.h"

#include "platform/errors.h"
#include "platform/ui/button.h"
#include "platform/ui/overlay_host.h"
#include "support/page_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QTest>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::byName;
using test::waitUntil;

// A form of a name and a weight over an empty page, and a write the test ends by hand.
class FormSheetTest : public test::PageWindowTest {
protected:
    // The base fixture has to be set up first, because the window that showBase fills comes from
    // it.
    void SetUp() override {
        PageWindowTest::SetUp();
        ASSERT_TRUE(showBase(new QWidget, 900, 900));
    }
    // Builds the form, gives it a write that stays pending, and shows it. The form can be gone
    // once its sheet has closed, so a test that asks it something after that holds it in a
    // QPointer.
    FormSheet* open(int extraFields = 0) {
        auto* form = new FormSheet(QStringLiteral("gymForm"), QStringLiteral("New gym"));
        name_ = form->addText(QStringLiteral("Name"), QStringLiteral("gymName"), {.maxChars = 40});
        // The limits and the unit come back in the refusal: both 81 and 0.5 are answered with
        // "Enter 1 to 80 kg."
        weight_ = form->addNumber(QStringLiteral("Heaviest dumbbell"), QStringLiteral("weight"),
                                  {.min = 1, .max = 80, .unit = QStringLiteral("kg")});
        // The extra fields are not required, so a test can leave them empty and still save. They
        // are there to make the form tall or to lengthen the tab order.
        for (int i = 0; i < extraFields; ++i) {
            form->addText(QStringLiteral("Note %1").arg(i), QStringLiteral("note%1").arg(i), {.required = false});
        }
        // The first callback starts the write and returns its future; the second runs once that
        // write has succeeded.
        form->setSave(
            QStringLiteral("Create"),
            [this] {
                ++starts_;
                // Each write gets a promise of its own: a finished promise cannot be used again,
                // and the test of a failed save writes twice.
                promise_ = std::make_shared<QPromise<void>>();
                promise_->start();
                // The future is still unfinished here, so the form stays held until the test calls
                // finish().
                return promise_->future();
            },
            [this] { ++saved_; });
        sheet_ = form->showFrom(window_.get());
        return form;
    }
    // Ends the write that is running, as a success or, given a text, as a failure carrying that
    // text. A save must have started first, since promise_ is null until then.
    void finish(const std::optional<QString>& failure = std::nullopt) {
        // The exception has to be stored before finish(), because a finished promise takes nothing
        // more.
        if (failure) promise_->setException(std::make_exception_ptr(StateError(*failure)));
        promise_->finish();
    }

    // Both fields belong to the form opened last; a test that opens a second form finds that
    // form's fields here.
    TextFormField* name_ = nullptr;
    NumberFormField* weight_ = nullptr;
    // Becomes null when the sheet is destroyed, which is why the waits below test it before
    // anything else.
    QPointer<BottomSheet> sheet_;
    // Null until the first write starts, then replaced by each new one.
    std::shared_ptr<QPromise<void>> promise_;
    // Counts writes begun, whether or not they succeed.
    int starts_ = 0;
    // Counts successes only; a failed write leaves it alone.
    int saved_ = 0;
};

// Runs every case on one form, so each case also shows that a message left by the case before is
// taken away when its field is right: the name is refused for blanks and then accepted as "North".
TEST_F(FormSheetTest, RefusedFieldsSayWhyBesideThemselvesAndNothingIsWritten) {
    FormSheet* form = open();
    EXPECT_EQ(form->saveButton()->text(), QStringLiteral("Create"));
    ASSERT_TRUE(waitUntil([&] { return name_->edit()->hasFocus(); })) << "the first field takes the keyboard";
    QWidget* weightField = byName(form, QStringLiteral("weightField"));
    // Both positions are taken before any message shows, as the measure for every case below. The
    // button is mapped to the form because it need not be the form's direct child.
    const int weightTop = weightField->y();
    const int saveTop = form->saveButton()->mapTo(form, QPoint()).y();

    struct Case {
        const char* name;
        QString typedName, typedWeight;
        QString nameMessage, weightMessage;
    };
    // An empty expected message means the field is accepted. Three blanks count as no text, and 81
    // and 0.5 lie on either side of the range from 1 to 80.
    const Case cases[] = {
        {"both empty", "", "", "This cannot be empty.", "Enter a number."},
        {"blanks are empty", "   ", "12", "This cannot be empty.", ""},
        {"over the range", "North", "81", "", "Enter 1 to 80 kg."},
        {"under the range", "North", "0.5", "", "Enter 1 to 80 kg."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        name_->setText(c.typedName);
        weight_->edit()->setText(c.typedWeight);
        EXPECT_FALSE(form->save());
        EXPECT_EQ(name_->message(), c.nameMessage);
        EXPECT_EQ(weight_->message(), c.weightMessage);
        // Every case refuses at least one field, so when the name is accepted the weight must be
        // the refused one.
        EXPECT_TRUE((c.nameMessage.isEmpty() ? weight_->edit() : name_->edit())->hasFocus())
            << "the first refused field takes the keyboard";
        // Layout changes are delivered as posted events. Without this line the fields could not
        // have moved yet, and the comparison below would prove nothing.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(weightField->y(), weightTop) << "a message never moves the fields under it";
        EXPECT_EQ(form->saveButton()->mapTo(form, QPoint()).y(), saveTop);
    }
    EXPECT_EQ(starts_, 0);
    // Typing again in a refused field takes its message away once the text is right.
    weight_->edit()->setFocus();
    // The last case left "0.5" in the field. Selecting it lets the typing replace it; otherwise
    // the text would become "0.524", which is still under the range.
    weight_->edit()->selectAll();
    // Key clicks reach the field as a user's typing does, so the message has to go without another
    // save.
    QTest::keyClicks(weight_->edit(), QStringLiteral("24"));
    EXPECT_TRUE(weight_->message().isEmpty());
}

// Follows one save from Enter to the closed sheet. The write stays pending in between, so the held
// state can be looked at for as long as the test needs.
TEST_F(FormSheetTest, OneSaveRunsWithTheFormHeldAndASuccessCloses) {
    FormSheet* form = open();
    name_->setText(QStringLiteral("North"));
    weight_->edit()->setText(QStringLiteral("32.5"));
    QTest::keyClick(weight_->edit(), Qt::Key_Return);  // Enter saves as the button does
    EXPECT_EQ(starts_, 1);
    EXPECT_FALSE(form->saveButton()->isEnabled());
    EXPECT_FALSE(name_->edit()->isEnabled());
    EXPECT_FALSE(form->save()) << "a second save while one runs does nothing";
    EXPECT_EQ(starts_, 1);
    // Disabling a field does not lose its text, and "32.5" reads back as a number with its
    // fraction.
    EXPECT_EQ(weight_->value(), 32.5);
    finish();
    // Closed means either that the sheet object is gone or that the host no longer lists a layer,
    // whichever is seen first.
    ASSERT_TRUE(waitUntil([&] { return sheet_.isNull() || host().modalLayers().isEmpty(); }));
    EXPECT_EQ(saved_, 1);
}

// Tries both ways to save, the call and the Enter key, while the form is not ready, and then shows
// that the same form saves once it is.
TEST_F(FormSheetTest, WhileThereIsNothingToWriteSaveDoesNothingAndLeavesTheFormAsItIs) {
    FormSheet* form = open();
    bool ready = false;
    // The condition is asked again at each save, so flipping the local variable is enough to let
    // the later save through.
    form->setReady([&ready] { return ready; });
    name_->setText(QStringLiteral("North"));
    weight_->edit()->setText(QStringLiteral("32.5"));
    EXPECT_FALSE(form->save());
    QTest::keyClick(weight_->edit(), Qt::Key_Return);
    EXPECT_EQ(starts_, 0);
    // The buttons stay enabled, which tells this state from a running write, where they are held.
    EXPECT_TRUE(form->saveButton()->isEnabled());
    EXPECT_TRUE(form->cancelButton()->isEnabled());
    EXPECT_EQ(name_->message(), QString());
    EXPECT_FALSE(sheet_.isNull());

    ready = true;
    EXPECT_TRUE(form->save());
    EXPECT_EQ(starts_, 1);
    finish();
    ASSERT_TRUE(waitUntil([&] { return sheet_.isNull() || host().modalLayers().isEmpty(); }));
    EXPECT_EQ(saved_, 1);
}

// With this setting Enter has two meanings: in the name, the first of two fields, it passes the
// focus on, and in the weight, the last one, it saves.
TEST_F(FormSheetTest, WhereEnterMovesOnItSavesOnlyInTheLastField) {
    FormSheet* form = open();
    form->setEnterMovesOn(true);
    // The focus is put on the name explicitly, so that its move to the weight is the work of the
    // Enter key.
    name_->edit()->setFocus(Qt::OtherFocusReason);
    name_->setText(QStringLiteral("North"));
    QTest::keyClick(name_->edit(), Qt::Key_Return);
    EXPECT_EQ(starts_, 0);
    EXPECT_TRUE(weight_->edit()->hasFocus());
    weight_->edit()->setText(QStringLiteral("20"));
    QTest::keyClick(weight_->edit(), Qt::Key_Return);
    EXPECT_EQ(starts_, 1);
    finish();
    ASSERT_TRUE(waitUntil([&] { return sheet_.isNull() || host().modalLayers().isEmpty(); }));
}

// Takes the failing path: the exception's text is shown in the snack bar, the sheet stays open,
// and the form can be edited and saved again.
TEST_F(FormSheetTest, AFailedSaveSaysWhyAndGivesTheFormBackAsTyped) {
    FormSheet* form = open();
    name_->setText(QStringLiteral("North"));
    weight_->edit()->setText(QStringLiteral("20"));
    ASSERT_TRUE(form->save());
    finish(QStringLiteral("The disk is full"));
    // The text given to StateError arrives unchanged. Once it shows, the checks below expect the
    // form to be enabled again already.
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("The disk is full"); }));
    EXPECT_TRUE(form->saveButton()->isEnabled());
    EXPECT_TRUE(name_->edit()->isEnabled());
    EXPECT_EQ(name_->text(), QStringLiteral("North"));
    EXPECT_FALSE(host().modalLayers().isEmpty());
    // The success callback must not run for a write that failed.
    EXPECT_EQ(saved_, 0);
    // The next try runs again.
    ASSERT_TRUE(form->save());
    // Two starts for one form: the failed attempt and this one, each with its own promise.
    EXPECT_EQ(starts_, 2);
    finish();
    ASSERT_TRUE(waitUntil([&] { return host().modalLayers().isEmpty(); }));
}

TEST_F(FormSheetTest, ATallFormKeepsItsButtonsInViewAndHeldWhileSaving) {
    // Twelve extra fields make fourteen in all, more than a window 500 high is meant to show at
    // once.
    ASSERT_TRUE(showWindow(500, 500, true));
    FormSheet* form = open(12);
    // Waits until the sheet has slid all the way up, since a button measured on the way would be
    // lower than where it comes to rest. The sheet's own actions row must be there too, as it is
    // what keeps the buttons in view.
    ASSERT_TRUE(waitUntil([&] { return sheet_ && sheet_->actions() != nullptr && sheet_->slide() >= 1.0; }));
    // Measured in window coordinates, because the button may sit in the sheet's row and not inside
    // the form.
    const QRect save(form->saveButton()->mapTo(window_.get(), QPoint()), form->saveButton()->size());
    EXPECT_TRUE(window_->rect().contains(save)) << "the save button stays on the screen";
    name_->setText(QStringLiteral("North"));
    weight_->edit()->setText(QStringLiteral("20"));
    ASSERT_TRUE(form->save());
    EXPECT_FALSE(form->saveButton()->isEnabled()) << "held also outside the form";
    EXPECT_FALSE(form->cancelButton()->isEnabled());
    finish();
    ASSERT_TRUE(waitUntil([&] { return host().modalLayers().isEmpty(); }));
}

// A field of its own kind: a check box that must be ticked.
class ConsentField final : public FormField {
public:
    // The base class is built before box_ exists, so it is first given nullptr and receives the
    // check box in the constructor's body.
    ConsentField() : FormField(QStringLiteral("Consent"), QStringLiteral("consent"), nullptr), box_(new QCheckBox) {
        setEditor(box_);
    }
    // An empty text accepts the field; any other text refuses it and is shown as the field's
    // message.
    QString problem() const override {
        return box_->isChecked() ? QString() : QStringLiteral("Tick the box to go on.");
    }
    // Public so that the test can tick the box and look at its focus.
    QCheckBox* box_;
};

// A field added after the sheet is already showing still takes part in the next save.
TEST_F(FormSheetTest, AFieldOfItsOwnKindIsCheckedWithTheOthers) {
    FormSheet* form = open();
    auto* consent = new ConsentField;
    form->addField(consent);
    name_->setText(QStringLiteral("North"));
    weight_->edit()->setText(QStringLiteral("20"));
    EXPECT_FALSE(form->save());
    EXPECT_EQ(consent->message(), QStringLiteral("Tick the box to go on."));
    // The name and the weight are right here, so the added field is the first one refused and
    // takes the focus.
    EXPECT_TRUE(consent->box_->hasFocus());
    EXPECT_EQ(starts_, 0);
    consent->box_->setChecked(true);
    ASSERT_TRUE(form->save());
    EXPECT_TRUE(consent->message().isEmpty());
    finish();
    ASSERT_TRUE(waitUntil([&] { return host().modalLayers().isEmpty(); }));
}

// A refusal of the form as a whole shows on the form's own named line, stops the save with the fields' refusals,
// and goes from the line once the form is accepted.
TEST_F(FormSheetTest, AFormWideRefusalShowsOnItsOwnLineAndStopsTheSave) {
    // The form's check and the fields' checks all run in one save. The test refuses with both,
    // then with the form's check alone, then with neither.
    FormSheet* form = open();
    bool clash = true;
    // The first argument names the label that shows the refusal, and an empty text from the
    // callback accepts the form. The callback reads clash by reference, so changing the variable
    // changes the next save.
    form->setCheck(QStringLiteral("gymError"), [&clash] {
        return clash ? QStringLiteral("A gym of that name is already kept.") : QString();
    });
    auto* line = byName<QLabel>(form, QStringLiteral("gymError"));
    EXPECT_FALSE(line->isVisible());
    // The weight is over its range and the name is empty, so this save has three refusals at once.
    weight_->edit()->setText(QStringLiteral("200"));
    EXPECT_FALSE(form->save());
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), QStringLiteral("A gym of that name is already kept."));
    EXPECT_EQ(name_->message(), QStringLiteral("This cannot be empty.")) << "the fields are checked as well";
    // With several refusals the fields' messages come before the form's, and the name is the first
    // field.
    EXPECT_EQ(form->firstMessage(), QStringLiteral("This cannot be empty."));

    // Now both fields are right, so what stops the save is the form's own refusal.
    name_->setText(QStringLiteral("North"));
    weight_->edit()->setText(QStringLiteral("20"));
    EXPECT_FALSE(form->save());
    EXPECT_EQ(form->firstMessage(), QStringLiteral("A gym of that name is already kept."));
    EXPECT_EQ(starts_, 0);

    clash = false;
    ASSERT_TRUE(form->save());
    EXPECT_FALSE(line->isVisible());
    EXPECT_EQ(form->firstMessage(), QString());
    finish();
    ASSERT_TRUE(waitUntil([&] { return host().modalLayers().isEmpty(); }));
    EXPECT_EQ(saved_, 1);
}

// A form whose opener writes: its refusals stop it like any form's, and an accepted one closes before it hands on.
TEST_F(FormSheetTest, AFormThatHandsOnClosesFirstAndHandsOnOnlyWhatItAccepts) {
    // The callback itself records whether the sheet was closed, since a look after save() returns
    // could not tell which of the two came first.
    FormSheet* form = open();
    int handed = 0;
    bool closedFirst = false;
    // Takes the place of the write that open() set: the button changes from "Create" to "Use", and
    // starts_ stays at 0.
    form->setHandOn(QStringLiteral("Use"), [&] {
        ++handed;
        closedFirst = sheet_.isNull() || !host().modalLayers().contains(sheet_.data());
    });
    EXPECT_EQ(form->saveButton()->text(), QStringLiteral("Use"));
    EXPECT_FALSE(form->save());
    EXPECT_EQ(handed, 0);
    EXPECT_FALSE(form->closedBySave());
    name_->setText(QStringLiteral("North"));
    weight_->edit()->setText(QStringLiteral("20"));
    ASSERT_TRUE(form->save());
    // Read without a wait: the callback has run by the time save() returns.
    EXPECT_EQ(handed, 1);
    EXPECT_TRUE(closedFirst);
    EXPECT_TRUE(form->closedBySave()) << "the opener hearing the sheet close can tell it from a dismissal";
    EXPECT_EQ(starts_, 0) << "nothing is written from the sheet";
}

TEST_F(FormSheetTest, ACancelledFormIsNotClosedBySave) {
    FormSheet* form = open();
    QPointer<FormSheet> alive(form);
    // Starts as true, so the test also fails if the sheet's finished signal is not heard.
    bool bySave = true;
    // The form is the connection's context object, so it has to be alive when the sheet finishes
    // for this to run.
    QObject::connect(sheet_.data(), &ModalLayer::finished, form, [&] { bySave = alive && alive->closedBySave(); });
    form->cancelButton()->click();
    ASSERT_TRUE(waitUntil([&] { return host().modalLayers().isEmpty(); }));
    EXPECT_FALSE(bySave);
}

// A form that reads what it edits shows only its ring meanwhile, and then comes back as the screen left it.
TEST_F(FormSheetTest, WhileLoadingOnlyTheRingShowsAndSaveDoesNothing) {
    // One of the two leading buttons is hidden before loading starts. Showing everything again
    // afterwards would reveal it, so the form has to bring back just what was visible.
    FormSheet* form = open();
    auto* remove = new TvlButton(QStringLiteral("Remove"), TvlButton::Variant::text);
    remove->setObjectName(QStringLiteral("gymRemove"));
    form->addLeadingButton(remove);
    auto* spare = new TvlButton(QStringLiteral("Spare"), TvlButton::Variant::text);
    spare->setObjectName(QStringLiteral("gymSpare"));
    form->addLeadingButton(spare);
    spare->hide();
    name_->setText(QStringLiteral("North"));
    weight_->edit()->setText(QStringLiteral("20"));

    form->setLoading(true);
    EXPECT_TRUE(form->isLoading());
    // The ring's object name is the form's own name, "gymForm", with "Loading" added.
    EXPECT_TRUE(byName<QWidget>(form, QStringLiteral("gymFormLoading"))->isVisible());
    // The list's type is spelled out because the parts are pointers to different classes, from
    // which no common type would be deduced.
    for (QWidget* part : std::initializer_list<QWidget*>{form->titleLabel(), name_, weight_, form->saveButton(),
                                                         form->cancelButton(), remove}) {
        EXPECT_FALSE(part->isVisible()) << part->objectName().toStdString();
    }
    EXPECT_FALSE(form->save());
    EXPECT_EQ(starts_, 0);

    form->setLoading(false);
    EXPECT_FALSE(form->isLoading());
    // The ring is no longer among the form's children as soon as loading ends, so it is not merely
    // hidden.
    EXPECT_FALSE(form->findChild<QWidget*>(QStringLiteral("gymFormLoading")));
    for (QWidget* part : std::initializer_list<QWidget*>{form->titleLabel(), name_, weight_, form->saveButton(),
                                                         form->cancelButton(), remove}) {
        EXPECT_TRUE(part->isVisible()) << part->objectName().toStdString();
    }
    EXPECT_FALSE(spare->isVisible()) << "a button the screen hid stays hidden";
    // What was typed before loading is still there, so the form is accepted without new input.
    ASSERT_TRUE(form->save());
    EXPECT_EQ(starts_, 1);
    finish();
    ASSERT_TRUE(waitUntil([&] { return host().modalLayers().isEmpty(); }));
}

// A control with a note of its own is checked with the fields; a refusal said in the snack bar comes before either.
TEST_F(FormSheetTest, ASnackBarRefusalComesFirstAndAControlOfItsOwnIsCheckedWithTheFields) {
    // Shows the order of the checks in a save: the snack bar's refusal first, and only when it has
    // none the fields and the added control.
    FormSheet* form = open();
    auto* code = new QLineEdit;
    code->setObjectName(QStringLiteral("gymCode"));
    int accepts = 0;
    // The callback returns true to accept the control. Counting its calls shows whether a save got
    // as far as checking it.
    form->addChecked(code, [&] {
        ++accepts;
        return code->text() != QStringLiteral("bad");
    });
    // The control was added to a sheet already showing, and a widget that is not visible cannot
    // take the focus tested below.
    ASSERT_TRUE(waitUntil([&] { return code->isVisible(); }));
    bool named = false;
    form->setSnackBarCheck([&named] { return named ? QString() : QStringLiteral("Name the gym first."); }, 4000);

    EXPECT_FALSE(form->save());
    EXPECT_EQ(snack(), QStringLiteral("Name the gym first."));
    // The name is still empty and would be refused, so its missing message proves that the save
    // stopped earlier.
    EXPECT_EQ(name_->message(), QString()) << "nothing else is checked";
    EXPECT_EQ(accepts, 0);

    named = true;
    name_->setText(QStringLiteral("North"));
    weight_->edit()->setText(QStringLiteral("20"));
    code->setText(QStringLiteral("bad"));
    EXPECT_FALSE(form->save());
    // One save asks the control once, and setting its text does not ask it at all.
    EXPECT_EQ(accepts, 1);
    EXPECT_TRUE(code->hasFocus()) << "the first refused takes the focus";
    EXPECT_EQ(starts_, 0);

    code->setText(QStringLiteral("ok"));
    ASSERT_TRUE(form->save());
    EXPECT_EQ(starts_, 1);
    finish();
    ASSERT_TRUE(waitUntil([&] { return host().modalLayers().isEmpty(); }));
}

// A write whose answer may refuse: a refusal keeps the sheet open with the form given back and says why on the
// form's line, which the next save clears first; an accepted answer closes the sheet and is handed on. The save
// button says what runs while it runs.
TEST_F(FormSheetTest, ARefusedAnswerKeepsTheSheetAndSaysWhyOnTheFormsLine) {
    // Built here and not by open(), whose write carries no answer; this one ends with a number
    // that is judged before the sheet may close.
    auto* form = new FormSheet(QStringLiteral("draftForm"), QStringLiteral("Draft"));
    TextFormField* name = form->addText(QStringLiteral("Name"), QStringLiteral("draftName"), {.required = false});
    form->setMessageLine(QStringLiteral("draftLine"), &TvlPalette::warning);
    form->setBusyLabel(QStringLiteral("Building\u2026"));
    std::shared_ptr<QPromise<int>> promise;
    QList<int> handed;
    // The three callbacks start the write, turn its answer into a refusal, and receive an accepted
    // answer. Here -1 gives a text and keeps the sheet, while 7 gives an empty text, so the sheet
    // closes and 7 is handed on.
    form->setSaveOrRefuse(
        QStringLiteral("Build"),
        [&promise] {
            promise = std::make_shared<QPromise<int>>();
            promise->start();
            return promise->future();
        },
        [](int answer) { return answer < 0 ? QStringLiteral("Nothing to build from.") : QString(); },
        [&handed](int answer) { handed.append(answer); });
    sheet_ = form->showFrom(window_.get());
    auto* line = byName<QLabel>(form, QStringLiteral("draftLine"));
    // Answers the latest write, as each save replaces the promise. The result has to be added
    // before finish(), which closes the promise to further results.
    const auto answer = [&](int value) {
        promise->addResult(value);
        promise->finish();
    };

    ASSERT_TRUE(form->save());
    EXPECT_EQ(form->saveButton()->text(), QStringLiteral("Building\u2026"));
    EXPECT_FALSE(name->edit()->isEnabled());
    answer(-1);
    ASSERT_TRUE(waitUntil([&] { return line->isVisible(); }));
    EXPECT_EQ(line->text(), QStringLiteral("Nothing to build from."));
    EXPECT_TRUE(form->showsFormMessage());
    EXPECT_EQ(form->saveButton()->text(), QStringLiteral("Build"));
    EXPECT_TRUE(name->edit()->isEnabled()) << "the form is given back";
    EXPECT_FALSE(form->closedBySave());
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_FALSE(host().modalLayers().isEmpty());

    ASSERT_TRUE(form->save());
    EXPECT_FALSE(line->isVisible()) << "a new save clears the line first";
    // Taken before the answer, because the form may be destroyed while its sheet closes; the last
    // check accepts either outcome.
    QPointer<FormSheet> alive(form);
    answer(7);
    ASSERT_TRUE(waitUntil([&] { return host().modalLayers().isEmpty(); }));
    EXPECT_EQ(handed, QList<int>{7});
    EXPECT_TRUE(!alive || alive->closedBySave());
}

// An opener waiting for an answer hears a dismissal, and nothing of a close by the save.
TEST_F(FormSheetTest, AnOpenerHearsADismissalButNotASave) {
    struct Case {
        const char* how;
        bool bySave;
    };
    // Each round opens a form of its own, and open() points the fixture's fields at it.
    for (const Case& c : {Case{"cancelled", false}, Case{"saved", true}}) {
        SCOPED_TRACE(c.how);
        FormSheet* form = open();
        int dismissed = 0;
        form->whenDismissed(window_.get(), [&dismissed] { ++dismissed; });
        if (c.bySave) {
            name_->setText(QStringLiteral("North"));
            weight_->edit()->setText(QStringLiteral("20"));
            ASSERT_TRUE(form->save());
            finish();
        } else {
            form->cancelButton()->click();
        }
        // Waiting for the layer to go gives a dismissal time to be reported, and lets the next
        // round start with no sheet open.
        ASSERT_TRUE(waitUntil([&] { return host().modalLayers().isEmpty(); }));
        EXPECT_EQ(dismissed, c.bySave ? 0 : 1);
    }
}

// A form of checked controls only starts with the keyboard in the first of them; controls the screen placed in a
// row of its own are checked through one check that names the first refused.
TEST_F(FormSheetTest, ControlsPlacedByTheScreenAreCheckedAndTheFirstCheckedTakesTheKeyboard) {
    // No field is added through addText or addNumber, so the first checked control is the one to
    // receive the keyboard.
    auto* form = new FormSheet(QStringLiteral("macroForm"), QStringLiteral("Targets"));
    auto* energy = new QLineEdit;
    form->addChecked(energy, [energy] { return energy->text() != QStringLiteral("bad"); });
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    auto* protein = new QLineEdit(row);
    auto* fat = new QLineEdit(row);
    line->addWidget(protein);
    line->addWidget(fat);
    form->addWidget(row);
    // The check returns the control to focus, or nullptr when all are accepted. The return type is
    // written out because the lambda returns both a QLineEdit pointer and nullptr.
    form->addCheck([protein, fat]() -> QWidget* {
        for (QLineEdit* edit : {protein, fat}) {
            if (edit->text() == QStringLiteral("bad")) return edit;
        }
        return nullptr;
    });
    int starts = 0;
    // Handing on needs no promise, so an accepted save can be counted at once.
    form->setHandOn(QStringLiteral("Use"), [&starts] { ++starts; });
    sheet_ = form->showFrom(window_.get());
    ASSERT_TRUE(waitUntil([&] { return energy->hasFocus(); }));

    // The protein field is empty and passes, since only the text "bad" is refused; the check goes
    // on to the fat field.
    fat->setText(QStringLiteral("bad"));
    EXPECT_FALSE(form->save());
    EXPECT_TRUE(fat->hasFocus());
    EXPECT_EQ(starts, 0);
    fat->clear();
    ASSERT_TRUE(form->save());
    EXPECT_EQ(starts, 1);
}

TEST_F(FormSheetTest, TabGoesThroughTheFieldsInOrderAndThenTheButtons) {
    FormSheet* form = open(1);
    ASSERT_TRUE(waitUntil([&] { return name_->edit()->hasFocus(); }));
    // The name given to addText belongs to the editor itself, which can take the focus, while the
    // field around an editor has "Field" appended, as in weightField.
    QWidget* note = byName(form, QStringLiteral("note0"));
    ASSERT_NE(note, nullptr);
    QWidget* const expected[] = {weight_->edit(), note};
    for (QWidget* next : expected) {
        // The key goes to whatever has the focus now, so the loop follows the real tab order and
        // not an assumed one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << qPrintable(QApplication::focusWidget()->objectName());
    }
    // After the last field come the closing row's buttons, Save among them, before the focus leaves the sheet.
    bool reachedSave = false;
    // Allows up to four steps, so the test does not depend on how many buttons come before Save.
    for (int i = 0; i < 4 && !reachedSave; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reachedSave = QApplication::focusWidget() == form->saveButton();
    }
    EXPECT_TRUE(reachedSave);
}

}  // namespace
}  // namespace tvl
