/*
 * Runs the knowledge loader on temporary databases and checks what it writes, when it skips, what
 * it refuses and what survives an upgrade. A typical test takes the JSON from library(), changes a
 * few nodes, feeds it in through an in-memory reader and then looks at the tables. Installing has
 * two phases, checks and then writes, and a failure in either must leave the database as it was.
 * The installed version is kept in the database and decides whether the next run does anything.
 * The last two tests go through ContentInstaller and through the library file on disk.
 */
#include "data/seed/knowledge_seed_loader.h"

#include "data/seed/content_installer.h"
#include "platform/clock/clock.h"
#include "profile_tables.g.h"
#include "support/temp_database.h"
#include "support/test_folders.h"
#include "system_tables.g.h"

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::TempDatabase;
using KnowledgeJson = nlohmann::ordered_json;

// Two categories, three articles and three sources (one a maintainer's note), with a repeated tag, a strength
// name that is no member, and an article without sources.
KnowledgeJson library() {
    // ordered_json keeps members in the order written here, so libraryVersion is still the first
    // one after dump(). The test with the cut-off file relies on that.
    return KnowledgeJson::parse(R"json({
  "libraryVersion": "1.0",
  "attribution": {"content": "Written for Tarvolin"},
  "categories": [
    {"key": "training", "name": "Training", "description": "Lifting and conditioning", "iconKey": "dumbbell",
     "sortOrder": 2},
    {"key": "nutrition", "name": "Nutrition"}
  ],
  "sources": {
    "$comment": "not a source",
    "morton_2018": {"title": "Protein and resistance training", "authors": "Morton RW, Phillips SM", "year": 2018.0,
                    "journal": "British Journal of Sports Medicine", "doi": "10.1136/bjsports-2017-097608",
                    "pmid": "28698222"},
    "schoenfeld_2017": {"title": "Volume and hypertrophy", "authors": "Schoenfeld BJ", "year": 2017,
                        "doi": "10.1080/02640414.2016.1210197"}
  },
  "articles": [
    {"key": "protein_basics", "category": "nutrition", "title": "Protein basics", "summary": "How much protein",
     "practical": "Spread it over meals", "body": "## Why\nBody words only", "strength": "established",
     "sources": ["schoenfeld_2017", "morton_2018"], "tags": ["protein", "muscle", "protein"]},
    {"key": "volume", "category": "training", "title": "Training volume", "summary": "Sets per week",
     "body": "Text", "strength": "moderate", "sources": ["schoenfeld_2017"]},
    {"key": "warm_up", "category": "training", "title": "Warming up", "summary": "Before lifting",
     "body": "Text", "strength": "somethingElse"}
  ]
})json");
}

// The text is produced once and captured by value, so the reader does not depend on the json
// argument staying alive. It gives the same bytes for any path.
ExerciseSeedLoader::AssetReader fixedKnowledge(const KnowledgeJson& json) {
    const QByteArray bytes = QByteArray::fromStdString(json.dump());
    return [bytes](const QString&, qint64) { return bytes; };
}

// Builds a new loader on each call, so nothing kept in a loader object can carry over; a skipped
// install has to come from what the database holds.
KnowledgeInstallResult installKnowledge(TvlDatabase& db, const KnowledgeJson& json) {
    return await(KnowledgeSeedLoader(db, fixedKnowledge(json)).installIfNeeded());
}

// Reads a single value as an integer, which suits the COUNT(*) queries passed in.
qint64 countRows(TvlDatabase& db, const QString& sql) {
    return await(db.run([sql](Connection& c) { return c.selectValue(sql).toInteger(); }));
}

// Returns the first value of each row as text, so a query that needs several columns joins them
// with ||. Without ORDER BY in the query, the order is whatever the database gives.
QStringList column(TvlDatabase& db, const QString& sql) {
    return await(db.run([sql](Connection& c) {
        QStringList out;
        for (const ResultRow& row : c.customSelect(sql)) out.append(row.values().first().toText());
        return out;
    }));
}

// The caller supplies the prefix as well, such as "karticle:", "source:" or "pack:", which keeps
// an article and a source with equal keys apart.
QString knowledgeUuidOf(const char* key) { return ExerciseSeedLoader::deterministicUuid(QString::fromLatin1(key)); }

