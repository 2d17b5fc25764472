#include "data/repositories/global_search_repository.h"

#include "data/database/tables/common.h"
#include "data/food_library/library_food_id.h"
#include "data/nutrition/library_fixture.h"
#include "support/insert_row.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::insertRow;

struct Row {
    QString table;
    QString name;
    QVariantMap columns = {};
};

class GlobalSearch : public ::testing::Test {
protected:
    explicit GlobalSearch(std::optional<QString> library = std::nullopt) : temp(std::move(library)), repo(temp.database()) {}

    void add(const QList<Row>& rows) {
        await(temp.db().run([rows](Connection& c) {
            for (const Row& r : rows) insertRow(c, r.table, r.name, r.columns);
        }));
    }
    // Each hit as "Kind: name".
    QStringList hits(const QString& query, bool includeClients = true) {
        QStringList out;
        for (const SearchResult& r : await(repo.search(query, includeClients))) {
            out << searchKindLabel(r.kind) + QStringLiteral(": ") + r.name;
        }
        return out;
    }

    test::TempDatabase temp;
    GlobalSearchRepository repo;
};

const QVariantMap kDeleted{{QStringLiteral("deleted_at"), qint64{5}}};

TEST_F(GlobalSearch, ListsEveryKindInItsOrderAndLeavesOutDeletedRowsAndArchivedFoods) {
    add({
        {QStringLiteral("clients"), QStringLiteral("Alpha Client"),
         {{QStringLiteral("display_name"), QStringLiteral("Alpha Client")}, {QStringLiteral("email"), QStringLiteral("a@example.org")}}},
        {QStringLiteral("inventory_items"), QStringLiteral("Alpha Band")},
        {QStringLiteral("gyms"), QStringLiteral("Alpha Gym"), {{QStringLiteral("archived"), qint64{1}}}},
        {QStringLiteral("knowledge_articles"), QStringLiteral("Alpha Article"),
         {{QStringLiteral("title"), QStringLiteral("Alpha Article")}, {QStringLiteral("summary"), QStringLiteral("Short")}}},
        {QStringLiteral("recipes"), QStringLiteral("Alpha Stew")},
        {QStringLiteral("foods"), QStringLiteral("Alpha Oats"), {{QStringLiteral("archived"), qint64{0}}}},
        {QStringLiteral("foods"), QStringLiteral("Alpha Rice"), {{QStringLiteral("archived"), qint64{1}}}},
        {QStringLiteral("exercises"), QStringLiteral("Alpha Squat")},
        {QStringLiteral("exercises"), QStringLiteral("Alpha Lunge"), kDeleted},
        {QStringLiteral("recipes"), QStringLiteral("Alpha Soup"), kDeleted},
    });
    const QStringList all{QStringLiteral("Exercise: Alpha Squat"), QStringLiteral("Food: Alpha Oats"),
                          QStringLiteral("Recipe: Alpha Stew"),    QStringLiteral("Article: Alpha Article"),
                          QStringLiteral("Gym: Alpha Gym"),        QStringLiteral("Inventory: Alpha Band"),
                          QStringLiteral("Client: Alpha Client")};
    EXPECT_EQ(hits(QStringLiteral("alpha")), all);
    // Without clients the list stops before them.
    EXPECT_EQ(hits(QStringLiteral("alpha"), false), all.mid(0, all.size() - 1));
    const QList<SearchResult> results = await(repo.search(QStringLiteral("alpha art"), true));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first().detail, QStringLiteral("Short"));
}

TEST_F(GlobalSearch, TakesTheFiveShortestNamesAndMatchesTheLastTermAsAPrefix) {
    add({
        {QStringLiteral("exercises"), QStringLiteral("Bench press with a long pause")},
        {QStringLiteral("exercises"), QStringLiteral("Bench press")},
        {QStringLiteral("exercises"), QStringLiteral("Incline bench press")},
        {QStringLiteral("exercises"), QStringLiteral("Close grip bench press")},
        {QStringLiteral("exercises"), QStringLiteral("Paused bench press")},
        {QStringLiteral("exercises"), QStringLiteral("Decline bench press")},
    });
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral("bench pr"),
         {QStringLiteral("Exercise: Bench press"), QStringLiteral("Exercise: Paused bench press"),
          // Names of one length keep the order they were stored in.
          QStringLiteral("Exercise: Incline bench press"), QStringLiteral("Exercise: Decline bench press"),
          QStringLiteral("Exercise: Close grip bench press")}},
        {QStringLiteral("  Préss  Incl"), {QStringLiteral("Exercise: Incline bench press")}},
        {QStringLiteral("bench pr x"), {}},
        {QStringLiteral("pause"), {QStringLiteral("Exercise: Paused bench press"),
                                   QStringLiteral("Exercise: Bench press with a long pause")}},
        // Two characters that fold to nothing run the query, which matches nothing.
        {QStringLiteral("!!"), {}},
    };
    for (const auto& [query, expected] : cases) EXPECT_EQ(hits(query), expected) << query.toStdString();
}

TEST_F(GlobalSearch, ShortQueriesAnswerNothingWithoutTouchingTheDatabase) {
    // Without the exercises table every search that reads fails, so only an answer that reads nothing succeeds.
    await(temp.db().run([](Connection& c) {
        c.customStatement(QStringLiteral("DROP TABLE exercises_fts"));
        c.customStatement(QStringLiteral("DROP TABLE exercises"));
    }));
    for (const QString& query : {QString(), QStringLiteral("b"), QStringLiteral("  b  "), QStringLiteral("\U0001F600")}) {
        EXPECT_TRUE(await(repo.search(query, true)).isEmpty()) << query.toStdString();
    }
    EXPECT_ANY_THROW(await(repo.search(QStringLiteral("!!"), true)));
}

class GlobalSearchWithLibrary : public GlobalSearch {
protected:
    GlobalSearchWithLibrary() : GlobalSearch(library.path()) {}
    static inline const test::LibraryFixture library{{
        {301, QStringLiteral("Oats, rolled")},
        {302, QStringLiteral("Oat milk")},
        {303, QStringLiteral("Oat bran, raw")},
    }};
};

TEST_F(GlobalSearchWithLibrary, ListsLibraryFoodsAfterOwnFoodsAndACopiedOneOnce) {
    add({
        {QStringLiteral("foods"), QStringLiteral("Oat milk"),
         {{QStringLiteral("uuid"), LibraryFoodId::uuidOf(302)}, {QStringLiteral("archived"), qint64{0}}}},
        {QStringLiteral("foods"), QStringLiteral("Oat cookies"), {{QStringLiteral("archived"), qint64{0}}}},
        {QStringLiteral("recipes"), QStringLiteral("Oat porridge")},
    });
    EXPECT_EQ(hits(QStringLiteral("oat")),
              (QStringList{QStringLiteral("Food: Oat milk"), QStringLiteral("Food: Oat cookies"),
                           QStringLiteral("Food: Oats, rolled"), QStringLiteral("Food: Oat bran, raw"),
                           QStringLiteral("Recipe: Oat porridge")}));
    const QList<SearchResult> results = await(repo.search(QStringLiteral("rolled"), true));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first().uuid, LibraryFoodId::uuidOf(301));
    EXPECT_EQ(results.first().uuid, QStringLiteral("0000012d-0000-4000-8000-00000000012d"));
}

}  // namespace
}  // namespace tvl
