/*
 * Checks the food search, which merges the user's own foods with those of an attached library into
 * one list: favourites first, then shorter names before longer ones. The fixtures build a small
 * library file, open a temporary database on it and write own foods with plain SQL, so that the
 * repository has to notice changes it did not make itself. A library food can also be copied into
 * the own tables under the same uuid, and the tests follow which of the two is listed. Others
 * cover the limit on the list, rollbacks, a replaced or absent library, and the ranking of
 * recently logged foods.
 */
#include "data/database/tables/common.h"
#include "data/database/tvl_database.h"
#include "data/food_library/library_food_cache.h"
#include "data/food_library/library_food_id.h"
#include "data/repositories/nutrition/nutrition_repository.h"
#include "library_fixture.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tvl {
namespace {

using test::await;
using test::LibraryFixture;
using test::LibraryFood;
using test::TempDatabase;

// The text is folded to lower case without accents and cut into terms at anything that is not a
// letter or digit. Each term is quoted and joined with AND, and the last one gets a star because
// the user may still be typing it. In "Greek yogurt, 2%" the comma and the percent sign vanish and
// 2 becomes the prefix. Quoting also turns a typed OR into an ordinary word. Text without any term
// gives an empty quoted phrase.
TEST(FullTextQuery, QuotesFoldedTermsAndMakesTheLastAPrefix) {
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("Greek yogurt, 2%"), QStringLiteral("\"greek\" AND \"yogurt\" AND \"2\"*")},
        {QStringLiteral("oat"), QStringLiteral("\"oat\"*")},
        // Accented letters fold to their base letter, so they find the unaccented spelling and the other way round.
        {QStringLiteral("crème"), QStringLiteral("\"creme\"*")},
        {QStringLiteral("Crème Brûlée"), QStringLiteral("\"creme\" AND \"brulee\"*")},
        {QStringLiteral("?!"), QStringLiteral("\"\"")},
        {QStringLiteral("  "), QStringLiteral("\"\"")},
        // Full-text syntax in the text is only ever a separator.
        {QStringLiteral("a\" OR b*"), QStringLiteral("\"a\" AND \"or\" AND \"b\"*")},
    };
    for (const auto& [text, query] : cases) EXPECT_EQ(fullTextQuery(text), query) << text.toStdString();
}

// Tests fill this by position and leave out the tail, so the order of the fields matters: the
// three flags are archived, deleted, favourite. Without kcal the food gets no energy row at all,
// which is not the same as an energy of 0.
struct OwnFood {
    QString uuid = {};
    QString name = {};
    std::optional<double> kcal = {};
    bool archived = false;
    bool deleted = false;
    bool favourite = false;
};

class FoodSearch : public ::testing::Test {
protected:
    // The library foods are a parameter so that derived fixtures can run the same helpers over a
    // larger library. The default foods share words with the own foods of the tests, so that both
    // sources answer one search.
    explicit FoodSearch(QList<LibraryFood> libraryFoods =
                            {
                                {201, QStringLiteral("Creme brulee, custard"), 240, 4, 26, 13},
                                {202, QStringLiteral("Oats"), 389, 17, 66, 7},
                                {203, QStringLiteral("Oat bran, raw"), 246, 17, 66, 7},
                            })
        : library(libraryFoods), temp(library.path()), repo(temp.database()) {}

    // Writes the rows directly instead of through the repository. search_text has to hold the
    // normalised name, because raw SQL skips whatever would otherwise fill it, and "Crème Brûlée"
    // must be found by "creme". A deleted food keeps its row and gets a deleted_at time, while a
    // live one has null there.
    void add(const QList<OwnFood>& foods) {
        await(temp.db().run([foods](Connection& c) {
            for (const OwnFood& f : foods) {
                c.customStatement(QStringLiteral("INSERT INTO foods (uuid, created_at, updated_at, name, search_text, "
                                                 "archived, deleted_at) VALUES (?, 1, 1, ?, ?, ?, ?)"),
                                  {SqlValue(f.uuid), SqlValue(f.name), SqlValue(normaliseForSearch(f.name)),
                                   SqlValue(qint64{f.archived ? 1 : 0}), f.deleted ? SqlValue(qint64{9}) : SqlValue()});
                if (f.kcal) {
                    c.customStatement(QStringLiteral("INSERT INTO food_nutrients (uuid, created_at, updated_at, "
                                                     "food_uuid, nutrient_key, amount) VALUES (?, 1, 1, ?, "
                                                     "'energy_kcal', ?)"),
                                      {SqlValue(newUuid()), SqlValue(f.uuid), SqlValue(*f.kcal)});
                }
                if (f.favourite) {
                    c.customStatement(QStringLiteral("INSERT INTO food_favourites (uuid, created_at, updated_at, "
                                                     "food_uuid) VALUES (?, 1, 1, ?)"),
                                      {SqlValue(newUuid()), SqlValue(f.uuid)});
                }
            }
        }));
    }

