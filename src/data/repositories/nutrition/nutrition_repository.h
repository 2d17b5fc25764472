#pragma once

// The nutrition data of a profile: finding foods (the user's own and those of the attached library), the recent
// and favourite foods, how many foods can be found, the daily macro targets and the totals of the last week. Every
// operation is one job on the database's worker. Only food search keeps anything between calls, in the database's
// FoodSearchCache.

#include "data/repositories/nutrition/food_summary.h"
#include "data/repositories/profile/profile_repository.h"
#include "domain/nutrition/nutrient_map.h"
#include "domain/nutrition/plan_average.h"
#include "domain/nutrition/rolling_average.h"
#include "nutrition_tables.g.h"
#include "platform/sql/sql_database.h"
#include "tvl_enums.g.h"

#include <QDateTime>

#include <QFuture>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace tvl {

class Connection;
class ResultRow;
class TvlDatabase;

// One entry of a diary day with its display name, weight and nutrients for the whole entry.
struct DiaryItem {
    FoodLogItem item;
    QString name;  // the quick entry's label, the recipe's or the food's name, else "Unknown food"
    double grams = 0;
    std::optional<QString> servingLabel;
    NutrientMap nutrients;

    std::optional<double> energyKcal() const { return nutrientAt(nutrients, nutrient::energyKcal); }
    std::optional<double> proteinG() const { return nutrientAt(nutrients, nutrient::protein); }
    std::optional<double> carbG() const { return nutrientAt(nutrients, nutrient::carbohydrate); }
    std::optional<double> fatG() const { return nutrientAt(nutrients, nutrient::fat); }
    bool operator==(const DiaryItem&) const = default;
};

// One profile's diary for a calendar day: its live entries in order, their totals and the target in force now.
struct DiaryDay {
    QDateTime date;  // as asked for, not reduced to midnight
    QList<DiaryItem> items;
    NutrientMap totals;
    std::optional<MacroGoal> goal;

    double energyKcal() const { return totals.value(nutrient::energyKcal, 0.0); }
    double proteinG() const { return totals.value(nutrient::protein, 0.0); }
    double carbG() const { return totals.value(nutrient::carbohydrate, 0.0); }
    double fatG() const { return totals.value(nutrient::fat, 0.0); }
    QList<DiaryItem> forSlot(MealSlot slot) const;
    bool operator==(const DiaryDay&) const = default;
};

// A serving a food can be logged by; `uuid` is usable as a diary entry's serving even before a library food is
// copied, since the copy keeps it.
struct ServingOption {
    QString uuid;
    QString label;
    double grams = 0;
    bool isDefault = false;
    bool operator==(const ServingOption&) const = default;
};

// How much of a plan day was logged on a date: the planned items with a live entry, of all live planned items.
struct PlanAdherence {
    int followed = 0;
    int planned = 0;
    bool operator==(const PlanAdherence&) const = default;
};

class NutritionRepository {
public:
    static constexpr int searchLimit = 50;
    static constexpr int recentLimit = 20;

    explicit NutritionRepository(std::shared_ptr<TvlDatabase> db, UuidGenerator uuids = randomUuids())
        : db_(std::move(db)), uuids_(std::move(uuids)) {}

    // At most 50 foods for a typed text: favourites first, then shorter names, then names without regard to case.
    // A blank text lists the favourites; the library is searched only for a text that is not blank, and a library
    // food whose copy is already listed appears once, as the copy.
    QFuture<QList<FoodSummary>> search(QString text) const;
    // The profile's 20 most logged foods, the most used first and, at equal use, the one logged last.
    QFuture<QList<FoodSummary>> recentFoods(QString profileUuid) const;
    QFuture<QSet<QString>> favouriteFoodUuids() const;
    // How many foods can be found: live own foods, plus the library's foods without a live copy.
    QFuture<qint64> librarySize() const;

    // --- macro targets -----------------------------------------------------------------------------------------
    // The profile's target in force: its live active row with the latest effective_from.
    QFuture<std::optional<MacroGoal>> activeGoal(QString profileUuid) const;
    // Closes every active target of the profile and inserts the new one, effective now, in one transaction, so
    // the profile is never left without a target by a failure between the two. Figures are stored as given.
    QFuture<MacroGoal> setGoal(QString profileUuid, std::optional<double> energyKcal,
                               std::optional<double> proteinGrams, std::optional<double> carbGrams,
                               std::optional<double> fatGrams, std::optional<double> fibreGrams = std::nullopt,
                               std::optional<QString> source = std::nullopt) const;
    // Makes a plan's average the target unless the target in force was set by hand; true when it wrote one. An
    // average without energy is never used.
    QFuture<bool> setGoalFromPlan(std::optional<PlanAverage> average, QString planUuid, QString profileUuid) const;

    // --- days ----------------------------------------------------------------------------------------------------
    // A calendar day as the instant of its local midnight in milliseconds: every time of one local day gives the
    // same key. The date is the one `time` reads (its own zone or UTC).
    static qint64 dayKey(const QDateTime& time);
    // The profile's diary for the day `date` falls on; reading an unknown profile or an unlogged day gives an empty
    // day with the target in force.
    QFuture<DiaryDay> day(QString profileUuid, QDateTime date) const;
    // The day again after every write to the log, its foods, recipes or the targets (not to servings alone).
    Watched<DiaryDay> watchDay(QString profileUuid, QDateTime date) const;
    // The tables a diary day is read from, for a watched query of the day. Servings are left out on purpose: a
    // serving's new label shows at the next other change.
    static QSet<QString> dayTables();
    // The servings of an own food, or of a library food not yet copied while the library is attached; the
    // default first.
    QFuture<QList<ServingOption>> servingsFor(QString foodUuid) const;

