// The Knowledge Centre on a real database with a small installed library: browsing, the debounced search, the
// states before and without a library, and the article page with its bookmark.

#include "data/seed/knowledge_seed_loader.h"
#include "features/common/evidence_badge.h"
#include "features/common/search_debounce.h"
#include "features/knowledge/knowledge_screen.h"
#include "platform/errors.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/icon_button.h"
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

QString s(const char* text) { return QString::fromUtf8(text); }

const QByteArray kLibrary = R"json({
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

class KnowledgeScreenTest : public test::PageWindowTest {
protected:
    void SetUp() override {
        PageWindowTest::SetUp();
        scope_->override(contentInstallProvider.overrideWithValue(ContentInstallReport{}));
    }
    void install(const QByteArray& library = kLibrary) {
        ASSERT_TRUE(await(KnowledgeSeedLoader(db(), [library](const QString&, qint64) { return library; }).installIfNeeded())
                        .installed);
    }
    void open() {
        screen_ = new KnowledgeScreen(*scope_);
        ASSERT_TRUE(showBase(screen_));
    }
    static QString uuidOf(const char* key) {
        return ExerciseSeedLoader::deterministicUuid(QStringLiteral("karticle:") + QLatin1String(key));
    }
    QWidget* shownPage() { return byName<QStackedWidget>(screen_, s("knowledgeBody"))->currentWidget(); }
    bool showing(const char* name) {
        QWidget* page = shownPage();
        return page && (page->objectName() == s(name) || page->findChild<QWidget*>(s(name)));
    }
    QString message() { return byName<QLabel>(screen_, s("knowledgeMessage"))->text(); }
    // The article titles the shown list holds, in order.
    QStringList shownTitles() {
        QStringList out;
        for (QLabel* l : shownPage()->findChildren<QLabel*>(s("knowledgeArticleTitle"))) out << l->text();
        return out;
    }
    // Types `text` and lets the quiet period pass.
    void search(const QString& text) {
        typeText(byName<QLineEdit>(screen_, s("knowledgeSearchField")), text);
        settleDebounce();
    }
    void settleDebounce() {
        clock_->advance(std::chrono::milliseconds(SearchDebounce::kQuietMs));
        screen_->debounce().poll();
    }
    QString searchText() { return scope_->read(knowledgeSearchProvider); }
    KnowledgeArticleScreen* article() { return qobject_cast<KnowledgeArticleScreen*>(stack_->top()); }

    KnowledgeScreen* screen_ = nullptr;
};

TEST_F(KnowledgeScreenTest, BrowsesTheCategoriesAndOpensAnArticle) {
    install();
    open();
    ASSERT_TRUE(waitUntil([&] { return showing("knowledgeSections") && screen_->isListBuilt(); }));
    EXPECT_EQ(shownTitles(), (QStringList{s("Weekly volume"), s("Protein intake")}));
    QWidget* training = byName(screen_, s("knowledgeSection_training"));
    EXPECT_EQ(byName<QLabel>(training, s("knowledgeSectionName"))->text(), s("Training"));
    EXPECT_EQ(byName<QLabel>(training, s("knowledgeSectionDescription"))->text(), s("How to lift"));
    // A category without a description shows none.
    EXPECT_EQ(byName(screen_, s("knowledgeSection_nutrition"))->findChild<QLabel*>(s("knowledgeSectionDescription")),
              nullptr);
    QWidget* tile = byName(screen_, s("knowledgeArticle_") + uuidOf("volume"));
    EXPECT_EQ(byName<EvidenceStrengthBadge>(tile, s("evidenceBadge"))->label(), s("Established"));
    EXPECT_EQ(byName<QLabel>(tile, s("knowledgeArticleSummary"))->text(), s("Sets per muscle"));

    // Enter on the focused card opens the article; Escape comes back to the list as it was.
    QWidget* card = byName(tile, s("knowledgeArticleCard"));
    card->setFocus(Qt::TabFocusReason);
    pressKey(card, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return article() != nullptr; }));
    EXPECT_EQ(article()->articleUuid(), uuidOf("volume"));
    pressKey(article(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return stack_->depth() == 0; }));
    EXPECT_TRUE(showing("knowledgeSections"));
}