    // Keeps the order of the search result, so comparing the returned list checks the ranking as
    // well as the matches.
    QStringList names(const QString& text) {
        QStringList out;
        for (const FoodSummary& s : await(repo.search(text))) out << s.name;
        return out;
    }

    // The order of these members matters: the database opens the library's file and the repository
    // uses the database. They are built in this order and destroyed in reverse, so neither
    // outlives what it depends on.
    LibraryFixture library;
    TempDatabase temp;
    NutritionRepository repo;
};

TEST_F(FoodSearch, AccentsAndCaseDoNotMatter) {
    add({{newUuid(), QStringLiteral("Crème Brûlée"), 300}});
    // The last spelling stops in the middle of a word and matches as a prefix. The own food leads
    // each time because its name has 12 characters and the library's has 21.
    for (const QString& text :
         {QStringLiteral("creme brulee"), QStringLiteral("Crème Brûlée"), QStringLiteral("CRÈME BRÛ")}) {
        EXPECT_EQ(names(text), (QStringList{QStringLiteral("Crème Brûlée"), QStringLiteral("Creme brulee, custard")}))
            << text.toStdString();
    }
}

TEST_F(FoodSearch, OwnAndLibraryFoodsMeetInOneOrderWithFavouritesFirst) {
    const QString porridge = newUuid();
    add({{porridge, QStringLiteral("Oat porridge with honey and a long name"), 90, false, false, true},
         {newUuid(), QStringLiteral("Oat milk"), 45},
         {newUuid(), QStringLiteral("Oat cookie (archived)"), 450, true},
         {newUuid(), QStringLiteral("Oat cake (deleted)"), 400, false, true}});
    const QList<FoodSummary> found = await(repo.search(QStringLiteral("  oat ")));
    QStringList shown;
    for (const FoodSummary& s : found) shown << s.name;
    // The favourite leads in spite of its long name. The rest go by length across both sources:
    // "Oats" has 4 characters, "Oat milk" 8 and "Oat bran, raw" 13. The archived and the deleted
    // food are left out.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Oat porridge with honey and a long name"), QStringLiteral("Oats"),
                                  QStringLiteral("Oat milk"), QStringLiteral("Oat bran, raw")}));
    EXPECT_EQ(found.at(0).uuid, porridge);
    EXPECT_EQ(found.at(0).energyKcal, 90.0);
    // The own food was written with an energy row and nothing else, so its protein is unknown and
    // must not be shown as 0.
    EXPECT_EQ(found.at(0).proteinG, std::nullopt);
    EXPECT_EQ(found.at(1).uuid, LibraryFoodId::uuidOf(202));
    EXPECT_EQ(found.at(1).verification, VerificationLevel::analysed);
    EXPECT_EQ(found.at(1).carbG, 66.0);
}

TEST_F(FoodSearch, ABlankTextListsOnlyTheLiveFavourites) {
    EXPECT_TRUE(names(QStringLiteral("   ")).isEmpty());
    add({{newUuid(), QStringLiteral("Rye bread"), 250, false, false, true},
         {newUuid(), QStringLiteral("Oats, archived favourite"), 380, true, false, true},
         {newUuid(), QStringLiteral("Oats, not a favourite"), 380}});
    EXPECT_EQ(names(QString()), QStringList{QStringLiteral("Rye bread")});
    // This text is not blank but has no searchable term either, so it finds nothing, and the
    // favourite that exists by now is not listed in its place.
    EXPECT_TRUE(names(QStringLiteral("?!")).isEmpty());
}

