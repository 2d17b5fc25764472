// The coach's road through the documents and the enquiries: a document written, signed over the text as stored,
// then changed, which the editor and the list both say; an enquiry recorded and converted into a client.

#include "domain/coaching/coach_document_rules.h"
#include "features/coach/coach_openers.h"
#include "features/coach/documents/documents_screen.h"
#include "features/coach/leads/leads_screen.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/chips.h"
#include "platform/ui/fab.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"

#include "../check_ins/check_in_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::click;
using test::typeText;
using test::waitUntil;

// The tests here act as the coach would, by clicks and typing, and then compare two things: what
// the screen shows and what the tables hold. The helpers read the tables directly, so a screen
// that merely looks right cannot pass. Lists refresh after a write with some delay, hence the
// waits before most checks on them.
class BusinessRoad : public test::CheckInWindowTest {
protected:
    // All stored documents are returned unfiltered, which lets a test prove that nothing was
    // written as well as what was.
    QList<CoachDocument> documents() {
        TvlDatabase* d = &db();
        return await(d->run([d](Connection& c) { return c.select(d->coachDocuments()).get(); }));
    }
    QList<Lead> leads() {
        TvlDatabase* d = &db();
        return await(d->run([d](Connection& c) { return c.select(d->leads()).get(); }));
    }
    // The text is read from the model by role and not from painted pixels, so it is the same
    // whether or not the row is in view.
    QString rowText(RowListView* list, int row, int role) {
        return list->model()->index(row, 0).data(role).toString();
    }
};

