// The Knowledge Centre on a real database with a small installed library: browsing, the debounced search, the
// states before and without a library, and the article page with its bookmark.

#include "platform/utf8_text.h"
#include "data/seed/knowledge_seed_loader.h"
#include "features/common/evidence_badge.h"
#include "features/common/search_debounce.h"
#include "features/knowledge/knowledge_screen.h"
#include "platform/errors.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/row_list_view.h"
#include "support/painted_rows.h"
#include "state/knowledge/knowledge_providers.h"
#include "support/page_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tvl {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::byName;
using test::click;
using test::pressKey;
using test::typeText;
using test::waitUntil;


// The first article has sources, advice and tags; the second has none of them, and its category
// has no description, so tests can check what the page leaves out. The first body holds one line
// of each sort the layout test looks for: a heading, a bold run, a bullet, an indented dash and an
// HTML tag.
const QByteArray kScreenLibrary = R"json({
  "libraryVersion": "3",
  "categories": [
    {"key": "training", "name": "Training", "description": "How to lift", "sortOrder": 0},
    {"key": "nutrition", "name": "Nutrition", "sortOrder": 1}
  ],
  "sources": {
    "s_2017": {"title": "Dose-response relationship", "authors": "Schoenfeld BJ", "year": 2017,
               "journal": "J Sports Sci", "pmid": "27433992", "doi": "10.1080/0264"},
    "m_2018": {"title": "Protein meta-analysis", "authors": "Morton RW", "year": 2018, "journal": "Br J Sports Med",
               "doi": "10.1136/bjsports"}
  },
  "articles": [
    {"key": "volume", "category": "training", "title": "Weekly volume", "summary": "Sets per muscle",
     "practical": "Start with ten hard sets a week.",
     "body": "## Why\n**Volume** drives growth.\n- more sets\n  - indented\n<b>not markup</b>",
     "strength": "established", "sources": ["s_2017", "m_2018"], "tags": ["sets"]},
    {"key": "protein", "category": "nutrition", "title": "Protein intake", "summary": "How much a day",
     "body": "Eat enough.", "strength": "expertRecommendation"}
  ]
})json";

// install() fills the database and open() shows the screen. They are separate so that a test can
// leave the library out or set a search text between the two. Typed text waits in the screen's
// debounce, goes to knowledgeSearchProvider after the quiet period, and then decides which page of
// knowledgeBody is current.
class KnowledgeScreenTest : public test::PageWindowTest {
protected:
    void SetUp() override {
        PageWindowTest::SetUp();
        // The screen reads the library only after the content install has ended. This override
        // reports a finished install at once, so the outcome depends on what the test itself put
        // in the database.
        scope_->override(contentInstallProvider.overrideWithValue(ContentInstallReport{}));
    }
    void install(const QByteArray& library = kScreenLibrary) {
        // The reader hands back the JSON from memory, whatever path it is asked for. A library
        // that the loader skips fails here and not later as a puzzling empty list.
        ASSERT_TRUE(await(KnowledgeSeedLoader(db(), [library](const QString&, qint64) { return library; }).installIfNeeded())
                        .installed);
    }
    void open() {
        screen_ = new KnowledgeScreen(*scope_);
        // A failed ASSERT_TRUE returns from this helper only; the calling test goes on.
        ASSERT_TRUE(showBase(screen_));
    }
    // The uuid is computed from the key, the same one each time, so a test can name an article
    // without reading the database first. The prefix has to match the one used at install, or
    // lookups by uuid would miss.
    static QString uuidOf(const char* key) {
        return ExerciseSeedLoader::deterministicUuid(QStringLiteral("karticle:") + QLatin1String(key));
    }
    QWidget* shownPage() { return byName<QStackedWidget>(screen_, u8text("knowledgeBody"))->currentWidget(); }
    // The name may belong to the current page itself or to a widget inside it. Other pages of the
    // stack are not searched, so something left in a hidden page does not count.
    bool showing(const char* name) {
        QWidget* page = shownPage();
        return page && (page->objectName() == u8text(name) || page->findChild<QWidget*>(u8text(name)));
    }
    QString message() { return byName<QLabel>(screen_, u8text("knowledgeMessage"))->text(); }
    // The article titles the shown list holds, in order (the lists of the categories one after another).
    QStringList shownTitles() {
        QStringList out;
        // The titles come from the models and not from the painted rows, so rows scrolled out of
        // view are included.
        for (RowListView* list : shownPage()->findChildren<RowListView*>()) {
            for (int i = 0; i < list->model()->rowCount(); ++i) {
                out << list->model()->index(i, 0).data(RowDelegate::headlineRole).toString();
            }
        }
        return out;
    }
    // Types `text` and lets the quiet period pass.
    void search(const QString& text) {
        // The new text replaces the old: a search for "zucchini  " after "prot" leaves no "prot"
        // in the field.
        typeText(byName<QLineEdit>(screen_, u8text("knowledgeSearchField")), text);
        settleDebounce();
    }
    // Moves the test clock on by the whole quiet period and then has the debounce look at it, so
    // no test waits in real time.
    void settleDebounce() {
        clock_->advance(std::chrono::milliseconds(SearchDebounce::kQuietMs));
        screen_->debounce().poll();
    }
    // The text the results are based on. It differs from the field while a change is still held
    // back.
    QString searchText() { return scope_->read(knowledgeSearchProvider); }
    // The cast gives null when the top of the stack is not an article, so a test can wait for one
    // to appear.
    KnowledgeArticleScreen* article() { return qobject_cast<KnowledgeArticleScreen*>(stack_->top()); }