TEST_F(FoodSearch, ALibraryFoodIsListedOnceAsItsCopyUntilTheCopyIsGone) {
    const QString creme = LibraryFoodId::uuidOf(201);
    await(LibraryFoodCache(temp.database()).ensureLocalOne(creme));
    // The copy gets another energy than the library's 240, so the figure in the result tells which
    // of the two was listed.
    await(temp.db().run([creme](Connection& c) {
        c.customStatement(QStringLiteral("UPDATE food_nutrients SET amount = 400 WHERE food_uuid = ? AND "
                                         "nutrient_key = 'energy_kcal'"),
                          {SqlValue(creme)});
    }));
    QList<FoodSummary> found = await(repo.search(QStringLiteral("custard")));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().uuid, creme);
    EXPECT_EQ(found.first().energyKcal, 400.0);

    // Archiving hides the copy, and the library food must then appear again under the same uuid
    // instead of vanishing with it.
    await(temp.db().run([creme](Connection& c) {
        c.customStatement(QStringLiteral("UPDATE foods SET archived = 1 WHERE uuid = ?"), {SqlValue(creme)});
    }));
    found = await(repo.search(QStringLiteral("custard")));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().uuid, creme);
    EXPECT_EQ(found.first().energyKcal, 240.0);  // the library's figure again
}

TEST_F(FoodSearch, RecentFoodsRankByUseThenByLastLogging) {
    const QString profile = newUuid();
    const QString often = newUuid();
    const QString lately = newUuid();
    const QString earlier = newUuid();
    add({{often, QStringLiteral("Often"), 10},
         {lately, QStringLiteral("Lately"), 20},
         {earlier, QStringLiteral("Earlier"), 30}});
    await(temp.db().run([=](Connection& c) {
        const QString log = newUuid();
        c.customStatement(QStringLiteral("INSERT INTO food_logs (uuid, created_at, updated_at, profile_uuid, for_date) "
                                         "VALUES (?, 1, 1, ?, 0)"),
                          {SqlValue(log), SqlValue(profile)});
        // "Often" has five uses, all of them the oldest, so it leads by count alone. "Lately" and
        // "Earlier" have three each, and the last logging decides between them: 30 against 12.
        const QList<std::pair<QString, qint64>> items{{often, 1},   {often, 2},    {often, 3},    {often, 4},
                                                      {often, 5},   {earlier, 10}, {earlier, 11}, {earlier, 12},
                                                      {lately, 20}, {lately, 21},  {lately, 30}};
        for (const auto& [food, at] : items) {
            c.customStatement(QStringLiteral("INSERT INTO food_log_items (uuid, created_at, updated_at, food_log_uuid, "
                                             "food_uuid, quantity, grams_resolved, logged_at) "
                                             "VALUES (?, 1, 1, ?, ?, 1, 100, ?)"),
                              {SqlValue(newUuid()), SqlValue(log), SqlValue(food), SqlValue(at)});
        }
    }));
    QStringList shown;
    for (const FoodSummary& s : await(repo.recentFoods(profile))) shown << s.name;
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Often"), QStringLiteral("Lately"), QStringLiteral("Earlier")}));
    // Another profile has logged nothing, so the foods used by the first one must not show up for
    // it.
    EXPECT_TRUE(await(repo.recentFoods(newUuid())).isEmpty());
}

