/*
 * Checks the exercise repository from the query value down to the stored rows: search text,
 * filters, counts, facets, detail, watching, favourites and custom exercises. Most tests read a
 * small library that one class inserts, with deleted, archived and dangling rows placed so that a
 * wrong rule changes an expected list. Lists come through the watched statement and totals through
 * the count, and filter tests ask both. The detail tests add notes and substitutions on top, while
 * the custom exercise tests start with empty tables and can choose the uuids. A change to a seeded
 * row can therefore shift expectations in many tests.
 */
#include "platform/utf8_text.h"
#include "data/repositories/training/exercise_repository.h"

#include "data/database/tables/common.h"
#include "support/temp_database.h"
#include "training_tables.g.h"

#include <QObject>
#include <QUuid>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::TempDatabase;
using test::waitUntil;

// Goes through u8text, so names with accents in the source reach the tests as the same text the
// seeded rows hold.
QStringList list(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* i : items) out << u8text(i);
    return out;
}

// One fixed stamp for the seeded rows. A later write by the repository then shows as a greater
// update time.
constexpr qint64 kT = 1'700'000'000'000;

// Inserts the rows of the small library the tests share, all in one job.
class Library {
public:
    explicit Library(TvlDatabase& db) : db_(db) {}

    // Filled with designated initialisers, which must follow the order of declaration, so a new
    // field has to be placed with the existing calls in mind. A field that is not named keeps its
    // default: live, unarchived, not a favourite, resistance, intermediate, medium impact.
    struct Ex {
        const char* key;
        const char* name;
        // Null leaves the column unset, so the exercise has no movement pattern at all, as with
        // the rower.
        const char* pattern = nullptr;
        QStringList tags = {};
        bool favourite = false;
        bool archived = false;
        bool deleted = false;
        // The library key of the base movement, not its uuid. Setting it is what makes the
        // exercise a variant in the list.
        const char* variantOf = nullptr;
        ExerciseKind kind = ExerciseKind::resistance;
        Difficulty difficulty = Difficulty::intermediate;
        const char* impact = "medium";
        std::optional<ForceVector> force = std::nullopt;
    };

    // The exercise's uuid by its library key.
    QString uuid(const char* key) const { return uuids_.value(u8text(key)); }

    void seed() {
        // Exercises have to come before targets and links, because those look up the uuid that
        // inserting the exercise recorded. Muscles, equipment types and patterns are referred to
        // by key, so rows for them may also be absent.
        await(db_.run([this](Connection& c) {
            group(c, "quadriceps", "Quadriceps");
            head(c, "rectus_femoris", "Rectus femoris", "quadriceps");
            // This head is deleted yet still has a parent, and leg press is recorded against it.
            // That makes it the case for a group filter that must reach through a deleted head.
            head(c, "vastus_medialis", "Vastus medialis", "quadriceps", std::nullopt, true);
            // The common name differs from the name, so the option list shows this group as "Pecs"
            // and sorts it under P and not under C.
            group(c, "chest", "Chest", "Pecs");
            head(c, "upper_chest", "Clavicular head", "chest", u8text("Upper chest"));
            group(c, "glutes", "Glutes");
            group(c, "lats", "Lats");
            group(c, "biceps", "Biceps");

            type(c, "barbell", "Barbell");
            type(c, "bench", "bench");
            type(c, "machine", "Machine");
            type(c, "leg_press_machine", "Leg press machine", list({"machine", "sled"}));
            // Stands in for a barbell without being linked as one, which separates the filter from
            // the facet count. The item "axb" is there because the pattern "a_b" would match it if
            // "_" worked as a wildcard.
            type(c, "smith_machine", "Smith machine", list({"barbell", "axb"}));
            type(c, "dumbbell", "Dumbbell");
            type(c, "kettlebell", "Kettlebell");
            type(c, "home_rack", "Home rack", {}, true);
            // A deleted type that bench press still links to. The filter and the detail must go on
            // showing it, while facets and options must not list it.
            type(c, "old_bench", "Old bench", {}, false, true);

            pattern(c, "squat", "Squat");
            pattern(c, "horizontal_push", "Horizontal push");
            pattern(c, "horizontal_pull", "Horizontal pull");
            pattern(c, "lunge", "Lunge");
            pattern(c, "fly", "Fly");

            exercise(c, {.key = "back_squat",
                         .name = "Back Squat",
                         .pattern = "squat",
                         .tags = list({"legs", "Strength"}),
                         .impact = "high"});
            exercise(c, {.key = "leg_press", .name = "leg press", .pattern = "squat", .tags = list({"legs"})});
            // The tag "50%" works together with the tag "500" of the pause squat: read as a
            // wildcard pattern it would match both, read as a whole item just this one. As the
            // single favourite, this exercise also leads the default list.
            exercise(c, {.key = "bench_press",
                         .name = "Bench Press",
                         .pattern = "horizontal_push",
                         .tags = list({"push", "50%"}),
                         .favourite = true,
                         .force = ForceVector::push});
            // The tag "pushup" contains "push" and must not be found by it. "axb" plays the same
            // part for "a_b".
            exercise(c, {.key = "cable_fly", .name = "Cable Fly", .pattern = "fly", .tags = list({"axb", "pushup"})});
            // The tag is "strength" in lower case, whereas the back squat has "Strength", so a
            // search for either spelling must find both exercises.
            exercise(c, {.key = "pause_squat",
                         .name = "Pause Squat",
                         .pattern = "squat",
                         .tags = list({"strength", "500"}),
                         .variantOf = "back_squat",
                         .difficulty = Difficulty::advanced});
            exercise(c, {.key = "developpe", .name = "Développé couché", .pattern = "horizontal_push"});
            exercise(c, {.key = "rower",
                         .name = "Rower sprints",
                         .kind = ExerciseKind::cardio,
                         .difficulty = Difficulty::beginner,
                         .impact = "low"});
            exercise(c,
                     {.key = "archived_row", .name = "Archived Row", .pattern = "horizontal_pull", .archived = true});
            exercise(c, {.key = "deleted_lunge", .name = "Deleted Lunge", .pattern = "lunge", .deleted = true});

            target(c, "back_squat", "rectus_femoris", MuscleRole::primary);
            target(c, "back_squat", "glutes", MuscleRole::secondary);
            target(c, "leg_press", "vastus_medialis", MuscleRole::primary);
            // The targets of the bench press go in as secondary, stabiliser and then primary. The
            // detail has to sort them by role, since the order of insertion would give the wrong
            // list.
            target(c, "bench_press", "upper_chest", MuscleRole::secondary);
            target(c, "bench_press", "lats", MuscleRole::stabiliser);
            target(c, "bench_press", "chest", MuscleRole::primary);
            // No muscle row exists for "ghost". Filters must not match it and the detail must
            // leave it out.
            target(c, "bench_press", "ghost", MuscleRole::primary);
            target(c, "cable_fly", "upper_chest", MuscleRole::primary);
            target(c, "cable_fly", "ghost", MuscleRole::secondary);
            target(c, "pause_squat", "rectus_femoris", MuscleRole::primary);
            // The only target of this exercise is deleted, so no muscle filter or facet may count
            // it even though the exercise itself is live.
            target(c, "developpe", "chest", MuscleRole::primary, true);
            target(c, "archived_row", "lats", MuscleRole::primary);
            target(c, "deleted_lunge", "glutes", MuscleRole::primary);

            link(c, "back_squat", "barbell");
            link(c, "back_squat", "home_rack");
            link(c, "leg_press", "leg_press_machine");
            link(c, "bench_press", "old_bench", false);
            link(c, "bench_press", "bench");
            link(c, "bench_press", "barbell");
            link(c, "cable_fly", "machine");
            link(c, "cable_fly", "phantom");
            link(c, "pause_squat", "barbell");
            link(c, "developpe", "smith_machine");
            // A deleted link beside the live one to the smith machine: the exercise must be found
            // through the barbell but not through the dumbbell.
            link(c, "developpe", "dumbbell", true, true);
            link(c, "archived_row", "dumbbell");
            link(c, "deleted_lunge", "barbell");
        }));
    }

