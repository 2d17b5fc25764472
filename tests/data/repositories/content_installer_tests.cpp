/*
 * Runs the content installer and the exercise seed loader against temporary databases and checks
 * both what they report and what they leave in the tables. The installer is fed either JSON held
 * in memory, picked by asset path, or files below an asset root. Installing twice on one database
 * shows the skip, since the second run meets the version the first one stored. Failure cases
 * compare row counts from before and after. The fixture at the end loads the library from the
 * source tree and checks its keys and references.
 */
#include "data/seed/content_installer.h"

#include "domain/planning/plan_templates.h"
#include "support/temp_database.h"
#include "support/test_folders.h"
#include "training_tables.g.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::TempDatabase;

// The smallest library the installer accepts, with one exercise.
const QByteArray kTinyLibrary = R"json({
  "libraryVersion": "2026.1",
  "muscleRegions": [{"key": "thighs", "name": "Thighs"}],
  "muscles": [{"key": "quadriceps", "region": "thighs", "name": "Quadriceps"}],
  "movementPatterns": [{"key": "squat", "name": "Squat"}],
  "equipment": [],
  "exercises": [{"key": "goblet_squat", "name": "Goblet Squat", "pattern": "squat",
                 "muscles": [{"muscle": "quadriceps", "role": "primary"}]}]
})json";

// The smallest knowledge library, which the installer puts in after the exercise library.
const QByteArray kTinyKnowledge = R"json({
  "libraryVersion": "1",
  "categories": [{"key": "training", "name": "Training"}],
  "articles": [{"key": "rest", "category": "training", "title": "Rest", "summary": "S", "body": "B",
                "strength": "expertRecommendation"}]
})json";

// The reader captures both byte arrays by value, so it stays valid after the caller's arrays are
// gone. A path other than the exercise library's gets the knowledge JSON, so a third asset would
// receive that text too. The second argument of the reader is ignored.
ExerciseSeedLoader::AssetReader fixedAssets(QByteArray exercises, QByteArray knowledge = kTinyKnowledge) {
    return [exercises, knowledge](const QString& path, qint64) {
        return path == ExerciseSeedLoader::assetPath ? exercises : knowledge;
    };
}

// The query runs as a job on the database's connection and the caller blocks until it is done. It
// should yield one integer, as a COUNT(*) does even on an empty table.
qint64 countInstalled(TvlDatabase& db, const QString& sql) {
    return await(db.run([sql](Connection& c) { return c.selectValue(sql).toInteger(); }));
}

// Gathers the first column of the result as a set, so repeated values fold into one and the order
// of the query is lost. Callers that print the values have to sort them. A query that needs two
// columns joins them into one text itself, as in "a -> b".
QSet<QString> texts(TvlDatabase& db, const QString& sql) {
    return await(db.run([sql](Connection& c) {
        QSet<QString> out;
        for (const ResultRow& row : c.customSelect(sql)) out.insert(row.values().first().toText());
        return out;
    }));
}

// The second run must be a skip, not an error and not a second install. Both runs build a new
// installer, so the version found the second time does not come from the first installer object.
TEST(ContentInstaller, ReportsEachLibrarysResultAndSkipsWhatIsInstalled) {
    TempDatabase temp;
    // The installer is a temporary that lives until the end of this full expression. Waiting
    // inside the same expression means it is still there while the install runs.
    const ContentInstallReport first = await(ContentInstaller(temp.db(), fixedAssets(kTinyLibrary)).installAll());
    ASSERT_TRUE(first.exercise.has_value());
    EXPECT_TRUE(first.exercise->installed);
    EXPECT_EQ(first.exercise->exerciseCount, 1);
    // The exercise library's line comes first and the knowledge library's second. The test stops
    // here on another size, because the next lines index into the list.
    ASSERT_EQ(first.results.size(), 2);
    EXPECT_EQ(first.results[0], first.exercise->toString());
    // Only the beginning is compared, since the text goes on after "in " with a part this test
    // does not fix.
    EXPECT_TRUE(first.results[0].startsWith(
        QStringLiteral("Installed exercise library 2026.1: 1 exercises, 1 muscle targets, 0 substitutions in ")));
    EXPECT_EQ(countInstalled(temp.db(), QStringLiteral("SELECT COUNT(*) FROM exercises")), 1);

    const ContentInstallReport again = await(ContentInstaller(temp.db(), fixedAssets(kTinyLibrary)).installAll());
    // A skipped library still has a result: the optional says that it was handled without failure,
    // and its installed flag says whether this run wrote it.
    ASSERT_TRUE(again.exercise.has_value());
    EXPECT_FALSE(again.exercise->installed);
    // The expected text takes its milliseconds from the report itself, so the whole text can be
    // compared exactly however long the run took.
    EXPECT_EQ(again.toString(), QStringLiteral("Content install in %1 ms\n  Exercise library not installed: version "
                                               "2026.1 already installed\n  Knowledge library not installed: "
                                               "version 1 already installed")
                                    .arg(again.elapsedMs));
    // Two events after two runs over two libraries: the skipped run adds none to those of the
    // first install.
    EXPECT_EQ(countInstalled(temp.db(), QStringLiteral("SELECT COUNT(*) FROM audit_events")), 2);
}