// Search keeps the user's favourites and own foods between searches and the library's foods while the library
// stays attached; what it lists must still follow every write, even one that notifies nobody.
TEST_F(FoodSearch, FollowsEveryWriteToOwnFoodsAndFavourites) {
    const QString milk = newUuid();
    const QString cake = newUuid();
    add({{milk, QStringLiteral("Oat milk"), 45}});
    // Runs a bare statement on the connection, so no repository method is involved that could tell
    // the search about the change.
    const auto write = [this](const QString& sql, const QList<SqlValue>& args) {
        await(temp.db().run([sql, args](Connection& c) { c.customStatement(sql, args); }));
    };
    // One change, the text searched for afterwards and the list expected. The steps build on each
    // other: each starts from the database the previous one left, so they cannot be reordered or
    // removed singly without changing the later lists.
    struct Step {
        const char* what;
        std::function<void()> change;
        QString text;
        QStringList shown;  // name and energy
    };
    const QList<Step> steps{
        {"before any change", [] {}, QStringLiteral("oat"),
         {QStringLiteral("Oats 389"), QStringLiteral("Oat milk 45"), QStringLiteral("Oat bran, raw 246")}},
        {"a new own food", [&] { add({{cake, QStringLiteral("Oat cake"), 400}}); }, QStringLiteral("oat"),
         {QStringLiteral("Oats 389"), QStringLiteral("Oat cake 400"), QStringLiteral("Oat milk 45"),
          QStringLiteral("Oat bran, raw 246")}},
        {"a changed figure",
         [&] {
             // The milk has a single nutrient row, its energy, so the statement needs no nutrient
             // key.
             write(QStringLiteral("UPDATE food_nutrients SET amount = 50 WHERE food_uuid = ?"), {SqlValue(milk)});
         },
         QStringLiteral("oat"),
         {QStringLiteral("Oats 389"), QStringLiteral("Oat cake 400"), QStringLiteral("Oat milk 50"),
          QStringLiteral("Oat bran, raw 246")}},
        {"a new favourite",
         [&] {
             write(QStringLiteral("INSERT INTO food_favourites (uuid, created_at, updated_at, food_uuid) "
                                  "VALUES (?, 1, 1, ?)"),
                   {SqlValue(newUuid()), SqlValue(milk)});
         },
         QStringLiteral("oat"),
         {QStringLiteral("Oat milk 50"), QStringLiteral("Oats 389"), QStringLiteral("Oat cake 400"),
          QStringLiteral("Oat bran, raw 246")}},
        {"the favourites for a blank text", [] {}, QString(), {QStringLiteral("Oat milk 50")}},
        {"a favourite taken back",
         [&] { write(QStringLiteral("UPDATE food_favourites SET deleted_at = 5"), {}); }, QString(), {}},
        {"an archived own food",
         [&] { write(QStringLiteral("UPDATE foods SET archived = 1 WHERE uuid = ?"), {SqlValue(cake)}); },
         QStringLiteral("oat"),
         {QStringLiteral("Oats 389"), QStringLiteral("Oat milk 50"), QStringLiteral("Oat bran, raw 246")}},
        {"a renamed own food",
         [&] {
             // The name and the search text change together, as they are written together in
             // add(). The food is still live but no longer matches "oat", so it must leave the
             // list.
             write(QStringLiteral("UPDATE foods SET name = 'Rye milk', search_text = 'rye milk' WHERE uuid = ?"),
                   {SqlValue(milk)});
         },
         QStringLiteral("oat"), {QStringLiteral("Oats 389"), QStringLiteral("Oat bran, raw 246")}},
    };
    for (const Step& step : steps) {
        step.change();
        // Twice: the second search is answered from what the first one kept.
        for (int round = 0; round < 2; ++round) {
            QStringList shown;
            for (const FoodSummary& s : await(repo.search(step.text))) {
                // A food without an energy figure would read as -1, which no expected line
                // contains, so a lost figure shows up as a difference.
                shown << s.name + QLatin1Char(' ') + QString::number(s.energyKcal.value_or(-1));
            }
            EXPECT_EQ(shown, step.shown) << step.what << ", search " << round + 1;
        }
    }
}

