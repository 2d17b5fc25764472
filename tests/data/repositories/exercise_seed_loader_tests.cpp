/*
 * Checks how a JSON exercise library becomes database rows, when an install is skipped, what a
 * reinstall keeps and what a failed one leaves behind. The fixture tests hand the loader an
 * in-memory asset through a reader callback, run the install against a temporary database and read
 * the tables back. Changing the asset between two installs plays the part of a new release, so
 * most multi-step tests first install version 3 and then compare snapshots of row counts and
 * single rows with that state. Two tests stand apart and need no database: one pins the name-based
 * identifiers, the other runs the file reader on a temporary directory.
 */
#include "data/seed/exercise_seed_loader.h"

#include "data/database/tables/common.h"
#include "data/seed/seed_json.h"
#include "support/temp_database.h"
#include "system_tables.g.h"
#include "training_tables.g.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>

namespace tvl {
namespace {

using test::await;
using test::TempDatabase;
using ExerciseJson = nlohmann::ordered_json;

// A small library that exercises every rule the installer has: defaults, enum fall-backs, de-duplication of
// targets, equipment and substitutions, notes without sources, a source cited twice and a listed note that does
// not exist.
ExerciseJson fixture() {
    // ordered_json keeps members in the order written, so libraryVersion stays first in the dumped
    // bytes, and the warm-start test depends on that. The counts, positions and texts expected by
    // the tests are worked out from these entries, so a change here has to be carried into them.
    return ExerciseJson::parse(R"json({
  "libraryVersion": "3",
  "attribution": {"exerciseContent": "Written for Tarvolin", "other": "ignored"},
  "muscleRegions": [
    {"key": "thighs", "name": "Thighs", "sortOrder": 8},
    {"key": "chest", "name": "Chest"}
  ],
  "muscles": [
    {"key": "quadriceps", "region": "thighs", "name": "Quadriceps femoris", "common": "Quads", "front": "quads_f",
     "sortOrder": 2},
    {"key": "pectoralis_major", "region": "chest", "parent": "chest_group", "name": "Pectoralis Major", "back": null}
  ],
  "movementPatterns": [
    {"key": "squat", "name": "Squat", "description": "Knees and hips bend together."},
    {"key": "horizontal_push", "name": "Horizontal push"}
  ],
  "equipment": [
    {"key": "barbell", "name": "Barbell", "category": "free_weight", "sortOrder": 1,
     "satisfies": ["bar", "bar", "free"], "brands": ["Acme"]},
    {"key": "squat_rack", "name": "Squat rack", "category": "rack", "inventoryOnly": true}
  ],
  "metValues": {"resistance_vigorous": {"met": 6}, "walk": {"met": 3.5}, "empty": {}},
  "evidenceNotes": {
    "depth": {
      "strength": "moderate", "headline": "Depth matters", "body": "Deeper squats load the glutes more.",
      "practical": "Squat as deep as you control.",
      "sources": [
        {"key": "kubo2019", "authors": "Kubo K", "year": 2019.7, "title": "Squat depth", "journal": "EJAP",
         "pmid": "123"},
        {"key": "bloomquist2013", "authors": "Bloomquist K", "year": 2013, "title": "Range of motion",
         "journal": "EJAP", "doi": "10.1/x"}
      ]
    },
    "unsourced": {"strength": "established", "sources": []},
    "bracing": {
      "strength": "Strong", "headline": "Brace", "body": "Bracing helps.", "practical": "Breathe in.",
      "sources": [{"key": "kubo2019", "authors": "ignored later", "year": 1900}]
    }
  },
  "exercises": [
    {"key": "barbell_back_squat", "name": "Barbell Back Squat", "pattern": "squat", "mechanics": "compound",
     "force": "sideways", "laterality": "bilateral", "difficulty": "expert",
     "equipment": ["barbell", "squat_rack", "barbell"], "optionalEquipment": ["squat_rack", "belt", "belt"],
     "met": "resistance_vigorous", "impact": "low", "tags": ["legs", "legs", "strength"],
     "origin": {"note": "Classic", "sourceTitle": "Book"},
     "aliases": ["Back squat", "Back squat", "High-bar squat"],
     "muscles": [
       {"muscle": "quadriceps", "role": "primary"},
       {"muscle": "quadriceps", "role": "primary"},
       {"muscle": "gluteus_maximus", "role": "synergist"}
     ],
     "evidenceNotes": ["missing_note", "depth", "unsourced"],
     "substitutions": [
       {"key": "bench_press", "similarity": 0.2, "rationale": "First"},
       {"key": "bench_press", "similarity": 0.9, "rationale": "Second"},
       {"key": "not_in_library"}
     ]},
    {"key": "bench_press", "name": "Bench Press", "kind": "Resistance", "force": "push",
     "laterality": "unilateral", "difficulty": "beginner", "searchText": "Kept As Written",
     "met": "empty", "generatedFrom": "barbell_back_squat", "group": "presses",
     "evidenceNotes": ["bracing"]},
    {"key": "treadmill_walk", "name": "Treadmill Walk", "kind": "cardio", "met": "walk",
     "tracks": {"weight": false, "reps": false, "duration": true, "distance": true, "heartRate": true}}
  ]
})json");
}

// GoogleTest builds a new fixture object for each test, so a test begins with its own
// TempDatabase, the version 3 asset and an empty list of reads. The asset and the list sit behind
// shared pointers because the reader callback holds them too, beyond the call that created it.
class ExerciseSeedLoaderTest : public ::testing::Test {
protected:
    // Must stay declared above db, which is initialised from it; members are built in declaration
    // order.
    TempDatabase temp;
    TvlDatabase& db = temp.db();
    // What the reader hands out; tests change it between installs (the reader runs on the worker).
    std::shared_ptr<QByteArray> asset = std::make_shared<QByteArray>(QByteArray::fromStdString(fixture().dump()));
    // How many bytes each read asked for, in order (wholeAsset for all of them).
    std::shared_ptr<QList<qint64>> reads = std::make_shared<QList<qint64>>();

    // Replaces the bytes behind the shared pointer, not the pointer, so a reader made earlier
    // would see the new text as well. Call it only while no install is running, since the reader
    // uses the same bytes on the worker.
    void setAsset(const ExerciseJson& json) { *asset = QByteArray::fromStdString(json.dump()); }

    // Each call makes a new loader, so nothing remembered by a loader object can carry over from
    // one install to the next. The reader captures copies of the two shared pointers and not the
    // fixture itself.
    ExerciseSeedLoader loader() {
        auto shared = asset;
        auto asked = reads;
        // As a file reader does: the first bytes only, where that is what is asked for.
        return ExerciseSeedLoader(db, [shared, asked](const QString& path, qint64 maxBytes) {
            // A wrong path is reported as a failure but does not stop the read, so the install
            // still runs on.
            EXPECT_EQ(path, QStringLiteral("assets/seed/exercise_library.json"));
            asked->append(maxBytes);
            // left() returns the whole array when fewer bytes exist than were asked for, which is
            // also how reading the head of a short file behaves.
            return maxBytes == ExerciseSeedLoader::wholeAsset ? *shared : shared->left(maxBytes);
        });
    }
    // The temporary loader lives until the end of the full expression, so it is still there while
    // await waits. An exception from the install comes out of await, which is what the
    // EXPECT_THROW checks rely on.
    SeedInstallResult install() { return await(loader().installIfNeeded()); }