// A library of `count` exercises with long names: too big for a database that may not grow.
QByteArray largeLibrary(int countInstalled) {
    QByteArray exercises;
    for (int i = 0; i < countInstalled; ++i) {
        // The separator goes before each item but the first, so three items get two separators and
        // the JSON array has no trailing comma.
        if (i) exercises += ",\n";
        // The first arg fills both places marked %1 and the second fills %2. For i = 7 the key is
        // "exercise_7" and the name is "Exercise 7 " followed by 120 letters. With 300 exercises
        // that makes 36,000 letters of padding in the names alone.
        exercises += QStringLiteral(R"({"key": "exercise_%1", "name": "Exercise %1 %2", "pattern": "squat",
                                        "muscles": [{"muscle": "quadriceps", "role": "primary"}]})")
                         .arg(i)
                         .arg(QString(120, QLatin1Char('x')))
                         .toUtf8();
    }
    // What stands before the "exercises" key is reused from the tiny library, because the
    // generated exercises refer to its "squat" pattern and "quadriceps" muscle. The old array is
    // cut off together with the closing brace, which is why the return line adds both endings
    // again.
    QByteArray library = kTinyLibrary;
    const qsizetype start = library.indexOf("\"exercises\"");
    return library.left(start) + "\"exercises\": [" + exercises + "]\n}";
}

