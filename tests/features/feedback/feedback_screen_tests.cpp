// The feedback a coached person received: the texts of its cards and items, opening a package file (the same file
// twice lists it twice; a refused file says why and stores nothing), marking read, archiving and deleting from the
// package's page, and pictures of both pages at a wide and a narrow window in both themes.

#include "data/repositories/profile/profile_repository.h"
#include "features/feedback/feedback_screen.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/card.h"
#include "platform/ui/fab.h"
#include "state/coaching/coach_money_providers.h"
#include "state/profile/profile_providers.h"

#include "support/page_window.h"
#include "support/test_folders.h"

#include <QFile>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::byText;
using test::click;
using test::waitUntil;

// The kinds repeat after four items, so a sample of four has each kind once. Only the second item
// has a label. Without a name the coach is left unset, which the import message and the pictures
// use.
FeedbackPayload feedbackSample(int items, bool named = true) {
    FeedbackPayload p;
    p.generatedAt = QDateTime(QDate(2026, 3, 7), QTime(9, 0));
    p.feedbackDate = QDateTime(QDate(2026, 3, 7), QTime(9, 0));
    if (named) p.coachName = QStringLiteral("Dana Reyes");
    // The markup is there on purpose: a label that read it as rich text would lose the tags, and
    // the card test looks for them.
    p.title = QStringLiteral("Week 4 <b>review</b>");
    p.summary = QStringLiteral("Strong week. Keep the squat where it is and add a set of rows.");
    const char* kinds[] = {"comment", "exerciseComment", "recommendation", "mystery"};
    for (int i = 0; i < items; ++i) {
        FeedbackItem item;
        item.kind = QString::fromLatin1(kinds[i % 4]);
        item.body = QStringLiteral("Item %1 body").arg(i + 1);
        if (i == 1) item.label = QStringLiteral("Back squat");
        p.items.append(item);
    }
    return p;
}

TEST(FeedbackTextsTest, KindsDatesLinesAndTheImportMessage) {
    struct Kind {
        const char* kind;
        const char* label;
    };
    // "video" stands for a kind without a label of its own, which falls back to "Note"; "mystery"
    // in the sample does the same.
    const Kind kinds[] = {{"comment", "Comment"},         {"exerciseComment", "On an exercise"},
                          {"progressComment", "On your progress"}, {"recommendation", "Suggestion"},
                          {"checkInResponse", "On your check-in"}, {"video", "Note"}};
    for (const Kind& k : kinds) EXPECT_EQ(feedbackKindLabel(QString::fromLatin1(k.kind)), QString::fromLatin1(k.label));
    // The late hour checks that the date is read back in local time. In a zone behind UTC, 23:00
    // on 5 March is already 6 March in UTC.
    EXPECT_EQ(feedbackDateText(QDateTime(QDate(2025, 3, 5), QTime(23, 0)).toMSecsSinceEpoch()), QStringLiteral("5 Mar 2025"));

    // The braces give the plain fields their zero values, so the row starts out not archived.
    ReceivedFeedbackData row{};
    row.feedbackDate = QDateTime(QDate(2026, 3, 7), QTime(9, 0)).toMSecsSinceEpoch();
    row.coachName = QStringLiteral("Dana Reyes");
    EXPECT_EQ(feedbackCardLine(row, 1), QStringLiteral("Dana Reyes \u00b7 7 Mar 2026 \u00b7 1 item"));
    // The business name takes the place of the coach's name instead of being added to it, and
    // "archived" goes at the end of the line. The count also switches from "item" to "items".
    row.coachBusiness = QStringLiteral("Reyes Strength");
    row.archived = true;
    EXPECT_EQ(feedbackCardLine(row, 3), QStringLiteral("Reyes Strength \u00b7 7 Mar 2026 \u00b7 3 items \u00b7 archived"));

    EXPECT_EQ(feedbackImportedMessage(feedbackSample(3)), QStringLiteral("Imported 3 items from Dana Reyes."));
    EXPECT_EQ(feedbackImportedMessage(feedbackSample(1, false)), QStringLiteral("Imported 1 item."));
}