    // The table is captured by reference although the query runs elsewhere; this holds because
    // await does not return before the query has finished.
    template <class T>
    QList<typename T::Row> rows(const T& table) {
        // Insertion order: one install stamps all its rows with the same time.
        return await(db.run([&table](Connection& c) {
            // createdAt separates one install from the next and rowid orders the rows within one,
            // or those of two installs in the same millisecond. Tests that index the result, such
            // as events[0] and events[1], need both terms.
            return c.select(table).orderBy({table.createdAt.asc(), OrderingTerm{QStringLiteral("rowid"), false}}).get();
        }));
    }
    // The argument is pasted behind FROM without quoting, so a caller can add a condition, as in
    // "exercises WHERE provenance = 'builtin'". Pass only text written in the tests.
    qint64 count(const QString& table) {
        return await(db.run([table](Connection& c) {
            return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInteger();
        }));
    }
    // Finds a built-in exercise by its asset key, which the installer stores as source id.
    // Exercises made by addUserExercise are given no source id, so they have to be looked up by
    // uuid instead.
    Exercise exercise(const QString& key) {
        const ExercisesTable& t = db.exercises();
        return await(db.run([&t, key](Connection& c) { return c.select(t).where(t.sourceId.equals(key)).getSingle(); }));
    }
    // Every table the installer writes, with its row count.
    QMap<QString, qint64> libraryCounts() {
        // Two of these maps compared with each other show at once whether an install added,
        // doubled or lost rows. A row changed in place leaves the counts equal, so tests that must
        // rule this out also compare whole rows.
        QMap<QString, qint64> out;
        for (const char* t : {"muscle_regions", "muscles", "movement_patterns", "equipment_types", "exercises",
                              "exercise_aliases", "exercise_muscle_targets", "exercise_equipment_links",
                              "exercise_substitutions", "research_notes", "research_sources", "research_note_sources",
                              "exercise_research_notes", "data_packs", "audit_events"})
            out.insert(QString::fromLatin1(t), count(QString::fromLatin1(t)));
        return out;
    }
    // Adds a user exercise with an alias, a target and a substitution to a built-in exercise.
    QString addUserExercise(const QString& name, bool softDeleted) {
        // The uuid is random, unlike that of a built-in, and is returned so that a test can find
        // the exercise again after a reinstall.
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        TvlDatabase* d = &db;
        await(d->run([d, uuid, name, softDeleted](Connection& c) {
            const qint64 now = d->clock().nowMs();
            ExercisesCompanion row = ExercisesCompanion::insert(uuid, now, now, name);
            // The provenance is what sets this row apart from the library's own rows, which carry
            // builtin and are replaced on a reinstall.
            row.provenance = Provenance::user;
            // A soft-deleted exercise stays in the table with deletedAt set, so COUNT(*) still
            // includes it.
            if (softDeleted) row.deletedAt = now;
            c.insert(d->exercises(), row);
            ExerciseAliasesCompanion alias = ExerciseAliasesCompanion::insert(
                QUuid::createUuid().toString(QUuid::WithoutBraces), now, now, uuid, QStringLiteral("Mine"),
                QStringLiteral("mine"));
            alias.provenance = Provenance::user;
            c.insert(d->exerciseAliases(), alias);
            // No provenance is set on the target, unlike on the alias and the substitution; its
            // link to the user's exercise is the exercise uuid.
            c.insert(d->exerciseMuscleTargets(),
                     ExerciseMuscleTargetsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces), now,
                                                            now, uuid, QStringLiteral("quadriceps"), MuscleRole::primary));
            // The substitute is addressed by the uuid computed from its key, so no lookup is
            // needed, and the reference still fits after a reinstall because the same key gives
            // the same uuid.
            ExerciseSubstitutionsCompanion sub = ExerciseSubstitutionsCompanion::insert(
                QUuid::createUuid().toString(QUuid::WithoutBraces), now, now, uuid,
                ExerciseSeedLoader::deterministicUuid(QStringLiteral("bench_press")));
            sub.provenance = Provenance::user;
            sub.similarity = 0.5;
            c.insert(d->exerciseSubstitutions(), sub);
        }));
        return uuid;
    }
};

// These identifiers are stored in databases, and plans and user substitutions refer to built-ins
// by them. A change to the namespace, the hashed text or its encoding would give every exercise a
// new uuid and break those references, so the exact values are pinned here.
TEST(ExerciseSeedIdentifiers, AreVersionFiveUuidsOfTheNameInTheDnsNamespace) {
    // Reference values computed independently (RFC 9562 name-based, SHA-1).
    const struct {
        const char* name;
        const char* uuid;
    } cases[] = {
        {"pack:exercise_library", "f4f1ebf4-9411-5668-9391-1cd8618ae2fc"},
        {"barbell_back_squat", "24e1e58b-bf1d-53f5-9d86-e97248715c4f"},
        {"\xc3\x9c" "bung", "7dd64c38-80df-5e98-9597-ac92e5cf4dd9"},  // the name's UTF-8 bytes are hashed
    };
    // fromUtf8 matters for the third name: its first letter takes two bytes, which fromLatin1
    // would read as two characters, giving a different hash. That name is written as two literals
    // because a hex escape runs on through following hex digits and would otherwise swallow the b.
    for (const auto& c : cases)
        EXPECT_EQ(ExerciseSeedLoader::deterministicUuid(QString::fromUtf8(c.name)), QString::fromLatin1(c.uuid))
            << c.name;
}

