/*
 * Installs a small knowledge library into a temporary database and reads it back through the
 * repository: as sections, by search, as one article with its sources, and as a watched row. The
 * fixture fills the database with KnowledgeSeedLoader before each test, so uuids and search text
 * are the ones the loader writes. Several tests then change rows with plain SQL and repeat the
 * query to see what drops out. Results arrive asynchronously: await yields the result of one call,
 * and waitUntil waits for a watch to deliver.
 */
#include "data/repositories/knowledge/knowledge_repository.h"

#include "data/seed/knowledge_seed_loader.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::TempDatabase;
using test::waitUntil;

// Three categories (one without articles) and four articles; "Protein timing" cites two sources in an order that
// differs from their order in "sources".
const QByteArray kKnowledgeLibrary = R"json({
  "libraryVersion": "1",
  "categories": [
    {"key": "nutrition", "name": "Nutrition", "sortOrder": 1},
    {"key": "training", "name": "Training", "sortOrder": 0},
    {"key": "empty", "name": "Empty", "sortOrder": 2}
  ],
  "sources": {
    "a_2001": {"title": "First", "authors": "A", "year": 2001, "doi": "10.1/a"},
    "b_2002": {"title": "Second", "authors": "B", "year": 2002, "pmid": "12345"}
  },
  "articles": [
    {"key": "protein", "category": "nutrition", "title": "Protein timing", "summary": "When to eat it",
     "body": "Only the body mentions zucchini", "strength": "moderate", "sources": ["b_2002", "a_2001"],
     "tags": ["protein"]},
    {"key": "volume", "category": "training", "title": "Weekly volume", "summary": "Sets per muscle",
     "body": "B", "strength": "moderate", "sources": ["a_2001"]},
    {"key": "fibre", "category": "nutrition", "title": "Fibre", "summary": "Whole grains and protein sources",
     "body": "B", "strength": "expertRecommendation"},
    {"key": "rest", "category": "training", "title": "Rest periods", "summary": "Between sets",
     "body": "B", "strength": "expertRecommendation"}
  ]
})json";

class KnowledgeRepositoryTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so no test goes on with an empty
    // library. The reader ignores its arguments and returns the same bytes for whatever the loader
    // asks for.
    void SetUp() override {
        const QByteArray bytes = kKnowledgeLibrary;
        ASSERT_TRUE(await(KnowledgeSeedLoader(temp.db(), [bytes](const QString&, qint64) { return bytes; }).installIfNeeded())
                        .installed);
    }
    // Rebuilds the uuid from the prefix and the article's key, so a test can address a row without
    // looking it up first. The prefix must match the one the loader uses, or the lookups find
    // nothing.
    static QString uuidOf(const char* key) {
        return ExerciseSeedLoader::deterministicUuid(QStringLiteral("karticle:") + QLatin1String(key));
    }
    QStringList titles(const QList<KnowledgeArticle>& articles) {
        QStringList out;
        for (const KnowledgeArticle& a : articles) out.append(a.title);
        return out;
    }
    // The statement is captured by value, so the closure owns its text whenever it is run.
    void sql(const QString& statement) {
        await(temp.db().run([statement](Connection& c) { c.customStatement(statement); }));
    }

    // Must stay above repo: members are initialised in the order of declaration, and repo is built
    // from temp.
    TempDatabase temp;
    KnowledgeRepository repo{temp.database()};
};

// Sections follow sortOrder, so training (0) comes before nutrition (1) although the library lists
// it second. Within a section the articles keep the library's order.
TEST_F(KnowledgeRepositoryTest, SectionsFollowTheCategoriesAndSkipEmptyOnes) {
    const QList<KnowledgeSection> sections = await(repo.sections());
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].category.key, QStringLiteral("training"));
    EXPECT_EQ(titles(sections[0].articles), (QStringList{"Weekly volume", "Rest periods"}));
    EXPECT_EQ(titles(sections[1].articles), (QStringList{"Protein timing", "Fibre"}));

    // Marking both training articles as deleted leaves the category without articles, so its
    // section must go too.
    sql(QStringLiteral("UPDATE knowledge_articles SET deleted_at = 1 WHERE source_id IN ('volume', 'rest')"));
    const QList<KnowledgeSection> fewer = await(repo.sections());
    ASSERT_EQ(fewer.size(), 1);
    EXPECT_EQ(fewer[0].category.key, QStringLiteral("nutrition"));
}

