// The coach's feedback packages over a real database: a package composed for a client from the client page (a
// comment and a shareable note, never a private one), exported to a file and opened on the receiving side, where
// the same texts arrive; the counts and "sent" of the list; items taken out by Delete and by a swipe; the refusals
// (blank comments, no shareable notes, a package gone at export); a file that cannot be written, reported with the
// controls given back and the package left unmarked; and pictures of every page, dialog and sheet.

#include "data/repositories/profile/profile_repository.h"
#include "features/coach/clients/client_detail_screen.h"
#include "features/coach/coach_openers.h"
#include "features/coach/feedback/client_feedback_screen.h"
#include "features/feedback/feedback_screen.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "platform/ui/fab.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"
#include "state/coaching/coach_money_providers.h"
#include "state/profile/profile_providers.h"

#include "../clients/clients_fixture.h"
#include "support/test_folders.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::click;
using test::pressKey;
using test::typeText;
using test::waitUntil;

// A missing title and an empty one both fall back to "Feedback". The three cases also cover the
// plural: 0 items, 1 item, 2 items.
TEST(CoachFeedbackTextsTest, TitleAndRowLine) {
    FeedbackPackage p{};
    // Half past eleven at night, local time: in a zone west of Greenwich this instant is already 6
    // March in UTC, so a line built from the UTC date would show the wrong day there.
    p.feedbackDate = QDateTime(QDate(2025, 3, 5), QTime(23, 30)).toMSecsSinceEpoch();
    struct Case {
        std::optional<QString> title;
        int items;
        bool exported;
        const char* shownTitle;
        const char* line;
    };
    const Case cases[] = {
        {std::nullopt, 0, false, "Feedback", "5 Mar 2025 \u00b7 0 items"},
        {QString(), 1, false, "Feedback", "5 Mar 2025 \u00b7 1 item"},
        {QStringLiteral("Week 6 review"), 2, true, "Week 6 review", "5 Mar 2025 \u00b7 2 items \u00b7 sent"},
    };
    for (const Case& c : cases) {
        p.title = c.title;
        // Only the presence of an export time matters for "sent"; the value 1 is never shown.
        p.exportedAt = c.exported ? std::optional<qint64>(1) : std::nullopt;
        EXPECT_EQ(coachFeedbackTitle(p), QString::fromUtf8(c.shownTitle));
        EXPECT_EQ(coachFeedbackLine(p, c.items), QString::fromUtf8(c.line));
    }
}

// Runs the feedback pages in the clients' test window. Tests put data in through the repositories
// or the pages themselves, then compare what the widgets show with what the database holds. Pages
// update some time after a write, so most checks on them wait for the expected state instead of
// reading it once.
class ClientFeedbackTest : public test::ClientsWindowTest {
protected:
    // The openers are saved before the feedback ones are installed; the other way round, TearDown
    // would put back the changed set and later tests would inherit it.
    void SetUp() override {
        ClientsWindowTest::SetUp();
        saved_ = coachOpeners();
        installFeedbackOpeners();
    }
    void TearDown() override {
        coachOpeners() = saved_;
        ClientsWindowTest::TearDown();
    }