TEST_F(ExerciseSeedLoaderTest, AFirstInstallWritesTheLibraryItsPackRowAndOneAuditEvent) {
    // The database's own clock is read on both sides of the install, so the stamp can be checked
    // as lying in a range without fixing the time.
    const qint64 before = temp.db().clock().nowMs();
    const SeedInstallResult result = install();
    const qint64 after = temp.db().clock().nowMs();

    EXPECT_TRUE(result.installed);
    EXPECT_EQ(result.libraryVersion, QStringLiteral("3"));
    EXPECT_EQ(result.exerciseCount, 3);
    // Only the squat lists targets: quadriceps twice and gluteus_maximus once make 3 entries but 2
    // rows. Its substitutions are bench_press twice and not_in_library, so 3 entries but 1 row.
    EXPECT_EQ(result.muscleTargetCount, 3);   // the repeated target counts: these are entries, not rows
    EXPECT_EQ(result.substitutionCount, 3);   // so do the repeated and the unknown substitute
    EXPECT_FALSE(result.reason.has_value());
    // The elapsed time differs from run to run, so it is taken from the result itself and only the
    // wording around it is fixed.
    EXPECT_EQ(result.toString(),
              QStringLiteral("Installed exercise library 3: 3 exercises, 3 muscle targets, 3 substitutions in %1 ms")
                  .arg(result.elapsedMs));

    const QList<DataPack> packs = rows(db.dataPacks());
    // An ASSERT, because first() on an empty list below would be undefined.
    ASSERT_EQ(packs.size(), 1);
    const DataPack& pack = packs.first();
    EXPECT_EQ(pack.uuid, QStringLiteral("f4f1ebf4-9411-5668-9391-1cd8618ae2fc"));
    EXPECT_EQ(pack.packKey, QStringLiteral("exercise_library"));
    EXPECT_EQ(pack.name, QStringLiteral("Exercise library"));
    EXPECT_EQ(pack.packKind, QStringLiteral("exercise"));
    EXPECT_EQ(pack.version, QStringLiteral("3"));
    EXPECT_EQ(pack.attribution, QStringLiteral("Written for Tarvolin"));
    EXPECT_EQ(pack.recordCount, 3);
    EXPECT_FALSE(pack.byteSize.has_value());
    EXPECT_FALSE(pack.licence.has_value());
    EXPECT_TRUE(pack.installed);
    EXPECT_TRUE(pack.enabled);
    EXPECT_EQ(pack.revision, 1);
    // This stamp is the reference for the rest of the test: the pack, the audit event, the
    // exercises and the regions must all carry the same value, so the installer may read the clock
    // for them only once.
    const qint64 now = pack.createdAt;
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    EXPECT_EQ(pack.updatedAt, now);
    EXPECT_EQ(pack.installedAt, now);

    const QList<AuditEvent> events = rows(db.auditEvents());
    ASSERT_EQ(events.size(), 1);
    const AuditEvent& event = events.first();
    EXPECT_EQ(event.eventKind, QStringLiteral("dataPackChange"));
    EXPECT_EQ(event.summary, QStringLiteral("Installed exercise library 3 (3 exercises, 0 user exercises preserved)"));
    EXPECT_EQ(event.entityTable, QStringLiteral("exercises"));
    EXPECT_EQ(event.affectedCount, 3);
    EXPECT_TRUE(event.succeeded);
    EXPECT_EQ(event.occurredAt, now);
    EXPECT_EQ(event.createdAt, now);
    // A random uuid lets each install add another event; the same name-based one would clash with
    // the event of the install before.
    EXPECT_EQ(QUuid(event.uuid).version(), QUuid::Random);

    // One time stamp, the built-in provenance and the release tag on every sourced row; the key as source id only
    // on exercises.
    const QString release = QStringLiteral("tvl_exercise_library:3");
    for (const Exercise& e : rows(db.exercises())) {
        // The uuid comes from the bare key, without a prefix such as "note:" or "pack:". This also
        // shows that each exercise has a source id, which the dereference needs.
        EXPECT_EQ(e.uuid, ExerciseSeedLoader::deterministicUuid(*e.sourceId));
        EXPECT_EQ(e.provenance, Provenance::builtin);
        EXPECT_EQ(e.sourceRelease, release);
        EXPECT_EQ(e.createdAt, now);
        EXPECT_EQ(e.updatedAt, now);
        EXPECT_FALSE(e.deletedAt.has_value());
        EXPECT_EQ(e.revision, 1);
    }
    for (const MuscleRegion& r : rows(db.muscleRegions())) {
        EXPECT_EQ(r.provenance, Provenance::builtin);
        EXPECT_EQ(r.sourceRelease, release);
        EXPECT_FALSE(r.sourceId.has_value());
        EXPECT_EQ(r.createdAt, now);
        // Regions get a random uuid, so it is not stable between installs; muscles refer to a
        // region by its key.
        EXPECT_EQ(QUuid(r.uuid).version(), QUuid::Random);
    }
    for (const ExerciseSubstitution& s : rows(db.exerciseSubstitutions())) {
        EXPECT_EQ(s.provenance, Provenance::builtin);
        EXPECT_FALSE(s.sourceId.has_value());
    }

    // Name-based identifiers of the research rows.
    const auto v5 = [](const char* name) { return ExerciseSeedLoader::deterministicUuid(QString::fromLatin1(name)); };
    QStringList notes, sources, noteSources, exerciseNotes;
    for (const ResearchNote& n : rows(db.researchNotes())) notes << n.uuid;
    for (const ResearchSource& s : rows(db.researchSources())) sources << s.uuid;
    for (const ResearchNoteSource& l : rows(db.researchNoteSources())) noteSources << l.uuid;
    for (const ExerciseResearchNote& l : rows(db.exerciseResearchNotes())) exerciseNotes << l.uuid;
    // Only the set of identifiers matters, so both sides are sorted before they are compared.
    notes.sort();
    sources.sort();
    noteSources.sort();
    exerciseNotes.sort();
    // The fixture has three notes but "unsourced" has no sources and gets no row, leaving 2.
    // kubo2019 is cited by depth and by bracing, which gives 1 source row and 2 citation rows, so
    // 2 sources and 3 citations in all. The exercise link to "unsourced" is still written, while
    // missing_note gets no link.
    QStringList wantNotes{v5("note:depth"), v5("note:bracing")}, wantSources{v5("source:kubo2019"),
                                                                            v5("source:bloomquist2013")},
        wantNoteSources{v5("notesrc:depth:kubo2019"), v5("notesrc:depth:bloomquist2013"),
                        v5("notesrc:bracing:kubo2019")},
        wantExerciseNotes{v5("exnote:barbell_back_squat:depth"), v5("exnote:barbell_back_squat:unsourced"),
                          v5("exnote:bench_press:bracing")};
    wantNotes.sort();
    wantSources.sort();
    wantNoteSources.sort();
    wantExerciseNotes.sort();
    EXPECT_EQ(notes, wantNotes);
    EXPECT_EQ(sources, wantSources);
    EXPECT_EQ(noteSources, wantNoteSources);
    EXPECT_EQ(exerciseNotes, wantExerciseNotes);
}

