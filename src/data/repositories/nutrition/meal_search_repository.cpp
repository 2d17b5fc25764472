/*
 * Finds recipes and the user's own foods whose energy and macros lie close to a target. Both kinds
 * are turned into the same match type and scored by distance(), which also rejects whatever falls
 * outside the tolerance. The search then merges them, puts the lowest score first and cuts the
 * list to its limit.
 */
#include "data/repositories/nutrition/meal_search_repository.h"

#include "data/database/tvl_database.h"
#include "data/repositories/nutrition/food_rows.h"

#include <algorithm>
#include <cmath>

namespace tvl {

namespace {

// Kept in ascending order because recipesOn takes the first one that fits, which makes the
// smallest fitting portion win. For 600 kcal at a tolerance of 0.2, a recipe of 250 kcal is
// rejected at 125, 250 and 375, then accepted at 500.
constexpr double kMultipliers[] = {0.5, 1.0, 1.5, 2.0, 2.5, 3.0};

// A missing figure counts as zero, which is a deviation of 1 from any wanted amount.
double orZero(const ResultRow& row, const QString& label) { return row.readOptionalReal(label).value_or(0.0); }

QList<MealMatch> recipesOn(Connection& c, const MacroTarget& target) {
    QList<MealMatch> out;
    for (const ResultRow& row : c.customSelect(recipeFiguresSql())) {
        const double servings = row.readOptionalReal(QStringLiteral("servings")).value_or(1.0);
        // Guards the divisions below; a recipe without a serving count is treated as one serving.
        if (servings <= 0) continue;
        double each[4];
        // Typed energy switches all four figures to the typed ones, which are used per serving as
        // they stand. The computed figures are recipe totals and are divided by the servings.
        if (const std::optional<double> typed = row.readOptionalReal(QStringLiteral("typed_kcal"))) {
            each[0] = *typed;
            each[1] = orZero(row, QStringLiteral("typed_protein_g"));
            each[2] = orZero(row, QStringLiteral("typed_carb_g"));
            each[3] = orZero(row, QStringLiteral("typed_fat_g"));
        } else {
            each[0] = orZero(row, QStringLiteral("kcal")) / servings;
            each[1] = orZero(row, QStringLiteral("protein")) / servings;
            each[2] = orZero(row, QStringLiteral("carb")) / servings;
            each[3] = orZero(row, QStringLiteral("fat")) / servings;
        }
        if (each[0] <= 0) continue;
        for (const double m : kMultipliers) {
            const std::optional<double> score =
                MealSearchRepository::distance(target, each[0] * m, each[1] * m, each[2] * m, each[3] * m);
            if (!score) continue;
            out.append({row.readText(QStringLiteral("name")), true, m, each[0] * m, each[1] * m, each[2] * m,
                        each[3] * m, *score});
            break;
        }
    }
    return out;
}

// Foods are scored once at the amounts the statement returns, without trying multipliers.
QList<MealMatch> foodsOn(Connection& c, const MacroTarget& target) {
    QList<MealMatch> out;
    for (const ResultRow& row : c.customSelect(ownFoodFiguresSql(QStringLiteral("'user'")))) {
        const double kcal = orZero(row, QStringLiteral("kcal"));
        if (kcal <= 0) continue;
        const double protein = orZero(row, QStringLiteral("protein"));
        const double carb = orZero(row, QStringLiteral("carb"));
        const double fat = orZero(row, QStringLiteral("fat"));
        if (const std::optional<double> score = MealSearchRepository::distance(target, kcal, protein, carb, fat)) {
            out.append({row.readText(QStringLiteral("name")), false, 1.0, kcal, protein, carb, fat, *score});
        }
    }
    return out;
}

}  // namespace

std::optional<double> MealSearchRepository::distance(const MacroTarget& target, double kcal, double proteinG,
                                                     double carbG, double fatG) {
    const std::pair<std::optional<double>, double> figures[] = {
        {target.kcal, kcal}, {target.proteinG, proteinG}, {target.carbG, carbG}, {target.fatG, fatG}};
    double sum = 0;
    int scored = 0;
    for (const auto& [wanted, value] : figures) {
        // Goals that are absent, zero or negative are not scored, which also avoids dividing by
        // zero.
        if (!wanted || !(*wanted > 0)) continue;
        const double deviation = std::abs(value - *wanted) / *wanted;
        // One figure outside the tolerance rejects the whole candidate, however well the others
        // fit.
        if (deviation > target.tolerance) return std::nullopt;
        sum += deviation;
        ++scored;
    }
    if (scored == 0) return std::nullopt;
    // The mean keeps scores comparable whatever the number of goals. Wanting 600 kcal and 40 g
    // protein and getting 540 and 48 gives (0.1 + 0.2) / 2 = 0.15.
    return sum / scored;
}

QFuture<QList<MealMatch>> MealSearchRepository::search(MacroTarget target) const {
    // Without a goal nothing could be scored, so the database is not asked.
    if (!target.kcal && !target.proteinG && !target.carbG && !target.fatG) {
        return QtFuture::makeReadyFuture(QList<MealMatch>{});
    }
    return db_->run([target](Connection& c) {
        QList<MealMatch> out = recipesOn(c, target);
        out += foodsOn(c, target);
        // Stable, so on equal scores recipes stay ahead of foods. The cut must follow the sort, or
        // better matches could be lost.
        std::stable_sort(out.begin(), out.end(), [](const MealMatch& a, const MealMatch& b) { return a.score < b.score; });
        if (out.size() > resultLimit) out.resize(resultLimit);
        return out;
    });
}

}  // namespace tvl