// What a search keeps for later must not include rows that were never committed. The search inside
// the transaction sees the new food and could keep it, and the search after the rollback must have
// forgotten it.
TEST_F(FoodSearch, AFoodWrittenInATransactionThatRollsBackIsNotListedAfterwards) {
    EXPECT_EQ(names(QStringLiteral("oat")), (QStringList{QStringLiteral("Oats"), QStringLiteral("Oat bran, raw")}));
    const TvlDatabase* db = &temp.db();
    QStringList inside;
    EXPECT_THROW(await(temp.db().run([db, &inside](Connection& c) {
                     c.transaction([&] {
                         c.customStatement(QStringLiteral("INSERT INTO foods (uuid, created_at, updated_at, name, "
                                                          "search_text) VALUES (?, 1, 1, 'Oat groats', 'oat groats')"),
                                           {SqlValue(newUuid())});
                         // The search runs on the connection that holds the open transaction,
                         // which is where the uncommitted row is visible.
                         for (const FoodSummary& s : NutritionRepository::searchOn(c, *db, QStringLiteral("oat"))) {
                             inside << s.name;
                         }
                         // The exception makes the transaction roll back and then travels through
                         // run and await to EXPECT_THROW, so its type has to match the one
                         // expected there.
                         throw StateError(QStringLiteral("undone"));
                     });
                 })),
                 StateError);
    // The uncommitted food takes its normal place by length: 4, 10 and 13 characters.
    EXPECT_EQ(inside, (QStringList{QStringLiteral("Oats"), QStringLiteral("Oat groats"), QStringLiteral("Oat bran, raw")}));
    EXPECT_EQ(names(QStringLiteral("oat")), (QStringList{QStringLiteral("Oats"), QStringLiteral("Oat bran, raw")}));
}

TEST_F(FoodSearch, ALibraryAttachedAfreshIsReadAfresh) {
    EXPECT_EQ(names(QStringLiteral("oat")), (QStringList{QStringLiteral("Oats"), QStringLiteral("Oat bran, raw")}));
    // The same numbers with other names and figures, as a newer pack would have them.
    const LibraryFixture newer({{202, QStringLiteral("Oats, rolled"), 379, 13, 68, 6},
                                {203, QStringLiteral("Oat bran, cooked"), 40, 3, 11, 1}});
    temp.reopen(newer.path());
    // The fixture's repository was made from the database before the reopen, so a new one is made
    // from the present one.
    NutritionRepository reopened(temp.database());
    const QList<FoodSummary> found = await(reopened.search(QStringLiteral("oat")));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.at(0).name, QStringLiteral("Oats, rolled"));
    EXPECT_EQ(found.at(0).energyKcal, 379.0);
    EXPECT_EQ(found.at(1).name, QStringLiteral("Oat bran, cooked"));
    EXPECT_EQ(found.at(1).fatG, 1.0);

    // Without a library and without own foods nothing can match, so a result here would come from
    // what was kept of the former library.
    temp.reopen(std::nullopt);
    EXPECT_TRUE(await(NutritionRepository(temp.database()).search(QStringLiteral("oat"))).isEmpty());
}

// The numbers run from 1000 upwards, so 1000 and 1001 are the first two foods. The test on the
// size of the library relies on both being present.
QList<LibraryFood> manyFoods(int count, const QString& stem) {
    QList<LibraryFood> out;
    for (int i = 0; i < count; ++i) out.append({1000 + i, stem + QString::number(i), 50, 1, 12, 0});
    return out;
}

// A library of 1000 foods that all match "apple", far more than a search lists.
class CrowdedSearch : public FoodSearch {
protected:
    CrowdedSearch() : FoodSearch(manyFoods(1000, QStringLiteral("Apple variety "))) {}
};

TEST_F(CrowdedSearch, KeepsTheFiftyBestAndCountsEachFoodOnce) {
    QList<OwnFood> own;
    for (int i = 0; i < 60; ++i) own.append({newUuid(), QStringLiteral("Apple ") + QString::number(i), 52});
    add(own);
    const QList<FoodSummary> found = await(repo.search(QStringLiteral("apple")));
    ASSERT_EQ(found.size(), 50);
    // The own foods' shorter names win; the own statement itself returned only its own best 50.
    EXPECT_EQ(found.first().name, QStringLiteral("Apple 0"));
    // An own food's uuid does not translate back to a library number, so this proves that no
    // library food is among the fifty. The longest own name has 8 characters and the shortest
    // library name 15.
    for (const FoodSummary& s : found) EXPECT_EQ(LibraryFoodId::fdcIdOf(s.uuid), std::nullopt);

    // 60 own foods and 1000 library foods, one of them copied (the copy counts once) and one copy deleted (the
    // deleted copy is not subtracted, and the library food still counts).
    await(LibraryFoodCache(temp.database()).ensureLocal({LibraryFoodId::uuidOf(1000), LibraryFoodId::uuidOf(1001)}));
    await(temp.db().run([](Connection& c) {
        c.customStatement(QStringLiteral("UPDATE foods SET deleted_at = 3 WHERE uuid = ?"),
                          {SqlValue(LibraryFoodId::uuidOf(1001))});
    }));
    // The own side holds 60 foods and one live copy, 61 in all. The library adds its 1000 foods
    // less the one that has a live copy, 999, which makes 1060.
    EXPECT_EQ(await(repo.librarySize()), 1060);
}

