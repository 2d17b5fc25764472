#pragma once

// Pieces the nutrition readers and writers share: how a food's stored amounts become amounts for a weight, the
// names and nutrients of the foods a set of rows refers to, and the position a new child row takes.

#include "domain/nutrition/nutrient_map.h"
#include "platform/sql/connection.h"

#include <QHash>
#include <QString>

#include <optional>

namespace tvl {

// The SQL for the weight a food's nutrient amounts are given for: its basis weight, or 100 g when that is not
// above zero (or the food row is missing). `alias` names the joined foods table.
QString foodBasisGrams(const QString& alias);

// What a joined read of rows and their foods gave, by the id of each row.
struct FoodFigures {
    QHash<QString, QString> names;                          // only rows whose food row exists
    QHash<QString, std::optional<QString>> servingLabels;   // only when the read returned serving labels
    QHash<QString, NutrientMap> nutrients;
};

// Collects rows with the columns `idLabel`, food_name, nutrient_key and scaled (and serving_label when
// `withServingLabels`); a missing food leaves its row out of `names`.
FoodFigures foodFiguresFrom(const QList<ResultRow>& rows, const QString& idLabel, bool withServingLabels = false);

// Every live recipe (uuid, name, servings, finished_weight_grams, the typed_ figures) with kcal, protein, carb
// and fat summed over its live food ingredients for their weights; a sum without any ingredient is NULL.
QString recipeFiguresSql();
// Every live, unarchived food whose provenance is among `provenances` (an SQL list of the program's own names,
// "'user'") and that has at least one of the four figures: uuid, name, and kcal, protein, carb and fat for 100 g.
QString ownFoodFiguresSql(const QString& provenances);

// One past the highest position (`positionColumn`) among the live rows of `table` whose `parentColumn` is
// `parentUuid`; 0 for the first. Counting the rows instead would repeat a position after a removal. Table and
// column names are the program's own constants.
qint64 nextPosition(Connection& c, const QString& table, const QString& parentColumn, const QString& parentUuid,
                    const QString& positionColumn = QStringLiteral("sort_order"));

}  // namespace tvl
