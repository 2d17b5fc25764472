#pragma once

// Diet plans: a plan has numbered days, a day has meals in meal slots, a meal has weighed portions of foods or
// recipes. This repository is the only writer of those tables, and reads a plan as a tree whose items carry their
// nutrients for the planned weight. Every operation is one job on the database's worker.

#include "data/repositories/profile/profile_repository.h"
#include "domain/nutrition/nutrient_map.h"
#include "nutrition_tables.g.h"
#include "platform/sql/sql_database.h"
#include "tvl_enums.g.h"

#include <QFuture>

#include <memory>
#include <optional>

namespace tvl {

class TvlDatabase;

struct PlannedItem {
    PlannedMealItem item;
    QString name;  // the recipe's or the food's name, else "Unknown food"
    NutrientMap nutrients;
    friend bool operator==(const PlannedItem&, const PlannedItem&) = default;
};

// The sums below are none when no item (or meal) has the figure, never 0.
struct PlannedMealDetail {
    PlannedMeal meal;
    QList<PlannedItem> items;

    std::optional<double> sum(const QString& key) const;
    std::optional<double> energyKcal() const { return sum(nutrient::energyKcal); }
    std::optional<double> proteinG() const { return sum(nutrient::protein); }
    std::optional<double> carbG() const { return sum(nutrient::carbohydrate); }
    std::optional<double> fatG() const { return sum(nutrient::fat); }
    friend bool operator==(const PlannedMealDetail&, const PlannedMealDetail&) = default;
};

struct DietPlanDayDetail {
    DietPlanDay day;
    QList<PlannedMealDetail> meals;

    std::optional<double> sum(const QString& key) const;
    std::optional<double> energyKcal() const { return sum(nutrient::energyKcal); }
    std::optional<double> proteinG() const { return sum(nutrient::protein); }
    std::optional<double> carbG() const { return sum(nutrient::carbohydrate); }
    std::optional<double> fatG() const { return sum(nutrient::fat); }
    friend bool operator==(const DietPlanDayDetail&, const DietPlanDayDetail&) = default;
};

struct DietPlanDetail {
    DietPlan plan;
    QList<DietPlanDayDetail> days;  // live days by index, their live meals and items in order

    int mealCount() const;
    friend bool operator==(const DietPlanDetail&, const DietPlanDetail&) = default;
};

// A plan as the plans page shows it: the plan, its live days and the meals on them.
struct DietPlanSummary {
    DietPlan plan;
    int days = 0;
    int meals = 0;

    friend bool operator==(const DietPlanSummary&, const DietPlanSummary&) = default;
};

class DietPlanRepository {
public:
    static inline const QString eitherFoodOrRecipeMessage =
        QStringLiteral("A planned item is either a food or a recipe, not both and not neither");
    static inline const QString unknownFoodName = QStringLiteral("Unknown food");

    explicit DietPlanRepository(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids = randomUuids())
        : db_(std::move(db)), uuids_(std::move(uuids)) {}
    const UuidGenerator& uuids() const { return uuids_; }

    // The live plans (only the active ones with `activeOnly`), active first, then by name without regard to case.
    Watched<QList<DietPlan>> watchPlans(bool activeOnly = false) const;
    // Every live plan in the same order with its day and meal counts: two statements however many plans there are.
    Watched<QList<DietPlanSummary>> watchPlanSummaries() const;
    // A new plan, not active; returns its uuid.
    QFuture<QString> createPlan(QString name, qint64 dayCount) const;
    // Days, meals and items go one past the highest live position; a new day is named "Day " and its number.
    QFuture<QString> addDay(QString planUuid) const;
    QFuture<QString> addMeal(QString dayUuid, MealSlot slot, std::optional<QString> name = std::nullopt) const;
    // Exactly one of a food (copied from the library first when it is a library food) or a recipe.
    QFuture<QString> addItem(QString mealUuid, std::optional<QString> foodUuid, std::optional<QString> recipeUuid,
                             double grams, double quantity = 1) const;
    // Soft removals; the rows below stay as they are but are no longer reached.
    QFuture<void> removeDay(QString dayUuid) const;
    QFuture<void> removeMeal(QString mealUuid) const;
    QFuture<void> removeItem(QString itemUuid) const;
    // Switches this plan alone; several plans can be active.
    QFuture<void> setActive(QString planUuid, bool active) const;
    // None for a missing or deleted plan.
    QFuture<std::optional<DietPlanDetail>> detail(QString planUuid) const;
    // Again after every change to the plan tables, foods or their nutrients (not to recipes alone).
    Watched<std::optional<DietPlanDetail>> watchDetail(QString planUuid) const;

    static std::optional<DietPlanDetail> detailOn(Connection& c, const TvlDatabase& db, const QString& planUuid);
    // The writes for a caller already on the worker, inside a transaction of its own when the rows belong
    // together; each row gets the uuid given. addItemOn does not check that exactly one of food and recipe is set.
    static void createPlanOn(Connection& c, const TvlDatabase& db, const QString& uuid, const QString& name,
                             qint64 dayCount);
    static void addDayOn(Connection& c, const TvlDatabase& db, const QString& uuid, const QString& planUuid);
    static void addMealOn(Connection& c, const TvlDatabase& db, const QString& uuid, const QString& dayUuid,
                          MealSlot slot, const std::optional<QString>& name);
    static void addItemOn(Connection& c, const TvlDatabase& db, const QString& uuid, const QString& mealUuid,
                          const std::optional<QString>& foodUuid, const std::optional<QString>& recipeUuid,
                          double grams, double quantity);

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