class FeedbackScreenTest : public test::PageWindowTest {
protected:
    // The profile is written by a repository of its own on the test's database, so the scope
    // learns of it only a little later. Without the wait a test could click while the screen still
    // has no profile, and opening would do nothing.
    void makeProfile() {
        CreateProfileRequest request;
        request.displayName = QStringLiteral("Sam Doe");
        await(ProfileRepository(temp_.database(), randomUuids()).createProfile(request));
        ASSERT_TRUE(waitUntil([&] { return scope_->read(primaryProfileUuidProvider).has_value(); }));
    }
    // Two packages in one test need different names, since they go to the same folder and the
    // second would take the first one's place.
    QString packageFile(const FeedbackPayload& p, const QString& name = QStringLiteral("week4.tvlfeedback")) {
        const QString path = temp_.directory() + QLatin1Char('/') + name;
        p.writeFile(path);
        return path;
    }
    // The screen becomes the base page, which the stack does not count: its depth is 0 here and 1
    // once a package's page is open.
    FeedbackScreen* open(int width = 900, int height = 900) {
        auto* screen = new FeedbackScreen(*scope_);
        EXPECT_TRUE(showBase(screen, width, height));
        return screen;
    }
    // Counts only cards that are not hidden and whose name marks them as a package, so other cards
    // on the screen do not disturb the number.
    QList<TvlCard*> cards(QWidget* screen) {
        QList<TvlCard*> out;
        for (TvlCard* c : screen->findChildren<TvlCard*>())
            if (!c->isHidden() && c->objectName().startsWith(QStringLiteral("feedbackPackage_"))) out << c;
        return out;
    }
    // Opens `path` through "Open a package" and waits until the snack bar says something other than `before`.
    void importFile(FeedbackScreen* screen, const QString& path, const std::optional<QString>& before = {}) {
        // The answer has to be in place before the click that asks for a file. If a snack bar may
        // still be standing, its text must be passed as `before`, or the wait ends at once on the
        // old message; for the same reason a message equal to the old one is never noticed.
        services_->answerOpenFile(path);
        clickShown(screen->fab());
        ASSERT_TRUE(waitUntil([&] { return snack().has_value() && snack() != before; }));
    }
    // A list without a value yet, as while it loads, comes back empty. Callers therefore check for
    // that before they take the first entry.
    QList<ReceivedFeedbackData> stored() {
        return scope_->read(receivedFeedbackProvider(true)).valueOrNull().value_or(QList<ReceivedFeedbackData>{});
    }
};

TEST_F(FeedbackScreenTest, WithoutAProfileOpeningDoesNothing) {
    FeedbackScreen* screen = open();
    click(screen->fab());
    // The test answers no file request because none may be made: without a profile there is nobody
    // to store the feedback for.
    EXPECT_TRUE(services_->openFileRequests().isEmpty());
    // byText throws when it finds nothing, so not throwing is the check that the text is there.
    EXPECT_NO_THROW(byText(screen, QStringLiteral("No feedback yet.")));
}

TEST_F(FeedbackScreenTest, OpeningAFileStoresItAndTwiceListsItTwice) {
    makeProfile();
    const QString path = packageFile(feedbackSample(3));
    FeedbackScreen* screen = open();
    importFile(screen, path);
    EXPECT_EQ(*snack(), QStringLiteral("Imported 3 items from Dana Reyes."));
    EXPECT_EQ(services_->openFileRequests().first().filter, QStringLiteral("Feedback package (*.tvlfeedback *.json)"));
    ASSERT_TRUE(waitUntil([&] { return cards(screen).size() == 1; }));
    TvlCard* card = cards(screen).first();
    // A package just imported is unread, and its card shows that by the border and the mark
    // together.
    EXPECT_TRUE(card->hasAccentBorder());
    EXPECT_NO_THROW(byName(card, QStringLiteral("feedbackNew")));
    // The coach's words are shown as they are, markup included.
    auto* title = byName<QLabel>(card, QStringLiteral("feedbackTitle"));
    EXPECT_EQ(title->text(), QStringLiteral("Week 4 <b>review</b>"));
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(byName<QLabel>(card, QStringLiteral("feedbackLine"))->text(),
              QStringLiteral("Dana Reyes \u00b7 7 Mar 2026 \u00b7 3 items"));

    // importFile() cannot be used here: the message would be the same as the first one, and its
    // wait looks for a different one. The growing number of cards is the sign instead.
    services_->answerOpenFile(path);
    clickShown(screen->fab());  // the same file again
    EXPECT_TRUE(waitUntil([&] { return cards(screen).size() == 2; }));
}

