/*
 * Checks how foods from the attached library get local identifiers and how they are copied into
 * the program's own tables. An identifier is computed from the library's food number and can be
 * read back to that number, so the cache can tell from a uuid alone whether a food belongs to the
 * library. The copy tests build a two-food library, ask the cache for some uuids and then read the
 * local tables directly. They also fix what the cache must leave alone: foreign uuids, numbers the
 * library lacks, and foods that already have a local row.
 */
#include "data/food_library/library_food_cache.h"
#include "data/food_library/library_food_id.h"
#include "data/database/tvl_database.h"
#include "library_fixture.h"
#include "nutrition_tables.g.h"
#include "support/temp_database.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::LibraryFixture;
using test::LibraryFood;
using test::TempDatabase;

// The last group holds the food number in hexadecimal, 4096 being 1000. The second group tells the
// shapes apart: 0000 for a food, 0002 for a serving, 0003 for a nutrient. The first group repeats
// the food number for a food, and otherwise holds the number of the serving (12 is c) or nutrient
// (1008 is 3f0).
TEST(LibraryFoodId, BuildsTheThreeIdentifierShapes) {
    EXPECT_EQ(LibraryFoodId::uuidOf(4096), QStringLiteral("00001000-0000-4000-8000-000000001000"));
    EXPECT_EQ(LibraryFoodId::servingUuidOf(12, 4096), QStringLiteral("0000000c-0002-4000-8000-000000001000"));
    EXPECT_EQ(LibraryFoodId::nutrientUuidOf(1008, 4096), QStringLiteral("000003f0-0003-4000-8000-000000001000"));
    EXPECT_EQ(LibraryFoodId::hex(0, 8), QStringLiteral("00000000"));
    EXPECT_EQ(LibraryFoodId::hex(0x123456789, 8), QStringLiteral("123456789"));  // a longer form is not cut
}

