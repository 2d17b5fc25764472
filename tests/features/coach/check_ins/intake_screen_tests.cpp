// Taking somebody on from the intake draft on a fresh workspace, and an intake that fails leaving nobody behind.

#include "features/coach/check_ins/check_in_texts.h"
#include "features/coach/coach_openers.h"
#include "features/coach/intake/intake_screen.h"
#include "platform/ui/button.h"

#include "check_in_fixture.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::click;
using test::typeText;
using test::waitUntil;

// Drives the intake list and its run page over a real database. The opener for a client's page is
// replaced by a recorder, so no client page is pushed and opened_ tells which client an intake led
// to.
class IntakeRoad : public test::CheckInWindowTest {
protected:
    void SetUp() override {
        CheckInWindowTest::SetUp();
        coachOpeners().openClient = [this](QWidget*, ProviderScope&, const QString& uuid) { opened_ << uuid; };
    }
    void TearDown() override {
        // The hook captures this fixture, so it is cleared before the fixture is torn down; a
        // later call through it would reach a destroyed object.
        coachOpeners().openClient = nullptr;
        CheckInWindowTest::TearDown();
    }
    // The intake list over an empty base page.
    IntakeScreen* openList() {
        if (!showBase(new QWidget)) throw test::WidgetProblem(QStringLiteral("The window did not show"));
        openIntake(stack_->base(), *scope_);
        return top<IntakeScreen>();
    }
    // Turns the refusal of completed forms on and off inside the database, so the real write path
    // runs up to the insert. RAISE(ABORT) makes that insert fail with the given text. Call it with
    // true before false, as DROP TRIGGER fails when there is no such trigger.
    void failCheckInInserts(bool fail) {
        await(db().run([fail](Connection& c) {
            c.customStatement(fail ? QStringLiteral("CREATE TRIGGER refuse_check_in BEFORE INSERT ON client_check_ins "
                                                    "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END")
                                   : QStringLiteral("DROP TRIGGER refuse_check_in"),
                              {}, {});
        }));
    }
    // The run page of the intake draft stored for the coach, opened from its card on the intake list.
    IntakeRunScreen* runStoredDraft() {
        // Stored through the actions and before the list opens, so the tests that use this helper
        // skip the "start draft" button.
        const QString draft = await(business().saveCheckInTemplate(
            CheckInCadence::weekly, std::nullopt, intakeDraftForm(), intakeDraftName(), FormPurpose::intake,
            std::nullopt));
        IntakeScreen* list = openList();
        QWidget* card = nullptr;
        waitUntil([&] {
            // Looked up anew on each poll, since the card exists only once the list has loaded the
            // stored form.
            card = list->findChild<QWidget*>(QStringLiteral("intakeCard_") + draft);
            return card && card->isVisible();
        });
        // Throws because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns a pointer.
        if (!card) throw test::WidgetProblem(QStringLiteral("The draft's card did not show"));
        click(byName(card, QStringLiteral("intakeRun_") + draft));
        return top<IntakeRunScreen>();
    }
    // Searches the page on top of the stack, so it finds a field only while the run page is
    // showing.
    QLineEdit* answer(const QString& id) {
        return byName<QLineEdit>(stack_->top(), QStringLiteral("checkInText_") + id);
    }
    // Uuids handed to the client opener, oldest first; still empty means no intake has finished.
    QStringList opened_;
};