TEST_F(KnowledgeScreenTest, SearchesOnceTheFieldHasBeenQuiet) {
    install();
    open();
    auto* field = byName<QLineEdit>(screen_, s("knowledgeSearchField"));
    typeText(field, s("prot"));
    // Before the quiet period nothing is searched.
    EXPECT_TRUE(screen_->debounce().isPending());
    EXPECT_EQ(searchText(), QString());
    settleDebounce();
    EXPECT_EQ(searchText(), s("prot"));
    ASSERT_TRUE(waitUntil([&] { return showing("knowledgeResults") && screen_->isListBuilt(); }));
    EXPECT_EQ(shownTitles(), (QStringList{s("Protein intake")}));

    // No match repeats the text exactly as typed, trailing blanks included.
    search(s("zucchini  "));
    ASSERT_TRUE(waitUntil([&] { return showing("knowledgeMessage"); }));
    EXPECT_EQ(message(), s("Nothing in the Knowledge Centre matches \u201Czucchini  \u201D."));

    // Blanks alone become the search text, but the browsing view stays.
    search(s("   "));
    EXPECT_EQ(searchText(), s("   "));
    ASSERT_TRUE(waitUntil([&] { return showing("knowledgeSections") && screen_->isListBuilt(); }));
}

TEST_F(KnowledgeScreenTest, ChangesThatDoNotOutlastTheQuietPeriodSearchNothing) {
    install();
    open();
    auto* field = byName<QLineEdit>(screen_, s("knowledgeSearchField"));
    auto* clear = byName<IconButton>(screen_, s("knowledgeSearchClear"));
    EXPECT_FALSE(clear->isVisible());

    // Typing a letter and erasing it within 200 ms leaves the search text alone.
    typeText(field, s("p"));
    clock_->advance(100ms);
    screen_->debounce().poll();
    pressKey(field, Qt::Key_Backspace);
    settleDebounce();
    EXPECT_EQ(searchText(), QString());
    EXPECT_EQ(scope_->computations(knowledgeResultsProvider), 0);

    // The clear button drops a change still held back.
    typeText(field, s("volume"));
    EXPECT_TRUE(clear->isVisible());
    EXPECT_EQ(clear->toolTip(), s("Clear search"));
    click(clear);
    EXPECT_FALSE(screen_->debounce().isPending());
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(clear->isVisible());
    settleDebounce();
    EXPECT_EQ(searchText(), QString());
    EXPECT_TRUE(waitUntil([&] { return showing("knowledgeSections") && screen_->isListBuilt(); }));
}

TEST_F(KnowledgeScreenTest, AReopenedScreenShowsTheSearchItStillHolds) {
    install();
    scope_->notifier(knowledgeSearchProvider).set(s("volume"));
    open();
    EXPECT_EQ(byName<QLineEdit>(screen_, s("knowledgeSearchField"))->text(), s("volume"));
    EXPECT_TRUE(byName<IconButton>(screen_, s("knowledgeSearchClear"))->isVisible());
    ASSERT_TRUE(waitUntil([&] { return showing("knowledgeResults") && screen_->isListBuilt(); }));
    EXPECT_EQ(shownTitles(), (QStringList{s("Weekly volume")}));
}

TEST_F(KnowledgeScreenTest, SaysTheLibraryIsNotInstalledWhenItHasNoArticle) {
    open();  // nothing installed
    ASSERT_TRUE(waitUntil([&] { return showing("knowledgeEmpty"); }));
    EXPECT_EQ(byName<QLabel>(screen_, s("knowledgeEmptyTitle"))->text(),
              s("The Knowledge Centre has not finished installing"));
    EXPECT_EQ(byName<QLabel>(screen_, s("knowledgeEmptyHint"))->text(), s("Reopening the app will retry."));
}

class KnowledgeInstallTest : public test::PageWindowTest {};