// Reads back the rows of one install and compares them with the fixture, column by column. The
// squat takes most of the fall-backs, the bench press shows values given in the asset, and the
// walk shows a partly filled "tracks" object.
TEST_F(ExerciseSeedLoaderTest, EntriesBecomeRowsByTheFormatsDefaultsFallBacksAndDeDuplication) {
    install();

    const Exercise squat = exercise(QStringLiteral("barbell_back_squat"));
    EXPECT_EQ(squat.name, QStringLiteral("Barbell Back Squat"));
    EXPECT_EQ(squat.kind, ExerciseKind::resistance);  // no "kind"
    // Of the three fixture exercises only this one, of kind resistance, counts as volume; the
    // kinds other and cardio give false.
    EXPECT_TRUE(squat.countsAsVolume);
    EXPECT_TRUE(squat.tracksWeight);  // no "tracks"
    EXPECT_TRUE(squat.tracksReps);
    EXPECT_FALSE(squat.tracksDuration);
    EXPECT_FALSE(squat.tracksDistance);
    EXPECT_FALSE(squat.tracksElevation);
    EXPECT_FALSE(squat.tracksHeartRate);
    EXPECT_EQ(squat.movementPatternKey, QStringLiteral("squat"));
    EXPECT_EQ(squat.mechanics, Mechanics::compound);
    // Unknown texts are not treated alike: an unknown force becomes no value, while an unknown
    // difficulty becomes intermediate. Neither makes the install fail.
    EXPECT_FALSE(squat.force.has_value());            // "sideways" names no force
    EXPECT_EQ(squat.difficulty, Difficulty::intermediate);  // "expert" names no difficulty
    // The first key of "equipment" becomes the primary one; the rest are found only in the link
    // rows.
    EXPECT_EQ(squat.primaryEquipmentKey, QStringLiteral("barbell"));
    EXPECT_EQ(squat.metCode, QStringLiteral("resistance_vigorous"));
    // The exercise names only a code; the value is looked up in "metValues", where
    // resistance_vigorous holds the integer 6, read here as a real number.
    EXPECT_EQ(squat.metValue, 6.0);
    EXPECT_EQ(squat.impact, QStringLiteral("low"));
    EXPECT_EQ(squat.tags, (QStringList{"legs", "strength"}));
    // Without "searchText" the lower-cased name is used. A text given in the asset is stored as it
    // stands, capitals included, as the bench press shows below.
    EXPECT_EQ(squat.searchText, QStringLiteral("barbell back squat"));
    EXPECT_EQ(squat.originNote, QStringLiteral("Classic"));
    EXPECT_EQ(squat.originSourceTitle, QStringLiteral("Book"));
    EXPECT_FALSE(squat.originSourceUrl.has_value());
    EXPECT_FALSE(squat.isFavourite);
    EXPECT_FALSE(squat.archived);
    EXPECT_FALSE(squat.notes.has_value());

    const Exercise bench = exercise(QStringLiteral("bench_press"));
    EXPECT_EQ(bench.kind, ExerciseKind::other);  // "Resistance" differs in case only
    EXPECT_FALSE(bench.countsAsVolume);
    EXPECT_EQ(bench.force, ForceVector::push);
    EXPECT_EQ(bench.laterality, Laterality::unilateral);
    EXPECT_EQ(bench.difficulty, Difficulty::beginner);
    EXPECT_EQ(bench.searchText, QStringLiteral("Kept As Written"));
    // The code is kept even though its entry supplies no value, so metCode being set does not mean
    // that metValue is.
    EXPECT_EQ(bench.metCode, QStringLiteral("empty"));
    EXPECT_FALSE(bench.metValue.has_value());  // its MET entry has no value
    // The default for an exercise without "impact".
    EXPECT_EQ(bench.impact, QStringLiteral("medium"));
    EXPECT_EQ(bench.generatedFromKey, QStringLiteral("barbell_back_squat"));
    EXPECT_EQ(bench.groupKey, QStringLiteral("presses"));
    EXPECT_FALSE(bench.primaryEquipmentKey.has_value());

    const Exercise walk = exercise(QStringLiteral("treadmill_walk"));
    EXPECT_EQ(walk.kind, ExerciseKind::cardio);
    EXPECT_FALSE(walk.countsAsVolume);
    EXPECT_EQ(walk.metValue, 3.5);
    EXPECT_FALSE(walk.tracksWeight);
    EXPECT_FALSE(walk.tracksReps);
    EXPECT_TRUE(walk.tracksDuration);
    EXPECT_TRUE(walk.tracksDistance);
    EXPECT_FALSE(walk.tracksElevation);  // missing member keeps its default
    EXPECT_TRUE(walk.tracksHeartRate);

    // Lookup rows in asset order with their columns.
    const QList<MuscleRegion> regions = rows(db.muscleRegions());
    ASSERT_EQ(regions.size(), 2);
    EXPECT_EQ(regions[0].key, QStringLiteral("thighs"));
    EXPECT_EQ(regions[0].sortOrder, 8);
    // The chest region has no "sortOrder", and 0 is its default, so it would sort before the
    // thighs at 8 although it comes later in the asset.
    EXPECT_EQ(regions[1].sortOrder, 0);
    QMap<QString, Muscle> muscles;
    for (const Muscle& m : rows(db.muscles())) muscles.insert(m.key, m);
    ASSERT_EQ(muscles.size(), 2);
    // The lower-cased name and common name joined by a space; with no common name there is no
    // trailing space either.
    EXPECT_EQ(muscles["quadriceps"].searchText, QStringLiteral("quadriceps femoris quads"));
    EXPECT_EQ(muscles["quadriceps"].frontSvgId, QStringLiteral("quads_f"));
    EXPECT_EQ(muscles["quadriceps"].sortOrder, 2);
    EXPECT_EQ(muscles["pectoralis_major"].searchText, QStringLiteral("pectoralis major"));  // no common name
    // No muscle with the key chest_group exists in the fixture, so a parent key is stored without
    // being matched against the list.
    EXPECT_EQ(muscles["pectoralis_major"].parentKey, QStringLiteral("chest_group"));
    EXPECT_EQ(muscles["pectoralis_major"].regionKey, QStringLiteral("chest"));
    // "back" is null in the asset and counts as absent. That holds for optional members; a
    // required one holding null makes the install fail.
    EXPECT_FALSE(muscles["pectoralis_major"].backSvgId.has_value());
    QMap<QString, MovementPattern> patterns;
    for (const MovementPattern& p : rows(db.movementPatterns())) patterns.insert(p.key, p);
    EXPECT_EQ(patterns["squat"].description, QStringLiteral("Knees and hips bend together."));
    EXPECT_FALSE(patterns["horizontal_push"].description.has_value());
    QMap<QString, EquipmentType> equipment;
    for (const EquipmentType& e : rows(db.equipmentTypes())) equipment.insert(e.key, e);
    EXPECT_EQ(equipment["barbell"].satisfies, (QStringList{"bar", "free"}));
    EXPECT_EQ(equipment["barbell"].brands, QStringList{"Acme"});
    EXPECT_EQ(equipment["barbell"].category, QStringLiteral("free_weight"));
    EXPECT_EQ(equipment["barbell"].searchText, QStringLiteral("barbell"));
    EXPECT_FALSE(equipment["barbell"].inventoryOnly);
    EXPECT_TRUE(equipment["squat_rack"].inventoryOnly);
    EXPECT_FALSE(equipment["squat_rack"].description.has_value());

    // Aliases are not merged; targets, equipment and substitutions are.
    QStringList aliases;
    for (const ExerciseAliase& a : rows(db.exerciseAliases())) {
        EXPECT_EQ(a.exerciseUuid, squat.uuid);
        // The expected value comes from the shared normalising function, so the stored form has to
        // follow whatever rule searches use.
        EXPECT_EQ(a.normalised, normaliseForSearch(a.alias));
        aliases << a.alias;
    }
    aliases.sort();
    EXPECT_EQ(aliases, (QStringList{"Back squat", "Back squat", "High-bar squat"}));

    QList<QPair<QString, MuscleRole>> targets;
    for (const ExerciseMuscleTarget& t : rows(db.exerciseMuscleTargets())) {
        EXPECT_EQ(t.weight, 1.0);
        targets.append({t.muscleKey, t.role});
    }
    // Pairs sort by muscle key and then role, which gives a fixed order to compare with.
    std::sort(targets.begin(), targets.end());
    // Three entries become two rows because the quadriceps entry is repeated with the same role.
    // The role text "synergist" is stored as secondary, and gluteus_maximus is kept although the
    // fixture defines no such muscle.
    EXPECT_EQ(targets, (QList<QPair<QString, MuscleRole>>{{"gluteus_maximus", MuscleRole::secondary},
                                                          {"quadriceps", MuscleRole::primary}}));

    QMap<QString, bool> links;
    for (const ExerciseEquipmentLink& l : rows(db.exerciseEquipmentLinks())) {
        EXPECT_EQ(l.exerciseUuid, squat.uuid);
        // Checked before the insert, because the map would silently overwrite a second link for
        // the same equipment and hide it.
        EXPECT_FALSE(links.contains(l.equipmentKey)) << l.equipmentKey.toStdString();
        links.insert(l.equipmentKey, l.required);
    }
    // The required list is barbell, squat_rack, barbell and the optional one squat_rack, belt,
    // belt. Six entries become three links, and squat_rack, present in both lists, stays required.
    EXPECT_EQ(links, (QMap<QString, bool>{{"barbell", true}, {"squat_rack", true}, {"belt", false}}));

    const QList<ExerciseSubstitution> subs = rows(db.exerciseSubstitutions());
    ASSERT_EQ(subs.size(), 1);  // the repeat and the unknown key (which has no similarity) are dropped
    EXPECT_EQ(subs[0].exerciseUuid, squat.uuid);
    EXPECT_EQ(subs[0].substituteUuid, bench.uuid);
    // The first entry for a substitute wins, even though the later one has the higher similarity
    // of 0.9.
    EXPECT_EQ(subs[0].similarity, 0.2);
    EXPECT_EQ(subs[0].rationale, QStringLiteral("First"));

    // Research: the unsourced note is not installed but keeps its link; the missing one uses up position 0.
    QMap<QString, ResearchNote> notes;
    for (const ResearchNote& n : rows(db.researchNotes())) notes.insert(n.noteKey, n);
    // QMap returns its keys sorted, so this is not the order in the asset.
    EXPECT_EQ(notes.keys(), (QStringList{"bracing", "depth"}));
    EXPECT_EQ(notes["depth"].strength, EvidenceStrengthValue::moderate);
    EXPECT_EQ(notes["bracing"].strength, EvidenceStrengthValue::preliminary);  // "Strong" names no strength
    EXPECT_EQ(notes["depth"].practical, QStringLiteral("Squat as deep as you control."));
    QMap<QString, QPair<QString, qint64>> noteLinks;
    for (const ExerciseResearchNote& l : rows(db.exerciseResearchNotes()))
        noteLinks.insert(l.noteKey, {l.exerciseUuid, l.sortOrder});
    // Positions are counted within each exercise's own list, so bracing starts again at 0 for the
    // bench press.
    EXPECT_EQ(noteLinks, (QMap<QString, QPair<QString, qint64>>{{"depth", {squat.uuid, 1}},
                                                                {"unsourced", {squat.uuid, 2}},
                                                                {"bracing", {bench.uuid, 0}}}));

    QMap<QString, ResearchSource> sources;
    for (const ResearchSource& s : rows(db.researchSources())) sources.insert(s.sourceKey, s);
    ASSERT_EQ(sources.size(), 2);
    // depth comes before bracing in the asset, so its citation of kubo2019 supplies the columns.
    // The later citation has no title or journal and still installs, because its description is
    // not used.
    EXPECT_EQ(sources["kubo2019"].authors, QStringLiteral("Kubo K"));  // the first citation describes it
    // 2019.7 becomes 2019; rounding would give 2020.
    EXPECT_EQ(sources["kubo2019"].year, 2019);                        // the fraction is dropped
    EXPECT_EQ(sources["kubo2019"].pmid, QStringLiteral("123"));
    EXPECT_FALSE(sources["kubo2019"].doi.has_value());
    EXPECT_EQ(sources["bloomquist2013"].doi, QStringLiteral("10.1/x"));
    QList<std::tuple<QString, QString, qint64>> cited;
    for (const ResearchNoteSource& l : rows(db.researchNoteSources())) cited.append({l.noteKey, l.sourceKey, l.sortOrder});
    std::sort(cited.begin(), cited.end());
    // sortOrder is the position of the source within its note: in depth kubo2019 is 0 and
    // bloomquist2013 is 1, and bracing counts from 0 again.
    EXPECT_EQ(cited, (QList<std::tuple<QString, QString, qint64>>{{"bracing", "kubo2019", 0},
                                                                  {"depth", "bloomquist2013", 1},
                                                                  {"depth", "kubo2019", 0}}));
}