// One document goes through its whole life: refused, saved, signed, reopened, changed. Each part
// relies on the state the one before it left.
TEST_F(BusinessRoad, ASignatureCoversTheStoredTextAndAnEditShowsAsChanged) {
    auto* screen = new DocumentsScreen(*scope_, std::nullopt);
    ASSERT_TRUE(showBase(screen));
    ASSERT_TRUE(waitUntil([&] { return screen->shownState() == QStringLiteral("empty"); }));

    click(screen->fab());
    auto* editor = top<DocumentEditorScreen>();
    EXPECT_EQ(editor->appBar()->title(), QStringLiteral("New document"));
    auto* sign = byName<TvlButton>(editor, QStringLiteral("documentSign"));
    // Signing is closed until the document has been saved once, since a signature covers stored
    // text and a new document has none.
    EXPECT_FALSE(sign->isEnabled());
    clickShown(byName(editor, QStringLiteral("documentSave")));
    // Saving without a title is answered with a message, and the table check after it shows that
    // no untitled row slipped in.
    ASSERT_TRUE(waitUntil([&] { return snack() == QStringLiteral("A document needs a title"); }));
    EXPECT_TRUE(documents().isEmpty());

    typeText(editor->titleField(), QStringLiteral("  Waiver  "));
    editor->bodyField()->setPlainText(QStringLiteral("I take part at my own risk."));
    clickShown(byName(editor, QStringLiteral("documentSave")));
    // The first save gives the editor its id. From then on it stands for an existing document, so
    // signing opens up and the title bar changes with it.
    ASSERT_TRUE(waitUntil([&] { return editor->uuid().has_value() && sign->isEnabled(); }));
    EXPECT_EQ(editor->appBar()->title(), QStringLiteral("Document"));

    // Text typed after the save is saved by signing, and the signature is over that stored text.
    editor->bodyField()->setPlainText(QStringLiteral("I take part at my own risk and have told my coach of injuries."));
    click(sign);
    TvlDialog* d = dialog();
    // The spaces around the name are there to be trimmed: the stored signer is checked as "Ann
    // Lee" below.
    typeText(byName(d, QStringLiteral("signName")), QStringLiteral("  Ann Lee "));
    // The dialog's second button is the one that confirms, so this index depends on the order of
    // its buttons.
    click(d->buttons().at(1));
    // A completed signature closes the editor by itself and uncovers the list.
    ASSERT_TRUE(waitUntil([&] { return stack_->top() == screen; }));
    // The list may still show the row from before the signing, so the wait asks for the signature
    // and not only for a row.
    ASSERT_TRUE(waitUntil([&] { return screen->model()->rowCount() == 1 && screen->model()->at(0).signedAt; }));
    const CoachDocument signedDoc = documents().at(0);
    EXPECT_EQ(signedDoc.title, QStringLiteral("Waiver"));
    EXPECT_EQ(signedDoc.signedByName, QStringLiteral("Ann Lee"));
    EXPECT_EQ(signedDoc.body, QStringLiteral("I take part at my own risk and have told my coach of injuries."));
    // The checksum is recomputed from the stored body. Had signing used the text of the first
    // save, the two would differ, because the sentence about injuries was added later.
    EXPECT_EQ(signedDoc.signedDocumentHash, documentChecksum(signedDoc.body));
    EXPECT_TRUE(documentMatchesSignature(signedDoc));
    EXPECT_FALSE(rowText(screen->list(), 0, RowDelegate::supportingRole).contains(QStringLiteral("changed")));

    // Reopened: the panel says the text matches; an edit saved keeps the signature and turns it to changed.
    click(screen->list()->viewport());
    // The row is opened by keyboard: it is made current first, since Return acts on the current
    // row.
    screen->list()->setCurrentIndex(screen->model()->index(0, 0));
    test::pressKey(screen->list(), Qt::Key_Return);
    // The pointer is taken anew because this is another editor; the earlier one closed with the
    // signing.
    editor = top<DocumentEditorScreen>();
    // A signed document offers no second signing, so the button is not merely disabled but absent.
    EXPECT_EQ(editor->findChild<QWidget*>(QStringLiteral("documentSign")), nullptr);
    auto* match = byName<QLabel>(editor, QStringLiteral("documentSignatureMatch"));
    EXPECT_EQ(match->text(), QStringLiteral("The text matches what was signed."));
    // Typing alone does not change the verdict: it is the stored text that was signed.
    editor->bodyField()->setPlainText(QStringLiteral("Changed."));
    EXPECT_EQ(match->text(), QStringLiteral("The text matches what was signed."));
    clickShown(byName(editor, QStringLiteral("documentSave")));
    // The same label is watched as before the save, so the editor stays open and updates its
    // verdict in place.
    ASSERT_TRUE(waitUntil([&] { return match->text() == QStringLiteral("The text has changed since it was signed."); }));
    const CoachDocument changed = documents().at(0);
    // The save replaced the body but left the old checksum and signer alone. That mismatch is what
    // marks the document as changed, so a save that refreshed the checksum would hide the edit.
    EXPECT_EQ(changed.signedDocumentHash, signedDoc.signedDocumentHash);
    EXPECT_EQ(changed.signedByName, QStringLiteral("Ann Lee"));
    test::pressKey(editor, Qt::Key_Escape);
    // Only the start and the end of the line are checked, which leaves the signing date between
    // them free.
    ASSERT_TRUE(waitUntil([&] {
        return screen->model()->rowCount() == 1 &&
               rowText(screen->list(), 0, RowDelegate::supportingRole)
                   .startsWith(QStringLiteral("Signed by Ann Lee on ")) &&
               rowText(screen->list(), 0, RowDelegate::supportingRole)
                   .contains(QStringLiteral(" — the text has changed since"));
    }));
}