TEST(KnowledgeSeedLoader, InstallsEveryRowOfTheLibrary) {
    auto clock = std::make_shared<ManualClock>();
    TempDatabase temp(clock);
    TvlDatabase& db = temp.db();
    // The test does not move the clock, so a time stamped during the install must equal this value
    // exactly.
    const qint64 now = clock->nowMs();

    const KnowledgeInstallResult r = installKnowledge(db, library());
    EXPECT_TRUE(r.installed);
    EXPECT_EQ(r.libraryVersion, QStringLiteral("1.0"));
    EXPECT_EQ(r.categoryCount, 2);
    EXPECT_EQ(r.articleCount, 3);
    // Two from protein_basics, one from volume and none from warm_up.
    EXPECT_EQ(r.citationCount, 3);
    // The library has three entries under "sources", but "$comment" is a note and must not become
    // a row.
    EXPECT_EQ(r.sourceCount, 2);
    EXPECT_FALSE(r.skipReason);
    // The elapsed time differs from run to run, so the expected text takes it from the result
    // itself.
    EXPECT_EQ(r.toString(), QStringLiteral("Installed knowledge library 1.0: 3 articles across 2 categories, 3 "
                                           "citations from 2 papers in %1 ms")
                                .arg(r.elapsedMs));

    const auto articles = await(db.run([&db](Connection& c) {
        const KnowledgeArticlesTable& t = db.knowledgeArticles();
        // The sort order follows the article's position in the library, so indexes 0 to 2 below
        // match the order in library().
        return c.select(t).orderBy({t.sortOrder.asc()}).get();
    }));
    ASSERT_EQ(articles.size(), 3);
    const KnowledgeArticle& protein = articles[0];
    EXPECT_EQ(protein.uuid, knowledgeUuidOf("karticle:protein_basics"));
    EXPECT_EQ(protein.sourceId, QStringLiteral("protein_basics"));
    EXPECT_EQ(protein.sourceRelease, QStringLiteral("tvl_knowledge_library:1.0"));
    EXPECT_EQ(protein.provenance, Provenance::builtin);
    // The second "protein" is dropped, and the remaining tags keep their order.
    EXPECT_EQ(protein.tags, (QStringList{"protein", "muscle"}));
    // Title, summary and tags in lower case, joined by spaces. The practical advice and the body
    // stay out, and the repeated tag appears once.
    EXPECT_EQ(protein.searchText, QStringLiteral("protein basics how much protein protein muscle"));
    EXPECT_EQ(protein.practicalApplication, QStringLiteral("Spread it over meals"));
    EXPECT_EQ(protein.evidenceStrength, EvidenceStrengthValue::established);
    EXPECT_EQ(protein.reviewedAt, now);
    EXPECT_FALSE(protein.isFavourite);
    EXPECT_EQ(articles[1].evidenceStrength, EvidenceStrengthValue::moderate);
    EXPECT_EQ(articles[2].evidenceStrength, EvidenceStrengthValue::preliminary);  // no member of that name
    EXPECT_EQ(articles[2].sortOrder, 2);
    EXPECT_FALSE(articles[2].practicalApplication);

    const auto categories = await(db.run([&db](Connection& c) { return c.select(db.knowledgeCategories()).get(); }));
    ASSERT_EQ(categories.size(), 2);
    for (const KnowledgeCategory& k : categories) {
        EXPECT_EQ(k.uuid, ExerciseSeedLoader::deterministicUuid(QStringLiteral("kcat:") + k.key));
        // The nutrition entry has no sortOrder and gets 0, not its position in the list.
        EXPECT_EQ(k.sortOrder, k.key == QLatin1String("training") ? 2 : 0);
        EXPECT_FALSE(k.sourceId);
    }

    const auto sources = await(db.run([&db](Connection& c) {
        const EvidenceSourcesTable& t = db.evidenceSources();
        return c.select(t).orderBy({t.key.asc()}).get();
    }));
    ASSERT_EQ(sources.size(), 2);
    EXPECT_EQ(sources[0].uuid, knowledgeUuidOf("source:morton_2018"));
    EXPECT_EQ(sources[0].url, QStringLiteral("https://pubmed.ncbi.nlm.nih.gov/28698222/"));
    // The library writes this year as 2018.0: a whole number in floating form is accepted, while a
    // sort order of 1.5 makes an install fail in a later test.
    EXPECT_EQ(sources[0].year, 2018);
    // Built from title, authors and journal in lower case; the comma between the two authors is
    // gone.
    EXPECT_EQ(sources[0].searchText,
              QStringLiteral("protein and resistance training morton rw phillips sm british journal of sports medicine"));
    EXPECT_TRUE(sources[0].verified);
    // Does not follow the citing article: only an article in the nutrition category cites this
    // source.
    EXPECT_EQ(sources[0].category, QStringLiteral("training"));
    EXPECT_FALSE(sources[1].url);  // a DOI alone gives no PubMed address
    // This source has no "journal", so the column stays null instead of holding an empty text.
    EXPECT_FALSE(sources[1].publication);

    // Citations in the order of the article's list.
    EXPECT_EQ(column(db, QStringLiteral("SELECT source_key FROM citations WHERE subject_uuid = '%1' ORDER BY sort_order")
                             .arg(knowledgeUuidOf("karticle:protein_basics"))),
              (QStringList{"schoenfeld_2017", "morton_2018"}));

    const auto pack = await(db.run([&db](Connection& c) { return c.select(db.dataPacks()).getSingleOrNull(); }));
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->uuid, knowledgeUuidOf("pack:knowledge_library"));
    EXPECT_EQ(pack->packKey, QStringLiteral("knowledge_library"));
    EXPECT_EQ(pack->name, QStringLiteral("Knowledge Centre"));
    EXPECT_EQ(pack->packKind, QStringLiteral("knowledge"));
    EXPECT_EQ(pack->licence, QStringLiteral("Proprietary to Tarvolin"));
    // Taken from attribution.content in the library.
    EXPECT_EQ(pack->attribution, QStringLiteral("Written for Tarvolin"));
    EXPECT_EQ(pack->recordCount, 3);
    EXPECT_TRUE(pack->installed);
    // Expecting a list of one also proves that the install writes a single audit row. The columns
    // are joined because column() reads only the first value of a row.
    EXPECT_EQ(column(db, QStringLiteral("SELECT summary || '|' || event_kind || '|' || entity_table FROM audit_events")),
              QStringList{"Installed knowledge library 1.0 (3 articles, 0 user articles preserved)|dataPackChange|"
                          "knowledge_articles"});
}