    KnowledgeScreen* screen_ = nullptr;
};

TEST_F(KnowledgeScreenTest, BrowsesTheCategoriesAndOpensAnArticle) {
    install();
    open();
    // A current page does not prove that its rows are there, so the list is awaited too before its
    // titles are read.
    ASSERT_TRUE(waitUntil([&] { return showing("knowledgeSections") && screen_->isListBuilt(); }));
    // This order matches the sortOrder in the file, 0 and 1; the alphabet would put Nutrition
    // first.
    EXPECT_EQ(shownTitles(), (QStringList{u8text("Weekly volume"), u8text("Protein intake")}));
    QWidget* training = byName(screen_, u8text("knowledgeSection_training"));
    EXPECT_EQ(byName<QLabel>(training, u8text("knowledgeSectionName"))->text(), u8text("Training"));
    EXPECT_EQ(byName<QLabel>(training, u8text("knowledgeSectionDescription"))->text(), u8text("How to lift"));
    // A category without a description shows none.
    EXPECT_EQ(byName(screen_, u8text("knowledgeSection_nutrition"))
                  ->findChild<QLabel*>(u8text("knowledgeSectionDescription")),
              nullptr);
    const QString articles = u8text("knowledgeSectionArticles_training");
    // The row's grade at its right, in the grade's colour, and the summary under its title.
    EXPECT_EQ(test::paintedRowText(screen_, articles, uuidOf("volume"), RowDelegate::trailingRole),
              u8text("Established"));
    EXPECT_EQ(test::paintedRowText(screen_, articles, uuidOf("volume")), u8text("Sets per muscle"));

    // Enter on the focused row opens the article; Escape comes back to the list as it was.
    auto* list = byName<RowListView>(screen_, articles);
    // Return goes to the widget with the focus and acts on its current row, so the list needs both
    // to be set. The row is looked up by uuid, which keeps the test free of fixed positions.
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(list->model()->index(test::paintedRowOf(screen_, articles, uuidOf("volume")), 0));
    pressKey(list, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return article() != nullptr; }));
    EXPECT_EQ(article()->articleUuid(), uuidOf("volume"));
    pressKey(article(), Qt::Key_Escape);
    // The Knowledge Centre is the base below the stack, so a depth of 0 means the article has gone
    // and the list is in view again.
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 0; }));
    EXPECT_TRUE(showing("knowledgeSections"));
}

