// Pictures of the check-in forms list, the builder and its question dialog, the check-in screen open and
// answered, the choice of form to send, and the intake list and run page, wide and narrow, dark and light, saved
// under the build tree (screenshots/coach/check_ins/) for a person to look at. Each waits until the page shows
// what its name says before it is taken.

#include "features/coach/check_ins/check_in_form_builder.h"
#include "features/coach/check_ins/check_in_screen.h"
#include "features/coach/check_ins/check_in_templates_screen.h"
#include "features/coach/check_ins/check_in_texts.h"
#include "features/coach/check_ins/send_check_in.h"
#include "features/coach/intake/intake_screen.h"
#include "platform/ui/button.h"

#include "check_in_fixture.h"
#include "support/screen_check.h"
#include "support/test_folders.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <functional>

namespace tvl {
namespace {

using test::await;
using test::waitUntil;

// Fills a fresh database step by step and takes pictures of the pages at each stage, so the order
// inside a test decides what a picture shows: empty states come before the first save, and the
// forced failure comes last. Each picture is described by a function that builds the page, one
// that tells when it is ready and, for some, one that acts on it. The fixture runs these once for
// each of two themes and two sizes, four times per name, so the actions must work when repeated on
// the same data.
class CheckInScreenshots : public test::CheckInWindowTest {
protected:
    // The base page stays under every page the helper pushes and pops. A failed ASSERT in SetUp
    // keeps the test body from running.
    void SetUp() override {
        CheckInWindowTest::SetUp();
        ASSERT_TRUE(showBase(new QWidget, 1440, 900));
    }
    // A page that never gets ready ends only this call, since the ASSERT in the helper returns
    // from the helper; the pictures after it are still tried.
    void shoot(const QString& name, const std::function<QWidget*()>& make, const std::function<bool(QWidget*)>& ready,
               const std::function<void(QWidget*)>& then = {}) {
        shootEverySize(test::screenshotDir(QStringLiteral("coach/check_ins")), name, make, ready, then);
    }

