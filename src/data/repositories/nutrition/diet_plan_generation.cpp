/*
 * Turns the user's recipes and foods into comparable candidates, lets PlanGenerator choose
 * portions from them, and stores the outcome through the static writers of DietPlanRepository.
 * Reading, choosing and writing happen in one database job, so the plan is built from the
 * candidates just read. Rows are written from the top down, because each day, meal and item needs
 * the uuid of its parent.
 */
#include "data/repositories/nutrition/diet_plan_generation.h"

#include "data/database/tvl_database.h"
#include "data/repositories/nutrition/food_rows.h"
#include "data/repositories/nutrition/recipe_repository.h"
#include "platform/sql/enum_names.h"

#include <algorithm>

namespace tvl {

QList<PlanCandidate> DietPlanGenerator::candidatesOn(Connection& c, const TvlDatabase& db) {
    QList<PlanCandidate> out;
    for (const ResultRow& row : c.customSelect(recipeFiguresSql())) {
        const double servings = row.readOptionalReal(QStringLiteral("servings")).value_or(1.0);
        if (!(servings > 0)) continue;
        const std::optional<double> typed = row.readOptionalReal(QStringLiteral("typed_kcal"));
        // A typed figure already counts per serving, while the computed one covers the whole
        // recipe. With 1800 kcal computed and 4 servings the candidate has 450 kcal; a typed 500
        // is used undivided.
        const double kcal = typed ? *typed : row.readOptionalReal(QStringLiteral("kcal")).value_or(0.0) / servings;
        if (!(kcal > 0)) continue;
        const QString uuid = row.readText(QStringLiteral("uuid"));
        double grams = 0;
        // The finished weight is preferred, so 1200 g over 4 servings gives 300 g. Only when it is
        // null is the recipe's detail loaded to add up the raw weight, which costs extra reads for
        // that recipe.
        if (const std::optional<double> finished = row.readOptionalReal(QStringLiteral("finished_weight_grams"))) {
            grams = *finished / servings;
        } else if (const std::optional<RecipeDetail> detail = RecipeRepository::detailOn(c, db, uuid)) {
            grams = detail->rawGrams() / servings;
        }
        if (!(grams > 0)) continue;
        out.append({uuid, true, kcal, grams, {}});
    }
    for (const ResultRow& row : c.customSelect(ownFoodFiguresSql(QStringLiteral("'user', 'imported'")))) {
        const double kcal = row.readOptionalReal(QStringLiteral("kcal")).value_or(0.0);
        if (!(kcal > 0)) continue;
        // A food's unit is 100 g, where a recipe's is one serving.
        out.append({row.readText(QStringLiteral("uuid")), false, kcal, 100.0, {}});
    }
    // Sorting by uuid mixes recipes and foods into one order that does not depend on how the
    // queries return their rows.
    std::sort(out.begin(), out.end(), [](const PlanCandidate& a, const PlanCandidate& b) { return a.uuid < b.uuid; });
    return out;
}

QFuture<QList<PlanCandidate>> DietPlanGenerator::candidates() const {
    const TvlDatabase* db = db_.get();
    return db_->run([db](Connection& c) { return candidatesOn(c, *db); });
}

QFuture<GeneratedPlan> DietPlanGenerator::generate(int days, std::optional<double> targetKcal, QString name,
                                                   qint64 rotation, MealSplit split) const {
    const TvlDatabase* db = db_.get();
    // Copied into a local so that the job captures the generator itself and not this object.
    const UuidGenerator uuids = plans_.uuids();
    return db_->run([=](Connection& c) {
        GeneratedPlan out;
        out.result = PlanGenerator::generate(candidatesOn(c, *db), days, targetKcal, rotation, split);
        // A refusal or an empty result is returned with its reason intact and planUuid unset.
        if (out.result.isRefused() || out.result.days.isEmpty()) return out;
        // The plan with everything in it, or nothing: a half-written plan would be worse than none.
        c.transaction([&] {
            const QString plan = uuids();
            DietPlanRepository::createPlanOn(c, *db, plan, name, out.result.days.size());
            for (const GeneratedDay& day : out.result.days) {
                const QString dayUuid = uuids();
                DietPlanRepository::addDayOn(c, *db, dayUuid, plan);
                // The hash has no order, so this list remembers the slots as first met. Portions
                // in slots A, B, A become two meals: A with two items, then B with one.
                QStringList order;
                QHash<QString, QList<PlannedPortion>> bySlot;
                for (const PlannedPortion& p : day.portions) {
                    if (!bySlot.contains(p.slotKey)) order << p.slotKey;
                    bySlot[p.slotKey].append(p);
                }
                for (const QString& key : order) {
                    const QString meal = uuids();
                    // A slot key that names no MealSlot is filed under other, so its portions are
                    // kept.
                    DietPlanRepository::addMealOn(c, *db, meal, dayUuid,
                                                  tryEnumFromName<MealSlot>(key).value_or(MealSlot::other), std::nullopt);
                    for (const PlannedPortion& p : bySlot.value(key)) {
                        const std::optional<QString> food =
                            p.candidate.isRecipe ? std::nullopt : std::optional<QString>(p.candidate.uuid);
                        const std::optional<QString> recipe =
                            p.candidate.isRecipe ? std::optional<QString>(p.candidate.uuid) : std::nullopt;
                        // Quantity counts units, and grams follow from it: 2 servings of 300 g are
                        // stored as 600 g.
                        DietPlanRepository::addItemOn(c, *db, uuids(), meal, food, recipe,
                                                      p.quantity * p.candidate.gramsPerUnit, p.quantity);
                    }
                }
            }
            out.planUuid = plan;
        });
        return out;
    });
}

}  // namespace tvl