TEST_F(ExerciseSeedLoaderTest, TheSameVersionIsSkippedWithItsReasonAndWritesNothing) {
    install();
    const QMap<QString, qint64> counts = libraryCounts();
    // A copy of the whole row, since a skipped install that touched the pack would not show in the
    // counts.
    const DataPack pack = rows(db.dataPacks()).first();

    const SeedInstallResult skipped = install();
    EXPECT_FALSE(skipped.installed);
    EXPECT_EQ(skipped.libraryVersion, QStringLiteral("3"));
    EXPECT_EQ(skipped.exerciseCount, 3);
    // A skip reports no targets or substitutions; only the exercise count is available, from the
    // stored pack.
    EXPECT_EQ(skipped.muscleTargetCount, 0);
    EXPECT_EQ(skipped.substitutionCount, 0);
    EXPECT_EQ(skipped.reason, QStringLiteral("version 3 already installed"));
    EXPECT_EQ(skipped.toString(), QStringLiteral("Exercise library not installed: version 3 already installed"));
    EXPECT_EQ(libraryCounts(), counts);
    EXPECT_EQ(rows(db.dataPacks()).first(), pack);

    // The skipped count is the stored record count, not the asset's.
    await(db.run([this](Connection& c) {
        DataPacksCompanion change;
        // The asset has 3 exercises, so a result of 41 can only have come from the pack row.
        change.recordCount = 41;
        c.update(db.dataPacks(), db.dataPacks().packKey.equals(QStringLiteral("exercise_library")), change);
    }));
    EXPECT_EQ(install().exerciseCount, 41);
}

// Runs the installer directly on a traced connection and counts the INSERT statements for each
// table. Writing row by row would give the same data, so the other tests could not tell the
// difference.
TEST_F(ExerciseSeedLoaderTest, EachTableIsWrittenByOneMultiRowInsertNotOneStatementPerRow) {
    TvlDatabase* d = &db;
    auto shared = asset;
    const QMap<QString, int> inserts = await(db.run([d, shared](Connection& c) {
        QMap<QString, int> counted;
        // The trace has to stay alive while the install runs, and the install has to use this same
        // connection, or its statements would not be seen.
        const test::StatementTrace trace(c, [&counted](const char* sql) {
            const QString text = QString::fromUtf8(sql);
            // Takes the table name from between the first two quotes: INSERT INTO "muscles" (...)
            // gives muscles. Statements with any other beginning are not counted.
            if (text.startsWith(QStringLiteral("INSERT INTO \""))) ++counted[text.section(QLatin1Char('"'), 1, 1)];
        });
        // This overload works on the given connection instead of starting a run of its own. The
        // reader ignores the requested length and returns everything, so the head read gets more
        // than it asked for.
        ExerciseSeedLoader(*d, [shared](const QString&, qint64) { return *shared; }).installIfNeeded(c);
        return counted;
    }));
    // The fixture's rows of each table fit in one batch.
    for (const char* table : {"muscle_regions", "muscles", "movement_patterns", "equipment_types", "exercises",
                              "exercise_aliases", "exercise_muscle_targets", "exercise_equipment_links",
                              "exercise_substitutions", "research_notes", "research_sources", "research_note_sources",
                              "exercise_research_notes"})
        EXPECT_EQ(inserts.value(QString::fromLatin1(table)), 1) << table;
    // Without this the test could pass emptily: one insert per table proves nothing for a table
    // with a single row. The targets have two.
    EXPECT_GT(count(QStringLiteral("exercise_muscle_targets")), 1);
}

