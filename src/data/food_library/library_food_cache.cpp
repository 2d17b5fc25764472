/*
 * Gives the user's tables their own copy of library foods, with nutrients and servings, the first
 * time they are asked for. The calls that return a future queue one database job around
 * ensureLocalOn, which keeps the library identifiers of the list, drops those that already have a
 * row in foods and hands the rest to copyOne. That function reads everything from the attached
 * schema named library first and then writes to the user's tables in one transaction. Row keys are
 * computed from library numbers, so copying the same food gives the same keys each time.
 */
#include "data/food_library/library_food_cache.h"

#include "data/database/tvl_database.h"
#include "data/food_library/library_food_id.h"
#include "nutrition_tables.g.h"
#include "platform/sql/enum_names.h"

namespace tvl {

namespace {

void copyOne(Connection& c, const TvlDatabase& db, const QString& uuid, qint64 fdcId) {
    const QList<ResultRow> food =
        c.customSelect(QStringLiteral("SELECT name, search_text, category, dataset, verification, basis_grams "
                                      "FROM library.foods WHERE fdc_id = ?"),
                       {SqlValue(fdcId)});
    // A number the library does not hold ends the copy without an error, so a caller cannot take a
    // finished call as proof that the row exists.
    if (food.isEmpty()) return;
    const QList<ResultRow> nutrients = c.customSelect(
        QStringLiteral("SELECT fn.nutrient_id AS nutrient_id, n.key AS nutrient_key, fn.amount AS amount "
                       "FROM library.food_nutrients fn JOIN library.nutrients n ON n.id = fn.nutrient_id "
                       "WHERE fn.fdc_id = ?"),
        {SqlValue(fdcId)});
    // The rowid equals the id column of servings, which is an INTEGER PRIMARY KEY, so it is a
    // stable number to build the copy's uuid from.
    const QList<ResultRow> servings = c.customSelect(
        QStringLiteral("SELECT rowid AS row_id, label, unit_kind, quantity, unit, gram_equivalent, is_default, "
                       "sort_order FROM library.servings WHERE fdc_id = ? ORDER BY is_default DESC, sort_order ASC"),
        {SqlValue(fdcId)});

    const ResultRow& f = food.first();
    const qint64 stamp = db.clock().nowMs();  // the same on every row of one copy
    FoodsCompanion foodRow = FoodsCompanion::insert(uuid, stamp, stamp, f.readText(QStringLiteral("name")));
    foodRow.searchText = f.readText(QStringLiteral("search_text"));
    foodRow.category = f.readOptionalText(QStringLiteral("category"));
    foodRow.dataset = f.readOptionalText(QStringLiteral("dataset"));
    foodRow.basisGrams = f.readReal(QStringLiteral("basis_grams"));
    // A level name that matches no enum value is stored as unknown instead of stopping the copy.
    foodRow.verification = tryEnumFromName<VerificationLevel>(f.readText(QStringLiteral("verification")))
                               .value_or(VerificationLevel::unknown);
    foodRow.provenance = Provenance::builtin;

    // Food, nutrients and servings must land together: ensureLocalOn looks only for the foods row,
    // so a food committed without its details would be taken as copied and never completed.
    c.transaction([&] {
        c.insertOrIgnore(db.foods(), foodRow);
        for (const ResultRow& n : nutrients) {
            // Nutrient 1003 of food 1000 gets the key 000003eb-0003-4000-8000-0000000003e8; the
            // food number in it keeps the same nutrient of two foods apart.
            FoodNutrientsCompanion row = FoodNutrientsCompanion::insert(
                LibraryFoodId::nutrientUuidOf(n.readInt(QStringLiteral("nutrient_id")), fdcId), stamp, stamp, uuid,
                n.readText(QStringLiteral("nutrient_key")), n.readReal(QStringLiteral("amount")));
            c.insertOrIgnore(db.foodNutrients(), row);
        }
        for (const ResultRow& s : servings) {
            ServingsCompanion row = ServingsCompanion::insert(
                LibraryFoodId::servingUuidOf(s.readInt(QStringLiteral("row_id")), fdcId), stamp, stamp, uuid,
                s.readText(QStringLiteral("label")), s.readText(QStringLiteral("unit_kind")),
                s.readText(QStringLiteral("unit")), s.readReal(QStringLiteral("gram_equivalent")));
            row.quantity = s.readReal(QStringLiteral("quantity"));
            row.isDefault = s.readInt(QStringLiteral("is_default")) != 0;
            row.sortOrder = s.readInt(QStringLiteral("sort_order"));
            row.provenance = Provenance::builtin;
            c.insertOrIgnore(db.servings(), row);
        }
    });
}

}  // namespace

void LibraryFoodCache::ensureLocalOn(Connection& c, const TvlDatabase& db, const QStringList& uuids) {
    const LibraryFoodId::Parts parts = LibraryFoodId::partition(uuids);
    if (parts.library.isEmpty()) return;
    // The attached flag is set by the open, which the first statement of the job performs.
    c.selectValue(QStringLiteral("SELECT 1"));
    if (!db.libraryAttached()) return;
    QList<std::pair<QString, qint64>> missing;
    for (const auto& [uuid, fdcId] : parts.library) {
        // Deleted copies count: a food copied once is never copied (or revived) again.
        if (c.customSelect(QStringLiteral("SELECT 1 FROM foods WHERE uuid = ? LIMIT 1"), {SqlValue(uuid)}).isEmpty()) {
            missing.append({uuid, fdcId});
        }
    }
    for (const auto& [uuid, fdcId] : missing) copyOne(c, db, uuid, fdcId);
}

QFuture<void> LibraryFoodCache::ensureLocal(QStringList uuids) const {
    // The job captures a plain pointer, so it does not by itself keep the database object alive.
    const TvlDatabase* db = db_.get();
    return db_->run([db, uuids = std::move(uuids)](Connection& c) { ensureLocalOn(c, *db, uuids); });
}

QFuture<void> LibraryFoodCache::ensureLocalOne(QString uuid) const { return ensureLocal(QStringList{std::move(uuid)}); }

}  // namespace tvl
