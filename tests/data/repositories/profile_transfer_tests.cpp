/*
 * Builds, encodes, previews and applies profile packages against real databases, and checks the
 * outcome by SQL as well as by the counts the repository returns. The usual path is to populate a
 * profile, build its package, alter some records or move to a second copy, apply it with a
 * strategy for each category, and compare the rows. Where an import must leave no trace, a
 * snapshot from before is compared with one from after. Several tests depend on how records are
 * matched: by uuid, by natural key, or by a folded name for foods, recipes, exercises and
 * definitions.
 */
#include "data/repositories/profile_transfer_fixture.h"

#include <gtest/gtest.h>

namespace tvl::test {
namespace {

using TransferTestJson = nlohmann::ordered_json;

// Returns the first record of a section and accepts longer ones. The reference points into `p`, so
// the payload must outlive it and keep that section in place.
const PackageRecord& only(const ProfilePayload& p, ImportCategory c) {
    const QList<PackageRecord>* list = p.section(c);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so work only
    // in void functions.
    EXPECT_TRUE(list && list->size() >= 1);
    return list->first();
}

// A record without a label shows its key instead: makeRecord(newUuid(), "new 1", {}) is listed as
// "new 1" in a preview.
PackageRecord makeRecord(const QString& uuid, const QString& key, TransferTestJson fields, const QString& label = {}) {
    PackageRecord r;
    r.uuid = uuid;
    r.naturalKey = key;
    r.label = label.isEmpty() ? key : label;
    r.fields = std::move(fields);
    return r;
}

// A package with a single section and a fixed sender and date, for tests that write their records
// by hand. More sections can be added to the result with setSection.
ProfilePayload packageOf(ImportCategory category, QList<PackageRecord> records) {
    ProfilePayload p;
    p.profile.displayName = QStringLiteral("Sender");
    p.generatedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    p.setSection(category, std::move(records));
    return p;
}

class ProfileTransferTest : public ::testing::Test {
protected:
    // gtest makes a new fixture object for each test, so every test starts with a fresh database
    // that holds only this profile.
    TransferCopy here{QStringLiteral("Here")};
};

TEST_F(ProfileTransferTest, BuildsEveryCategoryInTheShapeAnImportReads) {
    here.write([&](Connection& c) { populate(c, here.primary); });
    const ProfilePayload p = here.build(here.primary, everyCategory());

    // Sections come out in a fixed category order. The profile was chosen too but is no section:
    // it travels in `p.profile`.
    QList<ImportCategory> order;
    for (const auto& [c, list] : p.records) order << c;
    EXPECT_EQ(order, (QList<ImportCategory>{ImportCategory::measurements, ImportCategory::medical,
                                            ImportCategory::goals, ImportCategory::workouts, ImportCategory::foods,
                                            ImportCategory::recipes, ImportCategory::foodLog}));
    EXPECT_EQ(p.profile.displayName, QStringLiteral("Here"));
    // Equality is possible because the copy's clock is a manual one and does not move between the
    // build and this check.
    EXPECT_EQ(p.generatedAt, here.clock->nowUtc());

    const PackageRecord& weight = only(p, ImportCategory::measurements);
    // The stored 80.25 is rounded to one decimal for the label, giving 80.3.
    EXPECT_EQ(weight.label, QStringLiteral("Body weight 80.3 kg"));
    // The key joins the definition's built-in key and the time of recording, so the same weigh-in
    // gets the same key on another device.
    EXPECT_EQ(weight.naturalKey, QStringLiteral("weight|") + QString::number(kDay()));
    EXPECT_EQ(weight.fields["notes"], "morning");
    // A value that is not set leaves its field out altogether; it is not written as null.
    EXPECT_FALSE(weight.fields.contains("valueSecondary"));

    const PackageRecord& workout = only(p, ImportCategory::workouts);
    EXPECT_EQ(workout.label, QStringLiteral("Workout"));
    // A session is keyed by its start time alone, which lets the same workout be recognised under
    // another uuid.
    EXPECT_EQ(workout.naturalKey, QStringLiteral("session|") + QString::number(kDay() + 3600000));
    EXPECT_EQ(workout.fields["exercises"][0]["exerciseName"], "Bench Press");
    EXPECT_EQ(workout.fields["exercises"][0]["sets"].size(), 2u);
    // Sets keep their order and their own numbers: index 1 holds set number 2.
    EXPECT_EQ(workout.fields["exercises"][0]["sets"][1]["setNumber"], 2);

    const PackageRecord& food = only(p, ImportCategory::foods);
    EXPECT_EQ(food.fields["nutrients"]["energy_kcal"], 52.0);
    EXPECT_EQ(food.fields["servings"][0]["gramEquivalent"], 182.0);
    // Ingredients are carried by food name, which is how an import finds them in a library where
    // the uuids differ.
    EXPECT_EQ(only(p, ImportCategory::recipes).fields["ingredients"][0]["foodName"], "Apple");

    // 150 g of a food of 52 kcal per 100 g; a recipe of 200 g of that food, 100 g of it; a quick entry as typed.
    const QList<PackageRecord>& diary = *p.section(ImportCategory::foodLog);
    // ASSERT, because the lines below index the three entries.
    ASSERT_EQ(diary.size(), 3);
    // 150 g at 52 kcal per 100 g is 1.5 × 52 = 78.
    EXPECT_DOUBLE_EQ(diary[0].fields["kcal"].get<double>(), 78.0);
    // The parts are day, slot, folded name and grams with one decimal, so "Apple" appears as
    // "apple" and 150 as "150.0".
    EXPECT_EQ(diary[0].naturalKey, QString::number(kDay()) + QStringLiteral("|breakfast|apple|150.0"));
    // The food has no carbohydrate row, and a nutrient it lacks counts as 0.
    EXPECT_DOUBLE_EQ(diary[0].fields["carbG"].get<double>(), 0.0);
    EXPECT_EQ(diary[1].label, QStringLiteral("Apple bowl"));
    // The recipe's 200 g hold 104 kcal and 0.6 g protein; half of it gives 52 and 0.3.
    EXPECT_DOUBLE_EQ(diary[1].fields["kcal"].get<double>(), 52.0);
    EXPECT_DOUBLE_EQ(diary[1].fields["proteinG"].get<double>(), 0.3);
    EXPECT_DOUBLE_EQ(diary[2].fields["kcal"].get<double>(), 210.0);
    EXPECT_DOUBLE_EQ(diary[2].fields["fatG"].get<double>(), 0.0);

    // The package reads back as it was built.
    EXPECT_EQ(ProfilePayload::decode(p.encode(), QDateTime()), p);
}

TEST_F(ProfileTransferTest, BuildsOnlyWhatWasChosenAndLeavesDeletedAndLibraryRowsOut) {
    here.write([&](Connection& c) {
        populate(c, here.primary);
        // Any value other than NULL in `deleted_at` marks a row as deleted; the time itself does
        // not matter here.
        c.customStatement(QStringLiteral("UPDATE user_goals SET deleted_at = 1"));
        c.customStatement(QStringLiteral("UPDATE set_logs SET deleted_at = 1 WHERE set_number = 2"));
        // A cached library food is not the user's own, so the build must leave it out even though
        // foods were chosen.
        putRow(c, QStringLiteral("foods"), QStringLiteral("Library pear"), {{"provenance", "cached"}});
        // Differs from "Apple" only in case and surrounding spaces, so both foods must end up with
        // the same natural key.
        putRow(c, QStringLiteral("foods"), QStringLiteral("  APPLE "), {{"name", "  APPLE "}, {"provenance", "user"}});
    });
    // Choosing only the profile still gives a valid package: it has no sections, and the encoded
    // text says so with an empty list.
    const ProfilePayload none = here.build(here.primary, {ImportCategory::profile});
    EXPECT_TRUE(none.records.isEmpty());
    EXPECT_TRUE(none.encode().contains("\"categories\": []"));

    const ProfilePayload p = here.build(here.primary, {ImportCategory::goals, ImportCategory::workouts,
                                                       ImportCategory::foods});
    // A chosen category without live rows gives an empty section, while one that was not chosen
    // gives none. The pointer has to be checked before it is used.
    ASSERT_NE(p.section(ImportCategory::goals), nullptr);
    EXPECT_TRUE(p.section(ImportCategory::goals)->isEmpty());
    // One of the two sets was marked deleted, so one remains.
    EXPECT_EQ(only(p, ImportCategory::workouts).fields["exercises"][0]["sets"].size(), 1u);
    const QList<PackageRecord>& foods = *p.section(ImportCategory::foods);
    // Two foods are left, "Apple" and "  APPLE ". Equal keys do not merge them in the package.
    ASSERT_EQ(foods.size(), 2);
    EXPECT_EQ(foods[0].naturalKey, foods[1].naturalKey);
    // An unknown profile is an error and not an empty package; the exception reaches the test
    // through await.
    EXPECT_THROW(here.build(newUuid(), everyCategory()), StateError);
}

// A populated profile's package, imported into an empty copy elsewhere with each strategy, brings every record
// across; imported again with "Keep mine" it changes nothing.
TEST(ProfileTransferRoundTrip, EveryCategoryArrivesWithEachStrategy) {
    TransferCopy source(QStringLiteral("Source"));
    source.write([&](Connection& c) { populate(c, source.primary); });
    const ProfilePayload sent = source.build(source.primary, everyCategory());
    // The import works on the decoded text and not on the built object, so a field lost in
    // encoding would show up here.
    const ProfilePayload read = ProfilePayload::decode(sent.encode(), QDateTime());

    // Each strategy gets an empty target of its own, so no run can match records left by the one
    // before.
    for (ImportStrategy strategy : {ImportStrategy::keepMine, ImportStrategy::takeTheirs, ImportStrategy::importCopy}) {
        SCOPED_TRACE(importStrategyText(strategy).toStdString());
        TransferCopy target(QStringLiteral("Target"));
        // Sets of an exercise the library does not know are left out on import, so without this
        // row the workout would not come back equal.
        target.write([&](Connection& c) {
            // The exercise the workout names is in this library too, under another uuid.
            putRow(c, QStringLiteral("exercises"), QStringLiteral("Bench Press"), {{"name", "Bench Press"}});
        });
        const ImportResult result = target.apply(read, target.primary, everyCategoryWith(strategy));
        // Nothing matches in an empty target, so even takeTheirs counts every record as imported.
        // The package holds nine: one in each of six categories and three diary entries.
        EXPECT_EQ(result.imported(), read.totalRecords());
        EXPECT_EQ(result.skipped(), strategy == ImportStrategy::keepMine ? 1 : 0);  // the profile
        // The profile always exists in the target, so here the strategies do differ: keepMine
        // leaves its name alone and the other two take the sender's.
        EXPECT_EQ(target.text(QStringLiteral("SELECT display_name FROM user_profiles WHERE uuid = ?"), {target.primary}),
                  strategy == ImportStrategy::keepMine ? QStringLiteral("Target") : QStringLiteral("Source"));

        // Building a package from the target puts both sides in the same shape, so records can be
        // compared directly instead of table by table.
        const ProfilePayload back = target.build(target.primary, everyCategory());
        for (ImportCategory c : {ImportCategory::measurements, ImportCategory::medical, ImportCategory::goals,
                                 ImportCategory::workouts}) {
            const PackageRecord& a = only(read, c);
            const PackageRecord& b = only(back, c);
            // The uuids are still free in the target, so the records keep them, under importCopy
            // as well.
            EXPECT_EQ(b.uuid, a.uuid) << categoryKey(c).toStdString();
            EXPECT_EQ(b.naturalKey, a.naturalKey) << categoryKey(c).toStdString();
            EXPECT_EQ(b.fields, a.fields) << categoryKey(c).toStdString();
        }
        // Foods and recipes come in as imported rows with their children.
        EXPECT_EQ(target.count(QStringLiteral("SELECT COUNT(*) FROM foods WHERE provenance = 'imported' AND "
                                              "name = 'Apple'")), 1);
        // Counts the whole table: the two nutrients of "Apple" and nothing else.
        EXPECT_EQ(target.count(QStringLiteral("SELECT COUNT(*) FROM food_nutrients")), 2);
        EXPECT_EQ(target.count(QStringLiteral("SELECT COUNT(*) FROM servings WHERE deleted_at IS NULL")), 1);
        EXPECT_EQ(target.count(QStringLiteral("SELECT COUNT(*) FROM recipe_ingredients i JOIN foods f ON "
                                              "f.uuid = i.food_uuid WHERE f.name = 'Apple'")), 1);
        // Diary entries become quick entries with the figures they carried.
        const QList<PackageRecord>& diary = *back.section(ImportCategory::foodLog);
        ASSERT_EQ(diary.size(), 3);
        // The entries are compared by label, day, slot and figures only, because an imported entry
        // no longer points to a food or a recipe.
        for (int i = 0; i < 3; ++i) {
            const TransferTestJson& a = read.section(ImportCategory::foodLog)->at(i).fields;
            EXPECT_EQ(diary[i].label, read.section(ImportCategory::foodLog)->at(i).label);
            for (const char* key : {"forDate", "slot", "kcal", "proteinG", "carbG", "fatG"})
                EXPECT_EQ(diary[i].fields[key], a[key]) << key;
        }

        const QString before = target.snapshot();
        const ImportResult again = target.apply(read, target.primary, everyCategoryWith(ImportStrategy::keepMine));
        EXPECT_EQ(again.imported(), 0);
        // The nine records and the profile, ten in all: the profile is counted among the skipped
        // but not in totalRecords.
        EXPECT_EQ(again.skipped(), read.totalRecords() + 1);
        EXPECT_EQ(target.snapshot(), before);
    }
}

// The goals section has one record for each way of matching, plus more new ones than the preview
// lists as examples.
TEST_F(ProfileTransferTest, PreviewCountsWhatIsHereAndWhatLooksTheSame) {
    here.write([&](Connection& c) { populate(c, here.primary); });
    const ProfilePayload mine = here.build(here.primary, {ImportCategory::goals});
    QList<PackageRecord> goals;
    goals << only(mine, ImportCategory::goals);                                     // here by uuid
    // A fresh uuid with a known natural key: it cannot be found by uuid, so it has to count under
    // `lookSame`.
    goals << makeRecord(newUuid(), only(mine, ImportCategory::goals).naturalKey, {});  // looks the same
    for (int i = 1; i <= 6; ++i) goals << makeRecord(newUuid(), QStringLiteral("new %1").arg(i), {});
    ProfilePayload p = packageOf(ImportCategory::goals, goals);
    // An empty section is still part of the package and must appear in the preview with a count of
    // 0.
    p.setSection(ImportCategory::medical, {});
    const ImportPreview preview = here.preview(p, here.primary, {QStringLiteral("later")});

    ASSERT_EQ(preview.categories.size(), 2);
    // Medical was added after goals yet comes first, so the preview follows the category order and
    // not the order of insertion.
    EXPECT_EQ(preview.categories[0].category, ImportCategory::medical);
    EXPECT_EQ(preview.categories[0].inFile, 0);
    const CategoryPreview& g = preview.categories[1];
    // Eight records: one here by uuid, one that looks the same and six new ones. Each is counted
    // in one group only.
    EXPECT_EQ(g.inFile, 8);
    EXPECT_EQ(g.alreadyHere, 1);
    EXPECT_EQ(g.lookSame, 1);
    EXPECT_EQ(g.newRecords(), 6);
    // The list stops at five although six are new, and the two matched records are not among them.
    EXPECT_EQ(g.examples, (QStringList{"new 1", "new 2", "new 3", "new 4", "new 5"}));
    EXPECT_TRUE(g.copyAllowed);
    // Names of sections that could not be read are handed through as given; they add no category
    // and no records.
    EXPECT_EQ(preview.unreadSections, QStringList{"later"});
    EXPECT_EQ(preview.totalRecords(), 8);
    // The medical section is there but empty, so it does not make the package one that carries
    // health information.
    EXPECT_FALSE(preview.carriesHealthInformation());
}

TEST_F(ProfileTransferTest, StrategiesDecideWhatHappensToRecordsThatAreHere) {
    here.write([&](Connection& c) { populate(c, here.primary); });
    const ProfilePayload mine = here.build(here.primary, {ImportCategory::medical, ImportCategory::workouts});
    ProfilePayload theirs = mine;
    QList<PackageRecord> workouts = *mine.section(ImportCategory::workouts);
    // With the uuid changed, only the natural key, the start time, can still match the session to
    // the one that is here.
    workouts[0].uuid = newUuid();  // the same session, made on the other device
    workouts[0].fields["notes"] = "from the coach";
    theirs.setSection(ImportCategory::workouts, workouts);

    // The plan names a different strategy for each category, and neither may affect the other.
    const ImportResult result =
        here.apply(theirs, here.primary,
                   {{ImportCategory::workouts, ImportStrategy::takeTheirs}, {ImportCategory::medical, ImportStrategy::importCopy}});
    ASSERT_EQ(result.outcomes.size(), 2);
    // Outcomes follow the category order as well, so medical comes before workouts.
    EXPECT_EQ(result.outcomes[0].category, ImportCategory::medical);
    EXPECT_EQ(result.outcomes[0].imported, 1);
    EXPECT_EQ(result.outcomes[1].replaced, 1);
    // The copy was added although its uuid is already here, so the original and the copy are both
    // live.
    EXPECT_EQ(here.count(QStringLiteral("SELECT COUNT(*) FROM health_conditions WHERE deleted_at IS NULL")), 2);
    // The old session, its entry and its sets are marked deleted; the package's version is live.
    const QString old = only(mine, ImportCategory::workouts).uuid;
    EXPECT_EQ(here.count(QStringLiteral("SELECT COUNT(*) FROM workout_sessions WHERE uuid = ? AND deleted_at IS NOT NULL"),
                         {old}), 1);
    // Two live sets came with the package and two deleted ones belong to the old session. Four
    // live ones would mean the old sets had been left behind.
    EXPECT_EQ(here.count(QStringLiteral("SELECT COUNT(*) FROM set_logs WHERE deleted_at IS NULL")), 2);
    EXPECT_EQ(here.count(QStringLiteral("SELECT COUNT(*) FROM set_logs WHERE deleted_at IS NOT NULL")), 2);
    EXPECT_EQ(here.text(QStringLiteral("SELECT notes FROM workout_sessions WHERE deleted_at IS NULL")),
              QStringLiteral("from the coach"));

    // A copy of a measurement is refused, inside the transaction: nothing of the plan is written.
    const QString before = here.snapshot();
    const ProfilePayload weights = here.build(here.primary, {ImportCategory::measurements, ImportCategory::goals});
    ProfilePayload withNewGoal = weights;
    // This goal is new and would be written by keepMine. If any part of the refused plan were
    // kept, it would show up in the snapshot.
    withNewGoal.setSection(ImportCategory::goals, {makeRecord(newUuid(), QStringLiteral("new|custom"), {})});
    try {
        here.apply(withNewGoal, here.primary,
                   {{ImportCategory::goals, ImportStrategy::keepMine}, {ImportCategory::measurements, ImportStrategy::importCopy}});
        // Reached only when apply does not throw; without it the test would pass even if the copy
        // were accepted.
        FAIL() << "a copy of a measurement was imported";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Importing a copy is not available for Measurements."));
    }
    EXPECT_EQ(here.snapshot(), before);
}

TEST_F(ProfileTransferTest, FoodsImportedEarlierAreKeptByKeepMine) {
    TransferCopy source(QStringLiteral("Source"));
    source.write([&](Connection& c) { populate(c, source.primary); });
    const ProfilePayload p = source.build(source.primary, {ImportCategory::foods, ImportCategory::recipes});
    // The package also holds recipes, but the plan names only foods.
    here.apply(p, here.primary, {{ImportCategory::foods, ImportStrategy::keepMine}});
    // Marks the imported food as edited by the user. An import that overwrote it would lose the
    // note and change the snapshot.
    here.write([](Connection& c) { c.customStatement(QStringLiteral("UPDATE foods SET notes = 'mine'")); });
    const QString before = here.snapshot();
    const ImportResult again = here.apply(p, here.primary, {{ImportCategory::foods, ImportStrategy::keepMine}});
    // Only the food is counted; the recipe is not in the plan and so is not a skipped record.
    EXPECT_EQ(again.skipped(), 1);
    EXPECT_EQ(here.snapshot(), before);
    // Foods come before recipes, so index 0 is the foods entry.
    EXPECT_EQ(here.preview(p, here.primary).categories[0].alreadyHere, 1);
}

TEST_F(ProfileTransferTest, TakingTheirsForAFoodLeavesExactlyThePackagesChildren) {
    here.write([&](Connection& c) { populate(c, here.primary); });
    ProfilePayload p = here.build(here.primary, {ImportCategory::foods, ImportCategory::recipes});
    QList<PackageRecord> foods = *p.section(ImportCategory::foods);
    // A brace list of pairs that each start with a string becomes a JSON object, here {"fat":
    // 0.2}. Real lists are therefore written with array().
    foods[0].fields["nutrients"] = TransferTestJson{{"fat", 0.2}};
    // The second serving has no gram weight and must be dropped, which is why only "slice" is
    // expected below.
    foods[0].fields["servings"] = TransferTestJson::array({TransferTestJson{{"label", "slice"}, {"gramEquivalent", 20.0}}, TransferTestJson{{"label", "none"}}});
    p.setSection(ImportCategory::foods, foods);
    QList<PackageRecord> recipes = *p.section(ImportCategory::recipes);
    // The tab, the space and the capitals have to be folded away before the name finds "Apple".
    recipes[0].fields["ingredients"] = TransferTestJson::array({TransferTestJson{{"foodName", "\tAPPLE "}, {"gramsResolved", 50.0}}});
    p.setSection(ImportCategory::recipes, recipes);

    here.apply(p, here.primary, {{ImportCategory::foods, ImportStrategy::takeTheirs},
                                 {ImportCategory::recipes, ImportStrategy::takeTheirs}});
    // There is no filter on deleted rows here: the old energy and protein rows must really be
    // gone, while replaced servings and ingredients are told apart by `deleted_at`.
    EXPECT_EQ(here.text(QStringLiteral("SELECT group_concat(nutrient_key) FROM food_nutrients")), QStringLiteral("fat"));
    EXPECT_EQ(here.text(QStringLiteral("SELECT group_concat(label) FROM servings WHERE deleted_at IS NULL")),
              QStringLiteral("slice"));
    // The former 200 g ingredient must no longer be live; otherwise the list would hold two
    // values.
    EXPECT_EQ(here.text(QStringLiteral("SELECT group_concat(grams_resolved) FROM recipe_ingredients "
                                       "WHERE deleted_at IS NULL")),
              QStringLiteral("50.0"));
    // The food was replaced, so there is still one live food and not a second "Apple".
    EXPECT_EQ(here.count(QStringLiteral("SELECT COUNT(*) FROM foods WHERE deleted_at IS NULL")), 1);
}

TEST_F(ProfileTransferTest, WritersMatchNamesByTheProgramsFoldingAndSayWhatWasLeftOut) {
    here.write([&](Connection& c) {
        populate(c, here.primary);
        // SQLite's own case folding covers only ASCII, so finding this name by a lower-case é
        // needs the program's folding.
        putRow(c, QStringLiteral("foods"), QStringLiteral("\u00c9clair"), {{"name", "\u00c9clair"}});
    });
    auto set = [](int number, const char* kind) { return TransferTestJson{{"setNumber", number}, {"setKind", kind}}; };
    // The name matches only through the alias "Flat bench", after folding. The kind "bogus" is
    // unknown and "amrap" is known, so the two sets show both outcomes.
    TransferTestJson exercises = TransferTestJson::array({TransferTestJson{{"exerciseName", " FLAT BENCH"}, {"sets", TransferTestJson::array({set(1, "bogus"), set(2, "amrap")})}}});
    // Seven unknown names in reverse alphabetical order, so the sorted note below cannot come from
    // the order of the package.
    for (const char* name : {"Zed", "Yak", "Xu", "Wren", "Vole", "Ute", "Tor"})
        exercises.push_back(TransferTestJson{{"exerciseName", name}, {"sets", TransferTestJson::array({set(1, "working")})}});
    const ProfilePayload workouts = packageOf(
        ImportCategory::workouts, {makeRecord(newUuid(), QStringLiteral("session|5"), TransferTestJson{{"startedAt", 5}, {"exercises", exercises}})});
    const ImportResult w = here.apply(workouts, here.primary, {{ImportCategory::workouts, ImportStrategy::keepMine}});
    // The note gives the full count of seven but names only the first five in alphabetical order,
    // followed by an ellipsis.
    EXPECT_EQ(w.outcomes[0].notes,
              QStringList{"7 exercises in that package are not in this library, so their sets were left out: "
                          "Tor, Ute, Vole, Wren, Xu\u2026"});
    // The start time 5 picks out the imported session from the populated one. The unknown kind was
    // stored as "working" and the set itself was kept.
    EXPECT_EQ(here.text(QStringLiteral("SELECT group_concat(s.set_kind) FROM set_logs s JOIN exercise_sessions e ON "
                                       "e.uuid = s.exercise_session_uuid JOIN workout_sessions w ON w.uuid = "
                                       "e.session_uuid WHERE w.started_at = 5")),
              QStringLiteral("working,amrap"));

    auto recipe = [](const char* name, TransferTestJson ingredients) {
        return makeRecord(newUuid(), QString::fromUtf8(name).toLower(),
                          TransferTestJson{{"name", name}, {"ingredients", std::move(ingredients)}});
    };
    // "Tart" mixes one ingredient that is here with one that is not, and "Stew" uses "Tart" as a
    // nested recipe that exists only in this same package.
    const ProfilePayload recipes = packageOf(
        ImportCategory::recipes,
        {recipe("Tart", TransferTestJson::array({TransferTestJson{{"foodName", "\t\u00e9clair "}}, TransferTestJson{{"foodName", "Kiwi"}}})),
         recipe("Stew", TransferTestJson::array({TransferTestJson{{"foodName", "Plum"}}, TransferTestJson{{"foodName", "Fig"}}, TransferTestJson{{"foodName", "Date"}},
                                     TransferTestJson{{"nestedRecipeName", " tart"}}}))});
    const ImportResult r = here.apply(recipes, here.primary, {{ImportCategory::recipes, ImportStrategy::keepMine}});
    // There is one note for each recipe, sorted by recipe name, so "Stew" comes first although it
    // was sent second. Three missing names are below the limit of five and are all listed.
    EXPECT_EQ(r.outcomes[0].notes,
              (QStringList{"\"Stew\" refers to 3 ingredients that are not here, so they were left out: Date, Fig, "
                           "Plum. Import the foods as well to bring them in.",
                           "\"Tart\" refers to 1 ingredient that are not here, so it was left out: Kiwi. Import the "
                           "foods as well to bring them in."}));
    EXPECT_EQ(here.count(QStringLiteral("SELECT COUNT(*) FROM recipe_ingredients i JOIN recipes r ON r.uuid = "
                                        "i.recipe_uuid JOIN foods f ON f.uuid = i.food_uuid WHERE r.name = 'Tart' "
                                        "AND f.name = ?"),
                         {QStringLiteral("\u00c9clair")}),
              1);
    // The nested name " tart" must resolve to the recipe this import has just brought in.
    EXPECT_EQ(here.count(QStringLiteral("SELECT COUNT(*) FROM recipe_ingredients i JOIN recipes r ON r.uuid = "
                                        "i.recipe_uuid JOIN recipes n ON n.uuid = i.nested_recipe_uuid WHERE "
                                        "r.name = 'Stew' AND n.name = 'Tart'")),
              1);
}

TEST_F(ProfileTransferTest, MeasurementsAndDiaryEntriesFindOrMakeTheirDefinitionAndDay) {
    here.write([&](Connection& c) { populate(c, here.primary); });
    auto weighIn = [](const char* name, qint64 at) {
        // The key is made up and matches nothing here, so every weigh-in counts as new.
        return makeRecord(newUuid(), QStringLiteral("x|%1").arg(at),
                          TransferTestJson{{"definitionName", name}, {"recordedAt", at}, {"value", 70.5}});
    };
    // The first name folds to the existing "Body weight" definition; the second has no definition
    // yet and needs one made.
    here.apply(packageOf(ImportCategory::measurements, {weighIn(" BODY WEIGHT\t", 7), weighIn("Wrist", 8)}),
               here.primary, {{ImportCategory::measurements, ImportStrategy::keepMine}});
    // The populated record and the imported one. A count of 1 would mean that the folded name had
    // not found the built-in definition.
    EXPECT_EQ(here.count(QStringLiteral("SELECT COUNT(*) FROM measurement_records r JOIN measurement_definitions d ON "
                                        "d.uuid = r.definition_uuid WHERE d.builtin_key = 'weight'")),
              2);
    EXPECT_EQ(here.text(QStringLiteral("SELECT provenance || ':' || sort_order FROM measurement_definitions "
                                       "WHERE name = 'Wrist'")),
              QStringLiteral("imported:1"));

    // The dumped fields serve as the key, so entries with different contents never look the same.
    auto entry = [](TransferTestJson fields) { return makeRecord(newUuid(), QString::fromStdString(fields.dump()), fields); };
    // The day after the populated one, so no log exists for it and the import has to make one.
    const qint64 day = kDay() + 86400000;
    // One entry without a slot, one with an unknown slot and no label, and one without a day:
    // incomplete entries are still imported, and all three are counted.
    const ImportResult d = here.apply(
        packageOf(ImportCategory::foodLog, {entry(TransferTestJson{{"forDate", day}, {"label", "Soup"}, {"kcal", 90}}),
                                            entry(TransferTestJson{{"forDate", day}, {"slot", "nonsense"}}), entry(TransferTestJson{{"label", "no day"}})}),
        here.primary, {{ImportCategory::foodLog, ImportStrategy::keepMine}});
    EXPECT_EQ(d.imported(), 3);
    // Two entries fall on this day and must share the one log made for it.
    EXPECT_EQ(here.count(QStringLiteral("SELECT COUNT(*) FROM food_logs WHERE for_date = ?"), {day}), 1);
    // A missing slot and an unknown one both become "other", and a missing label becomes "Imported
    // entry".
    EXPECT_EQ(here.text(QStringLiteral("SELECT group_concat(i.ad_hoc_label || ':' || i.slot) FROM food_log_items i "
                                       "JOIN food_logs l ON l.uuid = i.food_log_uuid WHERE l.for_date = ?"),
                        {day}),
              QStringLiteral("Soup:other,Imported entry:other"));
}

// Packages made to do harm: each is refused or imported, and never changes another profile's rows, packaged rows
// or rows it was not matched with.
TEST_F(ProfileTransferTest, HostilePackagesCannotReachOtherRows) {
    const QString client = newUuid();
    QString builtinFood;
    here.write([&](Connection& c) {
        // Given as not primary, so `here.primary` remains the only primary profile in this
        // database.
        putRow(c, QStringLiteral("user_profiles"), QStringLiteral("Client"),
                  {{"uuid", client}, {"display_name", "Client"}, {"is_primary", qint64(0)}});
        // Only the client is populated. The primary profile has no records yet, so whatever it
        // owns later came from the import.
        populate(c, client);
        builtinFood = newUuid();
        putRow(c, QStringLiteral("foods"), QStringLiteral("Library oats"),
                  {{"uuid", builtinFood}, {"name", "Library oats"}, {"provenance", "builtin"}});
    });
    const ProfilePayload clients = here.build(client, everyCategory());
    // `populate` made the only exercise in this database, so the query needs no condition.
    const QString exercise = here.text(QStringLiteral("SELECT uuid FROM exercises"));

    // The client's own records, sent as the primary's: every one of them is new here and gets a uuid of its own.
    ProfilePayload stolen = clients;
    // A user's food record under the uuid of a packaged food: matching by uuid alone would
    // overwrite that row.
    stolen.setSection(ImportCategory::foods, {makeRecord(builtinFood, QStringLiteral("oats"), TransferTestJson{{"name", "Oats"}})});
    stolen.setSection(ImportCategory::recipes, {});
    // The uuid here belongs to a row of another table, an exercise, which must stay as it is.
    stolen.setSection(ImportCategory::workouts,
                      {makeRecord(exercise, QStringLiteral("session|9"), TransferTestJson{{"startedAt", 9}, {"notes", "x"}})});
    // The uuid is that of the client's goal. 1e300 is far beyond a 64-bit integer, so it cannot be
    // a date, but it is a valid REAL for the start value.
    stolen.setSection(ImportCategory::goals,
                      {makeRecord(only(clients, ImportCategory::goals).uuid, QStringLiteral("big|custom"),
                                  TransferTestJson{{"title", "Big"}, {"startDate", 1e300}, {"startValue", 1e300}})});
    // takeTheirs is the strategy that replaces rows, so it is the one that would show a wrong
    // match.
    here.apply(stolen, here.primary, everyCategoryWith(ImportStrategy::takeTheirs));
    // One row of the client's and one of the primary's give 2; the diary has three each, so 6. A
    // replaced client row would lower the count.
    for (const auto& [table, live] : {std::pair{"measurement_records", 2}, std::pair{"health_conditions", 2},
                                      std::pair{"user_goals", 2}, std::pair{"workout_sessions", 2},
                                      std::pair{"food_log_items", 6}})
        EXPECT_EQ(here.count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE deleted_at IS NULL").arg(QLatin1String(table))),
                  live)
            << table;
    EXPECT_EQ(here.text(QStringLiteral("SELECT name || provenance FROM foods WHERE uuid = ?"), {builtinFood}),
              QStringLiteral("Library oatsbuiltin"));
    // The date that does not fit is stored as NULL, while the start value is kept as sent, and the
    // goal belongs to the importing profile.
    EXPECT_EQ(here.count(QStringLiteral("SELECT COUNT(*) FROM user_goals WHERE title = 'Big' AND start_date IS NULL "
                                        "AND start_value = 1e300 AND profile_uuid = ?"),
                         {here.primary}),
              1);
    EXPECT_EQ(here.count(QStringLiteral("SELECT COUNT(*) FROM exercises WHERE uuid = ? AND deleted_at IS NULL"),
                         {exercise}),
              1);
    // The client's rows are as they were.
    const QString clientRows =
        here.text(QStringLiteral("SELECT group_concat(uuid || title || IFNULL(deleted_at, '')) FROM user_goals "
                                 "WHERE profile_uuid = ?"),
                  {client});
    // `deleted_at` is part of the text, so a goal marked deleted would add its time at the end and
    // fail the comparison.
    EXPECT_EQ(clientRows, QStringLiteral("%1Lose 5 kg").arg(only(clients, ImportCategory::goals).uuid));

    // A field of the wrong kind stops the import and rolls it back.
    const QString before = here.snapshot();
    // The title is a number where text is expected. This is an error, unlike the date out of range
    // above, which is only left empty.
    ProfilePayload wrong = packageOf(ImportCategory::goals, {makeRecord(newUuid(), QStringLiteral("w"), TransferTestJson{{"title", 5}})});
    EXPECT_THROW(here.apply(wrong, here.primary, {{ImportCategory::goals, ImportStrategy::keepMine}}), ArgumentError);
    EXPECT_EQ(here.snapshot(), before);
}

TEST_F(ProfileTransferTest, AClientsImportNeverReplacesTheCoachsFoodsAndRecipes) {
    const QString client = newUuid();
    here.write([&](Connection& c) {
        // Foods and recipes belong to the shared library, so the client can see the coach's rows
        // without owning them.
        populate(c, here.primary);
        putRow(c, QStringLiteral("user_profiles"), QStringLiteral("Client"),
                  {{"uuid", client}, {"display_name", "Client"}, {"is_primary", qint64(0)}});
    });
    ProfilePayload p = here.build(here.primary, {ImportCategory::foods, ImportCategory::recipes});
    QList<PackageRecord> foods = *p.section(ImportCategory::foods);
    // The changed note tells the client's version of the food from the coach's, whose notes are
    // NULL.
    foods[0].fields["notes"] = "the client's";
    p.setSection(ImportCategory::foods, foods);
    const QString coachFood = foods[0].uuid;

    // The records carry the uuids of the coach's own rows and the strategy is takeTheirs. Only the
    // profile, a client and not the primary, keeps those rows from being replaced.
    const ImportResult r = here.apply(p, client, {{ImportCategory::foods, ImportStrategy::takeTheirs},
                                                  {ImportCategory::recipes, ImportStrategy::takeTheirs}});
    // One food and one recipe, both added as new rows although each has a match here.
    EXPECT_EQ(r.imported(), 2);
    EXPECT_EQ(r.replaced(), 0);
    EXPECT_EQ(here.count(QStringLiteral("SELECT COUNT(*) FROM foods WHERE uuid = ? AND deleted_at IS NULL AND notes IS NULL"),
                         {coachFood}),
              1);
    // The doubled quote is SQL's way of writing an apostrophe within text. The client's food must
    // have a uuid of its own.
    EXPECT_EQ(here.count(QStringLiteral("SELECT COUNT(*) FROM foods WHERE notes = 'the client''s' AND uuid <> ?"),
                         {coachFood}),
              1);
    // The coach's recipe and the client's are both live.
    EXPECT_EQ(here.count(QStringLiteral("SELECT COUNT(*) FROM recipes WHERE deleted_at IS NULL")), 2);
}

TEST_F(ProfileTransferTest, AnImportStoppedBeforeItEndsChangesNothing) {
    TransferCopy source(QStringLiteral("Source"));
    source.write([&](Connection& c) { populate(c, source.primary); });
    const ProfilePayload p = source.build(source.primary, everyCategory());
    const QString before = here.snapshot();
    auto progress = std::make_shared<TransferProgress>();
    // Set before the import starts, so the result does not depend on how fast it runs.
    progress->stop = true;
    // Calls the repository directly, because the fixture's apply takes no progress object.
    QFuture<ImportResult> f = here.repo.apply(std::make_shared<ProfilePayload>(p),
                                              ImportPlan{here.primary, everyCategoryWith(ImportStrategy::takeTheirs)},
                                              progress);
    // Stopping is reported as an exception and not as a partial result, so the caller cannot take
    // it for a finished import.
    EXPECT_THROW(await(f), ImportCancelled);
    EXPECT_EQ(here.snapshot(), before);

    // A new object, since the first still has its stop flag set.
    auto counted = std::make_shared<TransferProgress>();
    await(here.repo.apply(std::make_shared<ProfilePayload>(p),
                          ImportPlan{here.primary, everyCategoryWith(ImportStrategy::keepMine)}, counted));
    // Progress counts the nine records and leaves out the profile, although the plan names it; a
    // finished import ends with `done` equal to `total`.
    EXPECT_EQ(counted->total.load(), p.totalRecords());
    EXPECT_EQ(counted->done.load(), p.totalRecords());
}

}  // namespace
}  // namespace tvl::test