// The full-text table yields matches by row number; here the low numbers hold the long names, so the first 50 it
// yields are the 50 that the list would show last.
QList<LibraryFood> longNamesFirst() {
    QList<LibraryFood> out;
    for (int i = 0; i < 80; ++i) {
        out.append({1 + i, QStringLiteral("Pear, canned in heavy syrup, solids and liquids, variety %1").arg(i), 70, 0,
                    18, 0});
    }
    // Short names at high numbers, of mixed lengths and cases, and a food that does not match at all.
    for (int i = 0; i < 70; ++i) {
        // Odd numbers give "Red" and even ones "green", 35 of each. The Red names have 10 or 11
        // characters and the green ones 12 or 13, so the fifty shortest are all the Red ones and
        // 15 green ones, the last being "green pear 28".
        const QString colour = i % 2 ? QStringLiteral("Red") : QStringLiteral("green");
        out.append({5000 + i, QStringLiteral("%1 pear %2").arg(colour).arg(i), 57, 0, 15, 0});
    }
    out.append({9000, QStringLiteral("Plum"), 46, 1, 11, 0});
    return out;
}

// Here the row order of the library is the opposite of the display order, so cutting off the
// matches before sorting them would give a visibly wrong list.
class SearchOverAllMatches : public FoodSearch {
protected:
    SearchOverAllMatches() : FoodSearch(longNamesFirst()) {}
};

TEST_F(SearchOverAllMatches, ListsTheFirstFiftyOfAllMatchesInDisplayOrder) {
    QStringList all;
    for (const LibraryFood& f : longNamesFirst()) {
        if (f.name.contains(QStringLiteral("pear"), Qt::CaseInsensitive)) all << f.name;
    }
    // The expected order is worked out here independently of the search: by length, then by name
    // without regard to case.
    std::sort(all.begin(), all.end(), [](const QString& a, const QString& b) {
        if (a.size() != b.size()) return a.size() < b.size();
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    const QStringList firstFifty = all.mid(0, NutritionRepository::searchLimit);
    EXPECT_EQ(names(QStringLiteral("pear")), firstFifty);
    // An own food joins the same order, and the list still holds 50.
    add({{newUuid(), QStringLiteral("Pear"), 57}});
    // "pea" is a prefix of "pear", so it matches the same foods. The own food "Pear" has the
    // shortest name and goes first, which pushes the last of the former fifty off the list.
    const QStringList withOwn = names(QStringLiteral("pea"));
    ASSERT_EQ(withOwn.size(), NutritionRepository::searchLimit);
    EXPECT_EQ(withOwn.first(), QStringLiteral("Pear"));
    EXPECT_EQ(withOwn.mid(1), firstFifty.mid(0, NutritionRepository::searchLimit - 1));
}

// No library is attached here, so both calls have to manage with the own tables alone.
TEST(FoodSearchWithoutLibrary, FindsOwnFoodsAndCountsThem) {
    TempDatabase temp;
    NutritionRepository repo(temp.database());
    await(temp.db().run([](Connection& c) {
        c.customStatement(
            QStringLiteral("INSERT INTO foods (uuid, created_at, updated_at, name, search_text, archived) "
                           "VALUES (?, 1, 1, 'Oat milk', 'oat milk', 1)"),
            {SqlValue(newUuid())});
    }));
    EXPECT_TRUE(await(repo.search(QStringLiteral("oat"))).isEmpty());  // archived
    EXPECT_EQ(await(repo.librarySize()), 1);                           // archived foods count
}

}  // namespace
}  // namespace tvl