TEST_F(FeedbackScreenTest, ARefusedFileSaysWhyAndStoresNothing) {
    makeProfile();
    const QString path = temp_.directory() + QStringLiteral("/broken.tvlfeedback");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Well-formed JSON of the wrong format. The refusal then has its own wording, without the
    // "could not be read" opening that the second file gets.
    f.write("{\"format\": \"something else\"}");
    f.close();
    const QString notText = temp_.directory() + QStringLiteral("/binary.tvlfeedback");
    QFile b(notText);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // The length is given because the data contains a zero byte, where a plain C string would end
    // after two bytes. The bytes are not valid UTF-8, so the file fails as text before its format
    // matters.
    b.write("\xff\xfe\x00\x01", 4);
    b.close();
    FeedbackScreen* screen = open();
    importFile(screen, path);
    EXPECT_FALSE(snack()->isEmpty());
    EXPECT_FALSE(snack()->startsWith(QStringLiteral("That file could not be read: ")));
    // Passes the message now showing, so that the wait ends only when the second refusal has
    // replaced it.
    importFile(screen, notText, snack());
    EXPECT_TRUE(snack()->startsWith(QStringLiteral("That file could not be read: "))) << snack()->toStdString();
    // The button has to work again after a refusal, as the user will want to try another file.
    EXPECT_TRUE(screen->fab()->isEnabled());
    EXPECT_TRUE(cards(screen).isEmpty());
}

TEST_F(FeedbackScreenTest, ThePackagePageMarksReadArchivesAndDeletes) {
    makeProfile();
    const QString profile = *scope_->read(primaryProfileUuidProvider);
    // Goes through the repository and not the file dialog, since this test is about the page. Four
    // items give one of each kind in the sample.
    const QString uuid = await(scope_->read(feedbackRepositoryProvider)->importPayload(feedbackSample(4), profile));
    FeedbackScreen* screen = open();
    ASSERT_TRUE(waitUntil([&] { return cards(screen).size() == 1; }));
    click(cards(screen).first());
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 1; }));
    QWidget* page = stack_->top();
    ASSERT_TRUE(waitUntil([&] { return page->findChildren<QWidget*>(QStringLiteral("feedbackItem")).size() == 4; }));
    QStringList kinds;
    for (QLabel* l : page->findChildren<QLabel*>(QStringLiteral("feedbackItemKind"))) kinds << l->text();
    // The page shows the labels in capitals and in the order of the package, and the unknown
    // fourth kind as a note.
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("COMMENT"), QStringLiteral("ON AN EXERCISE"),
                                  QStringLiteral("SUGGESTION"), QStringLiteral("NOTE")}));
    // Opening did not mark it read; the bar's first action does.
    auto readAction = [&] { return byName<QToolButton>(page, QStringLiteral("appBarAction_0")); };
    // readAction() looks the button up at each use, so the check still holds if the bar makes new
    // buttons when the state changes.
    EXPECT_EQ(readAction()->toolTip(), QStringLiteral("Mark as read"));
    click(readAction());
    ASSERT_TRUE(waitUntil([&] { return !stored().isEmpty() && stored().first().reviewed; }));
    EXPECT_TRUE(waitUntil([&] { return readAction()->toolTip() == QStringLiteral("Mark as unread"); }));
    // Archived from its page, it leaves the list unless archived packages are shown.
    click(byName(page, QStringLiteral("receivedFeedbackMenu")));
    ASSERT_TRUE(waitUntil([&] { return !host().modalLayers().isEmpty(); }));
    // The menu opens as a modal layer of its own, and the last layer is the topmost one.
    click(byName(host().modalLayers().last(), QStringLiteral("feedbackArchive")));
    // The package's page stays open after archiving; the next step uses its menu again.
    ASSERT_TRUE(waitUntil([&] { return cards(screen).isEmpty(); }));
    // Delete asks first; the safe answer keeps it.
    click(byName(page, QStringLiteral("receivedFeedbackMenu")));
    ASSERT_TRUE(waitUntil([&] { return !host().modalLayers().isEmpty(); }));
    // The answer is set before the click that leads to the question. With true the deletion goes
    // ahead.
    services_->answerConfirmation(true);
    click(byName(host().modalLayers().last(), QStringLiteral("feedbackDelete")));
    // The page closes itself once the package is deleted, so `page` must not be used from here on.
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 0; }));
    EXPECT_EQ(services_->confirmations().last().title, QStringLiteral("Delete this feedback?"));
    EXPECT_TRUE(waitUntil([&] { return stored().isEmpty(); }));
    // With archived packages included the list must still be empty, which tells a real deletion
    // from the archiving done above. Hidden labels are skipped, so only the text on show counts.
    click(byName(screen, QStringLiteral("feedbackArchivedToggle")));
    EXPECT_TRUE(waitUntil([&] {
        for (QLabel* l : screen->findChildren<QLabel*>(QStringLiteral("feedbackNone")))
            if (!l->isHidden() && l->text() == QStringLiteral("Nothing here, archived or otherwise.")) return true;
        return false;
    }));
    (void)uuid;
}