    // Read from the same scope the pages are built with, so a test and the page it looks at work
    // through one repository.
    FeedbackRepository& feedback() { return *scope_->read(feedbackRepositoryProvider); }
    template <class W>
    W* top() {
        // The lambda writes the cast result on each try, so after a successful wait `page` holds
        // the page found. A timeout leaves it null and throws, which lets callers use the result
        // without a check.
        W* page = nullptr;
        waitUntil([&] { return (page = qobject_cast<W*>(stack_->top())) != nullptr; });
        if (!page) throw test::WidgetProblem(QStringLiteral("The page on top is not the one expected"));
        return page;
    }
    // Creates a package straight through the repository, dated 9 March 2026, and returns its uuid.
    // Without a title it is the untitled kind that lists show as "Feedback".
    QString package(const QString& client, std::optional<QString> title = std::nullopt) {
        return await(feedback().createPackage(client, coachUuid(), QDateTime(QDate(2026, 3, 9), QTime(10, 0)),
                                              QStringLiteral("Good week."), std::move(title)));
    }
    FeedbackComposerScreen* openComposer(const QString& packageUuid) {
        // Uses the field `client_`, which is empty until `client()` has run. Tests that need a
        // real client call `package(client())` first.
        auto* composer = new FeedbackComposerScreen(*scope_, packageUuid, client_, QStringLiteral("Ana Silva"));
        open(composer);
        return composer;
    }
    // Returns the visible tiles from top to bottom. Hidden ones are skipped so that they don't
    // count as items.
    QList<FeedbackEntryTile*> tiles(QWidget* composer) {
        QList<FeedbackEntryTile*> out;
        for (FeedbackEntryTile* t : composer->findChildren<FeedbackEntryTile*>())
            if (!t->isHidden()) out << t;
        // `findChildren` follows the object tree, not the layout, so the tiles are sorted by
        // position; `first()` is then the topmost item.
        std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
        return out;
    }
    QStringList bodies(QWidget* composer) {
        QStringList out;
        for (FeedbackEntryTile* t : tiles(composer)) out << byName<QLabel>(t, QStringLiteral("feedbackEntryBody"))->text();
        return out;
    }
    // Waits for exactly `n` visible tiles and returns false when the time runs out, so callers
    // have to assert on the result.
    bool tileCount(QWidget* composer, int n) {
        return waitUntil([&] { return tiles(composer).size() == n; });
    }
    // Writes `text` through "Write something".
    void writeComment(FeedbackComposerScreen* composer, const QString& text) {
        clickShown(composer->fab());
        EXPECT_TRUE(layerOpen(QStringLiteral("feedbackCommentDialog")));
        typeText(inTopLayer(QStringLiteral("feedbackCommentText")), text);
        click(inTopLayer(QStringLiteral("feedbackCommentAdd")));
        // The dialog is expected to close for a blank text as well; whether an item was added is
        // left to the caller to check.
        EXPECT_TRUE(layersClosed());
    }
    // Reads the package rows from the database instead of a page's model, so a test sees what was
    // really saved. An unknown uuid gives nullopt.
    std::optional<FeedbackPackage> stored(const QString& uuid) {
        TvlDatabase* d = &db();
        for (const FeedbackPackage& p :
             await(d->run([d](Connection& c) { return c.select(d->feedbackPackages()).get(); })))
            if (p.uuid == uuid) return p;
        return std::nullopt;
    }
    qint64 liveEntries() {
        // Counts over all packages, leaving out entries marked as deleted. A test that relies on
        // the number must know what its other packages contain.
        return count(QStringLiteral("SELECT COUNT(*) FROM feedback_entries WHERE deleted_at IS NULL"));
    }
    QString client() {
        // The client is added on the first call only; later calls return the same uuid, so a test
        // can call this freely without creating a second Ana.
        if (client_.isEmpty()) client_ = addClient(QStringLiteral("Ana Silva"));
        return client_;
    }

    // A copy of the openers as they were before SetUp changed them.
    CoachOpeners saved_;
    QString client_;
};

