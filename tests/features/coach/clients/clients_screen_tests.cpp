// The clients screen and a client's page along the coach's main road (a fresh workspace, a client added by hand,
// tagged, booked twice with the second booking refused, paused, filtered and exported), and what the user sees
// when a write fails, a text is too long or a package cannot be read.

#include "features/coach/clients/client_detail_screen.h"
#include "features/coach/clients/client_rows.h"
#include "features/coach/clients/clients_screen.h"
#include "features/common/text_limit.h"

#include "clients_fixture.h"

#include "platform/ui/app_bar.h"
#include "platform/ui/chips.h"
#include "platform/ui/fab.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::byText;
using test::click;
using test::pressKey;
using test::typeText;
using test::waitUntil;

// Works the clients list and the pages it opens through the same buttons, dialogs and keys a user
// has. Results are then checked twice, on the screen and by SQL counts, so a right-looking page
// over a wrong table does not pass.
class ClientsScreenTest : public test::ClientsWindowTest {
protected:
    ClientsScreen* openList(int width = 900, int height = 900) {
        auto* screen = new ClientsScreen(*scope_);
        open(screen, width, height);
        return screen;
    }
    // Waits for a client's page to be on top of the stack with its content loaded. On a timeout it
    // records a failure and may return null or a page still loading, so a caller that depends on
    // the page should assert first.
    ClientDetailScreen* shownDetail() {
        ClientDetailScreen* page = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            // Asked again on each poll, because the page is pushed only after the write or the
            // click has been handled.
            page = qobject_cast<ClientDetailScreen*>(stack_->top());
            return page && page->shownState() == QStringLiteral("content");
        }));
        return page;
    }
    static QStringList headlines(RowListView* view) {
        QStringList out;
        // Reads the default display role, which carries the headline; the line below it comes from
        // supporting().
        for (int r = 0; r < view->model()->rowCount(); ++r) out << view->model()->index(r, 0).data().toString();
        return out;
    }
    static QString supporting(RowListView* view, int row) {
        return view->model()->index(row, 0).data(RowDelegate::supportingRole).toString();
    }
    // Chooses the date picker's day (tomorrow, as it opens) and then the time 09:00.
    void bookThroughPickers(ClientDetailScreen* page) {
        // The time dialog opens only after the day is accepted, so each layer is awaited by name
        // before its button is looked up. An ASSERT in this helper ends just the helper, not the
        // test, so callers check the outcome themselves.
        click(page->fab());
        ASSERT_TRUE(layerOpen(QStringLiteral("clientBookDateDialog")));
        click(inTopLayer(QStringLiteral("clientBookDateOk")));
        ASSERT_TRUE(layerOpen(QStringLiteral("timePickerDialog")));
        click(inTopLayer(QStringLiteral("timePickerOk")));
        // Waits until both pickers are gone, so that later lookups in the top layer cannot find
        // them.
        ASSERT_TRUE(layersClosed());
    }
    void triggerMenuEntry(const QString& text) {
        // The menu opens as a modal layer, so the entries are looked up only once a layer is
        // there.
        ASSERT_TRUE(waitUntil([&] { return !host().modalLayers().isEmpty(); }));
        for (ListTile* entry : host().modalLayers().last()->findChildren<ListTile*>()) {
            if (entry->title() == text) {
                click(entry);
                // Leaves at once: the click may close the menu and with it the entries this loop
                // is walking over.
                return;
            }
        }
        // Reached only when no title matched. The failure names the entry, which tells a changed
        // wording from a menu that did not open.
        FAIL() << "No menu entry " << text.toStdString();
    }
};

