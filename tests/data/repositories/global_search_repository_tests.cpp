/*
 * Checks the search that spans seven kinds of record, from exercises to clients, against a
 * temporary database. A test stores its rows through add, runs repo.search, and compares the hits
 * as flat text lines made by describe, so that kind, name and order are checked in one comparison.
 * The tests with a library attach a second source of foods, whose hits have to follow the user's
 * own foods. The last test takes its expectations from plain SQL run on the same connection
 * instead of a written list.
 */
#include "data/repositories/search/global_search_repository.h"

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

// One row to insert. The clients and knowledge_articles rows repeat their text in columns, under
// display_name or title, because those tables don't search on a column called name.
struct Row {
    QString table;
    QString name;
    QVariantMap columns = {};
};

class GlobalSearch : public ::testing::Test {
protected:
    // repo is built from temp.database(), so temp has to exist first. The optional library is
    // handed on to the temporary database, and the plain fixture leaves it unset.
    explicit GlobalSearch(std::optional<QString> library = std::nullopt) : temp(std::move(library)), repo(temp.database()) {}

    // The lambda holds its own copy of rows, so the job does not lean on the caller's list. Rows
    // go in one by one in list order, and the tests on names of equal length depend on that order.
    void add(const QList<Row>& rows) {
        await(temp.db().run([rows](Connection& c) {
            for (const Row& r : rows) insertRow(c, r.table, r.name, r.columns);
        }));
    }
    // Each hit as "Kind: name", and with `full` its detail and uuid after it.
    static QStringList describe(const QList<SearchResult>& results, bool full = false) {
        QStringList out;
        for (const SearchResult& r : results) {
            QString line = searchKindLabel(r.kind) + QStringLiteral(": ") + r.name;
            // A hit without a detail prints "-", so a missing detail and an empty one stay
            // different in the comparison.
            if (full) line += QStringLiteral(" / ") + r.detail.value_or(QStringLiteral("-")) + QStringLiteral(" / ") + r.uuid;
            out << line;
        }
        return out;
    }
    QStringList hits(const QString& query, bool includeClients = true) {
        return describe(await(repo.search(query, includeClients)));
    }

    // Keep this above repo: members are built in the order they are declared and destroyed in
    // reverse, so the database outlives the repository that uses it.
    test::TempDatabase temp;
    GlobalSearchRepository repo;
};

// What counts is that deleted_at is not null, since plainReading below takes a row as live when
// the column is null.
const QVariantMap kDeleted{{QStringLiteral("deleted_at"), qint64{5}}};

TEST_F(GlobalSearch, ListsEveryKindInItsOrderAndLeavesOutDeletedRowsAndArchivedFoods) {
    // The live rows are stored in the reverse of the expected order, so a result in storage order
    // would fail. The gym is archived on purpose.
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
    // Alpha Rice is missing because it is archived, while the archived Alpha Gym stays: of these
    // two kinds, the flag hides foods and not gyms. Alpha Lunge and Alpha Soup are missing because
    // they are deleted.
    const QStringList all{QStringLiteral("Exercise: Alpha Squat"), QStringLiteral("Food: Alpha Oats"),
                          QStringLiteral("Recipe: Alpha Stew"),    QStringLiteral("Article: Alpha Article"),
                          QStringLiteral("Gym: Alpha Gym"),        QStringLiteral("Inventory: Alpha Band"),
                          QStringLiteral("Client: Alpha Client")};
    EXPECT_EQ(hits(QStringLiteral("alpha")), all);
    // Without clients the list stops before them.
    EXPECT_EQ(hits(QStringLiteral("alpha"), false), all.mid(0, all.size() - 1));
    // The second term is a prefix, so "art" reaches "Article" and no other row, and the article's
    // summary comes back as the detail.
    const QList<SearchResult> results = await(repo.search(QStringLiteral("alpha art"), true));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first().detail, QStringLiteral("Short"));
}