TEST_F(KnowledgeInstallTest, ReadsTheLibraryOnlyOnceTheInstallHasEnded) {
    QPromise<ContentInstallReport> running;
    scope_->override(contentInstallProvider.overrideWith([&running](Ref&) { return running.future(); }));
    ASSERT_TRUE(await(KnowledgeSeedLoader(db(), [](const QString&, qint64) { return kLibrary; }).installIfNeeded()).installed);
    auto* screen = new KnowledgeScreen(*scope_);
    ASSERT_TRUE(showBase(screen));
    auto* body = byName<QStackedWidget>(screen, s("knowledgeBody"));
    EXPECT_TRUE(body->currentWidget()->findChild<QWidget*>(s("knowledgeLoading")));
    EXPECT_EQ(scope_->computations(knowledgeSectionsProvider), 0);
    running.start();
    running.addResult(ContentInstallReport{});
    running.finish();
    ASSERT_TRUE(waitUntil([&] { return body->currentWidget()->objectName() == s("knowledgeSections"); }));
}

TEST_F(KnowledgeInstallTest, AFailedInstallLeavesTheNotInstalledState) {
    scope_->override(contentInstallProvider.overrideWith([](Ref&) -> QFuture<ContentInstallReport> {
        throw StateError(QStringLiteral("The library file is damaged"));
    }));
    auto* screen = new KnowledgeScreen(*scope_);
    ASSERT_TRUE(showBase(screen));
    EXPECT_EQ(byName<QStackedWidget>(screen, s("knowledgeBody"))->currentWidget()->objectName(), s("knowledgeEmpty"));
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

class KnowledgeArticleTest : public KnowledgeScreenTest {
protected:
    void openArticle(const char* key, const QByteArray& library = kLibrary) {
        install(library);
        open();
        openKnowledgeArticle(screen_, *scope_, uuidOf(key));
        ASSERT_TRUE(waitUntil([&] { return article() && article()->findChild<QWidget*>(s("knowledgeArticleBody")); }));
    }
    QString title() { return byName<AppBar>(article(), s("knowledgeArticleAppBar"))->title(); }
    IconButton* bookmark() { return article()->findChild<IconButton*>(s("knowledgeBookmark")); }
    KnowledgeArticle row(const char* key) {
        const QString uuid = uuidOf(key);
        TvlDatabase* d = &db();
        return await(d->run([d, uuid](Connection& c) {
            const KnowledgeArticlesTable& t = d->knowledgeArticles();
            return c.select(t).where(t.uuid.equals(uuid)).getSingle();
        }));
    }
    QStringList texts(const char* name) {
        QStringList out;
        for (QLabel* l : article()->findChildren<QLabel*>(s(name))) {
            QTextDocument doc;
            doc.setHtml(l->text());
            out << (l->textFormat() == Qt::RichText ? doc.toPlainText() : l->text());
        }
        return out;
    }
};

TEST_F(KnowledgeArticleTest, LaysOutTheArticleInItsOrder) {
    openArticle("volume");
    EXPECT_EQ(title(), s("Training"));
    EXPECT_EQ(texts("articleTitle"), QStringList{s("Weekly volume")});
    EXPECT_EQ(byName<EvidenceStrengthBadge>(article(), s("evidenceBadge"))->label(), s("Established"));
    EXPECT_EQ(texts("articleSummary"), QStringList{s("Sets per muscle")});
    EXPECT_EQ(texts("knowledgePracticalText"), QStringList{s("Start with ten hard sets a week.")});
    EXPECT_EQ(texts("articleHeading"), QStringList{s("Why")});
    EXPECT_EQ(texts("articleParagraph"), (QStringList{s("Volume drives growth."), s("more sets"), s("  - indented"),
                                                       s("<b>not markup</b>")}));
    EXPECT_EQ(article()->findChildren<QLabel*>(s("articleBullet")).size(), 1);
    EXPECT_EQ(texts("articleSourcesHeading"), QStringList{s("Sources")});
    EXPECT_EQ(texts("articleSource"),
              (QStringList{s("Schoenfeld BJ (2017). Dose-response relationship. J Sports Sci. PMID 27433992. "
                             "doi:10.1080/0264"),
                           s("Morton RW (2018). Protein meta-analysis. Br J Sports Med. doi:10.1136/bjsports")}));
    EXPECT_EQ(texts("articleNote").size(), 1);
}

TEST_F(KnowledgeArticleTest, EveryLineOfAParagraphWithBoldRunsShowsAtAWideAndANarrowWindow) {
    openArticle("long", kLongParagraphs);
    // The paragraphs whose label is shorter than its text needs at the label's width, or reaches out of a box.
    const auto cut = [&] {
        QStringList out;
        for (QLabel* l : article()->findChildren<QLabel*>(s("articleParagraph"))) {
            // What the label says it needs, and what its text laid out afresh in its font needs.
            QTextDocument doc;
            doc.setDocumentMargin(0);
            doc.setDefaultFont(l->font());
            doc.setHtml(l->text());
            doc.setTextWidth(l->contentsRect().width());
            const int needed = std::max(l->heightForWidth(l->width()), static_cast<int>(std::ceil(doc.size().height())));
            // Inside every box around it, up to the page the scroll area moves.
            bool inside = true;
            QRect r = l->rect();
            for (QWidget* w = l; inside && w->parentWidget(); w = w->parentWidget()) {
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
        ASSERT_TRUE(waitUntil([&] { return article()->width() == width; }));
        EXPECT_TRUE(waitUntil([&] { return cut().isEmpty(); })) << width << ": " << cut().join(s("; ")).toStdString();
        EXPECT_EQ(article()->findChildren<QLabel*>(s("articleParagraph")).size(), 5);
    }
}

TEST_F(KnowledgeArticleTest, AnArticleWithoutSourcesOrAdviceHasNeitherButKeepsTheNote) {
    openArticle("protein");
    EXPECT_EQ(title(), s("Nutrition"));
    EXPECT_EQ(article()->findChild<QWidget*>(s("knowledgePractical")), nullptr);
    EXPECT_EQ(article()->findChild<QLabel*>(s("articleSourcesHeading")), nullptr);
    EXPECT_EQ(texts("articleNote"),
              QStringList{s("General information about training, not medical advice. Nothing here diagnoses or "
                            "treats a condition, and nothing here changes a figure this app calculates for you.")});
}

TEST_F(KnowledgeArticleTest, TheBookmarkTogglesAndTheIconFollows) {
    openArticle("volume");
    ASSERT_NE(bookmark(), nullptr);
    EXPECT_EQ(bookmark()->toolTip(), s("Bookmark this article"));
    const qint64 before = row("volume").updatedAt;
    clock_->advance(1000ms);
    clickShown(bookmark());
    ASSERT_TRUE(waitUntil([&] { return bookmark()->toolTip() == s("Remove bookmark"); }));
    EXPECT_EQ(bookmark()->tone(), IconButton::Tone::accent);
    const KnowledgeArticle bookmarked = row("volume");
    EXPECT_TRUE(bookmarked.isFavourite);
    EXPECT_GT(bookmarked.updatedAt, before);

    clock_->advance(1000ms);
    clickShown(bookmark());
    ASSERT_TRUE(waitUntil([&] { return bookmark()->toolTip() == s("Bookmark this article"); }));
    const KnowledgeArticle restored = row("volume");
    EXPECT_FALSE(restored.isFavourite);
    EXPECT_GT(restored.updatedAt, bookmarked.updatedAt);
}

TEST_F(KnowledgeArticleTest, AnArticleThatStopsBeingLiveSaysSo) {
    openArticle("volume");
    const QString uuid = uuidOf("volume");
    await(db().run([uuid](Connection& c) {
        c.customStatement(QStringLiteral("UPDATE knowledge_articles SET deleted_at = 1 WHERE uuid = ?"),
                          {SqlValue(uuid)}, {QStringLiteral("knowledge_articles")});
    }));
    ASSERT_TRUE(waitUntil([&] {
        return byName<QLabel>(article(), s("knowledgeArticleMessage"))->isVisible();
    }));
    EXPECT_EQ(byName<QLabel>(article(), s("knowledgeArticleMessage"))->text(), s("This article no longer exists."));
    EXPECT_EQ(bookmark(), nullptr);
    EXPECT_EQ(title(), s("Knowledge"));
}

}  // namespace
}  // namespace tvl