    // A group is a muscle row without a parent, so this passes on to head with a null parent. The
    // optional common name is converted only when present, as u8text needs a real string.
    void group(Connection& c, const char* key, const char* name, std::optional<const char*> common = std::nullopt) {
        head(c, key, name, nullptr, common ? std::optional<QString>(u8text(*common)) : std::nullopt);
    }
    void head(Connection& c, const char* key, const char* name, const char* parent,
              std::optional<QString> common = std::nullopt, bool deleted = false) {
        auto row = MusclesCompanion::insert(newUuid(), kT, kT, u8text(key), u8text("body"), u8text(name));
        if (parent) row.parentKey = u8text(parent);
        row.commonName = common;
        if (deleted) row.deletedAt = kT;
        c.insert(db_.muscles(), row);
    }
    // The satisfies list holds the broader keys this type can stand in for. An inventory-only type
    // stays out of the facets but appears among the options.
    void type(Connection& c, const char* key, const char* name, QStringList satisfies = {}, bool inventoryOnly = false,
              bool deleted = false) {
        auto row =
            EquipmentTypesCompanion::insert(newUuid(), kT, kT, u8text(key), u8text(name), u8text("free_weights"));
        row.satisfies = satisfies;
        row.inventoryOnly = inventoryOnly;
        if (deleted) row.deletedAt = kT;
        c.insert(db_.equipmentTypes(), row);
    }
    void pattern(Connection& c, const char* key, const char* name) {
        c.insert(db_.movementPatterns(),
                 MovementPatternsCompanion::insert(newUuid(), kT, kT, u8text(key), u8text(name)));
    }
    // Records the uuid under the library key, so that later rows can be attached by key. Using a
    // key twice would replace the first uuid, and later targets would go to the second exercise.
    void exercise(Connection& c, const Ex& e) {
        const QString uuid = newUuid();
        uuids_.insert(u8text(e.key), uuid);
        auto row = ExercisesCompanion::insert(uuid, kT, kT, u8text(e.name));
        row.sourceId = u8text(e.key);
        row.provenance = Provenance::builtin;
        // The search column holds the folded name, just as typed text is folded before it is
        // looked up. Storing the raw name would make the two forms differ on accents: "Développé"
        // has to be kept as "developpe".
        row.searchText = normaliseForSearch(u8text(e.name));
        if (e.pattern) row.movementPatternKey = u8text(e.pattern);
        row.tags = e.tags;
        row.isFavourite = e.favourite;
        row.archived = e.archived;
        if (e.deleted) row.deletedAt = kT;
        if (e.variantOf) row.generatedFromKey = u8text(e.variantOf);
        row.kind = e.kind;
        row.difficulty = e.difficulty;
        row.impact = u8text(e.impact);
        if (e.force) row.force = *e.force;
        c.insert(db_.exercises(), row);
    }
    void target(Connection& c, const char* exercise, const char* muscle, MuscleRole role, bool deleted = false) {
        auto row = ExerciseMuscleTargetsCompanion::insert(newUuid(), kT, kT, uuid(exercise), u8text(muscle), role);
        if (deleted) row.deletedAt = kT;
        c.insert(db_.exerciseMuscleTargets(), row);
    }
    void link(Connection& c, const char* exercise, const char* equipment, bool required = true, bool deleted = false) {
        auto row = ExerciseEquipmentLinksCompanion::insert(newUuid(), kT, kT, uuid(exercise), u8text(equipment));
        row.required = required;
        if (deleted) row.deletedAt = kT;
        c.insert(db_.exerciseEquipmentLinks(), row);
    }
    // Neither the note nor its sources need to exist. Tests use this to link notes that have no
    // row.
    void noteLink(Connection& c, const char* exercise, const char* note, qint64 sortOrder) {
        auto row = ExerciseResearchNotesCompanion::insert(newUuid(), kT, kT, uuid(exercise), u8text(note));
        row.sortOrder = sortOrder;
        c.insert(db_.exerciseResearchNotes(), row);
    }

private:
    TvlDatabase& db_;
    // Filled as exercises are inserted. A key that was not inserted gives a null string and no
    // error, so a mistyped key yields a row or a lookup with no uuid.
    QHash<QString, QString> uuids_;
};

QStringList exerciseNames(const QList<ExerciseSummary>& rows) {
    QStringList out;
    for (const ExerciseSummary& r : rows) out << r.name;
    return out;
}

class ExerciseLibrary : public ::testing::Test {
protected:
    void SetUp() override { library.seed(); }

    // The first list the watched library statement emits; an emitted error fails the test.
    QList<ExerciseSummary> rowsFor(const ExerciseQuery& query) {
        // The list is optional so that an empty result can be told from no result yet. Tests that
        // expect no exercises depend on that difference.
        std::optional<QList<ExerciseSummary>> rows;
        bool failed = false;
        QObject context;
        const WatchSubscription sub = repo.watch(query).listen(
            &context, [&](const QList<ExerciseSummary>& r) { rows = r; },
            [&](std::exception_ptr e) {
                // Sets the flag as well as failing the test, so the wait below ends at once and
                // does not run into its time limit.
                failed = true;
                try {
                    std::rethrow_exception(e);
                } catch (const std::exception& error) {
                    ADD_FAILURE() << "the library statement failed: " << error.what();
                }
            });
        EXPECT_TRUE(waitUntil([&] { return rows.has_value() || failed; }));
        return rows.value_or(QList<ExerciseSummary>());
    }
    // find and count run two separate statements for the same query. Checking both guards against
    // a filter that was added to one form and forgotten in the other.
    QStringList find(const ExerciseQuery& query) { return exerciseNames(rowsFor(query)); }
    qint64 count(const ExerciseQuery& query) { return await(repo.count(query)); }

    // The repository and the seeding helper are both built from this database, so it has to be
    // declared first.
    TempDatabase temp;
    ExerciseRepository repo{temp.database(), [] { return newUuid(); }};
    Library library{temp.db()};
};

// --- the query value -------------------------------------------------------------------------------------------

TEST(ExerciseQueryValue, EmptinessAndFilterCount) {
    const ExerciseQuery none;
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(none.activeFilterCount(), 0);
    EXPECT_EQ(none.limit, 200);

    // The count adds up the chosen items and flags: one kind and three tags give 4, and "barbell"
    // twice plus "bench" gives 2. Search text makes a query non-empty but adds nothing to the
    // count. Blank text and a changed limit leave the query empty.
    struct Case {
        const char* what;
        ExerciseQuery::Changes changes;
        bool empty;
        int filters;
    };
    const Case cases[] = {
        {"blank text", {.text = u8text("  \t ")}, true, 0},
        {"text", {.text = u8text("squat")}, false, 0},
        {"limit only", {.limit = 400}, true, 0},
        {"two muscles", {.muscleKeys = list({"chest", "lats"})}, false, 2},
        {"kinds and tags", {.kinds = QList{ExerciseKind::cardio}, .tags = list({"a", "b", "c"})}, false, 4},
        {"both flags", {.favouritesOnly = true, .hideVariants = true}, false, 2},
        {"a duplicated item counts once", {.equipmentKeys = list({"barbell", "barbell", "bench"})}, false, 2},
    };
    for (const Case& c : cases) {
        const ExerciseQuery q = none.copyWith(c.changes);
        EXPECT_EQ(q.isEmpty(), c.empty) << c.what;
        EXPECT_EQ(q.activeFilterCount(), c.filters) << c.what;
    }
}