// Lets the database file grow by no page on this connection: the next write that needs a page finds the disk full.
void fillTheDisk(TvlDatabase& db) {
    await(db.run([](Connection& c) {
        // The limit is set to the number of pages the file has now, so it cannot grow, though a
        // write that fits into free space inside the file may still succeed. SQLite keeps this
        // limit for the connection and not in the file, so reopening the database lifts it.
        const qint64 pages = c.selectValue(QStringLiteral("PRAGMA page_count")).toInteger();
        c.customSelect(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    }));
}

// A failure has to come back inside the report, so the wait below returns normally in all three
// cases. After it, the counts of exercises, audit events and installed packs must be those from
// before the attempt.
TEST(ContentInstaller, AFailedLibraryIsReportedNotThrownAndLeavesTheInstalledOneAsItWas) {
    QByteArray broken = kTinyLibrary;
    // The search text includes the start of the first entry, so it matches the top-level list and
    // not the "muscles" list inside the exercise, whose entry begins with "muscle". The result is
    // still valid JSON but lacks a required key.
    broken.replace("\"muscles\": [{\"key\"", "\"muscle\": [{\"key\"");
    broken.replace("2026.1", "2026.2");  // a new version, so it is not skipped as installed
    QTemporaryDir empty;
    struct Case {
        const char* name;
        bool installedBefore;
        // A factory rather than a finished installer, because the database is made inside the
        // loop. It may also prepare that database just before the attempt.
        std::function<ContentInstaller(TvlDatabase&)> installer;
        ContentProblem problem;
        QString detail;
    };
    const Case cases[] = {
        {"malformed over an installed library", true,
         [&](TvlDatabase& db) { return ContentInstaller(db, fixedAssets(broken)); }, ContentProblem::malformed,
         QStringLiteral("The exercise library is malformed: the document: \"muscles\" is missing")},
        {"missing on a first install", false, [&](TvlDatabase& db) { return ContentInstaller(db, empty.path()); },
         ContentProblem::unreadable,
         QStringLiteral("The packaged file assets/seed/exercise_library.json could not be read: No such file or "
                        "directory")},
        {"the disk full on a first install", false,
         [&](TvlDatabase& db) {
             // The limit is set when the factory is called, after the tables exist and the earlier
             // counts are taken, so it is the install that runs into it.
             fillTheDisk(db);
             return ContentInstaller(db, fixedAssets(largeLibrary(300)));
         },
         ContentProblem::diskFull, QStringLiteral("database or disk is full")},
    };
    // Each case gets its own database, so a page limit or an installed version from one case
    // cannot reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDatabase temp;
        if (c.installedBefore) {
            // Stops the test if the preparation fails. Otherwise the unchanged counts further down
            // could be zero and zero and would prove nothing.
            ASSERT_TRUE(await(ContentInstaller(temp.db(), fixedAssets(kTinyLibrary)).installAll()).exercise);
        }
        const qint64 exercisesBefore = countInstalled(temp.db(), QStringLiteral("SELECT COUNT(*) FROM exercises"));
        const qint64 eventsBefore = countInstalled(temp.db(), QStringLiteral("SELECT COUNT(*) FROM audit_events"));

        const ContentInstallReport report = await(c.installer(temp.db()).installAll());
        EXPECT_FALSE(report.exercise.has_value());
        ASSERT_TRUE(report.failure.has_value());
        EXPECT_EQ(report.failure->library, QStringLiteral("Exercise library"));
        EXPECT_EQ(int(report.failure->problem), int(c.problem));
        EXPECT_EQ(report.failure->detail, c.detail);
        // The version named is the one still in place, so the malformed "2026.2" leaves "2026.1"
        // here. A first install that failed has no version to name.
        EXPECT_EQ(report.failure->installedVersion,
                  c.installedBefore ? std::optional<QString>(QStringLiteral("2026.1")) : std::nullopt);
        // The text holds one library line and nothing about the knowledge library: the run ends at
        // the exercise library's failure.
        EXPECT_EQ(report.toString(), QStringLiteral("Content install in %1 ms\n  Exercise library not installed: %2")
                                         .arg(report.elapsedMs)
                                         .arg(c.detail));

        EXPECT_EQ(countInstalled(temp.db(), QStringLiteral("SELECT COUNT(*) FROM exercises")), exercisesBefore);
        EXPECT_EQ(countInstalled(temp.db(), QStringLiteral("SELECT COUNT(*) FROM audit_events")), eventsBefore);
        // With an earlier install both packs, exercise and knowledge, stay marked. On a failed
        // first install neither is, so the knowledge library is not put in on its own.
        EXPECT_EQ(countInstalled(temp.db(), QStringLiteral("SELECT COUNT(*) FROM data_packs WHERE installed = 1")),
                  c.installedBefore ? 2 : 0);
    }
}

// A failed first install must not leave a mark that makes the next run skip the library. Both runs
// get the same bytes, so the room on the disk is what differs between them.
TEST(ContentInstaller, AFirstInstallThatFoundTheDiskFullIsDoneAtTheNextStart) {
    TempDatabase temp;
    fillTheDisk(temp.db());
    const QByteArray library = largeLibrary(300);
    ASSERT_TRUE(await(ContentInstaller(temp.db(), fixedAssets(library)).installAll()).failure.has_value());
    // Zero rather than some of the 300: rows written before the disk was found full have to be
    // undone with the rest.
    EXPECT_EQ(countInstalled(temp.db(), QStringLiteral("SELECT COUNT(*) FROM exercises")), 0);

    temp.reopen();  // the next start, with room on the disk
    const ContentInstallReport report = await(ContentInstaller(temp.db(), fixedAssets(library)).installAll());
    EXPECT_FALSE(report.failure.has_value()) << report.toString().toStdString();
    ASSERT_TRUE(report.exercise.has_value());
    EXPECT_TRUE(report.exercise->installed);
    EXPECT_EQ(countInstalled(temp.db(), QStringLiteral("SELECT COUNT(*) FROM exercises")), 300);
    EXPECT_EQ(countInstalled(temp.db(), QStringLiteral("SELECT COUNT(*) FROM data_packs WHERE installed = 1")), 2);
}

