// The food library pack the build makes from the packaged USDA data: its manifest must describe its chunks, and
// the assembled library must hold every food the program names by number.

#include "data/database/tvl_database.h"
#include "data/food_library/food_library.h"
#include "data/food_library/library_food_cache.h"
#include "data/food_library/library_food_id.h"
#include "data/repositories/nutrition/nutrition_repository.h"
#include "data/seed/diet_plan_templates.h"
#include "platform/build/build_folders.h"
#include "support/temp_database.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::TempDatabase;

const QString kPackRoot = buildFoodPackRoot();

// Assembling the library is done once for the suite, and the tests then open databases on the same
// file. The statics are pointers so that they come into being in SetUpTestSuite and go in
// TearDownTestSuite. The library lies inside the temporary folder, so that folder has to outlive
// the last test.
class ShippedPack : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        support_ = new QTemporaryDir;
        FoodLibrary library(kPackRoot, support_->path());
        int calls = 0;
        libraryPath_ = new QString(library.ensureAssembled([&calls](double) { ++calls; }));
        // The folder is new and holds no assembled library yet, so the progress callback must run
        // exactly once for each chunk the manifest lists.
        EXPECT_EQ(calls, library.manifest().chunks().size());
    }
    static void TearDownTestSuite() {
        delete libraryPath_;
        delete support_;
    }

    static inline QTemporaryDir* support_ = nullptr;
    static inline QString* libraryPath_ = nullptr;
};