TEST_F(BusinessRoad, AnEnquiryIsRecordedAndConvertedIntoAClient) {
    QString opened;
    const CoachOpeners kept = coachOpeners();
    // The real opener is swapped for one that notes the client's id, so the test learns where the
    // conversion leads without a client page being built. The copy kept above goes back in on the
    // last line, because the openers are shared beyond this test.
    coachOpeners().openClient = [&opened](QWidget*, ProviderScope&, const QString& uuid) { opened = uuid; };
    auto* screen = new LeadsScreen(*scope_);
    ASSERT_TRUE(showBase(screen));
    ASSERT_TRUE(waitUntil([&] { return screen->shownState() == QStringLiteral("empty"); }));

    click(screen->fab());
    TvlDialog* d = dialog();
    // A name of spaces keeps the dialog open and writes nothing.
    typeText(byName(d, QStringLiteral("leadName")), QStringLiteral("   "));
    click(d->buttons().at(1));
    // The modal layer still being there shows that the dialog refused the name and did not close.
    EXPECT_FALSE(host().modalLayers().isEmpty());
    typeText(byName(d, QStringLiteral("leadName")), QStringLiteral("  Sam Reed "));
    typeText(byName(d, QStringLiteral("leadSource")), QStringLiteral("Referral"));
    click(d->buttons().at(1));
    ASSERT_TRUE(noDialog());
    ASSERT_TRUE(waitUntil([&] { return screen->model()->rowCount() == 1; }));
    EXPECT_EQ(rowText(screen->list(), 0, RowDelegate::headlineRole), QStringLiteral("Sam Reed"));
    // Only a source was entered, so the contact line has no phone or email before it.
    EXPECT_EQ(rowText(screen->list(), 0, RowDelegate::supportingRole), QStringLiteral("via Referral"));
    // The status was not chosen in the dialog; a fresh enquiry starts as "New".
    EXPECT_EQ(rowText(screen->list(), 0, RowDelegate::trailingRole), QStringLiteral("New"));

    screen->openActions(0);
    ASSERT_TRUE(waitUntil([&] { return !host().modalLayers().isEmpty(); }));
    // The menu is the topmost modal layer, so its entry is looked up in the last one and not in
    // the page beneath.
    click(byName(host().modalLayers().last(), QStringLiteral("leadConvert")));
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    const QList<Client> made = clients();
    ASSERT_EQ(made.size(), 1);
    // The id passed to the opener, the one client in the table and the link stored on the enquiry
    // must all agree; otherwise the coach would land on the wrong client.
    EXPECT_EQ(made[0].uuid, opened);
    EXPECT_EQ(made[0].displayName, QStringLiteral("Sam Reed"));
    EXPECT_EQ(leads().at(0).convertedClientUuid, opened);
    // Converted, it leaves the open list; with "Show closed" it offers its client.
    ASSERT_TRUE(waitUntil([&] { return screen->shownState() == QStringLiteral("empty"); }));
    click(screen->showClosedChip());
    ASSERT_TRUE(waitUntil([&] { return screen->model()->rowCount() == 1; }));
    screen->openActions(0);
    ASSERT_TRUE(waitUntil([&] { return !host().modalLayers().isEmpty(); }));
    // A converted enquiry swaps its actions: it leads to its client and can no longer be closed.
    EXPECT_NE(host().modalLayers().last()->findChild<QWidget*>(QStringLiteral("leadOpenClient")), nullptr);
    EXPECT_EQ(host().modalLayers().last()->findChild<QWidget*>(QStringLiteral("leadClose")), nullptr);
    // The menu has to go first, as it lies over the chip clicked next.
    closeModalLayers();
    click(screen->showClosedChip());
    coachOpeners() = kept;
}

// The rule is checked on bare values with a fixed "now", so neither the database nor the real
// clock plays a part.
TEST(LeadTexts, OverdueFromTheStartOfTheDayAndNeverOnceClosed) {
    const QDateTime now(QDate(2025, 3, 7), QTime(9, 0));
    Lead lead{};
    lead.status = LeadStatus::contacted;
    // Follow-ups are stored as milliseconds at the start of their day, so one due today is already
    // behind 09:00 of that day.
    lead.followUpAt = QDate(2025, 3, 7).startOfDay().toMSecsSinceEpoch();
    EXPECT_TRUE(leadOverdue(lead, now));
    // The boundary counts as overdue: at midnight exactly the due time and now are equal.
    EXPECT_TRUE(leadOverdue(lead, QDate(2025, 3, 7).startOfDay()));
    EXPECT_EQ(leadFollowUpLine(lead, now), QStringLiteral("Was due 7 Mar"));
    lead.followUpAt = QDate(2025, 3, 8).startOfDay().toMSecsSinceEpoch();
    EXPECT_EQ(leadFollowUpLine(lead, now), QStringLiteral("Follow up 8 Mar"));
    lead.followUpAt = QDate(2025, 1, 1).startOfDay().toMSecsSinceEpoch();
    // 1 January is long past on 7 March, yet a closed enquiry is not overdue and keeps the neutral
    // wording.
    for (LeadStatus closed : {LeadStatus::converted, LeadStatus::notInterested}) {
        lead.status = closed;
        EXPECT_FALSE(leadOverdue(lead, now));
        EXPECT_EQ(leadFollowUpLine(lead, now), QStringLiteral("Follow up 1 Jan"));
    }
    // With no phone, email or source the line is empty and carries no stray separator.
    EXPECT_EQ(leadContactLine(lead), QString());
    lead.phone = QStringLiteral("0123");
    lead.source = QStringLiteral("Walk-in");
    // The parts present are joined by a dot, and "via" belongs to the source alone.
    EXPECT_EQ(leadContactLine(lead), QStringLiteral("0123 · via Walk-in"));
}

}  // namespace
}  // namespace tvl