TEST_F(ClientFeedbackTest, AnExportedPackageOpensOnTheReceivingSideWithTheSameTexts) {
    const QString ana = client();
    // One note of each kind for the same client. The private text contains the word "Private",
    // which the check on the imported items searches for at the end.
    await(coach().addNote(QStringLiteral("Sleep is up to seven hours; keep the evening walks."), ana, coachUuid(),
                          NoteVisibility::shareable));
    await(coach().addNote(QStringLiteral("Private: thinks about stopping in May."), ana, coachUuid(),
                          NoteVisibility::private_));
    open(new ClientDetailScreen(*scope_, ana));

    // The client page offers feedback now that it can be composed.
    auto* button = byName<QToolButton>(stack_->top(), QStringLiteral("clientFeedback"));
    // The button may appear only after the page has loaded, so the test waits for it; a click on a
    // hidden button would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return button->isVisible(); }));
    click(button);
    auto* list = top<ClientFeedbackScreen>();
    EXPECT_EQ(list->appBar()->title(), QStringLiteral("Feedback for Ana Silva"));
    ASSERT_TRUE(waitUntil([&] { return list->list()->placeholderText() == QStringLiteral("Nothing prepared yet."); }));

    clickShown(list->fab());
    ASSERT_TRUE(layerOpen(QStringLiteral("newFeedbackDialog")));
    // The blanks around the title are deliberate: the stored and the imported title are both
    // compared with the trimmed "Week 6 review".
    typeText(inTopLayer(QStringLiteral("newFeedbackTitle")), QStringLiteral("  Week 6 review "));
    typeText(inTopLayer(QStringLiteral("newFeedbackSummary")), QStringLiteral("Squats up, sleep up."));
    click(inTopLayer(QStringLiteral("newFeedbackCreate")));
    // Creating a package leads straight to its composer. With no items yet, Export is off and the
    // empty hint shows.
    auto* composer = top<FeedbackComposerScreen>();
    EXPECT_EQ(composer->appBar()->title(), QStringLiteral("For Ana Silva"));
    EXPECT_FALSE(composer->exportButton()->isEnabled());
    EXPECT_TRUE(byName(composer, QStringLiteral("feedbackComposerEmpty"))->isVisible());

    // A comment keeps its text without the blanks around it; a blank one adds nothing.
    writeComment(composer, QStringLiteral("  Great depth on the squats this week.  "));
    ASSERT_TRUE(tileCount(composer, 1));
    writeComment(composer, QStringLiteral("   "));
    // Counted in the database, since the tile count alone could not tell a blank entry that was
    // stored from one that was refused.
    EXPECT_EQ(liveEntries(), 1);
    EXPECT_EQ(byName<QLabel>(tiles(composer).first(), QStringLiteral("feedbackEntryKind"))->text(),
              QStringLiteral("COMMENT"));
    EXPECT_TRUE(waitUntil([&] { return composer->exportButton()->isEnabled(); }));
    EXPECT_FALSE(byName(composer, QStringLiteral("feedbackComposerEmpty"))->isVisible());

    // Only the shareable note is offered.
    click(composer->pullNotesButton());
    ASSERT_TRUE(layerOpen(QStringLiteral("feedbackNotesPicker")));
    const QList<TvlCard*> offered = topLayer()->findChildren<TvlCard*>();
    // Fatal on purpose, because the next step clicks the first card.
    ASSERT_EQ(offered.size(), 1);
    // One click on the card both adds the note and closes the picker; there is no separate confirm
    // step.
    click(offered.first());
    ASSERT_TRUE(layersClosed());
    ASSERT_TRUE(tileCount(composer, 2));
    // Items keep the order in which they were added: the comment first, then the pulled note.
    EXPECT_EQ(bodies(composer), (QStringList{QStringLiteral("Great depth on the squats this week."),
                                             QStringLiteral("Sleep is up to seven hours; keep the evening walks.")}));

    const QString path = temp_.directory() + QStringLiteral("/to-ana.tvlfeedback");
    // The answer has to be in place before the click, because the export asks for a path while it
    // runs.
    services_->answerSaveFile(path);
    clickShown(composer->exportButton());
    ASSERT_TRUE(snackSays(QStringLiteral("Saved to ") + path));
    const FileDialogRequest asked = services_->saveFileRequests().last();
    // The suggested name is the client's name with a hyphen for the blank, then the date as
    // year-month-day. It is the same 11 March that the list row shows below.
    EXPECT_EQ(asked.startPath, QStringLiteral("Ana-Silva-2026-03-11.tvlfeedback"));
    EXPECT_EQ(asked.filter, QStringLiteral("Feedback package (*.tvlfeedback)"));
    // Export coming back on marks the end of the run, so the stored row is read only after this
    // wait.
    EXPECT_TRUE(waitUntil([&] { return composer->exportButton()->isEnabled(); }));
    const std::optional<FeedbackPackage> written = stored(list->model()->at(0).uuid);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->title, QStringLiteral("Week 6 review"));
    EXPECT_EQ(written->exportedPath, path);
    EXPECT_TRUE(written->exportedAt.has_value());

    // Back on the list the package is sent, with its two items.
    stack_->pop();
    // The row count is tested first, so `index(0)` is read only when there is a row. The text then
    // has to change by itself, as nothing here reloads the list.
    ASSERT_TRUE(waitUntil([&] {
        return list->model()->rowCount() == 1 &&
               list->model()->data(list->model()->index(0), RowDelegate::supportingRole).toString() ==
                   QStringLiteral("11 Mar 2026 \u00b7 2 items \u00b7 sent");
    }));

    // The client opens the file in the individual workspace.
    CreateProfileRequest person;
    person.displayName = QStringLiteral("Ana Silva");
    // The receiving side needs a profile of its own. It is created in the same database, and the
    // test waits until the provider reports it before the received page is built.
    await(ProfileRepository(temp_.database(), randomUuids()).createProfile(person));
    ASSERT_TRUE(waitUntil([&] { return scope_->read(primaryProfileUuidProvider).has_value(); }));
    auto* received = new FeedbackScreen(*scope_);
    stack_->push(received);
    services_->answerOpenFile(path);
    clickShown(received->fab());
    ASSERT_TRUE(snackSays(QStringLiteral("Imported 2 items from Coach.")));
    // Declared outside the lambda so that the rows from the last try are still there for the
    // checks below. While the provider has no value yet, the list counts as empty and the wait
    // goes on.
    QList<ReceivedFeedbackData> rows;
    ASSERT_TRUE(waitUntil([&] {
        rows = scope_->read(receivedFeedbackProvider(false)).valueOrNull().value_or(QList<ReceivedFeedbackData>{});
        return rows.size() == 1;
    }));
    EXPECT_EQ(rows.first().title, QStringLiteral("Week 6 review"));
    EXPECT_EQ(rows.first().summary, QStringLiteral("Squats up, sleep up."));
    const QList<FeedbackItem> items = FeedbackRepository::itemsOf(rows.first());
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].kind, QStringLiteral("comment"));
    EXPECT_EQ(items[0].body, QStringLiteral("Great depth on the squats this week."));
    EXPECT_EQ(items[1].body, QStringLiteral("Sleep is up to seven hours; keep the evening walks."));
    // Searches each imported body for a word that only the private note contains.
    for (const FeedbackItem& item : items) EXPECT_FALSE(item.body.contains(QStringLiteral("Private")));
    // Reads the file directly as well, to show that both names are written in it and not filled in
    // from the database on import.
    const FeedbackPayload payload = FeedbackPayload::readFile(path, QDateTime::currentDateTime());
    EXPECT_EQ(payload.clientName, QStringLiteral("Ana Silva"));
    EXPECT_EQ(payload.coachName, QStringLiteral("Coach"));
}