TEST(ExerciseQueryValue, CopyKeepsWhatIsNotReplacedAndAlwaysStartsAtOffsetZero) {
    const ExerciseQuery base =
        ExerciseQuery().copyWith({.text = u8text("press"), .tags = list({"push"}), .limit = 400});
    // Offset 50 is asked for and 0 comes back. A changed filter gives another list, where an old
    // position would skip rows from its beginning.
    const ExerciseQuery moved = base.copyWith({.hideVariants = true, .offset = 50});
    EXPECT_EQ(moved.text, u8text("press"));
    EXPECT_EQ(moved.tags, list({"push"}));
    EXPECT_EQ(moved.limit, 400);
    EXPECT_TRUE(moved.hideVariants);
    EXPECT_EQ(moved.offset, 0);
    // Duplicates go while the order of first appearance stays, so b, a, b becomes b, a and is not
    // sorted.
    EXPECT_EQ(base.copyWith({.muscleKeys = list({"b", "a", "b"})}).muscleKeys, list({"b", "a"}));
}

// --- the full-text query ---------------------------------------------------------------------------------------

TEST(ExerciseFullTextQuery, QuotesEveryTermAndLeavesNoSyntaxToTheUser) {
    // The text is folded, split at characters that are neither letter nor digit, and each piece is
    // quoted and joined with AND. The last piece gets a star, so it matches as a prefix while the
    // user is still typing. "3x10 push-up" gives "3x10", "push" and "up"*. Quoting turns words
    // such as OR, NOT and NEAR into plain search words. When no piece is left, the query is an
    // empty quoted string.
    struct Case {
        const char* typed;
        const char* query;
    };
    const Case cases[] = {
        {"Bench press", R"("bench" AND "press"*)"},
        {"  squat  ", R"("squat"*)"},
        {"--", R"("")"},
        {"\"", R"("")"},
        {"3x10 push-up", R"("3x10" AND "push" AND "up"*)"},
        {"a\" OR b*", R"("a" AND "or" AND "b"*)"},
        {"NEAR(x y) NOT z", R"("near" AND "x" AND "y" AND "not" AND "z"*)"},
        {"col:press ^start", R"("col" AND "press" AND "start"*)"},
        {"'; DROP TABLE exercises; --", R"("drop" AND "table" AND "exercises"*)"},
        // Accented letters fold as the search column was folded, so a typed accent still finds the row.
        {"Développé", R"("developpe"*)"},
        {"Straße", R"("strase"*)"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExerciseRepository::ftsQuery(u8text(c.typed)), u8text(c.query)) << c.typed;
}

TEST(ExerciseFullTextQuery, TypedTextOnlyEverReachesTheStatementAsABoundValue) {
    const QString hostile = u8text("x') OR 1=1; DROP TABLE exercises; --");
    // The text and the tag both contain a quote character, which would end a string literal if
    // either were pasted into the statement.
    const ExerciseQuery q = ExerciseQuery().copyWith({.text = hostile, .tags = list({"t'ag"})});
    for (const bool countOnly : {false, true}) {
        const LibraryStatement st = ExerciseRepository::buildSelect(q, countOnly);
        EXPECT_FALSE(st.sql.contains(u8text("DROP"))) << st.sql.toStdString();
        EXPECT_FALSE(st.sql.contains(u8text("t'ag"))) << st.sql.toStdString();
        // As many placeholders as arguments: one too many or too few would shift the values after
        // it or make the statement fail. The full-text query must be the first argument, so
        // filters added later have to bind behind it.
        EXPECT_EQ(st.sql.count(QLatin1Char('?')), st.args.size()) << st.sql.toStdString();
        EXPECT_EQ(st.args.first(), SqlValue(ExerciseRepository::ftsQuery(hostile)));
    }
}

// --- the library list ------------------------------------------------------------------------------------------

TEST_F(ExerciseLibrary, DefaultQueryListsFavouritesThenBaseMovementsThenVariantsByNameIgnoringCase) {
    // Bench Press leads as the favourite. Then come the base movements by name, with "leg press"
    // between "Développé couché" and "Rower sprints" although it starts in lower case. Pause Squat
    // comes last because it is a variant, though P sorts before R.
    EXPECT_EQ(find(ExerciseQuery()), list({"Bench Press", "Back Squat", "Cable Fly", "Développé couché", "leg press",
                                           "Rower sprints", "Pause Squat"}));
    // Nine exercises are seeded. The archived row and the deleted lunge do not count.
    EXPECT_EQ(count(ExerciseQuery()), 7);
}

TEST_F(ExerciseLibrary, SummaryRowsCarryTheirFlags) {
    const QList<ExerciseSummary> rows = rowsFor(ExerciseQuery());
    // The positions rest on the default order: 0 is the favourite, 5 the rower and 6 the variant.
    // A new seeded exercise can move them.
    const ExerciseSummary& bench = rows.at(0);
    EXPECT_EQ(bench.uuid, library.uuid("bench_press"));
    EXPECT_TRUE(bench.isFavourite);
    EXPECT_FALSE(bench.isVariant);
    EXPECT_EQ(bench.movementPatternKey, u8text("horizontal_push"));
    const ExerciseSummary& rower = rows.at(5);
    EXPECT_EQ(rower.kind, ExerciseKind::cardio);
    EXPECT_EQ(rower.difficulty, Difficulty::beginner);
    EXPECT_EQ(rower.impact, u8text("low"));
    // A missing pattern must arrive as no value and not as an empty string.
    EXPECT_EQ(rower.movementPatternKey, std::nullopt);
    EXPECT_TRUE(rows.at(6).isVariant);
}

TEST_F(ExerciseLibrary, StoredNamesThatNameNoValueReadAsTheFallbacks) {
    await(temp.db().run([&](Connection& c) {
        // The rower was seeded as cardio and beginner, so reading resistance and intermediate
        // shows the fallback and not the old values. "Expert" is no difficulty the program knows.
        // Plain SQL is used because the typed columns accept only real enum values.
        c.customStatement(u8text("UPDATE exercises SET kind = 'wrestling', difficulty = 'Expert' WHERE uuid = ?"),
                          {SqlValue(library.uuid("rower"))});
    }));
    const QList<ExerciseSummary> rows = rowsFor(ExerciseQuery().copyWith({.text = u8text("rower")}));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().kind, ExerciseKind::resistance);
    EXPECT_EQ(rows.first().difficulty, Difficulty::intermediate);
}

TEST_F(ExerciseLibrary, SearchText) {
    struct Case {
        const char* typed;
        QStringList found;
    };
    // Blank text means no text filter and lists all seven, while "--" is text without a usable
    // word and finds nothing. "squat OR fly" needs all three words in one name, so it is empty
    // too. In "back sq" the last word matches as a prefix. "archived" shows that a text match does
    // not bring back an archived exercise.
    const Case cases[] = {
        {"   ", list({"Bench Press", "Back Squat", "Cable Fly", "Développé couché", "leg press", "Rower sprints",
                      "Pause Squat"})},
        {"squat", list({"Back Squat", "Pause Squat"})},
        {"ben", list({"Bench Press"})},
        {"PRESS", list({"Bench Press", "leg press"})},
        {"back sq", list({"Back Squat"})},
        {"développé", list({"Développé couché"})},
        {"developpe", list({"Développé couché"})},
        {"--", {}},
        {"squat OR fly", {}},
        {"\"cable\" OR \"", {}},
        {"*", {}},
        {"archived", {}},
    };
    for (const Case& c : cases) {
        const ExerciseQuery q = ExerciseQuery().copyWith({.text = u8text(c.typed)});
        EXPECT_EQ(find(q), c.found) << c.typed;
        EXPECT_EQ(count(q), c.found.size()) << c.typed;
    }
}