TEST_F(FeedbackScreenTest, APackageNoLongerHereSaysSo) {
    makeProfile();
    // A well-formed id that no import has produced, so the page finds nothing to show and turns to
    // its message.
    auto* page = new ReceivedFeedbackScreen(*scope_, QStringLiteral("6f1c0a64-0000-4000-8000-000000000000"));
    ASSERT_TRUE(showBase(page));
    ASSERT_TRUE(waitUntil([&] { return page->shownState() == QStringLiteral("message"); }));
    EXPECT_EQ(page->message(), QStringLiteral("That package is no longer here."));
}

TEST_F(FeedbackScreenTest, Screenshots) {
    makeProfile();
    const QString profile = *scope_->read(primaryProfileUuidProvider);
    await(scope_->read(feedbackRepositoryProvider)->importPayload(feedbackSample(4), profile));
    // The counterpart to the full sample: no title, no coach, one item and a summary too long for
    // the card, so that one picture shows both extremes.
    FeedbackPayload older = feedbackSample(1, false);
    older.title.reset();
    older.summary = QStringLiteral("A long summary that goes on for a while so that the card has to cut it after three "
                                   "lines: the squat is moving well, the rows need a pause at the top, the sleep log "
                                   "shows two short nights, and the food diary is complete for five of seven days, "
                                   "which is enough to go on.");
    older.feedbackDate = QDateTime(QDate(2026, 2, 20), QTime(9, 0));
    await(scope_->read(feedbackRepositoryProvider)->importPayload(older, profile));
    FeedbackScreen* screen = open();
    ASSERT_TRUE(waitUntil([&] { return cards(screen).size() == 2; }));
    saveEverySize(test::screenshotDir(QStringLiteral("feedback")), QStringLiteral("feedback"));
    click(cards(screen).first());
    // The depth is tested first, so top() is asked only once a page is there. The items arrive
    // after the page opens, and without waiting for them the picture could be empty. Both packages
    // have items, so it does not matter which card comes first.
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 1 && !stack_->top()->findChildren<QWidget*>(QStringLiteral("feedbackItem")).isEmpty(); }));
    saveEverySize(test::screenshotDir(QStringLiteral("feedback")), QStringLiteral("feedback-package"));
}

}  // namespace
}  // namespace tvl
