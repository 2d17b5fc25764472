/*
 * Stores diet plans as four levels of rows and reads them back as a tree. The public writers make
 * a uuid, then queue a job that calls a static function ending in On; a caller already inside a
 * job can call those functions directly. Reading goes down one level at a time, collects food and
 * recipe figures per item, then assembles the tree from the items upwards. Removal only stamps a
 * row, so the reads must filter on the deletion stamp at each level. Nutrients are computed at
 * reading time from the item's resolved grams.
 */
#include "data/repositories/nutrition/diet_plan_repository.h"

#include "data/database/tvl_database.h"
#include "data/food_library/library_food_cache.h"
#include "data/repositories/nutrition/food_rows.h"
#include "data/repositories/nutrition/recipe_repository.h"
#include "platform/errors.h"

#include <QHash>

namespace tvl {

namespace {

// Scales each nutrient from the food's basis weight to the planned weight: 20 per 100 g becomes 30
// for 150 g. The left joins keep an item that has no food, or a food without nutrients, as a row
// with nulls. The text stops inside the IN list, where detailOn adds one placeholder per item.
const QString kItemFoodsHead = QStringLiteral(
    "SELECT i.uuid AS item_uuid, f.name AS food_name,\n"
    "       fn.nutrient_key, fn.amount * i.grams_resolved / ") + foodBasisGrams(QStringLiteral("f")) + QStringLiteral(" AS scaled\n"
    "  FROM planned_meal_items i\n"
    "  LEFT JOIN foods f           ON f.uuid = i.food_uuid\n"
    "  LEFT JOIN food_nutrients fn ON fn.food_uuid = i.food_uuid\n"
    " WHERE i.uuid IN (");

// Only the item's own deletion stamp is tested, so a food deleted after planning still gives its
// name and figures.
const QString kItemFoodsTail = QStringLiteral(
    ")\n"
    "   AND i.deleted_at IS NULL\n");

// A running total that starts with the first value met; none when there is none.
void addTo(std::optional<double>& total, const std::optional<double>& value) {
    // An absent value leaves the total alone, while a real 0 turns none into 0. That keeps
    // "unknown" apart from "nothing".
    if (value) total = total.value_or(0.0) + *value;
}

// Stamps one row as deleted and changed at the same moment, without touching its children.
// Companion appears in no parameter and cannot be deduced, so callers name both types and must
// pair them correctly.
template <class Table, class Companion>
void softRemove(Connection& c, const TvlDatabase& db, const Table& table, const QString& uuid) {
    const qint64 now = db.clock().nowMs();
    Companion values;
    values.deletedAt = now;
    values.updatedAt = now;
    c.update(table, table.uuid.equals(uuid), values);
}

}  // namespace

// Items without the figure are skipped, so the total may cover only part of the meal: 300 and an
// absent value give 300.
std::optional<double> PlannedMealDetail::sum(const QString& key) const {
    std::optional<double> total;
    for (const PlannedItem& i : items) addTo(total, nutrientAt(i.nutrients, key));
    return total;
}

// Adds the meals' own totals, so a meal without the figure contributes nothing and does not make
// the day unknown.
std::optional<double> DietPlanDayDetail::sum(const QString& key) const {
    std::optional<double> total;
    for (const PlannedMealDetail& m : meals) addTo(total, m.sum(key));
    return total;
}

int DietPlanDetail::mealCount() const {
    int n = 0;
    // Meals without items count too.
    for (const DietPlanDayDetail& d : days) n += static_cast<int>(d.meals.size());
    return n;
}

namespace {

// Shared by watchPlans and watchPlanSummaries, which keeps their filter and order the same.
QList<DietPlan> dietPlansOn(Connection& c, const TvlDatabase& db, bool activeOnly) {
    const DietPlansTable& t = db.dietPlans();
    Expr where = t.deletedAt.isNull();
    if (activeOnly) where = where && t.active.equals(true);
    return c.select(t)
        .where(where)
        .orderBy({t.active.desc(), OrderingTerm{t.name.qualified() + QStringLiteral(" COLLATE NOCASE"), false}})
        .get();
}

}  // namespace

Watched<QList<DietPlan>> DietPlanRepository::watchPlans(bool activeOnly) const {
    const TvlDatabase* db = db_.get();
    return db_->watch<QList<DietPlan>>({QString::fromLatin1(DietPlansTable::kName)},
                                       [db, activeOnly](Connection& c) { return dietPlansOn(c, *db, activeOnly); });
}

Watched<QList<DietPlanSummary>> DietPlanRepository::watchPlanSummaries() const {
    const TvlDatabase* db = db_.get();
    // These tables decide when the counts are read again. Items are not among them, as they affect
    // neither count.
    return db_->watch<QList<DietPlanSummary>>(
        {QString::fromLatin1(DietPlansTable::kName), QString::fromLatin1(DietPlanDaysTable::kName),
         QString::fromLatin1(PlannedMealsTable::kName)},
        [db](Connection& c) {
            // Every plan's counts in one statement, the same live days and meals a plan's detail holds.
            QHash<QString, std::pair<int, int>> counts;
            // The join repeats a day for each of its meals, hence the DISTINCT: two days with 3
            // and 0 meals give 4 rows, counted as 2 days and 3 meals. The meal's deletion test
            // belongs in the ON clause; in the WHERE clause it would lose a day whose meals are
            // all removed.
            for (const ResultRow& row : c.customSelect(QStringLiteral(
                     "SELECT d.plan_uuid AS plan_uuid, COUNT(DISTINCT d.uuid) AS days, COUNT(m.uuid) AS meals "
                     "FROM diet_plan_days d LEFT JOIN planned_meals m "
                     "ON m.plan_day_uuid = d.uuid AND m.deleted_at IS NULL "
                     "WHERE d.deleted_at IS NULL GROUP BY d.plan_uuid"))) {
                counts.insert(row.readText(QStringLiteral("plan_uuid")),
                              {static_cast<int>(row.readInt(QStringLiteral("days"))),
                               static_cast<int>(row.readInt(QStringLiteral("meals")))});
            }
            QList<DietPlanSummary> out;
            for (DietPlan& plan : dietPlansOn(c, *db, false)) {
                // A plan without live days has no entry, and the default pair gives it 0 and 0.
                // The uuid must be read before the plan is moved on the next line.
                const std::pair<int, int> n = counts.value(plan.uuid);
                out.append({std::move(plan), n.first, n.second});
            }
            return out;
        });
}

void DietPlanRepository::createPlanOn(Connection& c, const TvlDatabase& db, const QString& uuid, const QString& name,
                                      qint64 dayCount) {
    const qint64 now = db.clock().nowMs();
    DietPlansCompanion row = DietPlansCompanion::insert(uuid, now, now, name);
    // Stored as given. addDayOn does not update it, and the summaries count the day rows instead.
    row.dayCount = dayCount;
    row.description = std::nullopt;
    row.dietaryPattern = std::nullopt;
    c.insert(db.dietPlans(), row);
}

QFuture<QString> DietPlanRepository::createPlan(QString name, qint64 dayCount) const {
    const TvlDatabase* db = db_.get();
    // The uuid is made before the job is queued and handed back once the row is inserted.
    const QString uuid = uuids_();
    return db_->run([=](Connection& c) {
        createPlanOn(c, *db, uuid, name, dayCount);
        return uuid;
    });
}

void DietPlanRepository::addDayOn(Connection& c, const TvlDatabase& db, const QString& uuid, const QString& planUuid) {
    // The position is looked up in the same job as the insert, so the new row follows what that
    // job sees.
    const qint64 index = nextPosition(c, QStringLiteral("diet_plan_days"), QStringLiteral("plan_uuid"), planUuid,
                                      QStringLiteral("day_index"));
    const qint64 now = db.clock().nowMs();
    DietPlanDaysCompanion row = DietPlanDaysCompanion::insert(uuid, now, now, planUuid, index);
    // The index counts from 0 and the name from 1: after a highest live index of 2, the new day
    // gets index 3 and the name "Day 4". Later removals do not rename the remaining days.
    row.name = QStringLiteral("Day %1").arg(index + 1);
    c.insert(db.dietPlanDays(), row);
}

QFuture<QString> DietPlanRepository::addDay(QString planUuid) const {
    const TvlDatabase* db = db_.get();
    const QString uuid = uuids_();
    return db_->run([=](Connection& c) {
        addDayOn(c, *db, uuid, planUuid);
        return uuid;
    });
}

void DietPlanRepository::addMealOn(Connection& c, const TvlDatabase& db, const QString& uuid, const QString& dayUuid,
                                   MealSlot slot, const std::optional<QString>& name) {
    // Positions run through the whole day, not per slot, so meals are listed in the order they
    // were added, whatever their slot.
    const qint64 position = nextPosition(c, QStringLiteral("planned_meals"), QStringLiteral("plan_day_uuid"), dayUuid);
    const qint64 now = db.clock().nowMs();
    PlannedMealsCompanion row = PlannedMealsCompanion::insert(uuid, now, now, dayUuid);
    row.slot = slot;
    row.name = name;
    row.sortOrder = position;
    c.insert(db.plannedMeals(), row);
}

QFuture<QString> DietPlanRepository::addMeal(QString dayUuid, MealSlot slot, std::optional<QString> name) const {
    const TvlDatabase* db = db_.get();
    const QString uuid = uuids_();
    return db_->run([=](Connection& c) {
        addMealOn(c, *db, uuid, dayUuid, slot, name);
        return uuid;
    });
}

QFuture<QString> DietPlanRepository::addItem(QString mealUuid, std::optional<QString> foodUuid,
                                             std::optional<QString> recipeUuid, double grams, double quantity) const {
    // Equal flags mean both or neither were given. The error arrives through the returned future,
    // not as a throw, and no job is queued.
    if (foodUuid.has_value() == recipeUuid.has_value()) {
        return QtFuture::makeExceptionalFuture<QString>(
            std::make_exception_ptr(ArgumentError(eitherFoodOrRecipeMessage)));
    }
    const TvlDatabase* db = db_.get();
    const QString uuid = uuids_();
    return db_->run([=](Connection& c) {
        addItemOn(c, *db, uuid, mealUuid, foodUuid, recipeUuid, grams, quantity);
        return uuid;
    });
}

void DietPlanRepository::addItemOn(Connection& c, const TvlDatabase& db, const QString& uuid, const QString& mealUuid,
                                   const std::optional<QString>& foodUuid, const std::optional<QString>& recipeUuid,
                                   double grams, double quantity) {
    // Must come before the insert: the figures are joined from the local foods table, and without
    // a row there the item would have no name or nutrients to show.
    if (foodUuid) LibraryFoodCache::ensureLocalOn(c, db, {*foodUuid});
    const qint64 position =
        nextPosition(c, QStringLiteral("planned_meal_items"), QStringLiteral("planned_meal_uuid"), mealUuid);
    const qint64 now = db.clock().nowMs();
    // The insert takes quantity before grams, the reverse of this function's parameters. Both are
    // doubles, so swapping them would still compile.
    PlannedMealItemsCompanion row = PlannedMealItemsCompanion::insert(uuid, now, now, mealUuid, quantity, grams);
    row.foodUuid = foodUuid;
    row.recipeUuid = recipeUuid;
    row.servingUuid = std::nullopt;
    row.sortOrder = position;
    c.insert(db.plannedMealItems(), row);
}

QFuture<void> DietPlanRepository::removeDay(QString dayUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([=](Connection& c) {
        softRemove<DietPlanDaysTable, DietPlanDaysCompanion>(c, *db, db->dietPlanDays(), dayUuid);
    });
}

QFuture<void> DietPlanRepository::removeMeal(QString mealUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([=](Connection& c) {
        softRemove<PlannedMealsTable, PlannedMealsCompanion>(c, *db, db->plannedMeals(), mealUuid);
    });
}

QFuture<void> DietPlanRepository::removeItem(QString itemUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([=](Connection& c) {
        softRemove<PlannedMealItemsTable, PlannedMealItemsCompanion>(c, *db, db->plannedMealItems(), itemUuid);
    });
}

QFuture<void> DietPlanRepository::setActive(QString planUuid, bool active) const {
    const TvlDatabase* db = db_.get();
    return db_->run([=](Connection& c) {
        DietPlansCompanion values;
        values.active = active;
        values.updatedAt = db->clock().nowMs();
        c.update(db->dietPlans(), db->dietPlans().uuid.equals(planUuid), values);
    });
}

// Uses one query per level, however many days or meals there are, plus one for all food figures.
// Each recipe item then loads its recipe separately.
std::optional<DietPlanDetail> DietPlanRepository::detailOn(Connection& c, const TvlDatabase& db,
                                                           const QString& planUuid) {
    const DietPlansTable& p = db.dietPlans();
    std::optional<DietPlan> plan = c.select(p).where(p.uuid.equals(planUuid) && p.deletedAt.isNull()).getSingleOrNull();
    if (!plan) return std::nullopt;
    DietPlanDetail out;
    out.plan = std::move(*plan);

    const DietPlanDaysTable& d = db.dietPlanDays();
    const QList<DietPlanDay> days =
        c.select(d).where(d.planUuid.equals(planUuid) && d.deletedAt.isNull()).orderBy({d.dayIndex.asc()}).get();
    // A plan without days is still a valid detail, and returning here avoids a lookup with an
    // empty uuid list.
    if (days.isEmpty()) return out;
    QList<QString> dayUuids;
    for (const DietPlanDay& day : days) dayUuids << day.uuid;

    const PlannedMealsTable& m = db.plannedMeals();
    // Sorted across all days at once; grouping by day later keeps this order within each day. The
    // items below rely on the same approach.
    const QList<PlannedMeal> meals =
        c.select(m).where(m.planDayUuid.isIn(dayUuids) && m.deletedAt.isNull()).orderBy({m.sortOrder.asc()}).get();
    QList<PlannedMealItem> items;
    if (!meals.isEmpty()) {
        QList<QString> mealUuids;
        for (const PlannedMeal& meal : meals) mealUuids << meal.uuid;
        const PlannedMealItemsTable& i = db.plannedMealItems();
        items = c.select(i)
                    .where(i.plannedMealUuid.isIn(mealUuids) && i.deletedAt.isNull())
                    .orderBy({i.sortOrder.asc()})
                    .get();
    }

    FoodFigures figures;
    if (!items.isEmpty()) {
        QStringList marks;
        QList<SqlValue> args;
        for (const PlannedMealItem& item : items) {
            marks << QStringLiteral("?");
            args << SqlValue(item.uuid);
        }
        // Three items give "?,?,?" with their uuids bound in the same order. Figures are keyed by
        // item and not by food, because one food can be planned twice with different weights.
        figures = foodFiguresFrom(c.customSelect(kItemFoodsHead + marks.join(QLatin1Char(',')) + kItemFoodsTail, args),
                                  QStringLiteral("item_uuid"));
    }
    for (const PlannedMealItem& item : items) {
        if (!item.recipeUuid) continue;
        const std::optional<RecipeDetail> recipe = RecipeRepository::detailOn(c, db, *item.recipeUuid);
        // A recipe that can no longer be loaded leaves its item in the plan, without recipe
        // figures.
        if (!recipe) continue;
        figures.names.insert(item.uuid, recipe->recipe.name);
        // The recipe's figures are per 100 g, so 250 g planned scales them by 2.5.
        figures.nutrients.insert(item.uuid, scaledNutrients(recipe->per100g(), item.gramsResolved / 100.0));
    }

    QHash<QString, QList<PlannedItem>> itemsByMeal;
    for (const PlannedMealItem& item : items) {
        // An item without figures gets an empty nutrient map, which the sums treat as unknown and
        // not as 0.
        itemsByMeal[item.plannedMealUuid].append(
            {item, figures.names.value(item.uuid, unknownFoodName), figures.nutrients.value(item.uuid)});
    }
    QHash<QString, QList<PlannedMealDetail>> mealsByDay;
    // A meal without items gets an empty list and stays in the tree; the same holds for a day
    // without meals on the next line.
    for (const PlannedMeal& meal : meals) mealsByDay[meal.planDayUuid].append({meal, itemsByMeal.value(meal.uuid)});
    for (const DietPlanDay& day : days) out.days.append({day, mealsByDay.value(day.uuid)});
    return out;
}

QFuture<std::optional<DietPlanDetail>> DietPlanRepository::detail(QString planUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, planUuid = std::move(planUuid)](Connection& c) { return detailOn(c, *db, planUuid); });
}

Watched<std::optional<DietPlanDetail>> DietPlanRepository::watchDetail(QString planUuid) const {
    const TvlDatabase* db = db_.get();
    // Foods and their nutrients are watched because names and amounts are joined on reading and
    // not stored with the item.
    return db_->watch<std::optional<DietPlanDetail>>(
        {QString::fromLatin1(DietPlansTable::kName), QString::fromLatin1(DietPlanDaysTable::kName),
         QString::fromLatin1(PlannedMealsTable::kName), QString::fromLatin1(PlannedMealItemsTable::kName),
         QString::fromLatin1(FoodsTable::kName), QString::fromLatin1(FoodNutrientsTable::kName)},
        [db, planUuid = std::move(planUuid)](Connection& c) { return detailOn(c, *db, planUuid); });
}

}  // namespace tvl