TEST_F(ExerciseSeedLoaderTest, AWarmStartDecidesOnTheLeadingVersionAndReadsTheWholeFileOtherwise) {
    install();
    const QMap<QString, qint64> counts = libraryCounts();
    // dump() writes no white space, so this text starts with {"libraryVersion":"3", and the first
    // comma ends the version member. The cut text is that beginning followed by a "muscles" list
    // that is never closed, so it cannot be parsed as JSON.
    const QByteArray whole = *asset;
    // The version leads the file, as in the packaged library: what follows it is not needed to skip, so even a
    // cut-off file is skipped.
    const QByteArray cut = whole.left(whole.indexOf(',') + 1) + "\"muscles\": [";
    struct Case {
        const char* name;
        QByteArray text;
        bool skipped;  // else the file fails as not JSON
        // Whether a second read, of the whole asset, follows the read of the head.
        bool wholeRead;
    };
    // Just before the version's closing quote.
    const qsizetype versionEnd = whole.indexOf("\"3\"") + 2;
    ExerciseJson versionLast = fixture();
    // Assigning to an existing member would leave it in its place; erasing it first makes
    // ordered_json add it at the end.
    versionLast.erase("libraryVersion");
    versionLast["libraryVersion"] = "3";
    // For the case at the head's end: the text "3" with its quotes starts at offset 18, so
    // versionEnd is 20, the offset of the closing quote. With seedHeadBytes minus 20 spaces in
    // front, the quote falls at offset seedHeadBytes, the first byte the head read does not
    // return.
    const Case cases[] = {
        {"the version first and the rest cut off", cut, true, false},
        {"the version first in a file longer than the head read", whole + QByteArray(seedHeadBytes, '\n'), true, false},
        {"the version last", QByteArray::fromStdString(versionLast.dump()), true, true},
        {"the version after white space", "  \n\t" + whole, true, false},
        // The version's text cut by the end of the head read: the whole file decides.
        {"the version's text across the head's end", QByteArray(seedHeadBytes - versionEnd, ' ') + whole, true, true},
        // A version not installed yet reads the whole file, and a broken one fails as before.
        {"another version first and the rest cut off", QByteArray(cut).replace("\"3\"", "\"4\""), false, true},
        {"a version that is a number first", QByteArray(cut).replace("\"3\"", "3"), false, true},
    };
    // The cases share one database holding version 3. They can run in any order because none of
    // them writes, which the count check at the end of each confirms.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *asset = c.text;
        // The list still holds the reads of the first install or of the previous case.
        reads->clear();
        if (c.skipped) {
            const SeedInstallResult r = install();
            EXPECT_FALSE(r.installed);
            EXPECT_EQ(r.reason, QStringLiteral("version 3 already installed"));
        } else {
            // These texts reach the whole read because the head shows no version equal to the
            // stored one; the parser then fails on the unclosed list.
            EXPECT_THROW(install(), SeedFormatError);
        }
        // The head first, always; the whole file only where the head did not settle it.
        const QList<qint64> expected = c.wholeRead ? QList<qint64>{seedHeadBytes, ExerciseSeedLoader::wholeAsset}
                                                   : QList<qint64>{seedHeadBytes};
        EXPECT_EQ(*reads, expected);
        EXPECT_EQ(libraryCounts(), counts);
    }
}