TEST(KnowledgeSeedLoader, RunsOncePerLibraryVersion) {
    TempDatabase temp;
    TvlDatabase& db = temp.db();
    // A library without a version counts as version "0", so installing it again is skipped like
    // any other repeat.
    KnowledgeJson unversioned = library();
    unversioned.erase("libraryVersion");
    ASSERT_TRUE(installKnowledge(db, unversioned).installed);

    const KnowledgeInstallResult skipped = installKnowledge(db, unversioned);
    EXPECT_FALSE(skipped.installed);
    EXPECT_EQ(skipped.libraryVersion, QStringLiteral("0"));
    // A skipped run still reports how many articles are installed, while the other counts stay at
    // zero.
    EXPECT_EQ(skipped.articleCount, 3);
    EXPECT_EQ(skipped.categoryCount + skipped.citationCount + skipped.sourceCount, 0);
    EXPECT_EQ(skipped.toString(), QStringLiteral("Knowledge library not installed: version 0 already installed"));
    // The skipped run must leave no audit row; the one found belongs to the first install.
    EXPECT_EQ(countRows(db, QStringLiteral("SELECT COUNT(*) FROM audit_events")), 1);

    // A pack row of the same version that is not marked installed, or another version, installs again.
    await(db.run([](Connection& c) { c.customStatement(QStringLiteral("UPDATE data_packs SET installed = 0")); }));
    EXPECT_TRUE(installKnowledge(db, unversioned).installed);
    EXPECT_TRUE(installKnowledge(db, library()).installed);
    EXPECT_FALSE(installKnowledge(db, library()).installed);
    // Three installs have run by now, so counts still at 3 show that a new install replaces the
    // built-in rows instead of adding to them.
    EXPECT_EQ(countRows(db, QStringLiteral("SELECT COUNT(*) FROM knowledge_articles")), 3);
    EXPECT_EQ(countRows(db, QStringLiteral("SELECT COUNT(*) FROM citations")), 3);
}