TEST_F(KnowledgeScreenTest, SearchesOnceTheFieldHasBeenQuiet) {
    install();
    open();
    auto* field = byName<QLineEdit>(screen_, u8text("knowledgeSearchField"));
    typeText(field, u8text("prot"));
    // Before the quiet period nothing is searched.
    EXPECT_TRUE(screen_->debounce().isPending());
    EXPECT_EQ(searchText(), QString());
    settleDebounce();
    EXPECT_EQ(searchText(), u8text("prot"));
    ASSERT_TRUE(waitUntil([&] { return showing("knowledgeResults") && screen_->isListBuilt(); }));
    // Case does not matter for the match. The other article cites a source titled "Protein
    // meta-analysis" and is still not listed, so titles of sources are not searched.
    EXPECT_EQ(shownTitles(), (QStringList{u8text("Protein intake")}));

    // No match repeats the text exactly as typed, trailing blanks included.
    search(u8text("zucchini  "));
    ASSERT_TRUE(waitUntil([&] { return showing("knowledgeMessage"); }));
    EXPECT_EQ(message(), u8text("Nothing in the Knowledge Centre matches \u201Czucchini  \u201D."));

    // Blanks alone become the search text, but the browsing view stays.
    search(u8text("   "));
    // The provider takes the text untrimmed, so it is a later step that treats blanks as no
    // search.
    EXPECT_EQ(searchText(), u8text("   "));
    ASSERT_TRUE(waitUntil([&] { return showing("knowledgeSections") && screen_->isListBuilt(); }));
}

TEST_F(KnowledgeScreenTest, ChangesThatDoNotOutlastTheQuietPeriodSearchNothing) {
    install();
    open();
    auto* field = byName<QLineEdit>(screen_, u8text("knowledgeSearchField"));
    auto* clear = byName<IconButton>(screen_, u8text("knowledgeSearchClear"));
    EXPECT_FALSE(clear->isVisible());

    // Typing a letter and erasing it within 200 ms leaves the search text alone.
    typeText(field, u8text("p"));
    // Only half of the quiet period has passed, so this poll must not hand over the "p".
    clock_->advance(100ms);
    screen_->debounce().poll();
    pressKey(field, Qt::Key_Backspace);
    settleDebounce();
    EXPECT_EQ(searchText(), QString());
    // An empty search text alone could also mean that "p" was searched and then undone. A count of
    // 0 shows that the results were never computed.
    EXPECT_EQ(scope_->computations(knowledgeResultsProvider), 0);

    // The clear button drops a change still held back.
    typeText(field, u8text("volume"));
    EXPECT_TRUE(clear->isVisible());
    EXPECT_EQ(clear->toolTip(), u8text("Clear search"));
    click(clear);
    // Clear has to cancel the pending change as well as empty the field; otherwise "volume" would
    // be searched a moment later under an empty field.
    EXPECT_FALSE(screen_->debounce().isPending());
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(clear->isVisible());
    // A full quiet period passes after Clear, to show that nothing held back comes through late.
    settleDebounce();
    EXPECT_EQ(searchText(), QString());
    EXPECT_TRUE(waitUntil([&] { return showing("knowledgeSections") && screen_->isListBuilt(); }));
}

TEST_F(KnowledgeScreenTest, AReopenedScreenShowsTheSearchItStillHolds) {
    install();
    // The search text lives in the scope and not in the screen, so setting it before open() is
    // like coming back to a screen left with a search. The results appear without the debounce
    // being settled, since nothing was typed.
    scope_->notifier(knowledgeSearchProvider).set(u8text("volume"));
    open();
    EXPECT_EQ(byName<QLineEdit>(screen_, u8text("knowledgeSearchField"))->text(), u8text("volume"));
    EXPECT_TRUE(byName<IconButton>(screen_, u8text("knowledgeSearchClear"))->isVisible());
    ASSERT_TRUE(waitUntil([&] { return showing("knowledgeResults") && screen_->isListBuilt(); }));
    EXPECT_EQ(shownTitles(), (QStringList{u8text("Weekly volume")}));
}

TEST_F(KnowledgeScreenTest, SaysTheLibraryIsNotInstalledWhenItHasNoArticle) {
    // SetUp() already reports the install as finished, so it is the lack of articles that leads to
    // this page.
    open();  // nothing installed
    ASSERT_TRUE(waitUntil([&] { return showing("knowledgeEmpty"); }));
    EXPECT_EQ(byName<QLabel>(screen_, u8text("knowledgeEmptyTitle"))->text(),
              u8text("The Knowledge Centre has not finished installing"));
    EXPECT_EQ(byName<QLabel>(screen_, u8text("knowledgeEmptyHint"))->text(), u8text("Reopening the app will retry."));
}

// Derived from PageWindowTest directly, because these tests supply their own install state, one
// still running and one failed, in place of the finished one in KnowledgeScreenTest.
class KnowledgeInstallTest : public test::PageWindowTest {};