// Goes through the constructor that takes a folder, so the path below the root and the reading of
// real files are covered, which the in-memory reader leaves out.
TEST(ContentInstaller, ReadsTheExerciseLibraryBelowTheAssetRoot) {
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("assets/seed")));
    QFile file(root.path() + QStringLiteral("/assets/seed/exercise_library.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kTinyLibrary);
    // Closing flushes what QFile still holds in its buffer. Without it the installer could read a
    // file that is short or empty.
    file.close();
    QFile knowledge(root.path() + QStringLiteral("/assets/seed/knowledge_library.json"));
    ASSERT_TRUE(knowledge.open(QIODevice::WriteOnly));
    knowledge.write(kTinyKnowledge);
    knowledge.close();
    TempDatabase temp;
    const ContentInstallReport report = await(ContentInstaller(temp.db(), root.path()).installAll());
    ASSERT_TRUE(report.exercise.has_value());
    EXPECT_EQ(report.exercise->libraryVersion, QStringLiteral("2026.1"));
    EXPECT_FALSE(report.failure) << report.toString().toStdString();
}

// The library file the program ships, from the source tree.
class ShippedLibrary : public ::testing::Test {
protected:
    // cleanPath resolves the ".." in the text of the path, so "/src/testdata/.." becomes "/src".
    static QString assetRoot() { return QDir::cleanPath(test::testDataDir() + QStringLiteral("/..")); }

    // A fatal failure in SetUp keeps the test body from running, so a wrong root shows up as a
    // missing file and not as a string of later errors.
    void SetUp() override {
        ASSERT_TRUE(QFile::exists(assetRoot() + QStringLiteral("/assets/seed/exercise_library.json")));
    }
    // Calls the exercise loader directly, without the content installer, so the knowledge library
    // takes no part in these tests.
    SeedInstallResult install() {
        return await(ExerciseSeedLoader(temp.db(), ExerciseSeedLoader::fileAssetReader(assetRoot())).installIfNeeded());
    }
    QSet<QString> builtinExerciseKeys() {
        return texts(temp.db(), QStringLiteral("SELECT source_id FROM exercises WHERE provenance = 'builtin' AND "
                                               "deleted_at IS NULL AND archived = 0"));
    }

    // GoogleTest builds a new fixture object for each test, so each one starts with a database
    // that holds no library.
    TempDatabase temp;
};

TEST_F(ShippedLibrary, InstallsIntoAFreshDatabaseAndAgainOverItself) {
    const SeedInstallResult first = install();
    ASSERT_TRUE(first.installed) << first.toString().toStdString();
    EXPECT_GT(first.exerciseCount, 0);
    EXPECT_EQ(countInstalled(temp.db(), QStringLiteral("SELECT COUNT(*) FROM exercises WHERE provenance = 'builtin'")),
              first.exerciseCount);

    const SeedInstallResult skipped = install();
    EXPECT_FALSE(skipped.installed);
    // The skipped run still gives the number of exercises, so a caller can show it without telling
    // the two outcomes apart.
    EXPECT_EQ(skipped.exerciseCount, first.exerciseCount);

    // Forced over itself (the pack marked not installed): the same rows again, nothing doubled.
    const QStringList tables{"muscle_regions", "muscles", "movement_patterns", "equipment_types", "exercises",
                             "exercise_aliases", "exercise_muscle_targets", "exercise_equipment_links",
                             "exercise_substitutions", "research_notes", "research_sources", "research_note_sources",
                             "exercise_research_notes", "data_packs"};
    QMap<QString, qint64> before;
    for (const QString& t : tables)
        before.insert(t, countInstalled(temp.db(), QStringLiteral("SELECT COUNT(*) FROM ") + t));
    // Clearing the mark while the rows stay makes the loader run over its own earlier rows. A
    // loader that inserted blindly would then double them or hit a uniqueness rule.
    await(temp.db().run([](Connection& c) { c.customStatement(QStringLiteral("UPDATE data_packs SET installed = 0")); }));
    ASSERT_TRUE(install().installed);
    QMap<QString, qint64> after;
    for (const QString& t : tables)
        after.insert(t, countInstalled(temp.db(), QStringLiteral("SELECT COUNT(*) FROM ") + t));
    // Comparing the maps as a whole makes a failure print the counts by table name. Counts are
    // what is checked, so a row may be rewritten as long as none is added or lost.
    EXPECT_EQ(after, before);
}

// The program names these keys as plain strings, which the compiler cannot check against the
// library. Renaming a key in the JSON file therefore has to fail here. The checks do not stop at
// the first miss, so one run lists each missing key.
TEST_F(ShippedLibrary, HoldsEveryKeyTheProgramRefersTo) {
    ASSERT_TRUE(install().installed);
    TvlDatabase& db = temp.db();
    const QSet<QString> exercises = builtinExerciseKeys();
    const QSet<QString> patterns = texts(db, QStringLiteral("SELECT key FROM movement_patterns"));
    const QSet<QString> regions = texts(db, QStringLiteral("SELECT key FROM muscle_regions"));

    // The exercises and movement patterns of the plan templates.
    for (const WorkoutPlanTemplate& plan : workoutPlanTemplates())
        for (const WorkoutTemplateDay& day : plan.days)
            for (const WorkoutTemplateSlot& slot : day.slots()) {
                EXPECT_TRUE(exercises.contains(slot.exerciseKey))
                    << plan.key.toStdString() << " / " << day.name.toStdString() << ": "
                    << slot.exerciseKey.toStdString();
                EXPECT_TRUE(patterns.contains(slot.pattern)) << slot.pattern.toStdString();
            }

    // The patterns the new-plan sheet has its own words for.
    for (const char* key : {"horizontal_push", "vertical_push", "horizontal_pull", "vertical_pull", "anti_extension",
                            "anti_rotation", "anti_lateral_flexion", "trunk_flexion", "squat", "hinge", "lunge",
                            "carry", "isolation"})
        EXPECT_TRUE(patterns.contains(QString::fromLatin1(key))) << key;

    // The body map's ten regions, which the per-region work of reports and sessions is keyed by.
    for (const char* key :
         {"neck", "chest", "shoulders", "arms", "forearms", "core", "back", "glutes", "thighs", "calves"})
        EXPECT_TRUE(regions.contains(QString::fromLatin1(key))) << key;
}

TEST_F(ShippedLibrary, RefersOnlyToEntriesItDefines) {
    // The installer stores references as written; a typo would quietly drop an exercise out of a filter, a muscle
    // out of the body map or a substitution's target.
    ASSERT_TRUE(install().installed);
    TvlDatabase& db = temp.db();
    // Each query returns the entries whose reference finds no partner, so an empty result is the
    // pass. Optional references are first asked to be non-null, because null there means no
    // parent, no pattern or no base movement.
    const struct {
        const char* what;
        const char* sql;
    } dangling[] = {
        {"muscle regions of muscles",
         "SELECT m.key FROM muscles m WHERE m.region_key NOT IN (SELECT key FROM muscle_regions)"},
        {"parents of muscles",
         "SELECT m.key FROM muscles m WHERE m.parent_key IS NOT NULL AND m.parent_key NOT IN (SELECT key FROM muscles)"},
        {"movement patterns of exercises",
         "SELECT source_id FROM exercises WHERE movement_pattern_key IS NOT NULL AND movement_pattern_key NOT IN "
         "(SELECT key FROM movement_patterns)"},
        {"muscles of targets",
         "SELECT e.source_id || ' -> ' || t.muscle_key FROM exercise_muscle_targets t JOIN exercises e ON e.uuid = "
         "t.exercise_uuid WHERE t.muscle_key NOT IN (SELECT key FROM muscles)"},
        {"equipment of links",
         "SELECT e.source_id || ' -> ' || l.equipment_key FROM exercise_equipment_links l JOIN exercises e ON e.uuid "
         "= l.exercise_uuid WHERE l.equipment_key NOT IN (SELECT key FROM equipment_types)"},
        {"base movements of variations",
         "SELECT source_id FROM exercises WHERE generated_from_key IS NOT NULL AND generated_from_key NOT IN (SELECT "
         "source_id FROM exercises)"},
        {"research notes of exercises",
         "SELECT e.source_id || ' -> ' || n.note_key FROM exercise_research_notes n JOIN exercises e ON e.uuid = "
         "n.exercise_uuid WHERE n.note_key NOT IN (SELECT note_key FROM research_notes)"},
    };
    for (const auto& d : dangling) {
        // The set has no stable order, so the keys are sorted to give the same failure message
        // from run to run.
        QStringList found = texts(db, QString::fromLatin1(d.sql)).values();
        found.sort();
        EXPECT_TRUE(found.isEmpty()) << d.what << ": " << found.join(QStringLiteral(", ")).toStdString();
    }
}

}  // namespace
}  // namespace tvl