    // --- diary entries (a new entry goes one past the day's highest position) ------------------------------------
    // The day's log, created when there is none.
    QFuture<FoodLog> logForDay(QString profileUuid, QDateTime date) const;
    // Logs a food by an explicit weight, or by a serving times the quantity; a library food is copied first.
    QFuture<FoodLogItem> logFood(QString profileUuid, QDateTime date, MealSlot slot, QString foodUuid,
                                 std::optional<QString> servingUuid, double quantity,
                                 std::optional<double> grams = std::nullopt) const;
    // An entry of typed figures; at least one of them is needed.
    QFuture<FoodLogItem> logQuickMacros(QString profileUuid, QDateTime date, MealSlot slot, QString label,
                                        std::optional<double> energyKcal, std::optional<double> proteinG,
                                        std::optional<double> carbG, std::optional<double> fatG) const;
    // A portion of a recipe by servings; a recipe of typed figures is logged as a quick entry of its name.
    QFuture<FoodLogItem> logRecipe(QString profileUuid, QDateTime date, MealSlot slot, QString recipeUuid,
                                   double servings) const;
    QFuture<void> updateGrams(QString itemUuid, double grams) const;
    // Scales the weight and typed figures with the quantity; a stored quantity of 0 counts as 1.
    QFuture<void> updateQuantity(QString itemUuid, double quantity) const;
    // Replaces the typed figures (an empty label keeps the stored one) and sets the quantity back to 1.
    QFuture<void> updateQuickMacros(QString itemUuid, QString label, std::optional<double> energyKcal,
                                    std::optional<double> proteinG, std::optional<double> carbG,
                                    std::optional<double> fatG) const;
    // Removes the entry outright; the day's log stays.
    QFuture<void> deleteItem(QString itemUuid) const;
    // A recipe of one serving with a quick entry's figures; none for any other entry.
    QFuture<std::optional<QString>> saveQuickEntryAsRecipe(QString itemUuid) const;

    // --- planned meals in the diary (each entry keeps its planned item) -------------------------------------------
    // Logs one live planned item that names a food or a recipe, in its meal's slot; false when there is none.
    QFuture<bool> applyPlannedItem(QString profileUuid, QDateTime date, QString plannedItemUuid) const;
    // Logs every such item of the plan day's live meals, in one transaction; returns how many.
    QFuture<int> applyPlannedDay(QString profileUuid, QDateTime date, QString planDayUuid) const;
    QFuture<PlanAdherence> plannedVersusActual(QString profileUuid, QDateTime date, QString planDayUuid) const;

    static inline const QString unknownFoodName = QStringLiteral("Unknown food");
    static inline const QString quickEntryLabel = QStringLiteral("Quick entry");
    static inline const QString needsWeightMessage =
        QStringLiteral("logFood needs either a serving or an explicit gram amount");
    static inline const QString quickEntryMessage =
        QStringLiteral("A quick entry needs at least one of energy, protein, carbs or fat");
    static inline const QString noRecipeMessage = QStringLiteral("That recipe does not exist");
    static inline const QString portionWeightMessage = QStringLiteral("A portion needs a weight");
    static inline const QString weightMessage = QStringLiteral("A weight must be greater than zero");
    static inline const QString quantityMessage = QStringLiteral("A quantity must be greater than zero");
    static inline const QString savedQuickEntryDescription = QStringLiteral(
        "Saved from a quick entry. These figures are the ones you typed, not a sum of ingredients.");

    // The totals of each of the last seven local calendar days (today last), with the current target.
    QFuture<QList<RollingDay>> rollingDays(QString profileUuid) const;

    // The synchronous forms, for a job already on the worker.
    static QList<FoodSummary> searchOn(Connection& c, const TvlDatabase& db, const QString& text);
    static qint64 librarySizeOn(Connection& c, const TvlDatabase& db);
    static std::optional<MacroGoal> activeGoalOn(Connection& c, const TvlDatabase& db, const QString& profileUuid);
    static DiaryDay dayOn(Connection& c, const TvlDatabase& db, const QString& profileUuid, const QDateTime& date);
    // The live entries of the given logs, each log's in its order, with their names, serving labels and nutrients
    // for the whole entry: the one computation of an entry's figures behind the day, the week and the export.
    static QList<DiaryItem> diaryItemsOn(Connection& c, const TvlDatabase& db, const QStringList& logUuids);
    static FoodLog logForDayOn(Connection& c, const TvlDatabase& db, const QString& uuid, const QString& profileUuid,
                               qint64 key);
    // The typed figures of a quick entry, as stored: they describe the whole entry.
    static NutrientMap quickEntryNutrients(const FoodLogItem& item);

    // A result row with the columns uuid, name, verification, kcal, protein, carb and fat.
    static FoodSummary summaryFrom(const ResultRow& row);
    // The level whose name equals the text exactly; unknown for any other text.
    static VerificationLevel verificationFrom(const QString& text);

private:
    std::shared_ptr<TvlDatabase> db_;
    UuidGenerator uuids_;
};

}  // namespace tvl