    // The ids are fixed, so the tests can name widgets such as checkInText_a1 and key their
    // answers by them. The long first question and the long last choice are there to put wrapping
    // to the test in the narrow window.
    CheckInForm everyType() {
        const auto q = [](const char* id, const char* label, CheckInFieldType type, bool required,
                          QStringList options = {}) {
            // The labels go through fromUtf8 because the first one holds a dash outside Latin-1;
            // the ids are plain ASCII.
            return CheckInField{QString::fromLatin1(id), QString::fromUtf8(label), type, required, std::move(options)};
        };
        CheckInForm form;
        form.fields = {
            q("a1", "How did the week go, all things considered — training, sleep, work and everything else?",
              CheckInFieldType::text, true),
            q("a2", "Anything to tell me?", CheckInFieldType::longText, false),
            q("a3", "Body weight", CheckInFieldType::number, true),
            q("a4", "Energy", CheckInFieldType::scale, true),
            q("a5", "Trained every planned day?", CheckInFieldType::yesNo, false),
            q("a6", "Where did you train?", CheckInFieldType::choice, true,
              {QStringLiteral("Gym"), QStringLiteral("Home"), QStringLiteral("Outdoors, on the hill behind the house")}),
        };
        return form;
    }
};

TEST_F(CheckInScreenshots, FormsBuilderAndQuestionDialog) {
    // Has to come before the first save, while the list is still empty.
    shoot(QStringLiteral("forms-empty"), [this] { return new CheckInTemplatesScreen(*scope_); },
          [](QWidget* p) { return static_cast<ListPage*>(p)->shownState() == QStringLiteral("empty"); });
    const QString uuid = await(business().saveCheckInTemplate(CheckInCadence::custom, 45, everyType(),
                                                              QStringLiteral("Weekly check-in"), FormPurpose::checkIn,
                                                              std::nullopt));
    CheckInForm one;
    // Field 3 is the scale question, Energy, so this form has one question against the six of the
    // other.
    one.fields = {everyType().fields[3]};
    await(business().saveCheckInTemplate(CheckInCadence::biweekly, std::nullopt, one,
                                         QStringLiteral("A fortnightly look at how energy is holding up over the block"),
                                         FormPurpose::checkIn, std::nullopt));
    shoot(QStringLiteral("forms-list"), [this] { return new CheckInTemplatesScreen(*scope_); },
          [](QWidget* p) { return static_cast<CheckInTemplatesScreen*>(p)->model()->rowCount() == 2; });
    // The query sets no order, so the form with all six questions is picked by its uuid and not by
    // its position.
    const CheckInTemplate stored = forms().value(0).uuid == uuid ? forms().value(0) : forms().value(1);
    shoot(QStringLiteral("builder"),
          [this, stored] { return new CheckInFormBuilderScreen(*scope_, stored, FormPurpose::checkIn); },
          [](QWidget* p) { return p->isVisible(); });
    // No stored form is handed over, so this is the builder for a new form, here with the intake
    // purpose.
    shoot(QStringLiteral("builder-new-intake"),
          [this] { return new CheckInFormBuilderScreen(*scope_, std::nullopt, FormPurpose::intake); },
          [](QWidget* p) { return p->isVisible(); });
    shoot(QStringLiteral("question-dialog"),
          [this, stored] { return new CheckInFormBuilderScreen(*scope_, stored, FormPurpose::checkIn); },
          [](QWidget* p) { return p->isVisible(); },
          [this](QWidget* p) {
              // Question 5 is the choice question, the one that has choices to edit. The call to
              // dialog() then waits until the dialog is there, or throws, so the picture can't be
              // taken too early.
              test::click(test::byName(p, QStringLiteral("builderField_5")));
              dialog();
          });
}

TEST_F(CheckInScreenshots, TheCheckInOpenAnsweredAndTheChoiceOfForm) {
    const QString formUuid = await(business().saveCheckInTemplate(
        CheckInCadence::weekly, std::nullopt, everyType(), QStringLiteral("Weekly check-in"), FormPurpose::checkIn,
        std::nullopt));
    const QString ann = await(coach().addClient(QStringLiteral("Ann"), std::nullopt, std::nullopt)).value();
    await(business().scheduleCheckIn(ann, formUuid));
    // A copy from before the submission: the page built from it stays open for answers in all four
    // rounds.
    const ClientCheckIn open = checkIns().value(0);
    shoot(QStringLiteral("check-in-open"), [this, open] { return new CheckInScreen(*scope_, open, everyType()); },
          [](QWidget* p) { return p->isVisible(); },
          [this](QWidget* p) {
              // Only a1 gets an answer while a3, a4 and a6 are required as well, so the attempt is
              // refused and the picture shows the marked questions. Nothing is stored, which lets
              // the next round start from the same state.
              test::typeText(test::byName(p, QStringLiteral("checkInText_a1")), QStringLiteral("Good"));
              test::click(test::byName(p, QStringLiteral("checkInSubmit")));
              waitUntil([&] { return snack().has_value(); });
          });
    // The values are keyed by field id and typed by question: text for a1, a2 and the choice,
    // numbers for a3 and a4, a boolean for the switch.
    CheckInValues values;
    values.insert(QStringLiteral("a1"), CheckInJson(std::string("A good week, slept well.")));
    values.insert(QStringLiteral("a2"), CheckInJson(std::string("The new shoes helped.\nKnee was fine.")));
    values.insert(QStringLiteral("a3"), CheckInJson(71.4));
    values.insert(QStringLiteral("a4"), CheckInJson(8));
    values.insert(QStringLiteral("a5"), CheckInJson(true));
    values.insert(QStringLiteral("a6"), CheckInJson(std::string("Home")));
    await(business().submitCheckIn(checkInAnswersFrom(everyType(), values), open.uuid));
    await(business().respondToCheckIn(QStringLiteral("Great work, keep it up."), open.uuid));
    // Read again, since the copy in `open` knows neither the answers nor the reply.
    const ClientCheckIn answered = checkIns().value(0);
    // The snack left by the refused attempts above must be gone first, or it would be in the
    // picture.
    shoot(QStringLiteral("check-in-answered"),
          [this, answered] { return new CheckInScreen(*scope_, answered, everyType()); },
          [this](QWidget* p) { return p->isVisible() && !host().currentSnackBar(); });
    shoot(QStringLiteral("which-form"), [] { return new QWidget; },
          [this](QWidget*) {
              const auto& held = scope_->read(checkInTemplatesProvider);
              // The bare page listens to no provider, so the forms are asked for here. The wait
              // calls this function again until a form is held, which sendCheckIn needs to open
              // its dialog.
              if (!held.hasData()) scope_->listen(checkInTemplatesProvider, [] {});
              return held.hasData() && !held.value().isEmpty();
          },
          [this, ann](QWidget* p) { sendCheckIn(p, *scope_, ann); });
}

TEST_F(CheckInScreenshots, TheIntakeListAndRun) {
    // With no intake form stored the page offers to start from the draft; once one is saved below,
    // it shows the button waited for in the next picture.
    shoot(QStringLiteral("intake-none"), [this] { return new IntakeScreen(*scope_); },
          [](QWidget* p) { return test::byName(p, QStringLiteral("intakeStartDraft"))->isVisible(); });
    await(business().saveCheckInTemplate(CheckInCadence::weekly, std::nullopt, intakeDraftForm(), intakeDraftName(),
                                         FormPurpose::intake, std::nullopt));
    shoot(QStringLiteral("intake-list"), [this] { return new IntakeScreen(*scope_); },
          [](QWidget* p) { return test::byName(p, QStringLiteral("intakeAnother"))->isVisible(); });
    // The draft is the only form in this database, so the first row is the right one.
    const CheckInTemplate draft = forms().value(0);
    // The name is typed but the button is not pressed, so these rounds add no client.
    shoot(QStringLiteral("intake-run"), [this, draft] { return new IntakeRunScreen(*scope_, draft); },
          [](QWidget* p) { return p->isVisible(); },
          [](QWidget* p) {
              test::typeText(test::byName(p, QStringLiteral("checkInText_intake_name")), QStringLiteral("Ann Lee"));
          });
    // The end of the page after a failed attempt: the message above the button.
    await(db().run([](Connection& c) {
        // The trigger makes each insert of a check-in fail inside the database, so the page meets
        // a real storage error. It stays in place from here on, so every picture that needs a
        // working insert has to come earlier.
        c.customStatement(QStringLiteral("CREATE TRIGGER refuse_check_in BEFORE INSERT ON client_check_ins "
                                         "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"),
                          {}, {});
    }));
    shoot(QStringLiteral("intake-run-failed"), [this, draft] { return new IntakeRunScreen(*scope_, draft); },
          [](QWidget* p) { return p->isVisible(); },
          [](QWidget* p) {
              auto* run = static_cast<IntakeRunScreen*>(p);
              test::typeText(test::byName(p, QStringLiteral("checkInText_intake_name")), QStringLiteral("Ann Lee"));
              test::click(run->addButton());
              // The label is found before the failure arrives, so it exists from the start and
              // only its visibility changes.
              auto* error = test::byName<QLabel>(p, QStringLiteral("intakeRunError"));
              // The button being enabled again shows that the attempt has ended; waiting for the
              // message alone could catch the page halfway.
              waitUntil([&] { return error->isVisible() && run->addButton()->isEnabled(); });
              // The button is at the end of a scrolling page, so it is brought into view after the
              // message has taken its space.
              test::byName<QScrollArea>(p, QStringLiteral("intakeRunScroll"))->ensureWidgetVisible(run->addButton());
          });
}

}  // namespace
}  // namespace tvl