TEST_F(ClientFeedbackTest, RowsCountLiveItemsAndAnUntitledPackageIsFeedback) {
    // `client()` runs here first and fills `client_`, which the list below is built with.
    const QString uuid = package(client());
    auto* list = new ClientFeedbackScreen(*scope_, client_, QStringLiteral("Ana Silva"));
    open(list);
    // Gives an empty string unless there is exactly one row, so the waits below never read an
    // index that doesn't exist.
    const auto line = [&] {
        return list->model()->rowCount() == 1
                   ? list->model()->data(list->model()->index(0), RowDelegate::supportingRole).toString()
                   : QString();
    };
    ASSERT_TRUE(waitUntil([&] { return line() == QStringLiteral("9 Mar 2026 \u00b7 0 items"); }));
    EXPECT_EQ(list->model()->data(list->model()->index(0), RowDelegate::headlineRole).toString(),
              QStringLiteral("Feedback"));
    // Added behind the open list, through the repository: the row has to pick up the change and
    // switch from "items" to "item".
    await(feedback().addEntry(uuid, QStringLiteral("One thing.")));
    EXPECT_TRUE(waitUntil([&] { return line() == QStringLiteral("9 Mar 2026 \u00b7 1 item"); }));
    // Enter on the row opens its composer for the same client.
    list->list()->setFocus();
    // Return acts on the current row, so one has to be made current before the key is pressed.
    list->list()->setCurrentIndex(list->model()->index(0));
    pressKey(list->list(), Qt::Key_Return);
    auto* composer = top<FeedbackComposerScreen>();
    EXPECT_TRUE(tileCount(composer, 1));
}