TEST_F(ExerciseLibrary, MuscleFilterReachesOneLevelDown) {
    struct Case {
        QStringList muscles;
        QStringList found;
    };
    // The role of a target does not matter: "glutes" finds the back squat through a secondary
    // target, and "lats" finds the bench press through a stabiliser. Going from head to group does
    // not work the same way: Cable Fly is found under "chest" through its head, but a head finds
    // only what is recorded on it.
    const Case cases[] = {
        // The group finds exercises recorded against its heads, even a head whose row is deleted.
        {list({"quadriceps"}), list({"Back Squat", "leg press", "Pause Squat"})},
        {list({"rectus_femoris"}), list({"Back Squat", "Pause Squat"})},
        // Bench Press on the group, Cable Fly on its head; the deleted target of the Développé does not count.
        {list({"chest"}), list({"Bench Press", "Cable Fly"})},
        {list({"upper_chest"}), list({"Bench Press", "Cable Fly"})},
        // A target whose muscle has no row matches nothing.
        {list({"ghost"}), {}},
        {list({"biceps"}), {}},
        {list({"glutes", "lats"}), list({"Bench Press", "Back Squat"})},
    };
    for (const Case& c : cases) {
        const ExerciseQuery q = ExerciseQuery().copyWith({.muscleKeys = c.muscles});
        EXPECT_EQ(find(q), c.found) << c.muscles.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(count(q), c.found.size()) << c.muscles.join(QLatin1Char(',')).toStdString();
    }
}

TEST_F(ExerciseLibrary, EquipmentFilterFollowsWhatSpecificEquipmentSatisfies) {
    struct Case {
        QStringList keys;
        QStringList found;
    };
    // "machine" finds Cable Fly by its direct link and leg press because its specific machine
    // satisfies the general one. The reverse does not hold: "leg_press_machine" leaves Cable Fly
    // out. "sled" has no type row of its own and is found only as an item of a satisfies list.
    const Case cases[] = {
        {list({"machine"}), list({"Cable Fly", "leg press"})},
        {list({"sled"}), list({"leg press"})},
        {list({"leg_press_machine"}), list({"leg press"})},
        {list({"barbell"}), list({"Bench Press", "Back Squat", "Développé couché", "Pause Squat"})},
        // A deleted type still matches; a link to a key without a type row never does; a deleted link neither.
        {list({"old_bench"}), list({"Bench Press"})},
        {list({"phantom"}), {}},
        {list({"dumbbell"}), {}},
        // Items of the satisfies set match whole: "_" and "%" are no wildcards.
        {list({"axb"}), list({"Développé couché"})},
        {list({"a_b"}), {}},
        {list({"%"}), {}},
        {list({"_achine"}), {}},
        {list({"machine", "bench"}), list({"Bench Press", "Cable Fly", "leg press"})},
    };
    for (const Case& c : cases) {
        const ExerciseQuery q = ExerciseQuery().copyWith({.equipmentKeys = c.keys});
        EXPECT_EQ(find(q), c.found) << c.keys.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(count(q), c.found.size()) << c.keys.join(QLatin1Char(',')).toStdString();
    }
}

TEST_F(ExerciseLibrary, TagFilterMatchesWholeItemsIgnoringAsciiCase) {
    struct Case {
        QStringList tags;
        QStringList found;
    };
    // "leg" must not find the tag "legs", and "push" must not find "pushup" on Cable Fly. "5__"
    // would match both "50%" and "500" if it were read as a pattern.
    const Case cases[] = {
        {list({"legs"}), list({"Back Squat", "leg press"})},
        {list({"legs", "push"}), list({"Bench Press", "Back Squat", "leg press"})},
        {list({"STRENGTH"}), list({"Back Squat", "Pause Squat"})},
        {list({"push"}), list({"Bench Press"})},
        {list({"leg"}), {}},
        {list({"50%"}), list({"Bench Press"})},
        {list({"a_b"}), {}},
        {list({"%"}), {}},
        {list({"_"}), {}},
        {list({"5__"}), {}},
    };
    for (const Case& c : cases) {
        const ExerciseQuery q = ExerciseQuery().copyWith({.tags = c.tags});
        EXPECT_EQ(find(q), c.found) << c.tags.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(count(q), c.found.size()) << c.tags.join(QLatin1Char(',')).toStdString();
    }
}

TEST_F(ExerciseLibrary, OtherFiltersCombineByOrWithinAndByAndAcross) {
    struct Case {
        const char* what;
        ExerciseQuery::Changes changes;
        QStringList found;
    };
    // Items in one filter widen the result and different filters narrow it. In the last case the
    // text finds Back Squat and Pause Squat, both pass on muscle and barbell, and hiding variants
    // removes the second. In the force case no seeded exercise has pull, so adding it changes
    // nothing.
    const Case cases[] = {
        {"favourites", {.favouritesOnly = true}, list({"Bench Press"})},
        {"no variants", {.patternKeys = list({"squat"}), .hideVariants = true}, list({"Back Squat", "leg press"})},
        {"patterns",
         {.patternKeys = list({"fly", "horizontal_push"})},
         list({"Bench Press", "Cable Fly", "Développé couché"})},
        {"archived pattern", {.patternKeys = list({"horizontal_pull"})}, {}},
        {"kind", {.kinds = QList{ExerciseKind::cardio, ExerciseKind::sport}}, list({"Rower sprints"})},
        {"difficulty", {.difficulties = QList{Difficulty::advanced}}, list({"Pause Squat"})},
        {"impact", {.impacts = list({"high", "low"})}, list({"Back Squat", "Rower sprints"})},
        {"force", {.forces = QList{ForceVector::push, ForceVector::pull}}, list({"Bench Press"})},
        {"pattern and tag",
         {.patternKeys = list({"squat"}), .tags = list({"strength"})},
         list({"Back Squat", "Pause Squat"})},
        {"text, muscle and equipment",
         {.text = u8text("squat"),
          .muscleKeys = list({"quadriceps"}),
          .equipmentKeys = list({"barbell"}),
          .hideVariants = true},
         list({"Back Squat"})},
    };
    for (const Case& c : cases) {
        const ExerciseQuery q = ExerciseQuery().copyWith(c.changes);
        EXPECT_EQ(find(q), c.found) << c.what;
        EXPECT_EQ(count(q), c.found.size()) << c.what;
    }
}

TEST_F(ExerciseLibrary, RowLimitAndShowMoreRerunTheSameStatementWithALargerLimit) {
    const ExerciseQuery small = ExerciseQuery().copyWith({.limit = 2});
    EXPECT_EQ(find(small), list({"Bench Press", "Back Squat"}));
    EXPECT_EQ(count(small), 7);  // the count has no limit
    // Showing more asks for one longer list from the beginning, here 2 + 3 = 5 rows, and does not
    // append a second page. The rows already shown come back first, so the list cannot get gaps or
    // repeats between two pages.
    const ExerciseQuery more = small.copyWith({.limit = small.limit + 3});
    EXPECT_EQ(find(more), list({"Bench Press", "Back Squat", "Cable Fly", "Développé couché", "leg press"}));
    const LibraryStatement st = ExerciseRepository::buildSelect(more);
    ASSERT_GE(st.args.size(), 2);
    // The last two arguments are the limit and then the offset. Filters bind before them, so they
    // are read from the end of the list.
    EXPECT_EQ(st.args.at(st.args.size() - 2), SqlValue(qint64(5)));
    EXPECT_EQ(st.args.last(), SqlValue(qint64(0)));
}

TEST_F(ExerciseLibrary, DefaultListStopsAtTwoHundredRows) {
    await(temp.db().run([&](Connection& c) {
        for (int i = 0; i < 205; ++i) {
            // The number is padded to three digits, as in "Drill 007". These rows have no library
            // key, pattern or target and still belong in the default list.
            auto row = ExercisesCompanion::insert(newUuid(), kT, kT,
                                                  QStringLiteral("Drill %1").arg(i, 3, 10, QLatin1Char('0')));
            c.insert(temp.db().exercises(), row);
        }
    }));
    EXPECT_EQ(rowsFor(ExerciseQuery()).size(), 200);
    // The 205 new rows and the 7 visible seeded ones make 212. The total has to show that more
    // exist than the 200 listed.
    EXPECT_EQ(count(ExerciseQuery()), 212);
    EXPECT_EQ(rowsFor(ExerciseQuery().copyWith({.limit = 400})).size(), 212);
}