// Puts a pack row in place by hand and then installs over it. Versions are compared as text for
// equality and not for order: asset "2" replaces stored "10", and "1.0.0" differs from "1.0".
TEST_F(ExerciseSeedLoaderTest, WhetherAStoredPackCountsAsInstalledIsDecidedByItsFlagAndExactVersionText) {
    struct Case {
        const char* name;
        std::optional<std::string> assetVersion;  // none: the key is left out
        QString storedVersion;
        bool storedInstalled;
        bool installs;
    };
    const Case cases[] = {
        {"same version", "3", "3", true, false},
        {"marked not installed", "3", "3", false, true},
        {"newer", "10", "2", true, true},
        {"older", "2", "10", true, true},
        {"longer text", "1.0.0", "1.0", true, true},
        {"no version is 0", std::nullopt, "0", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new database for each case, because an install in one would change the stored pack
        // that the next starts from.
        TempDatabase fresh;
        ExerciseJson json = fixture();
        if (c.assetVersion) json["libraryVersion"] = *c.assetVersion;
        else json.erase("libraryVersion");
        const QByteArray bytes = QByteArray::fromStdString(json.dump());
        TvlDatabase& d = fresh.db();
        const QString storedVersion = c.storedVersion;
        const bool storedInstalled = c.storedInstalled;
        await(d.run([&d, storedVersion, storedInstalled](Connection& conn) {
            DataPacksCompanion row = DataPacksCompanion::insert(
                ExerciseSeedLoader::deterministicUuid(QStringLiteral("pack:exercise_library")), 1, 1,
                QStringLiteral("exercise_library"), QStringLiteral("Exercise library"), QStringLiteral("exercise"),
                storedVersion);
            row.installed = storedInstalled;
            // Differs from the 3 exercises of the asset, so the result shows which of the two a
            // skip reports.
            row.recordCount = 7;
            conn.insert(d.dataPacks(), row);
        }));
        const SeedInstallResult r =
            await(ExerciseSeedLoader(d, [bytes](const QString&, qint64) { return bytes; }).installIfNeeded());
        EXPECT_EQ(r.installed, c.installs);
        // An asset without a version is treated as version "0", which is then compared and
        // reported like any other.
        const QString version = c.assetVersion ? QString::fromStdString(*c.assetVersion) : QStringLiteral("0");
        EXPECT_EQ(r.libraryVersion, version);
        if (!c.installs) {
            EXPECT_EQ(r.reason, QStringLiteral("version ") + version + QStringLiteral(" already installed"));
            EXPECT_EQ(r.exerciseCount, 7);
        }
        // One pack row either way: a reinstall overwrites the row in place.
        const QList<DataPack> packs =
            await(d.run([&d](Connection& conn) { return conn.select(d.dataPacks()).get(); }));
        ASSERT_EQ(packs.size(), 1);
        EXPECT_EQ(packs[0].installed, true);
        EXPECT_EQ(packs[0].version, c.installs ? version : c.storedVersion);
        if (c.installs) {
            // The hand-made row was created at time 1. A reinstall gives it a new creation time
            // equal to its install time and sets the revision to 1, so the pack row describes the
            // latest install and not the first.
            EXPECT_EQ(packs[0].createdAt, *packs[0].installedAt);
            EXPECT_GT(packs[0].createdAt, 1);
            EXPECT_EQ(packs[0].revision, 1);
        }
    }
}

// Goes through three releases: version 3, a version 4 with the same content and a version 5
// without the squat. Between the first two it adds everything a user may have attached to the
// library, so each later difference can be put down to the reinstall.
TEST_F(ExerciseSeedLoaderTest, AReinstallReplacesBuiltInRowsAndKeepsUserDataAndWhatTheUserSetOnBuiltIns) {
    install();
    const Exercise squat = exercise(QStringLiteral("barbell_back_squat"));
    const Exercise walk = exercise(QStringLiteral("treadmill_walk"));
    const QMap<QString, qint64> firstCounts = libraryCounts();
    // Target rows have uuids that change with each install, so the old ones are kept here to show
    // that the rows were replaced and not left standing.
    QSet<QString> firstTargetIds;
    for (const ExerciseMuscleTarget& t : rows(db.exerciseMuscleTargets())) firstTargetIds.insert(t.uuid);

    // The user's marks on built-ins, a plan that uses one, and user exercises (one soft-deleted).
    const QString mine = addUserExercise(QStringLiteral("My squat"), false);
    addUserExercise(QStringLiteral("Deleted one"), true);
    const QString planExercise = QUuid::createUuid().toString(QUuid::WithoutBraces);
    await(db.run([this, squat, walk, planExercise](Connection& c) {
        // Only the members set on a companion are written by the update, so the other columns of
        // the built-in exercise stay as installed.
        ExercisesCompanion marks;
        marks.isFavourite = true;
        marks.notes = QStringLiteral("Knees out");
        c.update(db.exercises(), db.exercises().uuid.equals(squat.uuid), marks);
        ExercisesCompanion archive;
        archive.archived = true;
        c.update(db.exercises(), db.exercises().uuid.equals(walk.uuid), archive);
        // The plan refers to the exercise by uuid alone, which is why a replaced built-in has to
        // come back with the same one.
        c.insert(db.workoutExercises(), WorkoutExercisesCompanion::insert(planExercise, 1, 1, QStringLiteral("day"),
                                                                          squat.uuid));
        // A user alias on a built-in belongs to the built-in's replaced rows.
        ExerciseAliasesCompanion alias = ExerciseAliasesCompanion::insert(
            QUuid::createUuid().toString(QUuid::WithoutBraces), 1, 1, squat.uuid, QStringLiteral("Squatty"),
            QStringLiteral("squatty"));
        // Even with user provenance this alias does not survive, because it hangs on a built-in
        // exercise. The aliases of the user's own exercises do.
        alias.provenance = Provenance::user;
        c.insert(db.exerciseAliases(), alias);
    }));

    ExerciseJson next = fixture();
    // Only the version changes, so the library's own row counts must come out exactly as before.
    next["libraryVersion"] = "4";
    setAsset(next);
    const SeedInstallResult result = install();
    ASSERT_TRUE(result.installed);

    // Same identifiers for exercises, new ones for their links, nothing doubled.
    const Exercise squatAgain = exercise(QStringLiteral("barbell_back_squat"));
    EXPECT_EQ(squatAgain.uuid, squat.uuid);
    EXPECT_EQ(squatAgain.sourceRelease, QStringLiteral("tvl_exercise_library:4"));
    // Greater or equal, since both installs may fall within the same millisecond.
    EXPECT_GE(squatAgain.createdAt, squat.createdAt);
    // The marks return to the exercise they were set on: favourite and notes to the squat,
    // archived to the walk, and nothing to the bench press, which had none.
    EXPECT_TRUE(squatAgain.isFavourite);
    EXPECT_EQ(squatAgain.notes, QStringLiteral("Knees out"));
    EXPECT_FALSE(squatAgain.archived);
    EXPECT_TRUE(exercise(QStringLiteral("treadmill_walk")).archived);
    EXPECT_FALSE(exercise(QStringLiteral("bench_press")).isFavourite);
    // Limited to the squat, because the targets of the user's exercises are kept, uuid included.
    for (const ExerciseMuscleTarget& t : rows(db.exerciseMuscleTargets()))
        if (t.exerciseUuid == squat.uuid) {
            EXPECT_FALSE(firstTargetIds.contains(t.uuid));
        }

    // The plan still finds its exercise by uuid.
    const QList<WorkoutExercise> planned = rows(db.workoutExercises());
    ASSERT_EQ(planned.size(), 1);
    EXPECT_EQ(planned[0].exerciseUuid, squatAgain.uuid);

    // User rows survive with all their links; the user's alias on the built-in is gone.
    QMap<QString, qint64> expected = firstCounts;
    // addUserExercise ran twice and adds one row to each of these four tables, the soft-deleted
    // exercise included. The alias "Squatty" adds nothing because it is gone, and the pack count
    // stays the same because its row is overwritten.
    expected["exercises"] += 2;
    expected["exercise_aliases"] += 2;
    expected["exercise_muscle_targets"] += 2;
    expected["exercise_substitutions"] += 2;
    expected["audit_events"] += 1;
    EXPECT_EQ(libraryCounts(), expected);
    const ExercisesTable& t = db.exercises();
    const Exercise own = await(db.run([&t, mine](Connection& c) { return c.select(t).where(t.uuid.equals(mine)).getSingle(); }));
    EXPECT_EQ(own.provenance, Provenance::user);
    for (const ExerciseAliase& a : rows(db.exerciseAliases()))
        EXPECT_NE(a.alias, QStringLiteral("Squatty"));

    const QList<AuditEvent> events = rows(db.auditEvents());
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].summary, QStringLiteral("Installed exercise library 3 (3 exercises, 0 user exercises preserved)"));
    // The 2 includes the soft-deleted exercise: preserved means kept in the table, not visible to
    // the user.
    EXPECT_EQ(events[1].summary, QStringLiteral("Installed exercise library 4 (3 exercises, 2 user exercises preserved)"));
    const DataPack pack = rows(db.dataPacks()).first();
    EXPECT_EQ(pack.version, QStringLiteral("4"));
    EXPECT_EQ(pack.createdAt, events[1].occurredAt);

    // A version that drops an exercise deletes it with its links; the plan keeps the identifier.
    ExerciseJson smaller = fixture();
    smaller["libraryVersion"] = "5";
    // Index 0 is the squat, the exercise that the plan and the user's marks refer to.
    smaller["exercises"].erase(0);
    // Shows that a column absent from the new release is cleared and does not keep the value of
    // the old pack row.
    smaller.erase("attribution");
    setAsset(smaller);
    ASSERT_TRUE(install().installed);
    EXPECT_EQ(count(QStringLiteral("exercises WHERE provenance = 'builtin'")), 2);
    EXPECT_EQ(count(QStringLiteral("exercise_equipment_links")), 0);  // only the squat had equipment
    // The plan row now names a uuid that no exercise has, so code reading plans has to cope with a
    // missing exercise.
    EXPECT_EQ(rows(db.workoutExercises())[0].exerciseUuid, squat.uuid);
    EXPECT_FALSE(rows(db.dataPacks()).first().attribution.has_value());
    // The user's substitution pointing at a built-in stays.
    EXPECT_EQ(count(QStringLiteral("exercise_substitutions WHERE provenance = 'user'")), 2);
}