TEST_F(ShippedPack, ManifestDescribesItsChunks) {
    QFile file(kPackRoot + QLatin1Char('/') + FoodLibrary::manifestAsset);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QByteArray text = file.readAll();
    const FoodLibraryManifest manifest = FoodLibraryManifest::fromJson(text);
    ASSERT_FALSE(manifest.chunks().isEmpty());

    // One digest runs over the chunks in the order the manifest lists them, so it is the hash of
    // the joined file. The same chunks listed in another order would give the right total but the
    // wrong hash.
    QCryptographicHash digest(QCryptographicHash::Sha256);
    qint64 total = 0;
    for (const QString& name : manifest.chunks()) {
        QFile chunk(kPackRoot + QLatin1Char('/') + FoodLibrary::packDirectory + QLatin1Char('/') + name);
        ASSERT_TRUE(chunk.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = chunk.readAll();
        EXPECT_GT(bytes.size(), 0) << name.toStdString();
        total += bytes.size();
        digest.addData(bytes);
    }
    EXPECT_EQ(total, manifest.bytes());
    EXPECT_EQ(QString::fromLatin1(digest.result().toHex()), manifest.sha256());
    // A new pack has a new file name, so a start after an update assembles it once instead of keeping the old one.
    EXPECT_TRUE(manifest.file().contains(manifest.sha256().left(12))) << manifest.file().toStdString();
    // The assembled file is as long as the chunks together, so assembling neither drops bytes nor
    // adds any.
    EXPECT_EQ(QFileInfo(*libraryPath_).size(), manifest.bytes());
}

TEST_F(ShippedPack, EveryTemplateFoodIsALibraryFoodWithEnergyAndMacros) {
    TempDatabase temp(*libraryPath_);
    const QList<TemplateFood> foods = templateFoods();
    const auto rows = await(temp.db().run([foods](Connection& c) {
        QList<QList<ResultRow>> out;
        for (const TemplateFood& f : foods) {
            // The inner joins and the GROUP BY give no row at all for a food that is missing or
            // has none of the four nutrients. DISTINCT counts a nutrient key once even if several
            // nutrient numbers share it. The default servings are counted in a subquery of their
            // own, so the joined nutrient rows cannot multiply them.
            out.append(c.customSelect(
                QStringLiteral("SELECT f.name AS name, COUNT(DISTINCT n.key) AS macros, "
                               "(SELECT COUNT(*) FROM library.servings s WHERE s.fdc_id = f.fdc_id AND "
                               "s.is_default <> 0) AS defaults "
                               "FROM library.foods f JOIN library.food_nutrients fn ON fn.fdc_id = f.fdc_id "
                               "JOIN library.nutrients n ON n.id = fn.nutrient_id AND n.key IN "
                               "('energy_kcal','protein','carbohydrate','fat') WHERE f.fdc_id = ? GROUP BY f.fdc_id"),
                {SqlValue(f.fdcId)}));
        }
        return out;
    }));
    ASSERT_TRUE(temp.db().libraryAttached());
    for (qsizetype i = 0; i < foods.size(); ++i) {
        const TemplateFood& f = foods.at(i);
        // This has to be an ASSERT, since the lines below read the first row and a food without a
        // match has none.
        ASSERT_EQ(rows.at(i).size(), 1) << f.key.toStdString();
        EXPECT_EQ(rows.at(i).first().readText(QStringLiteral("name")), f.name) << f.key.toStdString();
        EXPECT_EQ(rows.at(i).first().readInt(QStringLiteral("macros")), 4) << f.key.toStdString();
        EXPECT_EQ(rows.at(i).first().readInt(QStringLiteral("defaults")), 1) << f.key.toStdString();
    }
}

// A food's default serving counts pieces of it where the library has such a portion, and amounts read as a cook
// writes them.
TEST_F(ShippedPack, DefaultServingsArePiecesAndAmountsReadAsFractions) {
    TempDatabase temp(*libraryPath_);
    NutritionRepository repo(temp.database());
    const struct {
        qint64 fdcId;
        const char* label;
    } defaults[] = {
        {9040, "1 medium (7\" to 7-7/8\" long)"},  // Bananas, raw: not "1 cup, mashed"
        {1123, "1 medium"},                        // Egg, whole, raw, fresh: not a cup of eggs
        {11090, "1 spear (about 5\" long)"},       // Broccoli, raw: not a whole bunch
        {1077, "1 cup"},                           // Milk: only measures, so the first
    };
    for (const auto& d : defaults) {
        // The default serving must be flagged as such and also come first in the list, so both are
        // checked.
        const QList<ServingOption> servings = await(repo.servingsFor(LibraryFoodId::uuidOf(d.fdcId)));
        ASSERT_FALSE(servings.isEmpty()) << d.fdcId;
        EXPECT_TRUE(servings.first().isDefault) << d.fdcId;
        EXPECT_EQ(servings.first().label, QString::fromUtf8(d.label)) << d.fdcId;
    }
    // The pattern matches a label that starts with the decimal 0.333 and a space. A third has to
    // be written as a fraction instead, so no such label may remain.
    const qint64 thirds = await(temp.db().run([](Connection& c) {
        return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM library.servings WHERE label LIKE '0.333 %'"))
            .toInteger();
    }));
    EXPECT_EQ(thirds, 0);
}

TEST_F(ShippedPack, SearchFindsAndCopiesRealFoods) {
    TempDatabase temp(*libraryPath_);
    NutritionRepository repo(temp.database());
    EXPECT_GT(await(repo.librarySize()), 8900);

    const QList<FoodSummary> eggs = await(repo.search(QStringLiteral("egg whole")));
    ASSERT_FALSE(eggs.isEmpty());
    EXPECT_EQ(eggs.first().name, QStringLiteral("Egg, whole"));  // the template food, shortest name
    EXPECT_EQ(eggs.first().uuid, LibraryFoodId::uuidOf(templateFood(QStringLiteral("egg"))->fdcId));
    ASSERT_TRUE(eggs.first().energyKcal.has_value());
    EXPECT_NEAR(*eggs.first().energyKcal, 143, 10);
    // A missing protein figure counts as 0 here, which is far outside 12.6 plus or minus 1, so it
    // fails the test instead of crashing it.
    EXPECT_NEAR(eggs.first().proteinG.value_or(0), 12.6, 1);

    // Copying puts the food and its servings into the user's own tables under the library food's
    // uuid. That is why the unqualified servings table can be asked for it below.
    await(LibraryFoodCache(temp.database()).ensureLocalOne(eggs.first().uuid));
    const qint64 servings =
        await(temp.db().run([uuid = eggs.first().uuid](Connection& c) {
            return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM servings WHERE food_uuid = ?"), {SqlValue(uuid)});
        })).toInteger();
    EXPECT_GE(servings, 2);  // 100 g and the household portions
    // The food now exists both in the library and as a copy, and the search must still put the
    // same uuid first.
    EXPECT_EQ(await(repo.search(QStringLiteral("egg whole"))).first().uuid, eggs.first().uuid);
}

}  // namespace
}  // namespace tvl