TEST_F(ClientsScreenTest, TheMainRoadFromAFreshWorkspaceToTheExport) {
    ClientsScreen* list = openList();
    ASSERT_TRUE(waitUntil([&] { return list->shownState() == QStringLiteral("empty"); }));
    EXPECT_EQ(byName<QLabel>(list, QStringLiteral("clientsEmptyTitle"))->text(), QStringLiteral("No clients yet"));
    // Opening the list makes no coach profile. Adding the first client does, as the count of 1
    // further down shows.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM coach_profiles")), 0);

    // Add a client: the name is trimmed, a blank e-mail is none, and the client's page opens.
    click(list->fab());
    ASSERT_TRUE(layerOpen(QStringLiteral("addClientDialog")));
    typeText(inTopLayer(QStringLiteral("addClientName")), QStringLiteral("  Ana Silva  "));
    typeText(inTopLayer(QStringLiteral("addClientEmail")), QStringLiteral("   "));
    click(inTopLayer(QStringLiteral("addClientAdd")));
    ClientDetailScreen* page = shownDetail();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Ana Silva"));
    // The equality in SQL proves the trimming, and IS NULL shows that blanks were stored as no
    // value and not as an empty text.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM clients WHERE display_name = 'Ana Silva' AND email IS NULL "
                                   "AND phone IS NULL")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM coach_profiles")), 1);
    EXPECT_EQ(byName<QLabel>(page, QStringLiteral("clientStatusCaption"))->text(), QStringLiteral("ACTIVE"));
    EXPECT_FALSE(byName<QLabel>(page, QStringLiteral("clientEmail"))->isVisible());
    EXPECT_EQ(byName<QLabel>(page, QStringLiteral("clientSince"))->text(), QStringLiteral("Client since 11 Mar 2026"));
    EXPECT_EQ(byName<QLabel>(page, QStringLiteral("clientUpcomingPlaceholder"))->text(), QStringLiteral("Nothing booked."));

    // Tag them: Enter in the field adds the tag, and the chip takes the shorter label.
    auto* addTag = byName<TvlChip>(page, QStringLiteral("clientAddTag"));
    EXPECT_EQ(addTag->text(), QStringLiteral("Add a tag"));
    click(addTag);
    ASSERT_TRUE(layerOpen(QStringLiteral("clientTagDialog")));
    typeText(inTopLayer(QStringLiteral("clientTagField")), QStringLiteral(" online "));
    pressKey(inTopLayer(QStringLiteral("clientTagField")), Qt::Key_Return);
    // The changed label on the chip is the sign that the tag has been written and the page has
    // reloaded.
    ASSERT_TRUE(waitUntil([&] { return addTag->text() == QStringLiteral("Add"); }));
    EXPECT_EQ(byName<TvlChip>(page, QStringLiteral("clientTag"))->text(), QStringLiteral("online"));
    EXPECT_FALSE(byName<QLabel>(page, QStringLiteral("clientTagHint"))->isVisible());

    // Book tomorrow at 09:00, then the same slot again: refused with nothing written.
    bookThroughPickers(page);
    // Awaited before the second booking, whose message replaces this one in the same snack bar.
    ASSERT_TRUE(snackSays(QStringLiteral("Booked.")));
    auto* upcoming = byName<RowListView>(page, QStringLiteral("clientUpcomingList"));
    ASSERT_TRUE(waitUntil([&] { return upcoming->model()->rowCount() == 1; }));
    EXPECT_EQ(headlines(upcoming), QStringList{QStringLiteral("12 Mar 2026 at 09:00")});
    EXPECT_EQ(supporting(upcoming, 0), QStringLiteral("60 min · scheduled"));
    // The clock has not moved, so the pickers open on the same day and hour and lead to the slot
    // that is already taken.
    bookThroughPickers(page);
    ASSERT_TRUE(snackSays(QStringLiteral("That slot overlaps another booking, so nothing was saved.")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM scheduled_sessions")), 1);
    // A refusal must give the button back, or no other slot could be tried from this page.
    EXPECT_TRUE(page->fab()->isEnabled());

    // Pause them: the panel says so at once.
    page->openStatusMenu();
    triggerMenuEntry(QStringLiteral("Mark as paused"));
    ASSERT_TRUE(waitUntil([&] {
        return byName<QLabel>(page, QStringLiteral("clientStatusCaption"))->text() == QStringLiteral("PAUSED");
    }));

    // Back on the list the paused client is hidden until "Show former" is on, then labelled a former client.
    pressKey(page, Qt::Key_Escape);
    // Depth 0 means that only the base page, the list, is left on the stack.
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 0; }));
    // One client exists, but the filter hides it, so the list shows the same state as with no
    // clients at all.
    ASSERT_TRUE(waitUntil([&] { return list->shownState() == QStringLiteral("empty"); }));
    click(byName(list, QStringLiteral("clientsShowFormer")));
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 1; }));
    EXPECT_EQ(headlines(list->list()), QStringList{QStringLiteral("Ana Silva")});
    // Pausing does not drop the booking: the card still counts the session made earlier.
    EXPECT_EQ(supporting(list->list(), 0), QStringLiteral("former client · no completed sessions yet · 1 booked"));

    // Export: both files in the chosen folder, each row ending in CR LF after the byte-order mark.
    QTemporaryDir folder;
    services_->answerDirectory(folder.path());
    click(byName(list, QStringLiteral("clientsExport")));
    ASSERT_TRUE(snackSays(QStringLiteral(
        "Saved 2 files, 1 rows. Names and contact details only — no notes and nothing medical.")));
    EXPECT_EQ(services_->directoryRequests().last().confirmLabel, QStringLiteral("Save here"));
    QFile clients(folder.filePath(QStringLiteral("clients.csv")));
    ASSERT_TRUE(clients.open(QIODevice::ReadOnly));
    const QByteArray csv = clients.readAll();
    // The file begins with the three bytes of the UTF-8 mark. The last escape ends at the n of
    // name because n is no hex digit; a heading starting with a to f would be read as part of the
    // escape.
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBFname,email,phone,status,tags,started (ISO 8601),referral source\r\n"));
    // The empty columns are the e-mail, the phone and the referral source. The status is the exact
    // "paused", not the card's "former client".
    EXPECT_TRUE(csv.endsWith("Ana Silva,,,paused,online,2026-03-11,\r\n"));
    QFile enquiries(folder.filePath(QStringLiteral("enquiries.csv")));
    ASSERT_TRUE(enquiries.open(QIODevice::ReadOnly));
    // This test makes no enquiry, which is why the message counts 1 row, the client's, over two
    // files.
    EXPECT_TRUE(enquiries.readAll().endsWith("became a client\r\n"));
}