TEST_F(IntakeRoad, TheDraftOnAFreshWorkspaceMakesTheCoachAndTakesSomebodyOn) {
    IntakeScreen* list = openList();
    auto* start = byName<TvlButton>(list, QStringLiteral("intakeStartDraft"));
    ASSERT_TRUE(waitUntil([&] { return start->isVisible(); }));
    EXPECT_FALSE(byName(list, QStringLiteral("intakeAnother"))->isVisible());
    // Looking at the list must not create a coach profile. The count turns to 1 only after the
    // draft is started.
    EXPECT_EQ(count(QStringLiteral("coach_profiles")), 0);

    click(start);
    // Both the stored form and the hidden button are awaited, since the page may follow the
    // database a moment later.
    ASSERT_TRUE(waitUntil([&] { return forms().size() == 1 && !start->isVisible(); }));
    const CheckInTemplate draft = forms().value(0);
    EXPECT_EQ(count(QStringLiteral("coach_profiles")), 1);
    EXPECT_EQ(draft.name, QStringLiteral("New client intake"));
    EXPECT_EQ(draft.description, QStringLiteral("Asked once, before somebody starts."));
    EXPECT_EQ(draft.purpose, QStringLiteral("intake"));
    QWidget* card = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        card = list->findChild<QWidget*>(QStringLiteral("intakeCard_") + draft.uuid);
        return card && card->isVisible();
    }));
    EXPECT_NO_THROW(test::byText<QLabel>(card, QStringLiteral("11 questions")));
    EXPECT_TRUE(byName(list, QStringLiteral("intakeAnother"))->isVisible());

    click(byName(card, QStringLiteral("intakeRun_") + draft.uuid));
    auto* run = top<IntakeRunScreen>();
    TvlButton* add = run->addButton();
    EXPECT_EQ(add->text(), QStringLiteral("A name is needed to add somebody"));
    EXPECT_FALSE(add->isEnabled());
    // The button shows the trimmed name, while the answer keeps the blanks as typed. Both sides
    // are checked again after saving, in displayName and in answersJson.
    typeText(answer(QStringLiteral("intake_name")), QStringLiteral("  Ann Lee  "));
    EXPECT_EQ(add->text(), QStringLiteral("Add Ann Lee"));
    // Clearing the name has to take the button back to its refusal, so the label and the enabled
    // state follow each edit and are not set just once.
    typeText(answer(QStringLiteral("intake_name")), QString());
    EXPECT_EQ(add->text(), QStringLiteral("A name is needed to add somebody"));
    EXPECT_FALSE(add->isEnabled());
    typeText(answer(QStringLiteral("intake_name")), QStringLiteral("  Ann Lee  "));
    // Blanks in the e-mail give the client no address, yet the answer itself is still stored as
    // three blanks.
    typeText(answer(QStringLiteral("intake_email")), QStringLiteral("   "));

    // The required goal question left empty does not hold the client back.
    click(add);
    ASSERT_TRUE(waitUntil([&] { return opened_.size() == 1; }));
    EXPECT_EQ(stack_->top(), list);  // the run page made way for the client's page
    const QList<Client> taken = clients();
    ASSERT_EQ(taken.size(), 1);
    // The page opened is that of the client just written, matched by uuid and not merely by
    // number.
    EXPECT_EQ(taken[0].uuid, opened_[0]);
    EXPECT_EQ(taken[0].displayName, QStringLiteral("Ann Lee"));
    EXPECT_FALSE(taken[0].email);
    const QList<ClientCheckIn> kept = checkIns();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].clientUuid, taken[0].uuid);
    EXPECT_EQ(kept[0].templateUuid, draft.uuid);
    // An intake is answered on the spot, so its due time and its submission time are the same
    // instant.
    EXPECT_EQ(kept[0].submittedAt, kept[0].dueAt);
    // Only the two questions that were typed into appear, in form order and with their labels. The
    // untouched goal question leaves no entry, although it is marked as required.
    EXPECT_EQ(kept[0].answersJson, QStringLiteral(R"({"intake_name":{"label":"Your name","value":"  Ann Lee  "},)"
                                                  R"("intake_email":{"label":"Email","value":"   "}})"));
}

TEST_F(IntakeRoad, AFailedIntakeLeavesNoClientAndTryingAgainMakesOne) {
    IntakeRunScreen* run = runStoredDraft();
    typeText(answer(QStringLiteral("intake_name")), QStringLiteral("Ann"));

    // The completed form cannot be stored, after the client's row was written in the same transaction.
    failCheckInInserts(true);
    click(run->addButton());
    auto* error = byName<QLabel>(run, QStringLiteral("intakeRunError"));
    ASSERT_TRUE(waitUntil([&] { return error->isVisible(); }));
    EXPECT_TRUE(error->text().startsWith(QStringLiteral("Nothing was saved: "))) << error->text().toStdString();
    EXPECT_TRUE(error->text().contains(QStringLiteral("the disk is full"))) << error->text().toStdString();
    // After a failure the page stays usable: the button is enabled again and the typed name is
    // still there, so trying again needs no retyping.
    EXPECT_TRUE(run->addButton()->isEnabled());
    EXPECT_EQ(answer(QStringLiteral("intake_name"))->text(), QStringLiteral("Ann"));
    // The client's row must have been rolled back with the refused form; a client left here would
    // become a duplicate on the next try.
    EXPECT_EQ(count(QStringLiteral("clients")), 0);
    EXPECT_TRUE(opened_.isEmpty());

    // The same page and the same button are used again, with just the refusal lifted. One client
    // and one form at the end show that the first try added nothing.
    failCheckInInserts(false);
    click(run->addButton());
    ASSERT_TRUE(waitUntil([&] { return opened_.size() == 1; }));
    EXPECT_EQ(count(QStringLiteral("clients")), 1);
    EXPECT_EQ(count(QStringLiteral("client_check_ins")), 1);
}

TEST_F(IntakeRoad, TheNameStopsAtWhatAClientMayHoldAndSaysWhy) {
    IntakeRunScreen* run = runStoredDraft();
    QLineEdit* name = answer(QStringLiteral("intake_name"));
    auto* limit = byName<QLabel>(run, QStringLiteral("checkInError_intake_name"));
    EXPECT_TRUE(limit->text().isEmpty());
    name->setFocus();
    // 170 keys are typed and 160 kept: the field drops the last ten, and the reason appears beside
    // it.
    QTest::keyClicks(name, QString(170, QLatin1Char('a')));
    EXPECT_EQ(name->text().size(), 160);
    EXPECT_EQ(limit->text(), QStringLiteral("At most 160 characters."));
    click(run->addButton());
    ASSERT_TRUE(waitUntil([&] { return opened_.size() == 1; }));
    // The stored name has all 160 characters, so the field's limit and what the client's record
    // accepts agree.
    EXPECT_EQ(clients().value(0).displayName, QString(160, QLatin1Char('a')));
}

}  // namespace
}  // namespace tvl