TEST_F(KnowledgeInstallTest, ReadsTheLibraryOnlyOnceTheInstallHasEnded) {
    // The future of a promise that has not been finished stays open, so the test decides when the
    // install ends.
    QPromise<ContentInstallReport> running;
    scope_->override(contentInstallProvider.overrideWith([&running](Ref&) { return running.future(); }));
    // The articles are in the database before the screen opens. A screen that read too early would
    // find them, so only waiting for the install keeps them off.
    ASSERT_TRUE(
        await(KnowledgeSeedLoader(db(), [](const QString&, qint64) { return kScreenLibrary; }).installIfNeeded())
            .installed);
    auto* screen = new KnowledgeScreen(*scope_);
    ASSERT_TRUE(showBase(screen));
    auto* body = byName<QStackedWidget>(screen, u8text("knowledgeBody"));
    EXPECT_TRUE(body->currentWidget()->findChild<QWidget*>(u8text("knowledgeLoading")));
    // The loading page could hide a read that is already under way; the count shows that the
    // sections have not been asked for.
    EXPECT_EQ(scope_->computations(knowledgeSectionsProvider), 0);
    // The future completes at finish(), and the result has to be in it by then.
    running.start();
    running.addResult(ContentInstallReport{});
    running.finish();
    ASSERT_TRUE(waitUntil([&] { return body->currentWidget()->objectName() == u8text("knowledgeSections"); }));
}

TEST_F(KnowledgeInstallTest, AFailedInstallLeavesTheNotInstalledState) {
    scope_->override(contentInstallProvider.overrideWith([](Ref&) -> QFuture<ContentInstallReport> {
        // The provider throws where it would return a future, so the error is there at the first
        // read and the page can be checked below without a wait.
        throw StateError(QStringLiteral("The library file is damaged"));
    }));
    auto* screen = new KnowledgeScreen(*scope_);
    ASSERT_TRUE(showBase(screen));
    // A failed install ends on the same page as a library with no article.
    EXPECT_EQ(byName<QStackedWidget>(screen, u8text("knowledgeBody"))->currentWidget()->objectName(),
              u8text("knowledgeEmpty"));
}

// Paragraphs of a line or two, with bold runs at their start, middle and end, and short ones that never wrap.
const QByteArray kLongParagraphs = R"json({
  "libraryVersion": "1",
  "categories": [{"key": "training", "name": "Training", "sortOrder": 0}],
  "sources": {},
  "articles": [
    {"key": "long", "category": "training", "title": "Progressive overload", "summary": "Add a little at a time",
     "body": "**Progressive overload** means asking a little more of a muscle than it managed last time, and then **letting it recover**.\n- A plan that never changes stops working, because the body has **adapted to exactly that much work**.\nMost people who stall add too fast; a small step every week or two builds more than a **big jump**\n## Short lines\nAdd **one rep**.\n- Then **one more**.",
     "strength": "expertRecommendation"}
  ]
})json";

// openArticle() goes from an empty database to a loaded article page. texts() then reads what the
// page shows and row() what is stored, so a test can compare the two.
class KnowledgeArticleTest : public KnowledgeScreenTest {
protected:
    void openArticle(const char* key, const QByteArray& library = kScreenLibrary) {
        install(library);
        open();
        // Opens the article by its uuid without going through the list, which the browsing test
        // covers.
        openKnowledgeArticle(screen_, *scope_, uuidOf(key));
        // The page can be on the stack without its text, so the body is awaited and not just the
        // page.
        ASSERT_TRUE(
            waitUntil([&] { return article() && article()->findChild<QWidget*>(u8text("knowledgeArticleBody")); }));
    }
    QString title() { return byName<AppBar>(article(), u8text("knowledgeArticleAppBar"))->title(); }
    // Null when the page has no such button, which the test of a deleted article checks for.
    IconButton* bookmark() { return article()->findChild<IconButton*>(u8text("knowledgeBookmark")); }
    // Reads the record from the database at each call, so copies from before and after a click can
    // be compared.
    KnowledgeArticle row(const char* key) {
        const QString uuid = uuidOf(key);
        TvlDatabase* d = &db();
        return await(d->run([d, uuid](Connection& c) {
            const KnowledgeArticlesTable& t = d->knowledgeArticles();
            return c.select(t).where(t.uuid.equals(uuid)).getSingle();
        }));
    }
    // Rich labels go through QTextDocument, so HTML comes back as the text a reader sees. Plain
    // labels are returned as they are; parsing them would swallow any tag meant as text.
    QStringList texts(const char* name) {
        QStringList out;
        for (QLabel* l : article()->findChildren<QLabel*>(u8text(name))) {
            QTextDocument doc;
            doc.setHtml(l->text());
            out << (l->textFormat() == Qt::RichText ? doc.toPlainText() : l->text());
        }
        return out;
    }
};

