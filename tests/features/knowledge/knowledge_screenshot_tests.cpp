// Pictures of the Knowledge Centre (browsing, search results, an article) at a wide and a narrow window size in both
// themes, saved under the build tree (screenshots/knowledge/) for a person to look at.
// The checks make sure each picture shows what its name says.

#include "platform/utf8_text.h"
#include "data/seed/knowledge_seed_loader.h"
#include "features/common/search_debounce.h"
#include "features/knowledge/knowledge_screen.h"
#include "state/knowledge/knowledge_providers.h"
#include "support/page_window.h"
#include "support/test_folders.h"

#include <QLineEdit>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::byName;
using test::waitUntil;


// The library that the real loader installs for the pictures. The key "volume" is also used
// further down to open the article, and it is the one entry with a practical tip, a source and the
// strength "established", so its picture has the most to show. The word "sets", which the test
// types, stands in the titles of two of the three articles and nowhere in the protein one. Change
// a key or a title here and those steps must change with it.
const QByteArray kPictureLibrary = R"json({
  "libraryVersion": "1",
  "categories": [
    {"key": "training", "name": "Training", "description": "Volume, intensity and recovery", "sortOrder": 0},
    {"key": "nutrition", "name": "Nutrition", "description": "Protein, energy and timing", "sortOrder": 1}
  ],
  "sources": {
    "s_2017": {"title": "Dose-response relationship between weekly resistance training volume and increases in muscle mass",
               "authors": "Schoenfeld BJ, Ogborn D, Krieger JW", "year": 2017, "journal": "J Sports Sci",
               "pmid": "27433992", "doi": "10.1080/02640414.2016.1210197"}
  },
  "articles": [
    {"key": "volume", "category": "training", "title": "How many sets a week build muscle",
     "summary": "More weekly sets bring more growth up to a point; ten or more hard sets per muscle is a sound start.",
     "practical": "Count hard sets per muscle each week and add two when progress stalls.",
     "body": "## What the studies compared\nGroups trained each muscle with **fewer than five**, **five to nine** or **ten or more** sets a week.\n\n- Growth rose with the number of sets.\n- The gain per extra set became smaller.\n\n## What it means\nStart where recovery allows and add sets slowly.",
     "strength": "established", "sources": ["s_2017"]},
    {"key": "rest", "category": "training", "title": "Rest between sets",
     "summary": "Longer rests help strength work; short rests cost little for hypertrophy when volume is kept.",
     "body": "Rest two to three minutes for heavy compound lifts.", "strength": "expertRecommendation"},
    {"key": "protein", "category": "nutrition", "title": "Protein per day",
     "summary": "About 1.6 g per kg of body weight a day covers most people who lift.", "body": "Spread it out.",
     "strength": "expertRecommendation"}
  ]
})json";

class KnowledgeScreenshots : public test::PageWindowTest {
protected:
    void SetUp() override {
        // Runs first because the lines below use scope_ and db(), which come from the base class.
        PageWindowTest::SetUp();
        scope_->override(contentInstallProvider.overrideWithValue(ContentInstallReport{}));
        // The lambda ignores both of its arguments and hands over the text above, so the pictures
        // do not depend on the library that ships with the program. A fatal failure in SetUp keeps
        // the test body from running, so no picture is taken of a screen without articles.
        ASSERT_TRUE(
            await(KnowledgeSeedLoader(db(), [](const QString&, qint64) { return kPictureLibrary; }).installIfNeeded())
                .installed);
    }
    void save(const QString& name) { saveScreenshot(test::screenshotDir(QStringLiteral("knowledge")), name); }
    // Looks the stack up afresh and returns the page on top of it; callers compare its object name
    // to learn which state the screen is in.
    QWidget* shownBody(KnowledgeScreen* screen) {
        return byName<QStackedWidget>(screen, u8text("knowledgeBody"))->currentWidget();
    }
};

TEST_F(KnowledgeScreenshots, BrowsingSearchAndArticle) {
    struct Size {
        int w, h;
    } const sizes[] = {{1440, 900}, {500, 800}};
    // The window is shown once, after the first screen is in place; the later passes only resize
    // it.
    bool first = true;
    for (const bool dark : {true, false}) {
        applyTheme(dark);
        for (const Size& size : sizes) {
            // Gives for example "1440x900-dark". Two themes, two sizes and three stages make
            // twelve file names, none of which overwrites another.
            const QString tag =
                QStringLiteral("%1x%2-%3").arg(size.w).arg(size.h).arg(dark ? u8text("dark") : u8text("light"));
            // The scope is shared by the four passes, so the query typed in the pass before is
            // cleared before a new screen is built on it.
            scope_->notifier(knowledgeSearchProvider).set(QString());
            auto* screen = new KnowledgeScreen(*scope_);
            stack_->setBase(screen);
            if (first) {
                ASSERT_TRUE(showWindow(size.w, size.h, true));
                first = false;
            }
            window_->resize(size.w, size.h);
            // Both conditions are needed: the right page may already be current while its list is
            // still being built, and the picture would then show it half filled.
            ASSERT_TRUE(waitUntil([&] {
                return shownBody(screen)->objectName() == u8text("knowledgeSections") && screen->isListBuilt();
            }));
            save(QStringLiteral("knowledge-browse-") + tag);

            test::typeText(byName<QLineEdit>(screen, u8text("knowledgeSearchField")), u8text("sets"));
            // The search waits for a quiet spell after typing. Moving the test clock past it and
            // polling by hand sets the search off without a real delay.
            clock_->advance(std::chrono::milliseconds(SearchDebounce::kQuietMs));
            screen->debounce().poll();
            ASSERT_TRUE(waitUntil([&] {
                return shownBody(screen)->objectName() == u8text("knowledgeResults") && screen->isListBuilt();
            }));
            save(QStringLiteral("knowledge-search-") + tag);

            // The id is worked out from "karticle:" and the article's key, so it has to match the
            // key "volume" in the library above.
            openKnowledgeArticle(screen, *scope_,
                                 ExerciseSeedLoader::deterministicUuid(QStringLiteral("karticle:volume")));
            ASSERT_TRUE(waitUntil([&] {
                return stack_->top() != screen && stack_->top()->findChild<QWidget*>(u8text("knowledgeArticleBody"));
            }));
            save(QStringLiteral("knowledge-article-") + tag);
            // Takes the article off again, so the next pass sets its base screen on a stack with
            // nothing left on top.
            stack_->pop();
        }
    }
}

// Before the library is in place the screen says so; the page is the kit's empty state at every size.
class KnowledgeNotInstalledScreenshots : public test::PageWindowTest {
protected:
    // Gives the same install report as the other fixture but runs no loader, so the screen finds
    // no library.
    void SetUp() override {
        PageWindowTest::SetUp();
        scope_->override(contentInstallProvider.overrideWithValue(ContentInstallReport{}));
    }
};

TEST_F(KnowledgeNotInstalledScreenshots, TheNotInstalledPage) {
    auto* screen = new KnowledgeScreen(*scope_);
    stack_->setBase(screen);
    ASSERT_TRUE(showWindow(1440, 900, true));
    ASSERT_TRUE(waitUntil([&] {
        return byName<QStackedWidget>(screen, u8text("knowledgeBody"))->currentWidget()->objectName() ==
               u8text("knowledgeEmpty");
    }));
    saveEverySize(test::screenshotDir(QStringLiteral("knowledge")), QStringLiteral("knowledge-not-installed"));
}

}  // namespace
}  // namespace tvl