TEST_F(GlobalSearch, TakesTheFiveShortestNamesAndMatchesTheLastTermAsAPrefix) {
    // Six rows match "bench pr" and five places exist. The longest name, with 29 characters, is
    // stored first, so cutting to five before sorting by length would wrongly keep it.
    add({
        {QStringLiteral("exercises"), QStringLiteral("Bench press with a long pause")},
        {QStringLiteral("exercises"), QStringLiteral("Bench press")},
        {QStringLiteral("exercises"), QStringLiteral("Incline bench press")},
        {QStringLiteral("exercises"), QStringLiteral("Close grip bench press")},
        {QStringLiteral("exercises"), QStringLiteral("Paused bench press")},
        {QStringLiteral("exercises"), QStringLiteral("Decline bench press")},
    });
    // The expected lengths for "bench pr" are 11, 18, 19, 19 and 22. The second case shows that
    // accents, case, extra blanks and the order of the terms don't matter. "bench pr x" finds
    // nothing because each term has to match, and "pause" reaches "Paused" as a prefix.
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
    // The length is taken without the surrounding blanks and in whole characters: the emoji is two
    // UTF-16 units but one character, so it is as short as "b".
    for (const QString& query : {QString(), QStringLiteral("b"), QStringLiteral("  b  "), QStringLiteral("\U0001F600")}) {
        EXPECT_TRUE(await(repo.search(query, true)).isEmpty()) << query.toStdString();
    }
    // The counter-check: "!!" has two characters, gets past the length test and runs into the
    // dropped table. Without this line the loop above could pass even if the missing tables went
    // unnoticed.
    EXPECT_ANY_THROW(await(repo.search(QStringLiteral("!!"), true)));
}

// The same fixture with a food library attached. The library is shared by the tests of this class
// and is constant, so they can't influence each other through it.
class GlobalSearchWithLibrary : public GlobalSearch {
protected:
    // The base class is built before any ordinary member of this class, so library.path() works
    // here because library is static.
    GlobalSearchWithLibrary() : GlobalSearch(library.path()) {}
    // The numbers are the foods' fdc_id values, from which LibraryFoodId::uuidOf makes the uuid of
    // a hit.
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
    // Own foods come first, shortest name first, and then the library's, also by length (12 and 13
    // characters). The library's "Oat milk" is left out because an own food carries the uuid of
    // 302. Recipes follow after both groups.
    EXPECT_EQ(hits(QStringLiteral("oat")),
              (QStringList{QStringLiteral("Food: Oat milk"), QStringLiteral("Food: Oat cookies"),
                           QStringLiteral("Food: Oats, rolled"), QStringLiteral("Food: Oat bran, raw"),
                           QStringLiteral("Recipe: Oat porridge")}));
    const QList<SearchResult> results = await(repo.search(QStringLiteral("rolled"), true));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first().uuid, LibraryFoodId::uuidOf(301));
    // 301 is 12d in hexadecimal. It fills the first group to eight digits and the last to twelve,
    // so the uuid follows from the id alone.
    EXPECT_EQ(results.first().uuid, QStringLiteral("0000012d-0000-4000-8000-00000000012d"));
}