TEST_F(KnowledgeArticleTest, LaysOutTheArticleInItsOrder) {
    openArticle("volume");
    // The app bar names the article's category, while the article's own title stands in the page.
    EXPECT_EQ(title(), u8text("Training"));
    EXPECT_EQ(texts("articleTitle"), QStringList{u8text("Weekly volume")});
    EXPECT_EQ(byName<EvidenceStrengthBadge>(article(), u8text("evidenceBadge"))->label(), u8text("Established"));
    EXPECT_EQ(texts("articleSummary"), QStringList{u8text("Sets per muscle")});
    EXPECT_EQ(texts("knowledgePracticalText"), QStringList{u8text("Start with ten hard sets a week.")});
    EXPECT_EQ(texts("articleHeading"), QStringList{u8text("Why")});
    // A bullet's text is a paragraph label too, with its mark in a label of its own. So "more
    // sets" is listed here, and the single articleBullet below shows that the indented dash got no
    // mark.
    EXPECT_EQ(texts("articleParagraph"), (QStringList{u8text("Volume drives growth."), u8text("more sets"),
                                                      u8text("  - indented"), u8text("<b>not markup</b>")}));
    EXPECT_EQ(article()->findChildren<QLabel*>(u8text("articleBullet")).size(), 1);
    EXPECT_EQ(texts("articleSourcesHeading"), QStringList{u8text("Sources")});
    // The sources keep the order of the article's own list. The second has no PMID in the library,
    // so its line goes from the journal to the DOI.
    EXPECT_EQ(texts("articleSource"),
              (QStringList{u8text("Schoenfeld BJ (2017). Dose-response relationship. J Sports Sci. PMID 27433992. "
                             "doi:10.1080/0264"),
                           u8text("Morton RW (2018). Protein meta-analysis. Br J Sports Med. doi:10.1136/bjsports")}));
    EXPECT_EQ(texts("articleNote").size(), 1);
}

// Text that fits on one line in the wide window wraps in the narrow one, and a label that kept its
// earlier height would then lose its last line. Both widths are therefore measured on the same
// page, one after the other.
TEST_F(KnowledgeArticleTest, EveryLineOfAParagraphWithBoldRunsShowsAtAWideAndANarrowWindow) {
    openArticle("long", kLongParagraphs);
    // The paragraphs whose label is shorter than its text needs at the label's width, or reaches out of a box.
    const auto cut = [&] {
        QStringList out;
        for (QLabel* l : article()->findChildren<QLabel*>(u8text("articleParagraph"))) {
            // What the label says it needs, and what its text laid out afresh in its font needs.
            QTextDocument doc;
            // QTextDocument adds a margin of its own by default, which would make the text
            // narrower and taller than it is in the label.
            doc.setDocumentMargin(0);
            doc.setDefaultFont(l->font());
            doc.setHtml(l->text());
            doc.setTextWidth(l->contentsRect().width());
            // The label's own answer could be wrong in the same way as its height, so a fresh
            // layout is measured too and the larger value counts. Rounding up matters: a text of
            // 40.2 px needs 41.
            const int needed = std::max(l->heightForWidth(l->width()), static_cast<int>(std::ceil(doc.size().height())));
            // Inside every box around it, up to the page the scroll area moves.
            bool inside = true;
            QRect r = l->rect();
            // Climbs from the label to its parents. At each step the rectangle is moved into the
            // parent's coordinates by adding the widget's position, and the climb ends at the
            // first box that does not contain it.
            for (QWidget* w = l; inside && w->parentWidget(); w = w->parentWidget()) {
                // A scrolled page sits in the viewport, and the viewport in the scroll area, so
                // this is true once w is the page itself. The climb stops there, because a page
                // may rightly be taller than its viewport.
                if (qobject_cast<QScrollArea*>(w->parentWidget()->parentWidget())) break;
                r.translate(w->pos());
                inside = w->parentWidget()->rect().contains(r);
            }
            if (needed > l->height() || !inside)
                out << QStringLiteral("%1 px wide, %2 of %3 px: %4").arg(l->width()).arg(l->height()).arg(needed)
                           .arg(l->text().left(40));
        }
        return out;
    };
    for (const int width : {1440, 500}) {
        window_->resize(width, 900);
        // The measuring starts only when the article itself has the new width; before that it
        // would judge the old layout.
        ASSERT_TRUE(waitUntil([&] { return article()->width() == width; }));
        // The labels may get their new heights a little after the resize, so the check is repeated
        // until nothing is cut. On a failure it runs once more to name the paragraphs.
        EXPECT_TRUE(waitUntil([&] { return cut().isEmpty(); }))
            << width << ": " << cut().join(u8text("; ")).toStdString();
        // Three lines of plain text and two bullets make five; the heading is not counted. Without
        // this check a page with no paragraphs would pass, as cut() would find nothing.
        EXPECT_EQ(article()->findChildren<QLabel*>(u8text("articleParagraph")).size(), 5);
    }
}