// The version is read from the start of the text and compared with the installed one before the
// rest is parsed, which keeps an ordinary start cheap.
TEST(KnowledgeSeedLoader, AStartWithTheLeadingVersionInstalledReadsNoFurther) {
    TempDatabase temp;
    TvlDatabase& db = temp.db();
    ASSERT_TRUE(installKnowledge(db, library()).installed);
    const QByteArray whole = QByteArray::fromStdString(library().dump());
    // Keeps everything up to the first comma, which follows the version, and then opens an array
    // that never closes. Parsing the whole text would fail, so a clean skip proves that reading
    // stopped at the version.
    const QByteArray cut = whole.left(whole.indexOf(',') + 1) + "\"categories\": [";
    const auto installBytes = [&](const QByteArray& bytes) {
        return await(KnowledgeSeedLoader(db, [bytes](const QString&, qint64) { return bytes; }).installIfNeeded());
    };

    const KnowledgeInstallResult skipped = installBytes(cut);
    EXPECT_FALSE(skipped.installed);
    EXPECT_EQ(skipped.skipReason, QStringLiteral("version 1.0 already installed"));
    // The cut text holds no articles, so this number can only come from the database.
    EXPECT_EQ(skipped.articleCount, 3);
    // Another version is read whole, and a cut-off file fails without touching what is installed.
    EXPECT_THROW(installBytes(QByteArray(cut).replace("\"1.0\"", "\"1.1\"")), SeedFormatError);
    EXPECT_EQ(countRows(db, QStringLiteral("SELECT COUNT(*) FROM knowledge_articles")), 3);
}