// The broken assets here are well-formed and pass the format checks; they fail only when their
// rows reach the database. By then the install is under way, so the old library survives only if
// everything is undone together.
TEST_F(ExerciseSeedLoaderTest, AFailedInstallRollsBackAndLeavesThePreviousLibraryInPlace) {
    install();
    const QMap<QString, qint64> counts = libraryCounts();
    const DataPack pack = rows(db.dataPacks()).first();
    const Exercise squat = exercise(QStringLiteral("barbell_back_squat"));

    // Database errors: rows the de-duplication rules do not catch break a uniqueness rule.
    const struct {
        const char* name;
        std::function<void(ExerciseJson&)> edit;
    } cases[] = {
        {"an exercise key twice", [](ExerciseJson& j) { j["exercises"].push_back(j["exercises"][0]); }},
        {"a note listed twice by one exercise",
         [](ExerciseJson& j) {
             // Both links would get the same identifier, made from "exnote:bench_press:depth".
             // Notes listed by an exercise are not merged, unlike its equipment or targets.
             j["exercises"][1]["evidenceNotes"] = ExerciseJson::array({"depth", "depth"});
         }},
        {"a source twice in one note",
         [](ExerciseJson& j) {
             j["evidenceNotes"]["depth"]["sources"].push_back(j["evidenceNotes"]["depth"]["sources"][1]);
         }},
        {"two role texts of one role",
         [](ExerciseJson& j) {
             // Repeated targets are merged by the role text as written, so "secondary" and
             // "helper" pass as different. Both then stand for the same role, and the second row
             // clashes with the first. An entry repeated with the same text, as in the fixture, is
             // merged before that.
             j["exercises"][1]["muscles"] = ExerciseJson::parse(R"([{"muscle": "m", "role": "secondary"},
                                                             {"muscle": "m", "role": "helper"}])");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExerciseJson broken = fixture();
        // The version has to differ from the installed 3, or the install would be skipped and the
        // broken part never reached.
        broken["libraryVersion"] = "9";
        c.edit(broken);
        setAsset(broken);
        EXPECT_THROW(install(), SqlError);
        // Counts alone would miss a row rewritten with new values, so the pack and one exercise
        // are compared in full as well.
        EXPECT_EQ(libraryCounts(), counts);
        EXPECT_EQ(rows(db.dataPacks()).first(), pack);
        EXPECT_EQ(exercise(QStringLiteral("barbell_back_squat")), squat);
    }
}

// Nothing is installed beforehand, so the expected state after each failure is simply empty
// tables. For the same reason the cases need no new version: there is no stored pack that could
// cause a skip.
TEST_F(ExerciseSeedLoaderTest, AMalformedAssetFailsWithoutWritingAnything) {
    const struct {
        const char* name;
        std::function<void(ExerciseJson&)> edit;
        // Only a part of the message is compared: the member at fault and the rule, and in one
        // case also the position, as in exercises[1].
        const char* messagePart;
    } cases[] = {
        {"a version that is a number", [](ExerciseJson& j) { j["libraryVersion"] = 3; },
         "\"libraryVersion\" must be a text"},
        {"a missing section", [](ExerciseJson& j) { j.erase("muscles"); }, "\"muscles\" is missing"},
        {"a section that is an object", [](ExerciseJson& j) { j["equipment"] = ExerciseJson::object(); },
         "\"equipment\" must be"},
        {"a section holding a text", [](ExerciseJson& j) { j["movementPatterns"].push_back("squat"); },
         "\"movementPatterns\" must be a list of objects"},
        {"a MET table that is a list", [](ExerciseJson& j) { j["metValues"] = ExerciseJson::array(); },
         "\"metValues\" must be an object"},
        {"notes that are a list", [](ExerciseJson& j) { j["evidenceNotes"] = ExerciseJson::array(); },
         "\"evidenceNotes\" must be"},
        {"an exercise without a name", [](ExerciseJson& j) { j["exercises"][1].erase("name"); },
         "exercises[1]: \"name\" is missing"},
        {"a required key holding null", [](ExerciseJson& j) { j["muscles"][0]["region"] = nullptr; },
         "\"region\" is missing"},
        {"an integer written as a real", [](ExerciseJson& j) { j["muscleRegions"][0]["sortOrder"] = 8.0; },
         "an integer"},
        {"a text where a boolean belongs", [](ExerciseJson& j) { j["exercises"][2]["tracks"]["weight"] = "yes"; },
         "\"weight\" must be true or false"},
        {"a number in a list of texts", [](ExerciseJson& j) { j["exercises"][0]["tags"].push_back(5); }, "\"tags\""},
        {"a kept substitution without similarity",
         [](ExerciseJson& j) { j["exercises"][0]["substitutions"][0].erase("similarity"); },
         "\"similarity\" is missing"},
        {"a first citation without authors",
         [](ExerciseJson& j) { j["evidenceNotes"]["depth"]["sources"][0].erase("authors"); }, "\"authors\" is missing"},
        {"a note that is not an object", [](ExerciseJson& j) { j["evidenceNotes"]["extra"] = "text"; },
         "expected an object"},
        {"a muscle target without a role", [](ExerciseJson& j) { j["exercises"][0]["muscles"][0].erase("role"); },
         "\"role\" is missing"},
    };
    // Some of these rules are strict only where the value is used. A sort order of 8.0 is refused
    // although a publication year may have a fraction, and similarity is required only of a
    // substitution that is kept, so the fixture's entry for an unknown exercise may lack it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExerciseJson broken = fixture();
        c.edit(broken);
        setAsset(broken);
        // Written out instead of EXPECT_THROW because the message is checked too. An exception of
        // any other type is not caught here and fails the test.
        try {
            install();
            ADD_FAILURE() << "installed";
        } catch (const SeedFormatError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.messagePart))) << e.message().toStdString();
        }
        // Includes the pack and audit tables, so a failed install may leave no trace there either.
        // It also means that the next case starts from an empty database.
        const QMap<QString, qint64> after = libraryCounts();
        for (auto it = after.begin(); it != after.end(); ++it) EXPECT_EQ(it.value(), 0) << it.key().toStdString();
    }

    // A text that breaks off, two valid JSON values that are not objects, and a byte that can
    // never occur in UTF-8. All must give the same error type, so a caller needs to handle only
    // one.
    for (const char* text : {"{\"muscles\": [", "[1, 2]", "\"just text\"", "{\"name\": \"\xff\"}"}) {
        SCOPED_TRACE(text);
        *asset = QByteArray(text);
        EXPECT_THROW(install(), SeedFormatError);
    }
    EXPECT_EQ(count(QStringLiteral("data_packs")), 0);
}

TEST(ExerciseSeedFileReader, ReadsBelowTheAssetRootAsMuchAsAskedAndFailsWithThePathWhenTheFileIsMissing) {
    QTemporaryDir root;
    // The reader is created while the file does not exist and is used again once it does, so it
    // has to open the file on each call.
    const ExerciseSeedLoader::AssetReader reader = ExerciseSeedLoader::fileAssetReader(root.path());
    try {
        reader(ExerciseSeedLoader::assetPath, ExerciseSeedLoader::wholeAsset);
        ADD_FAILURE() << "read a missing file";
    } catch (const TvlError& e) {
        // Only the beginning is compared, because the reason after the colon may differ between
        // systems.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("The packaged file assets/seed/exercise_library.json could "
                                                          "not be read: ")))
            << e.message().toStdString();
    }
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("assets/seed")));
    QFile file(root.path() + QStringLiteral("/assets/seed/exercise_library.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{}");
    // Closing writes out the buffered bytes; until then the reader could find an empty file.
    file.close();
    EXPECT_EQ(reader(ExerciseSeedLoader::assetPath, ExerciseSeedLoader::wholeAsset), QByteArray("{}"));
    EXPECT_EQ(reader(ExerciseSeedLoader::assetPath, 1), QByteArray("{"));
    // Asking for 10 bytes of a 2-byte file returns the 2 that exist and is no error. The loader
    // needs this, since it asks for the head without knowing the file's size.
    EXPECT_EQ(reader(ExerciseSeedLoader::assetPath, 10), QByteArray("{}"));
}

}  // namespace
}  // namespace tvl