TEST_F(ClientsScreenTest, TheExportNeedsACoachAndACancelledFolderWritesNothing) {
    ClientsScreen* list = openList();
    ASSERT_TRUE(waitUntil([&] { return list->shownState() == QStringLiteral("empty"); }));
    click(byName(list, QStringLiteral("clientsExport")));
    ASSERT_TRUE(snackSays(QStringLiteral("No coach profile yet.")));
    // The check for a coach comes before the folder dialog, so nobody is asked for a folder that
    // would not be used.
    EXPECT_TRUE(services_->directoryRequests().isEmpty());

    coachUuid();
    // The profile was written behind the screen's back. Without waiting for the provider to see
    // it, the click could meet the refusal for having no coach again.
    ASSERT_TRUE(waitUntil([&] { return scope_->read(coachUuidProvider).has_value(); }));
    // Replaces the refusal shown before with an empty message, so that any new text from the
    // cancelled export would be noticed.
    host().showSnackBar(QString());
    services_->answerDirectory(std::nullopt);
    click(byName(list, QStringLiteral("clientsExport")));
    ASSERT_TRUE(waitUntil([&] { return services_->directoryRequests().size() == 1; }));
    // Cancelling also has to end the busy state, or the export could not be started again.
    EXPECT_TRUE(waitUntil([&] { return byName(list, QStringLiteral("clientsExport"))->isEnabled(); }));
    // Nothing was said over the empty message put up before.
    EXPECT_EQ(snack().value_or(QString()), QString());
}

TEST_F(ClientsScreenTest, ARefusedWriteShowsItsMessageAndGivesTheControlsBack) {
    coachUuid();
    // The coach profile is made first and this trigger touches only clients, so the failure can
    // come from nothing but the client's own insert.
    exec(QStringLiteral("CREATE TRIGGER refuse_clients BEFORE INSERT ON clients BEGIN "
                        "SELECT RAISE(ABORT, 'The disk refused the client'); END"));
    ClientsScreen* list = openList();
    ASSERT_TRUE(waitUntil([&] { return list->shownState() == QStringLiteral("empty"); }));
    click(list->fab());
    ASSERT_TRUE(layerOpen(QStringLiteral("addClientDialog")));
    typeText(inTopLayer(QStringLiteral("addClientName")), QStringLiteral("Ana Silva"));
    click(inTopLayer(QStringLiteral("addClientAdd")));
    // Compared by part, because the database's message may stand inside a longer sentence.
    ASSERT_TRUE(waitUntil([&] { return snack() && snack()->contains(QStringLiteral("The disk refused the client")); }));
    EXPECT_TRUE(waitUntil([&] { return list->fab()->isEnabled(); }));
    // No page may open for a client that was not written.
    EXPECT_EQ(stack_->depth(), 0);

    // A booking that fails for another reason than an overlap says why, too.
    exec(QStringLiteral("DROP TRIGGER refuse_clients"));
    const QString ana = addClient(QStringLiteral("Ana Silva"));
    exec(QStringLiteral("CREATE TRIGGER refuse_sessions BEFORE INSERT ON scheduled_sessions BEGIN "
                        "SELECT RAISE(ABORT, 'The disk refused the booking'); END"));
    ASSERT_TRUE(openClientDetail(list, *scope_, ana));
    ClientDetailScreen* page = shownDetail();
    // The slot is free this time, so the message must be the database's own text and not the one
    // about an overlap.
    bookThroughPickers(page);
    ASSERT_TRUE(waitUntil([&] { return snack() && snack()->contains(QStringLiteral("The disk refused the booking")); }));
    EXPECT_TRUE(waitUntil([&] { return page->fab()->isEnabled(); }));
}