// Each case breaks one rule in a fresh copy of the library and expects the exact message. The six
// tables must be empty afterwards, so the checks have to finish before the first write.
TEST(KnowledgeSeedLoader, RefusesALibraryThatBreaksItsRulesBeforeWritingAnything) {
    struct Case {
        const char* name;
        std::function<void(KnowledgeJson&)> damage;
        QString message;
    };
    // Cases that damage an article use index 1, which is "volume", the key named in their
    // messages.
    const Case cases[] = {
        {"a source nobody can look up",
         [](KnowledgeJson& j) { j["sources"]["lonely_2020"] = {{"title", "T"}, {"authors", "A"}, {"year", 2020}}; },
         QStringLiteral("source \"lonely_2020\" has neither a PMID nor a DOI, so a reader cannot find it — a citation "
                        "nobody can check is decoration")},
        {"a duplicate article", [](KnowledgeJson& j) { j["articles"].push_back(j["articles"][1]); },
         QStringLiteral("duplicate article key \"volume\"")},
        {"an unknown category", [](KnowledgeJson& j) { j["articles"][1]["category"] = "sleep"; },
         QStringLiteral("article \"volume\" is in unknown category \"sleep\"")},
        {"no category", [](KnowledgeJson& j) { j["articles"][1].erase("category"); },
         QStringLiteral("article \"volume\" is in unknown category \"null\"")},
        {"an unknown source", [](KnowledgeJson& j) { j["articles"][1]["sources"] = {"nobody_1999"}; },
         QStringLiteral("article \"volume\" cites unknown source \"nobody_1999\"")},
        {"a maintainer's note cited", [](KnowledgeJson& j) { j["articles"][1]["sources"] = {"$comment"}; },
         QStringLiteral("article \"volume\" cites unknown source \"$comment\"")},
        {"moderate without sources", [](KnowledgeJson& j) { j["articles"][1]["sources"] = KnowledgeJson::array(); },
         QStringLiteral("article \"volume\" claims moderate evidence but cites no source")},
        {"preliminary with sources missing", [](KnowledgeJson& j) {
             // Both changes are needed: with its sources left in place, a preliminary article
             // would pass.
             j["articles"][1].erase("sources");
             j["articles"][1]["strength"] = "preliminary";
         },
         QStringLiteral("article \"volume\" claims preliminary evidence but cites no source")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDatabase temp;
        KnowledgeJson damaged = library();
        c.damage(damaged);
        try {
            installKnowledge(temp.db(), damaged);
            // Reached only if nothing was thrown. It records the failure without leaving the loop,
            // so the other cases still run.
            ADD_FAILURE() << "installed";
        } catch (const KnowledgeSeedError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        // Includes the pack and audit tables, because a pack row left behind could make a later
        // start take the library for installed.
        for (const char* table : {"knowledge_articles", "knowledge_categories", "evidence_sources", "citations",
                                  "data_packs", "audit_events"}) {
            EXPECT_EQ(countRows(temp.db(), QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)), 0) << table;
        }
    }
}

TEST(KnowledgeSeedLoader, StrengthsThatClaimNoEvidenceNeedNoSource) {
    // The rule goes by the strength as written. "Moderate" with a capital is no member name, so it
    // is stored as preliminary and passes without a source, whereas the exact name "preliminary"
    // would be refused.
    for (const char* strength : {"expertRecommendation", "appEstimate", "userEntered", "Moderate"}) {
        TempDatabase temp;
        KnowledgeJson j = library();
        j["articles"][1]["strength"] = strength;
        j["articles"][1].erase("sources");
        ASSERT_TRUE(installKnowledge(temp.db(), j).installed) << strength;
        // The expected value comes from strengthFrom itself, so the loop checks that its result is
        // what gets stored. The two checks after the loop pin the mapping.
        const EvidenceStrengthValue expected = KnowledgeSeedLoader::strengthFrom(QString::fromLatin1(strength));
        EXPECT_EQ(column(temp.db(), QStringLiteral("SELECT evidence_strength FROM knowledge_articles WHERE source_id = "
                                                   "'volume'")),
                  QStringList{enumName(expected)});
    }
    EXPECT_EQ(KnowledgeSeedLoader::strengthFrom(QStringLiteral("Moderate")), EvidenceStrengthValue::preliminary);
    EXPECT_EQ(KnowledgeSeedLoader::strengthFrom(QStringLiteral("appEstimate")), EvidenceStrengthValue::appEstimate);
}

// The damage shows up at different points of the install, but the outcome must be the same each
// time: version 1.0 stays complete. It is installed first so that there is something to lose.
TEST(KnowledgeSeedLoader, ADamagedNewVersionLeavesTheInstalledLibraryWhole) {
    struct Case {
        const char* name;
        std::function<void(KnowledgeJson&)> damage;
    };
    const Case cases[] = {
        // Both pass the checks and fail half-way through the writes.
        {"two categories with one key", [](KnowledgeJson& j) { j["categories"].push_back(j["categories"][0]); }},
        {"a source cited twice by one article",
         [](KnowledgeJson& j) { j["articles"][1]["sources"] = {"schoenfeld_2017", "schoenfeld_2017"}; }},
        {"a sort order that is no integer", [](KnowledgeJson& j) { j["categories"][1]["sortOrder"] = 1.5; }},
        {"a tag that is no text", [](KnowledgeJson& j) { j["articles"][2]["tags"] = {"ok", 3}; }},
        {"a source without a title", [](KnowledgeJson& j) { j["sources"]["morton_2018"].erase("title"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDatabase temp;
        TvlDatabase& db = temp.db();
        ASSERT_TRUE(installKnowledge(db, library()).installed);
        // Uuid and title together reveal a replaced row as well as a changed text.
        const QStringList articlesBefore = column(db, QStringLiteral("SELECT uuid || title FROM knowledge_articles"));
        const QStringList sourcesBefore = column(db, QStringLiteral("SELECT uuid || title FROM evidence_sources"));

        KnowledgeJson next = library();
        next["libraryVersion"] = "2.0";
        // An article and a source are retitled besides the damage, so a write that was not rolled
        // back would show in the comparisons below.
        next["articles"][0]["title"] = "Protein basics, revised";
        next["sources"]["morton_2018"]["title"] = "Retitled";
        c.damage(next);
        // The type of the exception is left open, since the cases fail for different reasons.
        EXPECT_ANY_THROW(installKnowledge(db, next));

        EXPECT_EQ(column(db, QStringLiteral("SELECT uuid || title FROM knowledge_articles")), articlesBefore);
        EXPECT_EQ(column(db, QStringLiteral("SELECT uuid || title FROM evidence_sources")), sourcesBefore);
        EXPECT_EQ(countRows(db, QStringLiteral("SELECT COUNT(*) FROM knowledge_categories")), 2);
        EXPECT_EQ(countRows(db, QStringLiteral("SELECT COUNT(*) FROM citations")), 3);
        // With the recorded version still at 1.0, a later start does not take 2.0 for installed
        // and tries again.
        EXPECT_EQ(column(db, QStringLiteral("SELECT version FROM data_packs")), QStringList{"1.0"});
        EXPECT_EQ(countRows(db, QStringLiteral("SELECT COUNT(*) FROM audit_events")), 1);
    }
}

// Three kinds of data meet the new version: a bookmark on an article that stays, a bookmark on one
// that is dropped, and a row of the user's own.
TEST(KnowledgeSeedLoader, AnUpgradeKeepsBookmarksUserRowsAndOldSources) {
    TempDatabase temp;
    TvlDatabase& db = temp.db();
    ASSERT_TRUE(installKnowledge(db, library()).installed);
    await(db.run([](Connection& c) {
        c.customStatement(QStringLiteral("UPDATE knowledge_articles SET is_favourite = 1 WHERE source_id IN "
                                         "('protein_basics', 'warm_up')"));
        // A row of the user's own, as an import could bring.
        c.customStatement(QStringLiteral(
            "INSERT INTO knowledge_articles (uuid, created_at, updated_at, provenance, category_key, title, summary, "
            "body, is_favourite) VALUES ('00000000-0000-4000-8000-000000000001', 1, 1, 'user', 'mine', 'Mine', 'S', "
            "'B', 1)"));
    }));

    KnowledgeJson next = library();
    next["libraryVersion"] = "2.0";
    // Removes the last article, so indexes 0 and 1 still mean protein_basics and volume in the
    // lines that follow.
    next["articles"].erase(2);  // warm_up is gone in the new version
    next["articles"][1]["sources"] = {"morton_2018"};
    // Both remaining articles have to stop citing this source as well, or the install would be
    // refused for citing an unknown one.
    next["sources"].erase("schoenfeld_2017");
    next["articles"][0]["sources"] = {"morton_2018"};
    const KnowledgeInstallResult r = installKnowledge(db, next);
    ASSERT_TRUE(r.installed);

    // The bookmark on protein_basics outlives the replacement of its row, while the one on warm_up
    // goes with the article.
    EXPECT_EQ(column(db, QStringLiteral("SELECT source_id FROM knowledge_articles WHERE is_favourite = 1 AND "
                                        "provenance = 'builtin'")),
              QStringList{"protein_basics"});
    EXPECT_EQ(column(db, QStringLiteral("SELECT title FROM knowledge_articles WHERE provenance = 'user'")),
              QStringList{"Mine"});
    // Two built-in articles from version 2.0 plus the user's own.
    EXPECT_EQ(countRows(db, QStringLiteral("SELECT COUNT(*) FROM knowledge_articles")), 3);
    // One for each remaining article; the three from version 1.0 are gone.
    EXPECT_EQ(countRows(db, QStringLiteral("SELECT COUNT(*) FROM citations")), 2);
    EXPECT_EQ(countRows(db, QStringLiteral("SELECT COUNT(*) FROM citations WHERE subject_uuid = '%1'")
                            .arg(knowledgeUuidOf("karticle:warm_up"))),
              0);
    // The source dropped by the new version stays.
    EXPECT_EQ(countRows(db, QStringLiteral("SELECT COUNT(*) FROM evidence_sources")), 2);
    // The highest rowid is the latest event. Its count of preserved articles is the single row
    // with provenance "user".
    EXPECT_EQ(column(db, QStringLiteral("SELECT summary FROM audit_events ORDER BY rowid DESC LIMIT 1")),
              QStringList{"Installed knowledge library 2.0 (2 articles, 1 user articles preserved)"});
}

// A failure in one library is reported rather than thrown, and the report still has a line for
// both.
TEST(KnowledgeSeedLoader, ContentInstallerReportsItAfterTheExerciseLibrary) {
    TempDatabase temp;
    // Has the sections of an exercise library but no entries, so that part installs without
    // content and the test can look at the knowledge part.
    const QByteArray exercises = R"json({"libraryVersion": "1", "muscleRegions": [], "muscles": [],
        "movementPatterns": [], "equipment": [], "exercises": []})json";
    KnowledgeJson broken = library();
    broken["articles"][1]["category"] = "sleep";
    // One reader serves both libraries, so it has to choose by path. The returned lambda holds
    // copies of both texts, because k is gone once this function returns.
    const auto reader = [&](const KnowledgeJson& knowledge) {
        const QByteArray k = QByteArray::fromStdString(knowledge.dump());
        return [exercises, k](const QString& path, qint64) {
            return path == KnowledgeSeedLoader::assetPath ? k : exercises;
        };
    };

    const ContentInstallReport failed = await(ContentInstaller(temp.db(), reader(broken)).installAll());
    ASSERT_TRUE(failed.failure);
    EXPECT_EQ(failed.failure->library, QStringLiteral("Knowledge library"));
    EXPECT_EQ(int(failed.failure->problem), int(ContentProblem::malformed));
    // No version of this library had been installed before the failure, so there is none to
    // report.
    EXPECT_FALSE(failed.failure->installedVersion);
    // One line for each library, the exercises first, which is why index 1 is the knowledge
    // library.
    ASSERT_EQ(failed.results.size(), 2);
    EXPECT_EQ(failed.results[1],
              QStringLiteral("Knowledge library not installed: article \"volume\" is in unknown category \"sleep\""));

    // Runs on the same database, so it also shows that a failed attempt does not stand in the way
    // of a later good one.
    const ContentInstallReport ok = await(ContentInstaller(temp.db(), reader(library())).installAll());
    EXPECT_FALSE(ok.failure);
    ASSERT_EQ(ok.results.size(), 2);
    EXPECT_TRUE(ok.results[1].startsWith(QStringLiteral("Installed knowledge library 1.0: 3 articles")));
}

// Uses the real library file instead of the small one above, so a content mistake that breaks a
// loader rule fails here.
TEST(KnowledgeSeedLoader, TheShippedLibraryInstallsTwiceIntoAFreshDatabase) {
    // assetPath is relative to the folder above the test data, which the file reader takes as its
    // root.
    const QString root = QDir::cleanPath(test::testDataDir() + QStringLiteral("/.."));
    ASSERT_TRUE(QFile::exists(root + QLatin1Char('/') + KnowledgeSeedLoader::assetPath));
    TempDatabase temp;
    TvlDatabase& db = temp.db();
    const auto run = [&] {
        return await(KnowledgeSeedLoader(db, ExerciseSeedLoader::fileAssetReader(root)).installIfNeeded());
    };
    const KnowledgeInstallResult first = run();
    ASSERT_TRUE(first.installed);
    // A lower bound, so articles can be added to the library without changing the test.
    EXPECT_GE(first.articleCount, 40);
    // Means at least as many citations as articles: 40 articles need 40 or more.
    EXPECT_GT(first.citationCount, first.articleCount - 1);

    const QStringList tables{"knowledge_categories", "knowledge_articles", "evidence_sources", "citations", "data_packs"};
    const auto counts = [&] {
        QList<qint64> out;
        for (const QString& t : tables) out.append(countRows(db, QStringLiteral("SELECT COUNT(*) FROM ") + t));
        return out;
    };
    const QList<qint64> before = counts();
    EXPECT_FALSE(run().installed);
    // Clearing the flag makes the third run write the same version over the rows already there
    // instead of skipping.
    await(db.run([](Connection& c) { c.customStatement(QStringLiteral("UPDATE data_packs SET installed = 0")); }));
    ASSERT_TRUE(run().installed);
    // Equal counts in all five tables show that the repeated install left no duplicates.
    EXPECT_EQ(counts(), before);
    // Every article cites at least one source that is in the table.
    EXPECT_EQ(countRows(db, QStringLiteral("SELECT COUNT(*) FROM knowledge_articles a WHERE NOT EXISTS (SELECT 1 FROM "
                                       "citations c JOIN evidence_sources s ON s.key = c.source_key WHERE "
                                       "c.subject_uuid = a.uuid)")),
              0);
}

}  // namespace
}  // namespace tvl