// Every kind of row with matches of equal and different name lengths, deleted rows among the first matches,
// archived foods and exercises, against the plain reading of each kind: the matching live rows of a kind, the
// sorted kinds shortest name first with names of one length in the order they were stored, the others in the order
// they were stored; five of each; library foods from the first twenty matches, less the copied ones.
TEST_F(GlobalSearchWithLibrary, FindsWhatThePlainReadingOfEachKindFinds) {
    const QStringList names{QStringLiteral("oat"),      QStringLiteral("oat bar"), QStringLiteral("milk oat"),
                            QStringLiteral("oat pie"),  QStringLiteral("oat milk"), QStringLiteral("bar"),
                            QStringLiteral("oat mix")};
    // Tells plainReading how to read one table: which columns serve as name and detail, and
    // whether shorter names go first. The order of the array below is the order of the results.
    struct Kind {
        SearchKind kind;
        const char* table;
        const char* name;
        const char* detail;
        bool sorted;
    };
    const Kind kinds[] = {
        {SearchKind::exercise, "exercises", "name", "kind", true},
        {SearchKind::food, "foods", "name", "category", true},
        {SearchKind::recipe, "recipes", "name", "dietary_pattern", true},
        {SearchKind::article, "knowledge_articles", "title", "summary", false},
        {SearchKind::gym, "gyms", "name", "address", false},
        {SearchKind::inventory, "inventory_items", "name", "category", false},
        {SearchKind::client, "clients", "display_name", "email", false},
    };
    QList<Row> rows;
    for (const Kind& k : kinds) {
        const QString table = QLatin1String(k.table);
        // Three rounds over the seven names, each round adding one more "s": row 0 is "oat", row 7
        // "oats" and row 14 "oatss". That gives 21 rows of each kind with many equal lengths.
        for (int i = 0; i < 3 * int(names.size()); ++i) {
            const QString name = names.at(i % names.size()) + QString(i / names.size(), QLatin1Char('s'));
            QVariantMap columns{{QLatin1String(k.name), name}};
            // Rows 1, 5, 9, 13 and 17 are deleted, so a limit applied before the deleted rows are
            // dropped would come up short.
            if (i % 4 == 1) columns.insert(QStringLiteral("deleted_at"), qint64{5});
            if (table == QLatin1String("foods")) columns.insert(QStringLiteral("archived"), qint64{i % 5 == 2});
            // An archived exercise stored before a live one of the same name length.
            if (table == QLatin1String("exercises")) columns.insert(QStringLiteral("archived"), qint64{i % 7 == 3});
            // A copy of the library's "Oat milk".
            if (table == QLatin1String("foods") && i == 4) {
                columns.insert(QStringLiteral("uuid"), LibraryFoodId::uuidOf(302));
            }
            rows.append({table, name, columns});
        }
    }
    add(rows);

    const auto plainReading = [&kinds](Connection& c, const QString& query) {
        const QString match = fullTextQuery(query);
        QList<SearchResult> out;
        const auto read = [&](const Kind& k) {
            const QString table = QLatin1String(k.table);
            // For foods this ends in "ORDER BY length(name), rowid LIMIT 5", for gyms in "ORDER BY
            // rowid LIMIT 5". The rowid settles ties in the order of storing.
            const QString sql =
                QStringLiteral("SELECT uuid, %1 AS name, %2 AS detail FROM %3 WHERE deleted_at IS NULL%4 AND rowid IN "
                               "(SELECT rowid FROM %3_fts WHERE %3_fts MATCH ?) ORDER BY %5 rowid LIMIT 5")
                    .arg(QLatin1String(k.name), QLatin1String(k.detail), table,
                         table == QLatin1String("foods") ? QStringLiteral(" AND archived = 0") : QString(),
                         k.sorted ? QStringLiteral("length(name),") : QString());
            for (const ResultRow& r : c.customSelect(sql, {SqlValue(match)})) {
                out.append({k.kind, r.readText(QStringLiteral("uuid")), r.readText(QStringLiteral("name")),
                            r.readOptionalText(QStringLiteral("detail"))});
            }
        };
        // Exercises and own foods are read ahead of the loop below because the library's foods
        // belong right after them.
        read(kinds[0]);
        read(kinds[1]);
        QStringList seen;
        for (const SearchResult& hit : out) seen << hit.uuid;
        // The inner select takes the first twenty matches by id, and the outer one keeps the five
        // shortest of those. Copies are dropped after that limit, so a copied food uses up a place
        // and is not replaced by a sixth.
        for (const ResultRow& r : c.customSelect(QStringLiteral("SELECT fdc_id, name, category FROM (SELECT * FROM "
                                                                "library.foods WHERE fdc_id IN (SELECT rowid FROM "
                                                                "library.foods_fts WHERE foods_fts MATCH ? ORDER BY "
                                                                "rowid LIMIT 20)) ORDER BY length(name), fdc_id "
                                                                "LIMIT 5"),
                                                 {SqlValue(match)})) {
            const QString uuid = LibraryFoodId::uuidOf(r.readInt(QStringLiteral("fdc_id")));
            if (!seen.contains(uuid)) {
                out.append({SearchKind::food, uuid, r.readText(QStringLiteral("name")),
                            r.readOptionalText(QStringLiteral("category"))});
            }
        }
        for (int i = 2; i < int(std::size(kinds)); ++i) read(kinds[i]);
        return out;
    };

    for (const QString& query : {QStringLiteral("oat"), QStringLiteral("Oat  M"), QStringLiteral("bar"),
                                 QStringLiteral("milk oats"), QStringLiteral("pie"), QStringLiteral("zz")}) {
        // The lambda refers to plainReading, which refers to kinds. Waiting for the result here
        // keeps both alive while the job runs.
        const QList<SearchResult> expected =
            await(temp.db().run([&plainReading, query](Connection& c) { return plainReading(c, query); }));
        const QList<SearchResult> found = await(repo.search(query, true));
        // With details and uuids in the lines, a hit with the right name from the wrong row is
        // noticed too.
        EXPECT_EQ(describe(found, true), describe(expected, true)) << query.toStdString();
        if (query == QStringLiteral("oat")) {
            // The case covers what it is about: more than five live matches of every kind and the copied library food.
            EXPECT_EQ(found.size(), 7 * 5 + 2) << query.toStdString();
        }
    }
}

}  // namespace
}  // namespace tvl