// Case is ignored: "PROT" finds one article by its title and "Fibre" by the words "protein
// sources" in its summary. Blank text lists everything, but "?!", which has characters and no
// word, finds nothing.
TEST_F(KnowledgeRepositoryTest, SearchMatchesTitleSummaryAndTagsNotTheBody) {
    struct Case {
        const char* text;
        QStringList titles;
    } const cases[] = {
        {"", {"Protein timing", "Weekly volume", "Fibre", "Rest periods"}},
        {"   ", {"Protein timing", "Weekly volume", "Fibre", "Rest periods"}},
        {"PROT", {"Protein timing", "Fibre"}},  // the last word is a prefix
        {"protein sour", {"Fibre"}},             // every word must match
        {"prot timing", {}},                     // earlier words match whole words only
        {"zucchini", {}},                        // the body is not searched
        {"?!", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(titles(await(repo.search(QString::fromLatin1(c.text)))), c.titles) << c.text;
    }
    // "Fibre" matched this word before, so its absence shows that rows marked deleted leave the
    // search.
    sql(QStringLiteral("UPDATE knowledge_articles SET deleted_at = 1 WHERE source_id = 'fibre'"));
    EXPECT_EQ(titles(await(repo.search(QStringLiteral("protein")))), QStringList{"Protein timing"});
}

// An unknown or deleted article gives no result at all, while a missing category only leaves that
// part of the detail empty.
TEST_F(KnowledgeRepositoryTest, AnArticleWithItsCategoryAndSourcesInCitationOrder) {
    const std::optional<KnowledgeArticleDetail> detail = await(repo.article(uuidOf("protein")));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->article.title, QStringLiteral("Protein timing"));
    ASSERT_TRUE(detail->category);
    EXPECT_EQ(detail->category->name, QStringLiteral("Nutrition"));
    ASSERT_EQ(detail->sources.size(), 2);
    EXPECT_EQ(detail->sources[0].key, QStringLiteral("b_2002"));
    EXPECT_EQ(detail->sources[1].key, QStringLiteral("a_2001"));

    sql(QStringLiteral("DELETE FROM knowledge_categories WHERE key = 'nutrition'"));
    const std::optional<KnowledgeArticleDetail> orphan = await(repo.article(uuidOf("protein")));
    ASSERT_TRUE(orphan);
    EXPECT_FALSE(orphan->category);

    EXPECT_FALSE(await(repo.article(QStringLiteral("00000000-0000-4000-8000-000000000000"))));
    sql(QStringLiteral("UPDATE knowledge_articles SET deleted_at = 1 WHERE source_id = 'protein'"));
    EXPECT_FALSE(await(repo.article(uuidOf("protein"))));
}

TEST_F(KnowledgeRepositoryTest, TheBookmarkIsItsOnlyWriteAndTheWatchSeesIt) {
    // The outer optional tells whether the watch has delivered yet, the inner one whether the
    // article exists.
    std::optional<std::optional<KnowledgeArticle>> seen;
    QObject context;
    // The callback writes to seen by reference. seen and context are declared first and so outlive
    // the subscription.
    const WatchSubscription sub = repo.watchArticle(uuidOf("volume")).listen(
        &context, [&](const std::optional<KnowledgeArticle>& a) { seen = a; });
    ASSERT_TRUE(waitUntil([&] { return seen.has_value(); }));
    ASSERT_TRUE(seen->has_value());
    // A copy, because the next delivery overwrites seen.
    const KnowledgeArticle before = **seen;
    EXPECT_FALSE(before.isFavourite);

    await(repo.setFavourite(uuidOf("volume"), true));
    // seen still holds the first delivery until the write comes through, so the wait has to look
    // at the flag, not just for a value.
    ASSERT_TRUE(waitUntil([&] { return seen->has_value() && (*seen)->isFavourite; }));
    KnowledgeArticle expected = before;
    expected.isFavourite = true;
    // The time of change may move with the write; taking it over lets the comparison below cover
    // all the other members.
    expected.updatedAt = (*seen)->updatedAt;
    EXPECT_EQ(**seen, expected);  // the revision and every other column stay

    // Must neither throw nor create a row; the watch below then reports the article as missing.
    await(repo.setFavourite(QStringLiteral("00000000-0000-4000-8000-000000000000"), true));  // nothing to update
    std::optional<std::optional<KnowledgeArticle>> missing;
    const WatchSubscription none = repo.watchArticle(QStringLiteral("00000000-0000-4000-8000-000000000000"))
                                       .listen(&context, [&](const std::optional<KnowledgeArticle>& a) { missing = a; });
    // A watch on an unknown uuid still delivers, with an empty inner value, so a listener can tell
    // a missing article from one not loaded yet.
    ASSERT_TRUE(waitUntil([&] { return missing.has_value(); }));
    EXPECT_FALSE(missing->has_value());
}

}  // namespace
}  // namespace tvl