TEST_F(ClientFeedbackTest, ItemsLeaveByDeleteOrASwipeAndTheLastTakesExportWithIt) {
    const QString uuid = package(client());
    await(feedback().addEntry(uuid, QStringLiteral("First.")));
    await(feedback().addEntry(uuid, QStringLiteral("Second.")));
    FeedbackComposerScreen* composer = openComposer(uuid);
    ASSERT_TRUE(tileCount(composer, 2));
    ASSERT_TRUE(waitUntil([&] { return composer->exportButton()->isEnabled(); }));

    FeedbackEntryTile* first = tiles(composer).first();
    // The key goes to one particular item, so the tile gets the focus first.
    first->setFocus();
    pressKey(first, Qt::Key_Delete);
    ASSERT_TRUE(tileCount(composer, 1));
    EXPECT_EQ(bodies(composer), QStringList{QStringLiteral("Second.")});

    // Fetched anew, because the earlier pointer belongs to the item just removed.
    FeedbackEntryTile* last = tiles(composer).first();
    // Drags to the left by `dx` pixels, starting 10 pixels inside the right edge. For a tile 300
    // wide and `dx` 150, the pointer goes from x 290 to 140 and stays within the tile.
    const auto drag = [&](int dx) {
        const QPoint start(last->width() - 10, 6);
        const QPoint end = start - QPoint(dx, 0);
        QTest::mousePress(last, Qt::LeftButton, {}, start);
        // Built by hand so that the left button counts as held during the move. Qt gives moves no
        // button of their own, hence `NoButton` first and `LeftButton` in the set of pressed ones.
        QMouseEvent move(QEvent::MouseMove, QPointF(end), QPointF(last->mapToGlobal(end)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(last, &move);
        QTest::mouseRelease(last, Qt::LeftButton, {}, end);
    };
    // A short drag springs back; one past 40 % of the width takes the item out.
    drag(last->width() / 5);
    // Read without waiting: the tile must be back in place as soon as the button is released.
    EXPECT_EQ(last->swipeOffset(), 0);
    EXPECT_EQ(liveEntries(), 1);
    drag(last->width() / 2);
    ASSERT_TRUE(tileCount(composer, 0));
    // The swipe has to reach the database too, not just hide the tile.
    EXPECT_EQ(liveEntries(), 0);
    EXPECT_TRUE(waitUntil([&] { return !composer->exportButton()->isEnabled(); }));
    EXPECT_TRUE(byName(composer, QStringLiteral("feedbackComposerEmpty"))->isVisible());
}

TEST_F(ClientFeedbackTest, NotesWithoutAProfileOrOnlyPrivateOnesAddNothing) {
    // No coach profile: nothing is asked of the database and the button stays as it was.
    FeedbackComposerScreen* composer = openComposer(QStringLiteral("00000000-0000-4000-8000-00000000abcd"));
    click(composer->pullNotesButton());
    EXPECT_TRUE(composer->pullNotesButton()->isEnabled());
    EXPECT_TRUE(host().modalLayers().isEmpty());
    EXPECT_FALSE(snack().has_value());

    const QString uuid = package(client());
    await(coach().addNote(QStringLiteral("Private only."), client_, coachUuid(), NoteVisibility::private_));
    // A new composer is needed, as the first was built with an empty client uuid. It is pushed on
    // top of that one.
    auto* second = new FeedbackComposerScreen(*scope_, uuid, client_, QStringLiteral("Ana Silva"));
    stack_->push(second);
    clickShown(second->pullNotesButton());
    // With private notes alone no picker opens, not even an empty one; the message says what to do
    // instead.
    EXPECT_TRUE(snackSays(QStringLiteral("No shareable notes for this client. Mark a note shareable on their page "
                                         "first \u2014 private notes are never offered here.")));
    EXPECT_TRUE(host().modalLayers().isEmpty());
    EXPECT_EQ(liveEntries(), 0);
}

TEST_F(ClientFeedbackTest, AFailedOrCancelledExportLeavesThePackageUnmarkedAndExportBack) {
    const QString uuid = package(client(), QStringLiteral("Week 6"));
    await(feedback().addEntry(uuid, QStringLiteral("Keep going.")));
    FeedbackComposerScreen* composer = openComposer(uuid);
    ASSERT_TRUE(waitUntil([&] { return composer->exportButton()->isEnabled(); }));

    // A folder that is not there: the write fails, says so, and gives Export back.
    const QString nowhere = temp_.directory() + QStringLiteral("/gone/to-ana.tvlfeedback");
    services_->answerSaveFile(nowhere);
    click(composer->exportButton());
    ASSERT_TRUE(waitUntil([&] { return snack().has_value(); }));
    // Only the fixed beginning is compared; the reason after the colon is left open.
    EXPECT_TRUE(snack()->startsWith(QStringLiteral("The package could not be saved: "))) << snack()->toStdString();
    EXPECT_TRUE(waitUntil([&] { return composer->exportButton()->isEnabled(); }));
    EXPECT_FALSE(composer->busy());
    EXPECT_FALSE(QFile::exists(nowhere));
    // The export mark must follow a successful write. Set any earlier, it would make the list show
    // "sent" for a package that has no file.
    EXPECT_FALSE(stored(uuid)->exportedAt.has_value());

    // Cancelling the save dialog: nothing written, Export enabled again.
    services_->answerSaveFile(std::nullopt);
    click(composer->exportButton());
    // The failed export made the first request, this one makes the second. Waiting for it first
    // matters: Export may still be on right after the click, and the next check could then pass
    // before the run has begun.
    EXPECT_TRUE(waitUntil([&] { return services_->saveFileRequests().size() == 2; }));
    EXPECT_TRUE(waitUntil([&] { return composer->exportButton()->isEnabled(); }));
    EXPECT_FALSE(stored(uuid)->exportedAt.has_value());

    // A package deleted meanwhile is reported and nothing is asked or written.
    exec(QStringLiteral("UPDATE feedback_packages SET deleted_at = 1"));
    // Marks the package as deleted by SQL while its composer stays open, so the page still offers
    // Export for it.
    click(composer->exportButton());
    EXPECT_TRUE(snackSays(QStringLiteral("That package no longer exists.")));
    // Still two requests: the package is looked up before a path is asked for, so the coach isn't
    // sent through a save dialog for nothing.
    EXPECT_EQ(services_->saveFileRequests().size(), 2);
    EXPECT_TRUE(waitUntil([&] { return composer->exportButton()->isEnabled(); }));
}

// Walks through the list, its dialog, the composer with its dialog and picker, and an empty
// composer, saving pictures of each. The waits and asserts make sure that a page is filled or a
// layer open before its picture is taken.
TEST_F(ClientFeedbackTest, Screenshots) {
    const QString folder = test::screenshotDir(QStringLiteral("coach/feedback"));
    const QString sent = package(client(), QStringLiteral("Week 6 review: squats, sleep and the plan for May"));
    await(feedback().addEntry(sent, QStringLiteral("Great depth on the squats this week. Keep the pause at the bottom "
                                                   "and the weight where it is for one more week.")));
    await(feedback().addEntry(sent, QStringLiteral("Sleep is up to seven hours; keep the evening walks.")));
    // Marks the package through the repository instead of running an export, which is enough for
    // its row to read "sent".
    await(feedback().markExported(sent, QStringLiteral("/tmp/x.tvlfeedback")));
    package(client_);
    await(coach().addNote(QStringLiteral("Sleep is up to seven hours; keep the evening walks. Bedtime moved from "
                                         "midnight to half past ten, with no screens for the last half hour, and "
                                         "the difference shows in the morning sessions."),
                          client_, coachUuid(), NoteVisibility::shareable));

    auto* list = new ClientFeedbackScreen(*scope_, client_, QStringLiteral("Ana Silva"));
    open(list);
    // Two rows: the titled package already sent, and an untitled one with no items.
    ASSERT_TRUE(waitUntil([&] { return list->model()->rowCount() == 2; }));
    saveEverySize(folder, QStringLiteral("client-feedback"));
    click(list->fab());
    ASSERT_TRUE(layerOpen(QStringLiteral("newFeedbackDialog")));
    saveEverySize(folder, QStringLiteral("client-feedback-new"));
    // The layer has to go before the next page is pushed, or it would still lie over the picture
    // that follows.
    closeModalLayers();

    auto* composer = new FeedbackComposerScreen(*scope_, sent, client_, QStringLiteral("Ana Silva"));
    stack_->push(composer);
    ASSERT_TRUE(tileCount(composer, 2));
    saveEverySize(folder, QStringLiteral("feedback-composer"));
    click(composer->fab());
    ASSERT_TRUE(layerOpen(QStringLiteral("feedbackCommentDialog")));
    saveEverySize(folder, QStringLiteral("feedback-comment"));
    closeModalLayers();
    // The picker opens only because a shareable note was added above; without one, the click would
    // bring just a message.
    click(composer->pullNotesButton());
    ASSERT_TRUE(layerOpen(QStringLiteral("feedbackNotesPicker")));
    saveEverySize(folder, QStringLiteral("feedback-notes"));
    closeModalLayers();

    // This third package is created only now, after the list's picture was taken, so that picture
    // keeps its two rows.
    auto* empty = new FeedbackComposerScreen(*scope_, package(client_), client_, QStringLiteral("Ana Silva"));
    stack_->push(empty);
    ASSERT_TRUE(waitUntil([&] { return byName(empty, QStringLiteral("feedbackComposerEmpty"))->isVisible(); }));
    saveEverySize(folder, QStringLiteral("feedback-composer-empty"));
}

}  // namespace
}  // namespace tvl