TEST_F(ClientsScreenTest, OneLineTextsStopAtTheCapAndSayWhy) {
    ClientsScreen* list = openList();
    click(list->fab());
    ASSERT_TRUE(layerOpen(QStringLiteral("addClientDialog")));
    auto* name = inTopLayer<QLineEdit>(QStringLiteral("addClientName"));
    auto* reason = inTopLayer<QLabel>(QStringLiteral("addClientNameCap"));
    EXPECT_FALSE(reason->isVisible());
    // A paste that ends in a character outside the basic plane is cut before it, never through it.
    name->setText(QString(159, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F600"));
    EXPECT_EQ(name->text(), QString(159, QLatin1Char('a')));
    name->setText(QString(170, QLatin1Char('b')));
    // From 170 plain characters exactly the limit is kept, and the reason is shown with the number
    // in it.
    EXPECT_EQ(name->text().size(), kOneLineTextLimit);
    EXPECT_TRUE(reason->isVisible());
    EXPECT_EQ(reason->text(), QStringLiteral("Up to 160 characters."));
    name->setText(QStringLiteral("Ana"));
    // The reason goes away as soon as the text fits again, so it never stands beside a short name.
    EXPECT_FALSE(reason->isVisible());
}

TEST_F(ClientsScreenTest, ABlankNameOrNoteAddsNothing) {
    const QString ana = addClient(QStringLiteral("Ana Silva"));
    ClientsScreen* list = openList();
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 1; }));
    click(list->fab());
    ASSERT_TRUE(layerOpen(QStringLiteral("addClientDialog")));
    typeText(inTopLayer(QStringLiteral("addClientName")), QStringLiteral("   "));
    click(inTopLayer(QStringLiteral("addClientAdd")));
    ASSERT_TRUE(layersClosed());
    // The one client is the one made at the start; the blank name closed the dialog without adding
    // a second.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM clients")), 1);
    EXPECT_EQ(stack_->depth(), 0);

    // A row opens the client's page; a note of blanks is not added, a shareable one is listed as such.
    list->list()->setFocus();
    list->list()->setCurrentIndex(list->model()->index(0, 0));
    pressKey(list->list(), Qt::Key_Return);
    ClientDetailScreen* page = shownDetail();
    ASSERT_EQ(page->clientUuid(), ana);
    click(byName(page, QStringLiteral("clientNotesButton")));
    ASSERT_TRUE(layerOpen(QStringLiteral("clientNoteDialog")));
    typeText(inTopLayer(QStringLiteral("clientNoteText")), QStringLiteral("   "));
    click(inTopLayer(QStringLiteral("clientNoteSave")));
    ASSERT_TRUE(layersClosed());
    // Counts every note, deleted or not, so this shows that the blank one was never written.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM coach_notes")), 0);
    click(byName(page, QStringLiteral("clientNotesButton")));
    ASSERT_TRUE(layerOpen(QStringLiteral("clientNoteDialog")));
    typeText(inTopLayer(QStringLiteral("clientNoteText")), QStringLiteral("Knee felt fine on squats."));
    click(inTopLayer(QStringLiteral("clientNoteShareable")));
    click(inTopLayer(QStringLiteral("clientNoteSave")));
    auto* notes = byName<SwipeRowList>(page, QStringLiteral("clientNotesList"));
    ASSERT_TRUE(waitUntil([&] { return notes->model()->rowCount() == 1; }));
    EXPECT_EQ(headlines(notes), QStringList{QStringLiteral("Knee felt fine on squats.")});
    // The second line carries the date and the visibility, which proves that the click on the
    // shareable box reached the stored note.
    EXPECT_EQ(supporting(notes, 0), QStringLiteral("11 Mar 2026 · shareable"));

    // Delete on the current note removes it at once.
    notes->setFocus();
    notes->setCurrentIndex(notes->model()->index(0, 0));
    pressKey(notes, Qt::Key_Delete);
    ASSERT_TRUE(waitUntil([&] { return byName(page, QStringLiteral("clientNotesPlaceholder"))->isVisible(); }));
    // Counts only notes without a deletion time, so one that is marked as deleted and kept in the
    // table also counts as gone.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM coach_notes WHERE deleted_at IS NULL")), 0);

    // A short drag towards the start leaves a note; one past 40 % of the row removes it.
    await(coach().addNote(QStringLiteral("Moved the session to Friday."), ana, coachUuid(), NoteVisibility::private_));
    // Visible as well as filled, because the row's rectangle read next is needed for placing the
    // mouse.
    ASSERT_TRUE(waitUntil([&] { return notes->isVisible() && notes->model()->rowCount() == 1; }));
    const QRect row = notes->visualRect(notes->model()->index(0, 0));
    // Presses ten pixels inside the right edge, moves left by dx and releases there. The events go
    // to the viewport, which receives an item view's mouse input. The move is built by hand so
    // that it says the left button is held, as in a real drag.
    const auto drag = [&](int dx) {
        const QPoint start(row.right() - 10, row.center().y());
        const QPoint end = start + QPoint(-dx, 0);
        QTest::mousePress(notes->viewport(), Qt::LeftButton, {}, start);
        QMouseEvent move(QEvent::MouseMove, QPointF(end), QPointF(notes->viewport()->mapToGlobal(end)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(notes->viewport(), &move);
        QTest::mouseRelease(notes->viewport(), Qt::LeftButton, {}, end);
    };
    // A fifth of the row is 20 %, under the mark, and half is 50 %, over it. On a row 800 wide
    // that is 160 and 400 against 320.
    drag(row.width() / 5);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM coach_notes WHERE deleted_at IS NULL")), 1);
    // Read straight after the release, without waiting: the row is back in its place, so the
    // rectangle measured above still holds for the next drag.
    EXPECT_EQ(notes->dragOffset(), 0);
    drag(row.width() / 2);
    ASSERT_TRUE(waitUntil([&] { return byName(page, QStringLiteral("clientNotesPlaceholder"))->isVisible(); }));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM coach_notes WHERE deleted_at IS NULL")), 0);
}

TEST_F(ClientsScreenTest, APackageThatCannotBeReadSaysWhyAndCancellingWritesNothing) {
    const QString ana = addClient(QStringLiteral("Ana Silva"));
    ClientsScreen* list = openList();
    ASSERT_TRUE(openClientDetail(list, *scope_, ana));
    ClientDetailScreen* page = shownDetail();
    auto* button = byName<QToolButton>(page->appBar(), QStringLiteral("clientImportPackage"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Open a package from Ana Silva"));

    // No path stands for a dialog that was cancelled; the client must then stay without an
    // imported profile.
    services_->answerOpenFile(std::nullopt);
    click(button);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM clients WHERE imported_profile_uuid IS NOT NULL")), 0);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ana.tvlprofile"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a package");
    // Closed before the button is clicked, so that the bytes are on disk when the page opens the
    // file.
    file.close();
    services_->answerOpenFile(path);
    click(button);
    ASSERT_TRUE(waitUntil([&] { return snack().has_value(); }));
    // Only that a reason is given is checked, not its words, which belong to the code that reads
    // the package.
    EXPECT_FALSE(snack()->isEmpty());
    EXPECT_TRUE(waitUntil([&] { return button->isEnabled(); }));
    // A file that cannot be read leaves the client as it was, with no link to a profile, and the
    // button is free for another try.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM clients WHERE imported_profile_uuid IS NOT NULL")), 0);
    EXPECT_EQ(services_->openFileRequests().last().filter, QStringLiteral("Tarvolin profile (*.tvlprofile)"));
}

}  // namespace
}  // namespace tvl
