/*
 * Builds the SQL that turns stored nutrient amounts into amounts for a weight, and gathers the
 * rows of such joins by id. Amounts are stored per basis weight, so both query builders divide by
 * the same basis expression: recipes scale to each ingredient's grams, single foods to 100 g.
 * Nutrients arrive as one row per key, and conditional aggregates turn them into columns. The
 * position helper stands apart and only reads.
 */
#include "data/repositories/nutrition/food_rows.h"

#include "platform/sql/result_row.h"

namespace tvl {

// For a food row missing from a left join the comparison is with NULL, which is not true, so the
// ELSE branch applies. The divisor is therefore always above zero.
QString foodBasisGrams(const QString& alias) {
    return QStringLiteral("(CASE WHEN %1.basis_grams > 0 THEN %1.basis_grams ELSE 100.0 END)").arg(alias);
}

FoodFigures foodFiguresFrom(const QList<ResultRow>& rows, const QString& idLabel, bool withServingLabels) {
    FoodFigures out;
    const QString nameLabel = QStringLiteral("food_name");
    const QString keyLabel = QStringLiteral("nutrient_key");
    const QString scaledLabel = QStringLiteral("scaled");
    for (const ResultRow& row : rows) {
        const QString id = row.readText(idLabel);
        if (const std::optional<QString> name = row.readOptionalText(nameLabel)) out.names.insert(id, *name);
        if (withServingLabels) out.servingLabels.insert(id, row.readOptionalText(QStringLiteral("serving_label")));
        const std::optional<QString> key = row.readOptionalText(keyLabel);
        const std::optional<double> scaled = row.readOptionalReal(scaledLabel);
        // The entry is created only when both values are present, so an id without nutrients is
        // absent from the map, not there with an empty one.
        if (key && scaled) out.nutrients[id].insert(*key, *scaled);
    }
    return out;
}

namespace {

// With 200 kcal per 50 g basis, 150 g adds 200 * 150 / 50 = 600. The CASE has no ELSE, so other
// nutrients give NULL, which SUM skips. The basis is inside the sum because it differs between
// ingredients.
QString recipeSum(const QString& key, const QString& label) {
    return QStringLiteral("       SUM(CASE WHEN fn.nutrient_key = '%1'\n"
                          "                THEN fn.amount * i.grams_resolved / %2 END) AS %3")
        .arg(key, foodBasisGrams(QStringLiteral("f")), label);
}

// MAX picks the one matching amount out of the food's rows, the others being NULL: 8 g per 40 g
// basis becomes 8 * 100 / 40 = 20.
QString foodAmount(const QString& key, const QString& label) {
    return QStringLiteral("       MAX(CASE WHEN fn.nutrient_key = '%1' THEN fn.amount END) * 100.0 / %2 AS %3")
        .arg(key, foodBasisGrams(QStringLiteral("f")), label);
}

}  // namespace

// The deletion tests on ingredients and nutrients sit in the ON clauses; in WHERE they would drop
// recipes that have no live ingredients. An ingredient spans up to four nutrient rows, but each
// sum takes only its own key.
QString recipeFiguresSql() {
    return QStringLiteral("SELECT r.uuid, r.name, r.servings, r.finished_weight_grams,\n"
                          "       r.typed_kcal, r.typed_protein_g, r.typed_carb_g, r.typed_fat_g,\n") +
           recipeSum(QStringLiteral("energy_kcal"), QStringLiteral("kcal")) + QStringLiteral(",\n") +
           recipeSum(QStringLiteral("protein"), QStringLiteral("protein")) + QStringLiteral(",\n") +
           recipeSum(QStringLiteral("carbohydrate"), QStringLiteral("carb")) + QStringLiteral(",\n") +
           recipeSum(QStringLiteral("fat"), QStringLiteral("fat")) +
           QStringLiteral("\n"
                          "  FROM recipes r\n"
                          "  LEFT JOIN recipe_ingredients i\n"
                          "    ON i.recipe_uuid = r.uuid AND i.deleted_at IS NULL\n"
                          "  LEFT JOIN foods f ON f.uuid = i.food_uuid\n"
                          "  LEFT JOIN food_nutrients fn\n"
                          "    ON fn.food_uuid = i.food_uuid\n"
                          "   AND fn.deleted_at IS NULL\n"
                          "   AND fn.nutrient_key IN ('energy_kcal','protein','carbohydrate','fat')\n"
                          " WHERE r.deleted_at IS NULL\n"
                          " GROUP BY r.uuid\n");
}

// The inner join drops foods with none of the four figures; a food with only some has NULL for the
// rest. The final arg call applies to the last literal alone.
QString ownFoodFiguresSql(const QString& provenances) {
    return QStringLiteral("SELECT f.uuid, f.name,\n") + foodAmount(QStringLiteral("energy_kcal"), QStringLiteral("kcal")) +
           QStringLiteral(",\n") + foodAmount(QStringLiteral("protein"), QStringLiteral("protein")) +
           QStringLiteral(",\n") + foodAmount(QStringLiteral("carbohydrate"), QStringLiteral("carb")) +
           QStringLiteral(",\n") + foodAmount(QStringLiteral("fat"), QStringLiteral("fat")) +
           QStringLiteral("\n"
                          "  FROM foods f\n"
                          "  JOIN food_nutrients fn\n"
                          "    ON fn.food_uuid = f.uuid\n"
                          "   AND fn.deleted_at IS NULL\n"
                          "   AND fn.nutrient_key IN ('energy_kcal','protein','carbohydrate','fat')\n"
                          " WHERE f.deleted_at IS NULL AND f.archived = 0\n"
                          "   AND f.provenance IN (%1)\n"
                          " GROUP BY f.uuid\n")
               .arg(provenances);
}

// Live positions 0, 1 and 3 give 4. Without live rows MAX is NULL, and COALESCE makes it 0.
// Nothing is reserved, so the caller must insert its row before asking again.
qint64 nextPosition(Connection& c, const QString& table, const QString& parentColumn, const QString& parentUuid,
                    const QString& positionColumn) {
    return c
        .selectValue(QStringLiteral("SELECT COALESCE(MAX(%3) + 1, 0) FROM %1 WHERE %2 = ? AND deleted_at IS NULL")
                         .arg(table, parentColumn, positionColumn),
                     {SqlValue(parentUuid)})
        .toInteger();
}

}  // namespace tvl
