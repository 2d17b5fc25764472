/*
 * Turns a catalogue template into rows inside a single database transaction. The plan row goes in
 * first, then the template's food keys are collected, resolved to library uuids and copied into
 * the user's foods. Only then is it checked which foods exist, because the copying is what makes
 * them exist. One day's portions are scaled once, and the same meals and weights are written for
 * each day. The food key links the stages: it indexes the resolved uuids, the energies and the
 * scaled weights.
 */
#include "data/repositories/nutrition/diet_plan_templating.h"

#include "data/database/tvl_database.h"
#include "data/food_library/library_food_cache.h"
#include "data/food_library/library_food_id.h"
#include "data/repositories/nutrition/diet_plan_repository.h"

#include <QSet>

#include <cmath>

namespace tvl {

// The uuid is computed from the catalogue entry's fdcId without a database read, so it is known
// before the food has been copied.
std::optional<QString> DietPlanTemplating::libraryUuidOf(const QString& foodKey) {
    const std::optional<TemplateFood> food = templateFood(foodKey);
    if (!food) return std::nullopt;
    return LibraryFoodId::uuidOf(food->fdcId);
}

QHash<QString, double> DietPlanTemplating::energyPer100gOn(Connection& c,
                                                           const QList<std::pair<QString, QString>>& foods) {
    QHash<QString, double> out;
    if (foods.isEmpty()) return out;
    QStringList marks;
    QList<SqlValue> args;
    for (const auto& [key, uuid] : foods) {
        // One placeholder per pair, with arguments in the same order: three foods give "?,?,?".
        marks.append(QStringLiteral("?"));
        args.append(uuid);
    }
    const QList<ResultRow> rows = c.customSelect(
        QStringLiteral("SELECT food_uuid, amount FROM food_nutrients WHERE nutrient_key = 'energy_kcal' AND "
                       "deleted_at IS NULL AND food_uuid IN (") +
            marks.join(QLatin1Char(',')) + QLatin1Char(')'),
        args);
    // The rows carry only uuids, so they are matched back to the keys through this map. A food
    // without an energy row gets no entry, which keeps unknown apart from 0 kcal.
    QHash<QString, double> byUuid;
    for (const ResultRow& r : rows) byUuid.insert(r.readText(QStringLiteral("food_uuid")), r.readReal(QStringLiteral("amount")));
    for (const auto& [key, uuid] : foods) {
        if (auto it = byUuid.constFind(uuid); it != byUuid.cend()) out.insert(key, *it);
    }
    return out;
}

QFuture<TemplatePlanResult> DietPlanTemplating::create(QString name, DietPlanTemplate plan,
                                                       std::optional<double> targetKcal) const {
    // The job captures these local copies and not this object, which may therefore be gone when it
    // runs. The raw pointer does not keep the database alive.
    const TvlDatabase* db = db_.get();
    const UuidGenerator uuids = uuids_;
    return db_->transaction([=](Connection& c) {
        TemplatePlanResult result;
        result.planUuid = uuids();
        DietPlanRepository::createPlanOn(c, *db, result.planUuid, name, plan.dayCount);

        // Each key once, in the order the template first uses it.
        QList<std::pair<QString, QString>> wanted;
        QSet<QString> seen;
        for (const DietTemplateMeal& meal : plan.meals) {
            for (const DietTemplateItem& item : meal.items) {
                if (seen.contains(item.foodKey)) continue;
                // Marked before the lookup, so a key outside the catalogue is tried once and then
                // skipped.
                seen.insert(item.foodKey);
                if (std::optional<QString> uuid = libraryUuidOf(item.foodKey)) wanted.append({item.foodKey, *uuid});
            }
        }
        QStringList uuidList;
        for (const auto& [key, uuid] : wanted) uuidList.append(uuid);
        if (!uuidList.isEmpty()) LibraryFoodCache::ensureLocalOn(c, *db, uuidList);

        // Only foods that now have a live row in the user's foods are planned.
        QHash<QString, QString> resolved;
        for (const auto& [key, uuid] : wanted) {
            const SqlValue present = c.selectValue(
                QStringLiteral("SELECT 1 FROM foods WHERE uuid = ? AND deleted_at IS NULL"), {uuid});
            if (!present.isNull()) {
                resolved.insert(key, uuid);
            } else if (std::optional<TemplateFood> food = templateFood(key)) {
                result.missingFoods.append(food->name);
            }
        }

        // Rebuilt from the ordered list because the hash has no fixed order.
        QList<std::pair<QString, QString>> found;
        for (const auto& [key, uuid] : wanted) {
            if (resolved.contains(key)) found.append({key, uuid});
        }
        const QHash<QString, double> energy = energyPer100gOn(c, found);

        if (targetKcal && std::isfinite(*targetKcal) && *targetKcal > 0) {
            // One entry for each use in a single day. As all days share the same meals, one
            // scaling serves the whole plan.
            QList<ScalableItem> items;
            for (const DietTemplateMeal& meal : plan.meals) {
                for (const DietTemplateItem& item : meal.items) {
                    if (!resolved.contains(item.foodKey)) continue;
                    ScalableItem s;
                    s.key = item.foodKey;
                    s.grams = item.grams;
                    if (auto it = energy.constFind(item.foodKey); it != energy.cend()) s.kcalPer100g = *it;
                    items.append(s);
                }
            }
            result.scaled = scaleDayToTarget(items, *targetKcal);
        }

        // Each day and meal gets its own uuid: 3 days of 4 meals make 12 meal rows. A meal is
        // written before its foods are checked, so it stays even if none of them resolved.
        for (int d = 0; d < plan.dayCount; ++d) {
            const QString dayUuid = uuids();
            DietPlanRepository::addDayOn(c, *db, dayUuid, result.planUuid);
            for (const DietTemplateMeal& meal : plan.meals) {
                const QString mealUuid = uuids();
                DietPlanRepository::addMealOn(c, *db, mealUuid, dayUuid, meal.slot, meal.name);
                for (const DietTemplateItem& item : meal.items) {
                    auto food = resolved.constFind(item.foodKey);
                    if (food == resolved.cend()) continue;
                    double grams = item.grams;
                    // A key without a scaled weight keeps the template's grams.
                    if (result.scaled) grams = result.scaled->gramsOf(item.foodKey).value_or(item.grams);
                    DietPlanRepository::addItemOn(c, *db, uuids(), mealUuid, *food, std::nullopt, grams, 1);
                }
            }
        }

        DietPlansCompanion active;
        active.active = true;
        active.updatedAt = db->clock().nowMs();
        c.update(db->dietPlans(), db->dietPlans().uuid.equals(result.planUuid), active);
        return result;
    });
}

}  // namespace tvl