TEST_F(ExerciseLibrary, ResearchMarkCountsLiveNoteLinksEvenWithoutSources) {
    await(temp.db().run([&](Connection& c) {
        // The linked note has no row at all, and the mark must still be set. The list looks at the
        // links and does not check whether the note can be shown.
        library.noteLink(c, "cable_fly", "never_written", 0);
        const auto removedLink = [&](const char* exercise, const char* note) {
            auto gone = ExerciseResearchNotesCompanion::insert(newUuid(), kT, kT, library.uuid(exercise), u8text(note));
            gone.deletedAt = kT;
            c.insert(temp.db().exerciseResearchNotes(), gone);
        };
        // This exercise has one link and it is deleted, so the mark must be off.
        removedLink("leg_press", "n");
        // A removed link beside a live one leaves the mark.
        removedLink("back_squat", "gone");
        library.noteLink(c, "back_squat", "kept", 1);
    }));
    QHash<QString, bool> marked;
    for (const ExerciseSummary& r : rowsFor(ExerciseQuery())) marked.insert(r.name, r.hasResearch);
    EXPECT_TRUE(marked.value(u8text("Cable Fly")));
    EXPECT_FALSE(marked.value(u8text("leg press")));
    EXPECT_FALSE(marked.value(u8text("Bench Press")));
    EXPECT_TRUE(marked.value(u8text("Back Squat")));
}

TEST_F(ExerciseLibrary, WatchedListRunsAgainAfterWritesToItsFourTables) {
    // Filters on a muscle that no exercise trains yet, so the first list is empty and a later row
    // can come only from the write made here.
    const Watched<QList<ExerciseSummary>> watched =
        repo.watch(ExerciseQuery().copyWith({.muscleKeys = list({"biceps"})}));
    // The set is compared exactly. A table missing from it would leave the list stale after a
    // write there. The muscle and equipment type tables are not in it.
    EXPECT_EQ(watched.tables(), (QSet<QString>{u8text("exercises"), u8text("exercise_muscle_targets"),
                                               u8text("exercise_equipment_links"), u8text("exercise_research_notes")}));
    QList<QStringList> emitted;
    QObject context;
    const WatchSubscription sub =
        watched.listen(&context, [&](const QList<ExerciseSummary>& rows) { emitted << exerciseNames(rows); });
    // Waits for the first list before writing. Otherwise the write could be part of the first
    // result and the second one might not come.
    ASSERT_TRUE(waitUntil([&] { return emitted.size() == 1; }));
    EXPECT_TRUE(emitted.first().isEmpty());
    await(temp.db().run([&](Connection& c) { library.target(c, "rower", "biceps", MuscleRole::primary); }));
    ASSERT_TRUE(waitUntil([&] { return emitted.size() == 2; }));
    EXPECT_EQ(emitted.last(), list({"Rower sprints"}));
    await(repo.setFavourite(library.uuid("rower"), true));
    // Favouring writes to the exercises table, while the write before it touched only the targets,
    // so two of the four tables are tried out here.
    ASSERT_TRUE(waitUntil([&] { return emitted.size() == 3; }));
}

// --- facets ----------------------------------------------------------------------------------------------------

QList<std::pair<QString, qint64>> counted(const QList<ExerciseFacet>& facets) {
    QList<std::pair<QString, qint64>> out;
    for (const ExerciseFacet& f : facets) out << std::pair{f.key, f.count};
    return out;
}
using Counts = QList<std::pair<QString, qint64>>;

TEST_F(ExerciseLibrary, PatternFacetsCountLiveUnarchivedExercisesAndLeaveOutEmptyPatterns) {
    const QList<ExerciseFacet> facets = await(repo.patternFacets());
    // The two horizontal pushes are Bench Press and the Développé, and the three squats include
    // the variant. Lunge and horizontal pull are missing because their single exercise is deleted
    // or archived.
    EXPECT_EQ(counted(facets), (Counts{{u8text("fly"), 1}, {u8text("horizontal_push"), 2}, {u8text("squat"), 3}}));
    EXPECT_EQ(facets.at(1).name, u8text("Horizontal push"));
}

TEST_F(ExerciseLibrary, EquipmentFacetsCountDirectLinksOnly) {
    // Barbell counts the deleted lunge but not the smith machine that satisfies it; the machine does not count the
    // leg press machine; inventory-only, deleted and unused types are not listed.
    EXPECT_EQ(counted(await(repo.equipmentFacets())), (Counts{{u8text("barbell"), 4},
                                                              {u8text("bench"), 1},
                                                              {u8text("dumbbell"), 1},
                                                              {u8text("leg_press_machine"), 1},
                                                              {u8text("machine"), 1},
                                                              {u8text("smith_machine"), 1}}));
}

TEST_F(ExerciseLibrary, MuscleFacetsListEveryGroupAndCountTheirHeads) {
    // An exercise counts once per group: Bench Press has targets on the chest and on its head, and
    // with Cable Fly that makes 2. The glutes reach 2 through the back squat and the deleted
    // lunge, the lats through the bench press and the archived row. Biceps stays listed with 0,
    // whereas empty patterns are left out.
    EXPECT_EQ(counted(await(repo.muscleFacets())), (Counts{{u8text("biceps"), 0},
                                                           {u8text("chest"), 2},
                                                           {u8text("glutes"), 2},
                                                           {u8text("lats"), 2},
                                                           {u8text("quadriceps"), 3}}));
}

// --- detail ----------------------------------------------------------------------------------------------------

class ExerciseDetailRead : public ExerciseLibrary {
protected:
    void SetUp() override {
        // The base seeding has to run first, since the rows added here look up uuids it records.
        ExerciseLibrary::SetUp();
        await(temp.db().run([&](Connection& c) {
            const QString bench = library.uuid("bench_press");
            c.insert(
                temp.db().exerciseAliases(),
                ExerciseAliasesCompanion::insert(newUuid(), kT, kT, bench, u8text("Flat bench"), u8text("flat bench")));
            auto oldAlias =
                ExerciseAliasesCompanion::insert(newUuid(), kT, kT, bench, u8text("Old name"), u8text("old name"));
            oldAlias.deletedAt = kT;
            c.insert(temp.db().exerciseAliases(), oldAlias);

            // The two highest similarities belong to rows that must not be shown: 0.95 leads to a
            // deleted exercise and 0.99 is itself deleted. If either check were lost, the wrong
            // entry would come first. The two valid ones go in with the lower value first, so the
            // order must come from sorting.
            substitution(c, "cable_fly", 0.4);
            substitution(c, "developpe", 0.9);
            substitution(c, "deleted_lunge", 0.95);
            substitution(c, "back_squat", 0.99, true);

            // Notes in the exercise's order: n2, n1, then three that cannot be shown.
            library.noteLink(c, "bench_press", "n1", 1);
            library.noteLink(c, "bench_press", "n2", 0);
            library.noteLink(c, "bench_press", "n_missing", 2);
            library.noteLink(c, "bench_press", "n_unsourced", 3);
            library.noteLink(c, "bench_press", "n_deleted", 4);
            note(c, "n1", EvidenceStrengthValue::moderate);
            note(c, "n2", EvidenceStrengthValue::established);
            note(c, "n_unsourced", EvidenceStrengthValue::preliminary);
            note(c, "n_deleted", EvidenceStrengthValue::preliminary, true);
            // This source row is deleted while its link from n1 is live. The detail must still
            // show it, so that a note does not lose a reference.
            source(c, "s1", true);
            source(c, "s2");
            source(c, "s3");
            // s2 is inserted before s1 but has the higher order number, so the expected order s1,
            // s2 depends on the link's sort order. The third link points to a source without a row
            // and adds nothing.
            noteSource(c, "n1", "s2", 1);
            noteSource(c, "n1", "s1", 0);
            noteSource(c, "n1", "s_no_row", 2);
            noteSource(c, "n2", "s3", 0);
            // The only source link of this note is deleted, which makes the note unsourced
            // although the source itself is live.
            noteSource(c, "n_unsourced", "s3", 0, true);
            noteSource(c, "n_deleted", "s3", 0);
        }));
    }
    // Starts from the bench press and points to the substitute. Only this direction is stored, and
    // Cable Fly gets no substitution back.
    void substitution(Connection& c, const char* substitute, double similarity, bool deleted = false) {
        auto row = ExerciseSubstitutionsCompanion::insert(newUuid(), kT, kT, library.uuid("bench_press"),
                                                          library.uuid(substitute));
        row.similarity = similarity;
        if (deleted) row.deletedAt = kT;
        c.insert(temp.db().exerciseSubstitutions(), row);
    }
    void note(Connection& c, const char* key, EvidenceStrengthValue strength, bool deleted = false) {
        auto row =
            ResearchNotesCompanion::insert(newUuid(), kT, kT, u8text(key), strength, u8text(key) + u8text(" headline"),
                                           u8text(key) + u8text(" body"), u8text(key) + u8text(" practical"));
        if (deleted) row.deletedAt = kT;
        c.insert(temp.db().researchNotes(), row);
    }
    void source(Connection& c, const char* key, bool deleted = false) {
        auto row = ResearchSourcesCompanion::insert(newUuid(), kT, kT, u8text(key), u8text("Lee A"), 2020, u8text(key),
                                                    u8text("J"));
        if (deleted) row.deletedAt = kT;
        c.insert(temp.db().researchSources(), row);
    }
    // Joins the two by their keys and not by uuid, so either side may be missing.
    void noteSource(Connection& c, const char* note, const char* src, qint64 order, bool deleted = false) {
        auto row = ResearchNoteSourcesCompanion::insert(newUuid(), kT, kT, u8text(note), u8text(src));
        row.sortOrder = order;
        if (deleted) row.deletedAt = kT;
        c.insert(temp.db().researchNoteSources(), row);
    }
};