TEST_F(KnowledgeArticleTest, AnArticleWithoutSourcesOrAdviceHasNeitherButKeepsTheNote) {
    openArticle("protein");
    EXPECT_EQ(title(), u8text("Nutrition"));
    // findChild() would also find a hidden widget, so null means that the advice box was not made
    // at all.
    EXPECT_EQ(article()->findChild<QWidget*>(u8text("knowledgePractical")), nullptr);
    EXPECT_EQ(article()->findChild<QLabel*>(u8text("articleSourcesHeading")), nullptr);
    EXPECT_EQ(texts("articleNote"),
              QStringList{u8text("General information about training, not medical advice. Nothing here diagnoses or "
                            "treats a condition, and nothing here changes a figure this app calculates for you.")});
}

TEST_F(KnowledgeArticleTest, TheBookmarkTogglesAndTheIconFollows) {
    openArticle("volume");
    ASSERT_NE(bookmark(), nullptr);
    EXPECT_EQ(bookmark()->toolTip(), u8text("Bookmark this article"));
    const qint64 before = row("volume").updatedAt;
    // The clock moves on before each click, so that the change gets a later updatedAt than the one
    // before. Without this step the two times could be equal and EXPECT_GT would fail.
    clock_->advance(1000ms);
    clickShown(bookmark());
    // The button is looked up again at each poll, so the wait does not depend on it staying the
    // same object.
    ASSERT_TRUE(waitUntil([&] { return bookmark()->toolTip() == u8text("Remove bookmark"); }));
    EXPECT_EQ(bookmark()->tone(), IconButton::Tone::accent);
    const KnowledgeArticle bookmarked = row("volume");
    EXPECT_TRUE(bookmarked.isFavourite);
    EXPECT_GT(bookmarked.updatedAt, before);

    clock_->advance(1000ms);
    clickShown(bookmark());
    ASSERT_TRUE(waitUntil([&] { return bookmark()->toolTip() == u8text("Bookmark this article"); }));
    const KnowledgeArticle restored = row("volume");
    EXPECT_FALSE(restored.isFavourite);
    // Taking the bookmark away is a change of its own: updatedAt moves forward again and does not
    // return to its first value.
    EXPECT_GT(restored.updatedAt, bookmarked.updatedAt);
}

TEST_F(KnowledgeArticleTest, AnArticleThatStopsBeingLiveSaysSo) {
    openArticle("volume");
    const QString uuid = uuidOf("volume");
    await(db().run([uuid](Connection& c) {
        // The last argument names the table being written, so that the open page can learn of a
        // change made in raw SQL. A deleted_at that is set, here to 1, is what ends the article's
        // life; the row itself stays.
        c.customStatement(QStringLiteral("UPDATE knowledge_articles SET deleted_at = 1 WHERE uuid = ?"),
                          {SqlValue(uuid)}, {QStringLiteral("knowledge_articles")});
    }));
    ASSERT_TRUE(waitUntil([&] {
        return byName<QLabel>(article(), u8text("knowledgeArticleMessage"))->isVisible();
    }));
    EXPECT_EQ(byName<QLabel>(article(), u8text("knowledgeArticleMessage"))->text(),
              u8text("This article no longer exists."));
    // With the article gone there is nothing to bookmark and no category to name, so the button
    // disappears and the bar falls back to a general title.
    EXPECT_EQ(bookmark(), nullptr);
    EXPECT_EQ(title(), u8text("Knowledge"));
}

}  // namespace
}  // namespace tvl
