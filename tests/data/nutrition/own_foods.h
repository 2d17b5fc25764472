/*
 * Inserts nutrition rows through the typed companions, so a test can build states without going
 * through a repository, and blocks until each write is done. The three insert helpers make the new
 * uuid first, copy it into the closure and return it, so a caller can use it as the key in later
 * rows. Two more helpers run raw SQL on the same database, one for a statement and one for a
 * single value.
 */
#pragma once

// Own foods, servings and nested recipe rows written straight into a test database.

#include "data/database/tvl_database.h"
#include "nutrition_tables.g.h"
#include "support/temp_database.h"

#include <QList>
#include <QString>

#include <utility>

namespace tvl::test {

// A food with its amounts per `basisGrams`; returns its uuid.
inline QString addFood(TempDatabase& temp, const QString& name, const QList<std::pair<QString, double>>& amounts,
                       double basisGrams = 100) {
    const QString uuid = newUuid();
    // The closures capture by value, so the database goes in as a pointer; a captured reference
    // would make the lambda try to copy the database object.
    const TvlDatabase* db = &temp.db();
    await(temp.db().run([=](Connection& c) {
        FoodsCompanion food = FoodsCompanion::insert(uuid, 1, 1, name);
        // Amounts are read against this weight: 90 with a basis of 30 means 3 per gram.
        food.basisGrams = basisGrams;
        c.insert(db->foods(), food);
        for (const auto& [key, amount] : amounts) {
            c.insert(db->foodNutrients(), FoodNutrientsCompanion::insert(newUuid(), 1, 1, uuid, key, amount));
        }
    }));
    return uuid;
}

inline QString addServing(TempDatabase& temp, const QString& foodUuid, const QString& label, double grams,
                          bool isDefault = false, qint64 sortOrder = 0) {
    const QString uuid = newUuid();
    const TvlDatabase* db = &temp.db();
    await(temp.db().run([=](Connection& c) {
        ServingsCompanion row = ServingsCompanion::insert(uuid, 1, 1, foodUuid, label, QStringLiteral("household"),
                                                          QStringLiteral("piece"), grams);
        row.isDefault = isDefault;
        row.sortOrder = sortOrder;
        c.insert(db->servings(), row);
    }));
    return uuid;
}

// An ingredient row of `recipeUuid` naming another recipe, or nothing at all when `nestedUuid` is empty.
inline QString addNestedRecipe(TempDatabase& temp, const QString& recipeUuid, const QString& nestedUuid, double grams,
                               qint64 sortOrder) {
    const QString uuid = newUuid();
    const TvlDatabase* db = &temp.db();
    await(temp.db().run([=](Connection& c) {
        RecipeIngredientsCompanion row = RecipeIngredientsCompanion::insert(uuid, 1, 1, recipeUuid, 1.0, grams);
        if (!nestedUuid.isEmpty()) row.nestedRecipeUuid = nestedUuid;
        row.sortOrder = sortOrder;
        c.insert(db->recipeIngredients(), row);
    }));
    return uuid;
}

// Runs one statement of the test's own.
inline void execute(TempDatabase& temp, const QString& sql, const QList<SqlValue>& args = {}) {
    // Watched queries are not told about such a statement, so a listener sees the change with the
    // next typed write.
    await(temp.db().run([=](Connection& c) { c.customStatement(sql, args); }));
}

inline SqlValue valueOf(TempDatabase& temp, const QString& sql, const QList<SqlValue>& args = {}) {
    return await(temp.db().run([=](Connection& c) { return c.selectValue(sql, args); }));
}

}  // namespace tvl::test