QStringList muscleKeys(const QList<Muscle>& muscles) {
    QStringList out;
    for (const Muscle& m : muscles) out << m.key;
    return out;
}

TEST_F(ExerciseDetailRead, GathersEverythingInItsOrder) {
    const std::optional<ExerciseDetail> d = await(repo.detail(library.uuid("bench_press")));
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->exercise.name, u8text("Bench Press"));
    EXPECT_EQ(d->aliases, list({"Flat bench"}));

    // Primary, secondary, stabiliser; the target on a muscle without a row is left out.
    QStringList roles;
    for (const ExerciseDetail::Target& t : d->targets)
        roles << t.muscle.key + QLatin1Char(':') + enumText(t.target.role);
    // The role is added to the text so that one comparison covers which muscles are there, their
    // order and the role of each.
    EXPECT_EQ(roles,
              list({"chest:MuscleRole.primary", "upper_chest:MuscleRole.secondary", "lats:MuscleRole.stabiliser"}));
    EXPECT_EQ(muscleKeys(d->primaryMuscles()), list({"chest"}));
    EXPECT_EQ(muscleKeys(d->secondaryMuscles()), list({"upper_chest"}));
    EXPECT_EQ(muscleKeys(d->stabiliserMuscles()), list({"lats"}));

    // Required first, then by name in plain text order (upper case first); a deleted type is still shown.
    QStringList equipment;
    for (const ExerciseDetail::Equipment& e : d->equipment) equipment << e.type.name;
    // The upper-case O sorts before b in plain text order, so "Old bench" would come second by
    // name alone. It is last because its link is not required, and that is sorted first.
    EXPECT_EQ(equipment, list({"Barbell", "bench", "Old bench"}));
    EXPECT_FALSE(d->equipment.last().link.required);

    // Most similar first; the deleted substitute and the deleted substitution are left out.
    QStringList subs;
    for (const ExerciseDetail::Substitution& sub : d->substitutions) subs << sub.target.name;
    EXPECT_EQ(subs, list({"Développé couché", "Cable Fly"}));
    EXPECT_DOUBLE_EQ(d->substitutions.first().sub.similarity, 0.9);

    // Only notes with a live row and at least one live source link, in the exercise's order; the sources in
    // link order, a deleted source row included.
    ASSERT_EQ(d->researchNotes.size(), 2);
    const ResearchNoteView& first = d->researchNotes.at(0);
    EXPECT_EQ(first.headline, u8text("n2 headline"));
    EXPECT_EQ(first.strength, EvidenceStrengthValue::established);
    EXPECT_EQ(first.body, u8text("n2 body"));
    EXPECT_EQ(first.practical, u8text("n2 practical"));
    ASSERT_EQ(first.sources.size(), 1);
    EXPECT_EQ(first.sources.first().sourceKey, u8text("s3"));
    QStringList n1Sources;
    for (const ResearchSource& src : d->researchNotes.at(1).sources) n1Sources << src.sourceKey;
    EXPECT_EQ(n1Sources, list({"s1", "s2"}));
    EXPECT_EQ(d->researchNotes.at(1).strength, EvidenceStrengthValue::moderate);
}

TEST_F(ExerciseDetailRead, NoteWhoseOnlySourceLinkIsDeletedIsLeftOutYetTheListStillMarksResearch) {
    // The note row is live but has no live source link, so the detail drops it. The list's mark
    // asks only for a live note link, so it stays on, and a marked exercise can open with no
    // notes.
    await(temp.db().run([&](Connection& c) { library.noteLink(c, "cable_fly", "n_unsourced", 0); }));
    const std::optional<ExerciseDetail> d = await(repo.detail(library.uuid("cable_fly")));
    ASSERT_TRUE(d.has_value());
    EXPECT_TRUE(d->researchNotes.isEmpty());
    const QList<ExerciseSummary> rows = rowsFor(ExerciseQuery().copyWith({.text = u8text("cable")}));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.first().hasResearch);
}

TEST_F(ExerciseDetailRead, DeletedAndUnknownExercisesHaveNoDetailWhileArchivedOnesDo) {
    // A deleted exercise and a uuid that was never stored give the same answer, no value and no
    // error. Archiving does not hide an exercise here, although it hides it from the list.
    EXPECT_EQ(await(repo.detail(library.uuid("deleted_lunge"))), std::nullopt);
    EXPECT_EQ(await(repo.detail(newUuid())), std::nullopt);
    const std::optional<ExerciseDetail> archived = await(repo.detail(library.uuid("archived_row")));
    ASSERT_TRUE(archived.has_value());
    EXPECT_TRUE(archived->exercise.archived);
    EXPECT_EQ(muscleKeys(archived->primaryMuscles()), list({"lats"}));
    EXPECT_EQ(archived->equipment.size(), 1);
    EXPECT_TRUE(archived->aliases.isEmpty());
    EXPECT_TRUE(archived->substitutions.isEmpty());
    EXPECT_TRUE(archived->researchNotes.isEmpty());
}

// --- watching, favourites --------------------------------------------------------------------------------------

TEST_F(ExerciseLibrary, WatchedExerciseFollowsItsRow) {
    QList<std::optional<Exercise>> seen;
    QObject context;
    const WatchSubscription sub =
        repo.watchExercise(library.uuid("leg_press")).listen(&context, [&](const std::optional<Exercise>& e) {
            seen << e;
        });
    // The first value is the state before the write. Waiting for it makes sure that the second one
    // was caused by the change of the flag.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    ASSERT_TRUE(seen.first().has_value());
    EXPECT_FALSE(seen.first()->isFavourite);
    await(repo.setFavourite(library.uuid("leg_press"), true));
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_TRUE(seen.last()->isFavourite);

    // The outer optional says whether the watch has delivered anything, the inner one whether a
    // row was found. With a single level, an unknown uuid would look the same as no answer yet.
    std::optional<std::optional<Exercise>> unknown;
    const WatchSubscription none =
        repo.watchExercise(newUuid()).listen(&context, [&](const std::optional<Exercise>& e) { unknown = e; });
    ASSERT_TRUE(waitUntil([&] { return unknown.has_value(); }));
    EXPECT_EQ(*unknown, std::nullopt);

    std::optional<std::optional<Exercise>> deleted;
    const WatchSubscription gone =
        repo.watchExercise(library.uuid("deleted_lunge")).listen(&context, [&](const std::optional<Exercise>& e) {
            deleted = e;
        });
    ASSERT_TRUE(waitUntil([&] { return deleted.has_value(); }));
    // The watch still delivers a deleted row, whereas the detail of the same exercise gives no
    // value. A caller that watches has to look at the deletion time itself.
    EXPECT_TRUE(deleted->has_value());
}