// A uuid counts as a library food when its first and last groups give the same number and the
// second group is 0000. In the copied nutrient both numbers are 3f0, so the 0003 alone must turn
// it away. Digits are accepted in either case, even mixed within one uuid.
TEST(LibraryFoodId, ReadsTheNumberOnlyFromFoodIdentifiers) {
    struct Case {
        QString uuid;
        std::optional<qint64> expected;
    };
    const QList<Case> cases{
        {QStringLiteral("00001000-0000-4000-8000-000000001000"), 4096},
        {QStringLiteral("0002A3F1-0000-4000-8000-00000002a3F1"), 0x2a3f1},        // upper-case digits
        {QStringLiteral("00001000-0000-4000-8000-000000001001"), std::nullopt},   // the two numbers differ
        {QStringLiteral("0000000c-0002-4000-8000-000000001000"), std::nullopt},   // a copied serving
        {QStringLiteral("000003f0-0003-4000-8000-0000000003f0"), std::nullopt},   // a copied nutrient
        {QStringLiteral("0000100g-0000-4000-8000-00000000100g"), std::nullopt},   // not hexadecimal
        {QStringLiteral("00001000-0000-4000-8000-0000000010000"), std::nullopt},  // 37 characters
        {QString(), std::nullopt},
        {QUuid::createUuid().toString(QUuid::WithoutBraces), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(LibraryFoodId::fdcIdOf(c.uuid), c.expected) << c.uuid.toStdString();
}

// Library foods come back once each, in the order first seen and with their number: 7 before 3,
// although 3 is smaller. Other uuids are passed on with their duplicates, so `own` appears twice.
TEST(LibraryFoodId, PartitionKeepsFirstSightingsOfLibraryFoodsAndEveryOtherUuid) {
    const QString a = LibraryFoodId::uuidOf(7);
    const QString b = LibraryFoodId::uuidOf(3);
    const QString own = QStringLiteral("6d1f0a4e-2b7c-4d7e-9a51-0c3b7e2f9a10");
    const LibraryFoodId::Parts parts = LibraryFoodId::partition({a, own, b, a, own});
    EXPECT_EQ(parts.library, (QList<std::pair<QString, qint64>>{{a, 7}, {b, 3}}));
    EXPECT_EQ(parts.others, (QStringList{own, own}));
}

// The library must be declared before the database, which is given its path on construction, and
// the cache comes after both. The first food has its servings listed out of sort order with the
// default in the middle; the second has no figures, no servings and a verification name that
// matches no level.
class LibraryCopy : public ::testing::Test {
protected:
    LibraryFixture library{{
        {101,
         QStringLiteral("Oat flakes"),
         370,
         13,
         60,
         7,
         {{QStringLiteral("1 cup"), 81, false, 2},
          {QStringLiteral("1 tbsp"), 5, true, 1},
          {QStringLiteral("100 g"), 100, false, 0}}},
        {102,
         QStringLiteral("Mystery"),
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {},
         QStringLiteral("notALevel")},
    }};
    TempDatabase temp{library.path()};
    LibraryFoodCache cache{temp.database()};

    // Runs a query with one bound value and returns its single result as a number; the three row
    // counters below share it.
    qint64 count(const QString& sql, const QString& bound) {
        return await(temp.db().run([sql, bound](Connection& c) { return c.selectValue(sql, {SqlValue(bound)}); }))
            .toInteger();
    }
    qint64 foodRows(const QString& uuid) {
        return count(QStringLiteral("SELECT COUNT(*) FROM foods WHERE uuid = ?"), uuid);
    }
    qint64 servingRows(const QString& uuid) {
        return count(QStringLiteral("SELECT COUNT(*) FROM servings WHERE food_uuid = ?"), uuid);
    }
    qint64 nutrientRows(const QString& uuid) {
        return count(QStringLiteral("SELECT COUNT(*) FROM food_nutrients WHERE food_uuid = ?"), uuid);
    }
};

TEST_F(LibraryCopy, CopiesTheFoodWithItsNutrientsAndServingsUnderDerivedIdentifiers) {
    const QString oats = LibraryFoodId::uuidOf(101);
    // The list names the oats twice and includes a uuid that isn't a library food. Neither may
    // cause an error, and the repeat must not double the rows: three servings are expected below,
    // not six.
    await(cache.ensureLocal({oats, QStringLiteral("6d1f0a4e-2b7c-4d7e-9a51-0c3b7e2f9a10"), oats}));

    TvlDatabase& db = temp.db();
    const Food food = await(db.run(
        [&db, oats](Connection& c) { return c.select(db.foods()).where(db.foods().uuid.equals(oats)).getSingle(); }));
    EXPECT_EQ(food.name, QStringLiteral("Oat flakes"));
    // The search text keeps its capital here, unlike that of an inventory item, which is put into
    // lower case.
    EXPECT_EQ(food.searchText, QStringLiteral("Oat flakes"));
    EXPECT_EQ(food.category, QStringLiteral("Test foods"));
    EXPECT_EQ(food.dataset, QStringLiteral("Test set"));
    EXPECT_EQ(food.verification, VerificationLevel::analysed);
    EXPECT_EQ(food.provenance, Provenance::builtin);
    EXPECT_EQ(food.createdAt, food.updatedAt);

    // The amount of a nutrient the library's nutrient table does not list is not copied.
    const QList<FoodNutrient> nutrients = await(db.run([&db, oats](Connection& c) {
        return c.select(db.foodNutrients()).where(db.foodNutrients().foodUuid.equals(oats)).get();
    }));
    // The map sorts by key, so the expected keys are alphabetical whatever order the rows come
    // back in.
    QMap<QString, std::pair<QString, double>> byKey;
    for (const FoodNutrient& n : nutrients) byKey.insert(n.nutrientKey, {n.uuid, n.amount});
    EXPECT_EQ(byKey.keys(), (QStringList{QStringLiteral("carbohydrate"), QStringLiteral("energy_kcal"),
                                         QStringLiteral("fat"), QStringLiteral("fibre"), QStringLiteral("protein")}));
    EXPECT_EQ(byKey.value(QStringLiteral("energy_kcal")),
              std::make_pair(LibraryFoodId::nutrientUuidOf(1008, 101), 370.0));

    const QList<Serving> servings = await(db.run([&db, oats](Connection& c) {
        return c.select(db.servings()).where(db.servings().foodUuid.equals(oats)).get();
    }));
    ASSERT_EQ(servings.size(), 3);
    int defaults = 0;
    for (const Serving& s : servings) {
        // A copied serving must not be readable as a food, or its uuid could be taken for a
        // library food to copy.
        EXPECT_EQ(LibraryFoodId::fdcIdOf(s.uuid), std::nullopt);
        // 65 is 101 in hexadecimal, the food's number. The first group depends on the serving's
        // number in the library, which the fixture doesn't set, so just the rest is compared.
        EXPECT_TRUE(s.uuid.endsWith(QStringLiteral("-0002-4000-8000-000000000065")));
        EXPECT_EQ(s.provenance, Provenance::builtin);
        // The default flag and the sort order are copied independently: "1 tbsp" is the default
        // with order 1, although "100 g" comes before it with 0.
        if (s.isDefault) {
            ++defaults;
            EXPECT_EQ(s.label, QStringLiteral("1 tbsp"));
            EXPECT_EQ(s.sortOrder, 1);
        }
        if (s.label == QStringLiteral("1 cup")) {
            EXPECT_EQ(s.sortOrder, 2);
        }
    }
    EXPECT_EQ(defaults, 1);
}

// The unrecognised level name becomes `unknown` and doesn't stop the copy. Number 999 isn't in the
// library, so it is passed over without an error and without an empty row, leaving one food in the
// table.
TEST_F(LibraryCopy, ANameLessLevelReadsAsUnknownAndMissingNumbersWriteNothing) {
    await(cache.ensureLocal({LibraryFoodId::uuidOf(102), LibraryFoodId::uuidOf(999)}));
    TvlDatabase& db = temp.db();
    const QList<Food> foods = await(db.run([&db](Connection& c) { return c.select(db.foods()).get(); }));
    ASSERT_EQ(foods.size(), 1);
    EXPECT_EQ(foods.first().verification, VerificationLevel::unknown);
    EXPECT_EQ(foodRows(LibraryFoodId::uuidOf(999)), 0);
}

// A local row of any kind, even a soft-deleted one, means the food has been copied already.
// Copying it again would bring back servings that were removed or a food that was deleted.
TEST_F(LibraryCopy, AFoodCopiedOnceIsNeverToppedUpOrRevived) {
    const QString oats = LibraryFoodId::uuidOf(101);
    await(cache.ensureLocalOne(oats));
    // Puts the local copy into a state the library can't produce: no servings, and a deletion time
    // on the food. The second request must leave both as they are.
    await(temp.db().run([oats](Connection& c) {
        c.customStatement(QStringLiteral("DELETE FROM servings WHERE food_uuid = ?"), {SqlValue(oats)});
        c.customStatement(QStringLiteral("UPDATE foods SET deleted_at = 5 WHERE uuid = ?"), {SqlValue(oats)});
    }));
    await(cache.ensureLocalOne(oats));
    EXPECT_EQ(foodRows(oats), 1);
    EXPECT_EQ(servingRows(oats), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM foods WHERE uuid = ? AND deleted_at IS NULL"), oats), 0);
    // Still the first copy's five: four macronutrient figures and fibre. A second copy would have
    // shown here as well as in the servings.
    EXPECT_EQ(nutrientRows(oats), 5);
}

// With no library attached, a valid library uuid can't be looked up; the request must still finish
// and leave the foods table empty.
TEST(LibraryCopyWithoutLibrary, DoesNothing) {
    TempDatabase temp;
    LibraryFoodCache cache(temp.database());
    await(cache.ensureLocal({LibraryFoodId::uuidOf(101)}));
    EXPECT_EQ(await(temp.db().run([](Connection& c) {
                  return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM foods"));
              })).toInteger(),
              0);
}

}  // namespace
}  // namespace tvl