TEST_F(ExerciseLibrary, FavouriteFlagChangesOnAnyRowAndTouchesOnlyFlagAndTime) {
    // Reads the row straight from the table, since the list leaves out the deleted and archived
    // rows used here. The uuid is copied into the job and the rest is captured by reference, which
    // holds because await blocks until the job ends.
    const auto row = [&](const char* key) {
        return await(temp.db().run([&, uuid = library.uuid(key)](Connection& c) {
            return c.select(temp.db().exercises()).where(temp.db().exercises().uuid.equals(uuid)).getSingle();
        }));
    };
    for (const char* key : {"deleted_lunge", "archived_row", "bench_press"}) {
        const Exercise before = row(key);
        // Flips whatever is stored, so both directions are covered: the bench press goes from on
        // to off, the other two from off to on.
        const bool flag = !before.isFavourite;
        await(repo.setFavourite(before.uuid, flag));
        Exercise after = row(key);
        EXPECT_EQ(after.isFavourite, flag) << key;
        EXPECT_GT(after.updatedAt, before.updatedAt) << key;
        EXPECT_EQ(after.revision, before.revision) << key;
        // With the flag and the time put back, the comparison of the whole row fails if the update
        // touched any other column. A column added later is covered without a change here.
        after.isFavourite = before.isFavourite;
        after.updatedAt = before.updatedAt;
        EXPECT_EQ(after, before) << key;
    }
    const QList<ExerciseSummary> everything = rowsFor(ExerciseQuery());
    // An unknown uuid is no error, and it must not create a row or change one.
    await(repo.setFavourite(newUuid(), true));
    EXPECT_EQ(rowsFor(ExerciseQuery()), everything);
}

// --- custom exercises ------------------------------------------------------------------------------------------

class CustomExercises : public ::testing::Test {
protected:
    // Hands out uuids from `next` first, then random ones.
    ExerciseRepository repoWith(QStringList next) {
        // The queue is shared because the function object may be copied. With a queue inside each
        // copy, the same uuid could be handed out twice.
        auto queue = std::make_shared<QStringList>(std::move(next));
        return ExerciseRepository(temp.database(),
                                  [queue] { return queue->isEmpty() ? newUuid() : queue->takeFirst(); });
    }
    std::optional<Exercise> exercise(const QString& uuid) {
        return await(temp.db().run([&](Connection& c) {
            return c.select(temp.db().exercises()).where(temp.db().exercises().uuid.equals(uuid)).getSingleOrNull();
        }));
    }
    // Sorted by role and then by key, so the expected text does not depend on the order in which
    // the targets were inserted.
    QList<ExerciseMuscleTarget> targets(const QString& uuid) {
        return await(temp.db().run([&](Connection& c) {
            const auto& t = temp.db().exerciseMuscleTargets();
            return c.select(t).where(t.exerciseUuid.equals(uuid)).orderBy({t.role.asc(), t.muscleKey.asc()}).get();
        }));
    }
    QList<ExerciseEquipmentLink> links(const QString& uuid) {
        return await(temp.db().run([&](Connection& c) {
            const auto& l = temp.db().exerciseEquipmentLinks();
            return c.select(l).where(l.exerciseUuid.equals(uuid)).get();
        }));
    }
    // Counts rows of any state, including those marked as deleted. A zero therefore means nothing
    // was written, not merely nothing visible.
    qint64 rows(const char* table) {
        return await(temp.db().run([table](Connection& c) {
            return c.selectValue(u8text("SELECT COUNT(*) FROM ") + u8text(table)).integer();
        }));
    }

    TempDatabase temp;
};

TEST_F(CustomExercises, StoresTheTrimmedNameWithDefaultsTargetsAndLink) {
    const QString id = u8text("7f0c2a52-7d0e-4c1e-9b4a-2f1b0d3c4e5f");
    ExerciseRepository repo = repoWith({id});
    // Taken before the call, so the creation time can be checked against a lower bound without
    // knowing its exact value.
    const qint64 before = temp.db().clock().nowMs();
    const QString uuid = await(repo.createCustomExercise({.name = u8text("  Landmine Press  "),
                                                          .primaryMuscleKeys = list({"a", "b"}),
                                                          .secondaryMuscleKeys = list({"c"}),
                                                          .primaryEquipmentKey = u8text("landmine"),
                                                          .setup = u8text("Wedge the bar"),
                                                          .execution = std::nullopt,
                                                          .notes = u8text("Left side first"),
                                                          .tracksWeight = false,
                                                          .tracksReps = true,
                                                          .tracksDuration = true,
                                                          .tracksDistance = false}));
    // The exercise takes the first uuid from the generator and the targets and the link take later
    // ones. The rollback test relies on this order too.
    EXPECT_EQ(uuid, id);
    const std::optional<Exercise> e = exercise(uuid);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->name, u8text("Landmine Press"));
    // Trimmed, and folded for searching, while the name keeps its capitals. Without this column
    // the text search at the end of the test could not find the exercise.
    EXPECT_EQ(e->searchText, u8text("landmine press"));
    EXPECT_EQ(e->provenance, Provenance::user);
    EXPECT_EQ(e->kind, ExerciseKind::resistance);
    EXPECT_EQ(e->difficulty, Difficulty::intermediate);
    EXPECT_EQ(e->impact, u8text("medium"));
    EXPECT_EQ(e->laterality, Laterality::bilateral);
    EXPECT_EQ(e->movementPatternKey, std::nullopt);
    EXPECT_EQ(e->primaryEquipmentKey, u8text("landmine"));
    EXPECT_EQ(e->setupText, u8text("Wedge the bar"));
    EXPECT_EQ(e->executionText, std::nullopt);
    EXPECT_EQ(e->notes, u8text("Left side first"));
    EXPECT_FALSE(e->tracksWeight);
    EXPECT_TRUE(e->tracksReps);
    EXPECT_TRUE(e->tracksDuration);
    EXPECT_FALSE(e->tracksDistance);
    EXPECT_TRUE(e->countsAsVolume);
    EXPECT_FALSE(e->isFavourite);
    EXPECT_FALSE(e->archived);
    EXPECT_TRUE(e->tags.isEmpty());
    // No library key and no base movement: that is how a user's exercise differs from a seeded
    // one, together with its provenance.
    EXPECT_EQ(e->sourceId, std::nullopt);
    EXPECT_EQ(e->generatedFromKey, std::nullopt);
    EXPECT_GE(e->createdAt, before);
    EXPECT_EQ(e->updatedAt, e->createdAt);

    const QList<ExerciseMuscleTarget> t = targets(uuid);
    ASSERT_EQ(t.size(), 3);
    QStringList described;
    for (const ExerciseMuscleTarget& target : t) {
        described << target.muscleKey + QLatin1Char(' ') + enumText(target.role) + QLatin1Char(' ') +
                         QString::number(target.weight);
        // The targets and the link carry the very same time as the exercise. Reading the clock
        // separately for each row could give different values.
        EXPECT_EQ(target.createdAt, e->createdAt);
        EXPECT_EQ(target.updatedAt, e->createdAt);
    }
    // A primary muscle weighs 1 and a secondary one 0.5.
    EXPECT_EQ(described, list({"a MuscleRole.primary 1", "b MuscleRole.primary 1", "c MuscleRole.secondary 0.5"}));
    EXPECT_NE(t.at(0).uuid, t.at(1).uuid);

    const QList<ExerciseEquipmentLink> l = links(uuid);
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l.first().equipmentKey, u8text("landmine"));
    EXPECT_TRUE(l.first().required);
    EXPECT_EQ(l.first().createdAt, e->createdAt);

    // The new exercise is found by its name at once.
    ExerciseRepository plain = repoWith({});
    EXPECT_EQ(await(plain.count(ExerciseQuery().copyWith({.text = u8text("landmine")}))), 1);
}

TEST_F(CustomExercises, NoKeysGiveNoTargetsAndNoLink) {
    ExerciseRepository repo = repoWith({});
    // Only the name is given, so leaving out the lists and the equipment must not create rows with
    // empty keys.
    const QString uuid = await(repo.createCustomExercise({.name = u8text("Farmer carry")}));
    ASSERT_TRUE(exercise(uuid).has_value());
    EXPECT_TRUE(targets(uuid).isEmpty());
    EXPECT_TRUE(links(uuid).isEmpty());
    EXPECT_EQ(exercise(uuid)->primaryEquipmentKey, std::nullopt);
}

TEST_F(CustomExercises, BlankNameIsRefusedBeforeAnyWrite) {
    ExerciseRepository repo = repoWith({});
    for (const char* name : {"", "   ", "\t\n "}) {
        // The call stands outside the try block, so the refusal has to arrive through the future.
        // An exception thrown by the call itself would fail the test.
        QFuture<QString> f = repo.createCustomExercise({.name = u8text(name), .primaryMuscleKeys = list({"a"})});
        try {
            await(f);
            ADD_FAILURE() << "a blank name was accepted: '" << name << "'";
        } catch (const ArgumentError& e) {
            EXPECT_EQ(e.message(), u8text("An exercise needs a name."));
        }
    }
    // Counted after all three blank names. The request also named a muscle, so its target must be
    // missing as well.
    EXPECT_EQ(rows("exercises"), 0);
    EXPECT_EQ(rows("exercise_muscle_targets"), 0);
}

TEST_F(CustomExercises, RefusedNameWritesNothing) {
    ExerciseRepository repo = repoWith({});
    // One character over the limit: 161 is refused here and 160 is accepted at the end of the
    // test. The exception differs from the one for a blank name.
    EXPECT_THROW(await(repo.createCustomExercise({.name = QString(161, QLatin1Char('x')),
                                                  .primaryMuscleKeys = list({"a"}),
                                                  .primaryEquipmentKey = u8text("bar")})),
                 InvalidDataException);
    EXPECT_EQ(rows("exercises"), 0);
    EXPECT_EQ(rows("exercise_muscle_targets"), 0);
    EXPECT_EQ(rows("exercise_equipment_links"), 0);
    EXPECT_NO_THROW(await(repo.createCustomExercise({.name = QString(160, QLatin1Char('x'))})));
}

TEST_F(CustomExercises, FailedTargetInsertRollsBackTheWholeExercise) {
    // The second exercise's target is handed the uuid the first one's target already has.
    const QString taken = u8text("11111111-1111-4111-8111-111111111111");
    // The first exercise takes the first uuid and its target the second. The next exercise takes
    // the third, and its target is handed the fourth, which equals the second and breaks the
    // uniqueness of the column.
    ExerciseRepository repo = repoWith(
        {u8text("22222222-2222-4222-8222-222222222222"), taken, u8text("33333333-3333-4333-8333-333333333333"), taken});
    await(repo.createCustomExercise({.name = u8text("First"), .primaryMuscleKeys = list({"a"})}));
    EXPECT_THROW(
        await(repo.createCustomExercise(
            {.name = u8text("Second"), .primaryMuscleKeys = list({"a"}), .primaryEquipmentKey = u8text("bar")})),
        SqlError);
    // The exercise row is given a free uuid, so it is the failing target that has to take it down
    // as well. Without one transaction around both, an exercise without muscles would stay behind.
    EXPECT_EQ(exercise(u8text("33333333-3333-4333-8333-333333333333")), std::nullopt);
    EXPECT_EQ(rows("exercises"), 1);
    EXPECT_EQ(rows("exercise_muscle_targets"), 1);
    EXPECT_EQ(rows("exercise_equipment_links"), 0);
    // The search must not find the name either, so the text index has to be undone together with
    // the row.
    EXPECT_EQ(await(repoWith({}).count(ExerciseQuery().copyWith({.text = u8text("second")}))), 0);
}

TEST_F(CustomExercises, KeyInBothSetsGetsTwoTargetsAndARepeatedKeyOne) {
    ExerciseRepository repo = repoWith({});
    const QString uuid = await(repo.createCustomExercise(
        {.name = u8text("Odd"), .primaryMuscleKeys = list({"a", "a"}), .secondaryMuscleKeys = list({"a"})}));
    // The repeated "a" among the primary keys gives one target and the "a" among the secondary
    // keys another. Repeats are removed within a role and not across roles.
    EXPECT_EQ(targets(uuid).size(), 2);
}

// --- option lists and lookups ----------------------------------------------------------------------------------

QStringList describeOptions(const QList<ExerciseOption>& options) {
    QStringList out;
    for (const ExerciseOption& o : options) out << o.key + QLatin1Char('=') + o.name;
    return out;
}

TEST_F(ExerciseLibrary, EquipmentOptionsIncludeInventoryOnlyTypesByLowerCasedName) {
    EXPECT_EQ(
        describeOptions(await(repo.equipmentOptions())),
        list({"barbell=Barbell", "bench=bench", "dumbbell=Dumbbell", "home_rack=Home rack", "kettlebell=Kettlebell",
              "leg_press_machine=Leg press machine", "machine=Machine", "smith_machine=Smith machine"}));
}

TEST_F(ExerciseLibrary, MuscleOptionsIncludeHeadsUnderTheirCommonNames) {
    // Sorted by the name shown, so the chest appears as "Pecs" between Lats and Quadriceps, and
    // its head as "Upper chest" at the end. The deleted vastus medialis is left out.
    EXPECT_EQ(describeOptions(await(repo.muscleOptions())),
              list({"biceps=Biceps", "glutes=Glutes", "lats=Lats", "chest=Pecs", "quadriceps=Quadriceps",
                    "rectus_femoris=Rectus femoris", "upper_chest=Upper chest"}));
}

TEST_F(ExerciseLibrary, BySourceIdsMapsLiveRowsArchivedIncluded) {
    const QMap<QString, Exercise> found =
        await(repo.bySourceIds(list({"back_squat", "archived_row", "deleted_lunge", "nowhere"})));
    // The keys come back in the map's own sorted order and not in the order asked for. The deleted
    // and the unknown id are simply missing, so a caller has to check for a key before using it.
    EXPECT_EQ(found.keys(), list({"archived_row", "back_squat"}));
    EXPECT_EQ(found.value(u8text("back_squat")).uuid, library.uuid("back_squat"));
}

TEST(ExerciseLookup, EmptyListOfSourceIdsReadsNothing) {
    TempDatabase temp;
    temp.db().close();  // any read would now fail
    ExerciseRepository repo(temp.database(), [] { return newUuid(); });
    QFuture<QMap<QString, Exercise>> f = repo.bySourceIds({});
    // The future is finished without waiting, so no job was sent to the closed database.
    ASSERT_TRUE(f.isFinished());
    EXPECT_TRUE(f.result().isEmpty());
    // The counter-check: with one id the same call fails, which shows that the closed database
    // does refuse reads and that the empty case avoided one.
    EXPECT_ANY_THROW(await(repo.bySourceIds(list({"x"}))));
}

}  // namespace
}  // namespace tvl
