// The food diary of NutritionRepository: reading a day with its entries and totals, the serving choices of a food,
// and the diary's writes.

#include "data/database/tvl_database.h"
#include "data/food_library/library_food_cache.h"
#include "data/food_library/library_food_id.h"
#include "data/repositories/nutrition/food_rows.h"
#include "data/repositories/nutrition/nutrition_repository.h"
#include "data/repositories/nutrition/recipe_repository.h"
#include "platform/errors.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace tvl {

namespace {

// The names, serving labels and food nutrients of the live entries of the logs in a JSON array of uuids.
const QString kLogFoods = QStringLiteral(
    "SELECT i.uuid AS item_uuid, f.name AS food_name, s.label AS serving_label,\n"
    "       fn.nutrient_key, fn.amount * i.grams_resolved / ") + foodBasisGrams(QStringLiteral("f")) + QStringLiteral(" AS scaled\n"
    "  FROM food_log_items i\n"
    "  LEFT JOIN foods f          ON f.uuid = i.food_uuid\n"
    "  LEFT JOIN servings s       ON s.uuid = i.serving_uuid\n"
    "  LEFT JOIN food_nutrients fn ON fn.food_uuid = i.food_uuid\n"
    " WHERE i.food_log_uuid IN (SELECT value FROM json_each(?)) AND i.deleted_at IS NULL\n");

// Ordered with the default serving first, then by stored position. Rows marked deleted are left
// out, so a food whose own servings are all deleted counts as having none, and servingsFor goes on
// to the library.
const QString kOwnServings = QStringLiteral(
    "SELECT uuid, label, gram_equivalent, is_default FROM servings WHERE food_uuid = ? AND deleted_at IS NULL "
    "ORDER BY is_default DESC, sort_order ASC");

// Library servings are looked up by `fdc_id` and have their rowid read in place of a uuid;
// servingsFor turns that rowid into a serving uuid. The `library.` prefix names an attached
// database, so the statement can run only while the library is attached.
const QString kLibraryServings = QStringLiteral(
    "SELECT rowid AS row_id, label, gram_equivalent, is_default FROM library.servings WHERE fdc_id = ? "
    "ORDER BY is_default DESC, sort_order ASC");

// Looks for the log of one profile and one day without creating it. `key` must come from dayKey,
// because the stored date is compared for equality. Reads use this directly, so that looking at an
// empty day writes nothing; writes go through logForDayOn.
std::optional<FoodLog> findLog(Connection& c, const TvlDatabase& db, const QString& profileUuid, qint64 key) {
    const FoodLogsTable& t = db.foodLogs();
    return c.select(t).where(t.profileUuid.equals(profileUuid) && t.forDate.equals(key)).getSingleOrNull();
}

// Expects the row to exist: it reads back an entry just inserted, or the entry updateQuantity is
// about to scale. Entries marked deleted are not filtered out.
FoodLogItem itemOn(Connection& c, const TvlDatabase& db, const QString& uuid) {
    return c.select(db.foodLogItems()).where(db.foodLogItems().uuid.equals(uuid)).getSingle();
}

// Tests for presence, not for size: a figure of 0 counts as given, so a quick entry of 0 kcal
// passes while one with all four figures blank is refused.
bool allAbsent(const std::optional<double>& a, const std::optional<double>& b, const std::optional<double>& c,
               const std::optional<double>& d) {
    return !a && !b && !c && !d;
}

// Gives back a future that has already failed, so a caller meets a refused argument in the same
// place as an error thrown inside a database job, and no job is started.
template <class T>
QFuture<T> diaryRefused(const QString& message) {
    return QtFuture::makeExceptionalFuture<T>(std::make_exception_ptr(ArgumentError(message)));
}

// Writes `row` (its uuid, slot, kind, quantity and weight given) into the day's log, stamped `now`, one past the
// day's highest position.
void writeItem(Connection& c, const TvlDatabase& db, const FoodLog& log, FoodLogItemsCompanion row, qint64 now) {
    row.createdAt = now;
    row.updatedAt = now;
    row.loggedAt = now;
    row.foodLogUuid = log.uuid;
    row.sortOrder = nextPosition(c, QStringLiteral("food_log_items"), QStringLiteral("food_log_uuid"), log.uuid);
    c.insert(db.foodLogItems(), row);
}

// A new entry of the day's log, stamped now; returns it as stored.
FoodLogItem insertItem(Connection& c, const TvlDatabase& db, const QString& uuid, const FoodLog& log, MealSlot slot,
                       double quantity, double grams, FoodLogItemsCompanion row) {
    // These four values replace whatever the caller left in `row`; the caller supplies just what
    // tells the kinds of entry apart, such as the food, the recipe or the typed figures.
    row.uuid = uuid;
    row.slot = slot;
    row.quantity = quantity;
    row.gramsResolved = grams;
    writeItem(c, db, log, std::move(row), db.clock().nowMs());
    // Read back rather than built from `row`, so the result also has the position and the columns
    // that the row left unset.
    return itemOn(c, db, uuid);
}

// Stores typed figures as an entry of quantity 1 and weight 0. The figures stand for the whole
// entry, and the quantity of 1 is the base from which updateQuantity later scales them.
FoodLogItem insertQuickEntry(Connection& c, const TvlDatabase& db, const QString& uuid, const FoodLog& log,
                             MealSlot slot, const QString& label, std::optional<double> kcal,
                             std::optional<double> protein, std::optional<double> carb, std::optional<double> fat) {
    FoodLogItemsCompanion row;
    const QString trimmed = label.trimmed();
    // The label must be set even when the user typed blanks: diaryItemsOn and
    // saveQuickEntryAsRecipe recognise a quick entry by its having one.
    row.adHocLabel = trimmed.isEmpty() ? NutritionRepository::quickEntryLabel : trimmed;
    row.adHocKcal = kcal;
    row.adHocProteinG = protein;
    row.adHocCarbG = carb;
    row.adHocFatG = fat;
    return insertItem(c, db, uuid, log, slot, 1.0, 0.0, std::move(row));
}

// Scales a figure from one quantity to another: 300 kcal at quantity 2 becomes 300 / 2 * 3 = 450
// at quantity 3. An absent figure stays absent instead of turning into 0. `from` must not be zero;
// updateQuantity sees to that.
std::optional<double> rescaled(const std::optional<double>& value, double from, double to) {
    if (!value) return std::nullopt;
    return *value / from * to;
}

}  // namespace

// Keeps the order of `items`, which is the diary's stored order.
QList<DiaryItem> DiaryDay::forSlot(MealSlot slot) const {
    QList<DiaryItem> out;
    for (const DiaryItem& i : items) {
        if (i.item.slot == slot) out.append(i);
    }
    return out;
}

// The figures are taken as stored, without multiplying by the quantity, because updateQuantity has
// already rescaled them. Multiplying here would count the quantity twice.
NutrientMap NutritionRepository::quickEntryNutrients(const FoodLogItem& item) {
    NutrientMap out;
    putNutrient(out, nutrient::energyKcal, item.adHocKcal);
    putNutrient(out, nutrient::protein, item.adHocProteinG);
    putNutrient(out, nutrient::carbohydrate, item.adHocCarbG);
    putNutrient(out, nutrient::fat, item.adHocFatG);
    return out;
}

// Loads the live entries of the given logs, then gives each a name and nutrients by its kind:
// quick entry, recipe or food. Entries are sorted by position alone, so with several logs those of
// different days come mixed; a caller that needs days apart has to group them by the log uuid in
// the row.
QList<DiaryItem> NutritionRepository::diaryItemsOn(Connection& c, const TvlDatabase& db,
                                                  const QStringList& logUuids) {
    if (logUuids.isEmpty()) return {};
    // The logs travel as one bound JSON array, so a whole history of days needs no statement of its own length.
    const QString logs =
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(logUuids)).toJson(QJsonDocument::Compact));
    const FoodLogItemsTable& t = db.foodLogItems();
    // Written as raw SQL with one bound value, to match the way kLogFoods picks its logs. Both
    // statements also skip deleted entries; keep the two conditions alike, or a listed food entry
    // could lack its figures.
    const Expr ofLogs{t.foodLogUuid.qualified() + QStringLiteral(" IN (SELECT value FROM json_each(?))"),
                      {SqlValue(logs)}};
    const QList<FoodLogItem> rows =
        c.select(t).where(ofLogs && t.deletedAt.isNull()).orderBy({t.sortOrder.asc()}).get();
    if (rows.isEmpty()) return {};

    // Keyed by entry and not by food, since the amounts are already scaled to the weight of the
    // entry: the same food logged at 50 g and at 200 g needs two sets of figures.
    const FoodFigures foods =
        foodFiguresFrom(c.customSelect(kLogFoods, {SqlValue(logs)}), QStringLiteral("item_uuid"), true);
    // A recipe is resolved once however many entries name it; a missing or deleted one stays absent.
    QHash<QString, std::optional<RecipeDetail>> recipes;
    QList<DiaryItem> out;
    out.reserve(rows.size());
    for (const FoodLogItem& row : rows) {
        NutrientMap nutrients;
        QString name;
        // The label is tested first, so an entry that has one is counted from its typed figures,
        // whatever else the row refers to.
        if (row.adHocLabel) {
            nutrients = quickEntryNutrients(row);
            name = *row.adHocLabel;
        } else if (row.recipeUuid) {
            auto found = recipes.find(*row.recipeUuid);
            // A failed lookup is cached as well: the stored empty optional keeps a deleted recipe
            // from being queried again for the next entry that names it.
            if (found == recipes.end()) {
                found = recipes.insert(*row.recipeUuid, RecipeRepository::detailOn(c, db, *row.recipeUuid));
            }
            if (const std::optional<RecipeDetail>& recipe = *found) {
                // Recipe entries hold a weight and no figures, so they follow the recipe as it is
                // now. A recipe with 120 kcal per 100 g, logged at 250 g, gives 120 * 2.5 = 300
                // kcal.
                nutrients = scaledNutrients(recipe->per100g(), row.gramsResolved / 100.0);
                name = recipe->recipe.name;
            } else {
                // The entry stays in the list under the fallback name with an empty nutrient map,
                // so it can still be seen and removed but adds nothing to the totals.
                name = unknownFoodName;
            }
        } else {
            // No scaling here: the query has already multiplied by the entry's weight. An entry
            // whose food has no nutrient rows gets an empty map.
            nutrients = foods.nutrients.value(row.uuid);
            name = foods.names.value(row.uuid, unknownFoodName);
        }
        out.append({row, name, row.gramsResolved, foods.servingLabels.value(row.uuid), std::move(nutrients)});
    }
    return out;
}

// Builds the day from the log, the goal and the entries, and sums the entries' nutrients into the
// totals. The goal is looked up by profile alone, not by date, so an older day is shown against
// the goal that is active now.
DiaryDay NutritionRepository::dayOn(Connection& c, const TvlDatabase& db, const QString& profileUuid,
                                    const QDateTime& date) {
    DiaryDay day;
    day.date = date;
    const std::optional<FoodLog> log = findLog(c, db, profileUuid, dayKey(date));
    day.goal = activeGoalOn(c, db, profileUuid);
    // The goal is filled in before this return, so a day with nothing logged still shows its
    // target. No log is created for it.
    if (!log) return day;
    day.items = diaryItemsOn(c, db, {log->uuid});
    for (const DiaryItem& item : day.items) addNutrients(day.totals, item.nutrients);
    return day;
}

QFuture<DiaryDay> NutritionRepository::day(QString profileUuid, QDateTime date) const {
    // The job captures this pointer and copies of the arguments, not the repository itself, so it
    // does not reach back into the repository while it runs.
    const TvlDatabase* db = db_.get();
    return db_->run([=](Connection& c) { return dayOn(c, *db, profileUuid, date); });
}

// The tables whose changes make watchDay read again. The recipe tables belong here because a
// recipe entry takes its figures from the current recipe: changing an ingredient changes the days
// on which the recipe was logged.
QSet<QString> NutritionRepository::dayTables() {
    return {QString::fromLatin1(FoodLogsTable::kName),      QString::fromLatin1(FoodLogItemsTable::kName),
            QString::fromLatin1(FoodsTable::kName),         QString::fromLatin1(FoodNutrientsTable::kName),
            QString::fromLatin1(MacroGoalsTable::kName),    QString::fromLatin1(RecipesTable::kName),
            QString::fromLatin1(RecipeIngredientsTable::kName)};
}

// The live form of day: both go through dayOn, so they cannot differ in what they show. The
// function is kept for later runs and therefore owns its copies of the profile and the date.
Watched<DiaryDay> NutritionRepository::watchDay(QString profileUuid, QDateTime date) const {
    const TvlDatabase* db = db_.get();
    return db_->watch<DiaryDay>(
        dayTables(),
        [db, profileUuid = std::move(profileUuid), date = std::move(date)](Connection& c) {
            return dayOn(c, *db, profileUuid, date);
        });
}

// Offers the food's own servings and falls back to the library's when it has none. The two lists
// are never merged, so one live serving of its own is enough to hide the library's.
QFuture<QList<ServingOption>> NutritionRepository::servingsFor(QString foodUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, foodUuid = std::move(foodUuid)](Connection& c) {
        QList<ServingOption> out;
        // Both statements name their columns alike so that this one reader serves them; the uuid
        // is passed in because library rows have none to read.
        const auto option = [](const ResultRow& row, QString uuid) {
            return ServingOption{std::move(uuid), row.readText(QStringLiteral("label")),
                                 row.readReal(QStringLiteral("gram_equivalent")),
                                 row.readInt(QStringLiteral("is_default")) != 0};
        };
        for (const ResultRow& row : c.customSelect(kOwnServings, {SqlValue(foodUuid)})) {
            out.append(option(row, row.readText(QStringLiteral("uuid"))));
        }
        if (!out.isEmpty()) return out;
        const std::optional<qint64> fdcId = LibraryFoodId::fdcIdOf(foodUuid);
        // The food's uuid does not stand for a library food, so there is nowhere else to look and
        // the empty list is the answer.
        if (!fdcId) return out;
        // The first statement of a job may be the one that opens the database and attaches the library.
        if (!db->libraryAttached()) return out;
        for (const ResultRow& row : c.customSelect(kLibraryServings, {SqlValue(*fdcId)})) {
            // The uuid is put together from the rowid and the food's id, which gives the caller a
            // serving to refer to although the row was read without one.
            out.append(option(row, LibraryFoodId::servingUuidOf(row.readInt(QStringLiteral("row_id")), *fdcId)));
        }
        return out;
    });
}

// Finds the day's log or creates it. `uuid` is used only when a log has to be created; if one
// exists, its own uuid stays and the given one is dropped, so callers must use the uuid of the
// returned log.
FoodLog NutritionRepository::logForDayOn(Connection& c, const TvlDatabase& db, const QString& uuid,
                                         const QString& profileUuid, qint64 key) {
    if (std::optional<FoodLog> found = findLog(c, db, profileUuid, key)) return *found;
    const qint64 now = db.clock().nowMs();
    c.insert(db.foodLogs(), FoodLogsCompanion::insert(uuid, now, now, profileUuid, key));
    return c.select(db.foodLogs()).where(db.foodLogs().uuid.equals(uuid)).getSingle();
}

QFuture<FoodLog> NutritionRepository::logForDay(QString profileUuid, QDateTime date) const {
    const TvlDatabase* db = db_.get();
    // Drawn before the job starts, so the generator is not used from inside the job. If the day
    // already has a log, this uuid goes unused.
    const QString uuid = uuids_();
    const qint64 key = dayKey(date);
    return db_->run([=](Connection& c) { return logForDayOn(c, *db, uuid, profileUuid, key); });
}

// Logs a food by weight or by serving. The resolved weight is stored with the entry, so a later
// change to the serving's weight leaves past entries as they were, while the food's nutrients are
// read afresh whenever the day is.
QFuture<FoodLogItem> NutritionRepository::logFood(QString profileUuid, QDateTime date, MealSlot slot, QString foodUuid,
                                                  std::optional<QString> servingUuid, double quantity,
                                                  std::optional<double> grams) const {
    const TvlDatabase* db = db_.get();
    const QString logUuid = uuids_();
    const QString uuid = uuids_();
    const qint64 key = dayKey(date);
    return db_->run([=](Connection& c) {
        const FoodLog log = logForDayOn(c, *db, logUuid, profileUuid, key);
        // Keep this ahead of the serving lookup: that lookup reads the local `servings` table and
        // not `library.servings`, from which servingsFor may have offered the choice.
        LibraryFoodCache::ensureLocalOn(c, *db, {foodUuid});
        double resolved = 0;
        // A given weight wins over the serving and is taken as the total, not multiplied by the
        // quantity. Without it, 2 servings of 30 g resolve to 60 g. With neither weight nor
        // serving there is nothing to compute from, and the job fails before the entry is written.
        if (grams) {
            resolved = *grams;
        } else if (!servingUuid) {
            throw ArgumentError(needsWeightMessage);
        } else {
            const SqlValue each = c.selectValue(QStringLiteral("SELECT gram_equivalent FROM servings WHERE uuid = ?"),
                                                {SqlValue(*servingUuid)});
            if (each.isNull()) throw ArgumentError(QStringLiteral("No serving with uuid ") + *servingUuid);
            resolved = each.toReal() * quantity;
        }
        FoodLogItemsCompanion row;
        row.foodUuid = foodUuid;
        // Stored even when the weight was given directly, so the diary can still show the
        // serving's label.
        row.servingUuid = servingUuid;
        return insertItem(c, *db, uuid, log, slot, quantity, resolved, std::move(row));
    });
}

QFuture<FoodLogItem> NutritionRepository::logQuickMacros(QString profileUuid, QDateTime date, MealSlot slot,
                                                         QString label, std::optional<double> energyKcal,
                                                         std::optional<double> proteinG, std::optional<double> carbG,
                                                         std::optional<double> fatG) const {
    // One figure is enough. The check comes before the job, so a refused entry does not create a
    // log for the day.
    if (allAbsent(energyKcal, proteinG, carbG, fatG)) return diaryRefused<FoodLogItem>(quickEntryMessage);
    const TvlDatabase* db = db_.get();
    const QString logUuid = uuids_();
    const QString uuid = uuids_();
    const qint64 key = dayKey(date);
    return db_->run([=](Connection& c) {
        const FoodLog log = logForDayOn(c, *db, logUuid, profileUuid, key);
        return insertQuickEntry(c, *db, uuid, log, slot, label, energyKcal, proteinG, carbG, fatG);
    });
}

// Logs a recipe in one of two ways. A recipe with typed figures becomes a quick entry that no
// longer refers to the recipe, so later edits do not reach it; any other is stored with its uuid
// and a weight, and its figures are worked out whenever the day is read.
QFuture<FoodLogItem> NutritionRepository::logRecipe(QString profileUuid, QDateTime date, MealSlot slot,
                                                    QString recipeUuid, double servings) const {
    const TvlDatabase* db = db_.get();
    const QString logUuid = uuids_();
    const QString uuid = uuids_();
    const qint64 key = dayKey(date);
    return db_->run([=](Connection& c) {
        const std::optional<RecipeDetail> recipe = RecipeRepository::detailOn(c, *db, recipeUuid);
        if (!recipe) throw ArgumentError(noRecipeMessage);
        if (recipe->hasTypedFigures()) {
            const NutrientMap each = recipe->typedPerServing();
            // Multiplies a per-serving figure by the servings and leaves a missing one missing.
            // Two servings of 300 kcal are stored as 600 kcal at quantity 1, because
            // insertQuickEntry takes the figures as those of the whole entry.
            const auto times = [&](const QString& k) -> std::optional<double> {
                const std::optional<double> v = nutrientAt(each, k);
                if (!v) return std::nullopt;
                return *v * servings;
            };
            const FoodLog log = logForDayOn(c, *db, logUuid, profileUuid, key);
            return insertQuickEntry(c, *db, uuid, log, slot, recipe->recipe.name, times(nutrient::energyKcal),
                                    times(nutrient::protein), times(nutrient::carbohydrate), times(nutrient::fat));
        }
        // A recipe of 800 g finished weight in 4 servings weighs 200 g a serving, so 1.5 servings
        // are logged as 300 g.
        const double grams = recipe->gramsPerServing() * servings;
        // A recipe entry counts by its weight, so one of 0 g would show no nutrients. This catches
        // a recipe without any weight as well as a serving count of zero or less. The log is
        // opened after the check, so a refusal leaves no empty day behind.
        if (grams <= 0) throw ArgumentError(portionWeightMessage);
        const FoodLog log = logForDayOn(c, *db, logUuid, profileUuid, key);
        FoodLogItemsCompanion row;
        row.recipeUuid = recipeUuid;
        return insertItem(c, *db, uuid, log, slot, servings, grams, std::move(row));
    });
}

// Changes the weight and leaves the quantity alone. Food and recipe entries follow at the next
// read, since their nutrients are computed from the weight; a quick entry's typed figures do not
// depend on it. A uuid that matches no entry changes nothing.
QFuture<void> NutritionRepository::updateGrams(QString itemUuid, double grams) const {
    if (grams <= 0) return diaryRefused<void>(weightMessage);
    const TvlDatabase* db = db_.get();
    return db_->run([=](Connection& c) {
        FoodLogItemsCompanion values;
        values.gramsResolved = grams;
        values.updatedAt = db->clock().nowMs();
        c.update(db->foodLogItems(), db->foodLogItems().uuid.equals(itemUuid), values);
    });
}

// Scales the entry in proportion to its old quantity, which is why the row is read first. The
// weight carries food and recipe entries, the typed figures carry quick entries: 2 servings of 60
// g in all become 60 / 2 * 3 = 90 g at quantity 3.
QFuture<void> NutritionRepository::updateQuantity(QString itemUuid, double quantity) const {
    if (quantity <= 0) return diaryRefused<void>(quantityMessage);
    const TvlDatabase* db = db_.get();
    return db_->run([=](Connection& c) {
        const FoodLogItem row = itemOn(c, *db, itemUuid);
        // A stored quantity of 0 would divide by zero below, so it is taken as 1: an entry of 50 g
        // at quantity 0 becomes 100 g at quantity 2.
        const double old = row.quantity == 0 ? 1.0 : row.quantity;
        FoodLogItemsCompanion values;
        values.quantity = quantity;
        values.gramsResolved = row.gramsResolved / old * quantity;
        values.adHocKcal = rescaled(row.adHocKcal, old, quantity);
        values.adHocProteinG = rescaled(row.adHocProteinG, old, quantity);
        values.adHocCarbG = rescaled(row.adHocCarbG, old, quantity);
        values.adHocFatG = rescaled(row.adHocFatG, old, quantity);
        values.updatedAt = db->clock().nowMs();
        c.update(db->foodLogItems(), db->foodLogItems().uuid.equals(itemUuid), values);
    });
}

// Replaces all four figures together, so one left blank clears its stored value instead of keeping
// it.
QFuture<void> NutritionRepository::updateQuickMacros(QString itemUuid, QString label, std::optional<double> energyKcal,
                                                     std::optional<double> proteinG, std::optional<double> carbG,
                                                     std::optional<double> fatG) const {
    if (allAbsent(energyKcal, proteinG, carbG, fatG)) return diaryRefused<void>(quickEntryMessage);
    const TvlDatabase* db = db_.get();
    return db_->run([=](Connection& c) {
        FoodLogItemsCompanion values;
        const QString trimmed = label.trimmed();
        // A blank label keeps the stored one. This differs from a new quick entry, where a blank
        // label becomes the default.
        if (!trimmed.isEmpty()) values.adHocLabel = trimmed;
        values.adHocKcal = energyKcal;
        values.adHocProteinG = proteinG;
        values.adHocCarbG = carbG;
        values.adHocFatG = fatG;
        // The new figures describe the whole entry, so the quantity returns to 1. With an old
        // quantity of 2 left in place, a later change to 4 would double the figures instead of
        // multiplying them by 4.
        values.quantity = 1.0;
        values.updatedAt = db->clock().nowMs();
        c.update(db->foodLogItems(), db->foodLogItems().uuid.equals(itemUuid), values);
    });
}

// Goes through deleteWhere and does not stamp `deletedAt`, unlike the deletions in
// RecipeRepository.
QFuture<void> NutritionRepository::deleteItem(QString itemUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([=](Connection& c) {
        c.deleteWhere(db->foodLogItems(), db->foodLogItems().uuid.equals(itemUuid));
    });
}

// Turns a quick entry into a recipe that has typed figures and no ingredients, and returns the
// recipe's uuid. An unknown entry, or one without a typed label, gives an empty result and writes
// nothing. The diary entry itself is not changed.
QFuture<std::optional<QString>> NutritionRepository::saveQuickEntryAsRecipe(QString itemUuid) const {
    const TvlDatabase* db = db_.get();
    const QString uuid = uuids_();
    return db_->run([=](Connection& c) -> std::optional<QString> {
        const std::optional<FoodLogItem> item =
            c.select(db->foodLogItems()).where(db->foodLogItems().uuid.equals(itemUuid)).getSingleOrNull();
        if (!item || !item->adHocLabel) return std::nullopt;
        const qint64 now = db->clock().nowMs();
        RecipesCompanion row = RecipesCompanion::insert(uuid, now, now, *item->adHocLabel);
        row.description = savedQuickEntryDescription;
        // One serving is the whole entry, because its figures already include the quantity: 600
        // kcal logged at quantity 2 becomes one serving of 600 kcal. logRecipe can then log it
        // again as typed figures.
        row.servings = 1.0;
        row.typedKcal = item->adHocKcal;
        row.typedProteinG = item->adHocProteinG;
        row.typedCarbG = item->adHocCarbG;
        row.typedFatG = item->adHocFatG;
        c.insert(db->recipes(), row);
        return uuid;
    });
}

namespace {

// A diary entry copied from a planned item.
void insertPlanned(Connection& c, const TvlDatabase& db, const QString& uuid, const FoodLog& log, MealSlot slot,
                   const PlannedMealItem& planned, qint64 now) {
    FoodLogItemsCompanion row;
    row.uuid = uuid;
    row.slot = slot;
    row.quantity = planned.quantity;
    // The planned weight is copied, so a later change to the plan does not alter what was logged.
    row.gramsResolved = planned.gramsResolved;
    row.foodUuid = planned.foodUuid;
    row.recipeUuid = planned.recipeUuid;
    row.servingUuid = planned.servingUuid;
    // This link is what plannedVersusActual matches on; without it the entry would not count as
    // following the plan.
    row.plannedMealItemUuid = planned.uuid;
    writeItem(c, db, log, std::move(row), now);
}

// An item with neither food nor recipe has nothing a diary entry could count, so it is not copied.
bool loggable(const PlannedMealItem& item) { return item.foodUuid || item.recipeUuid; }

QList<PlannedMeal> liveMealsOf(Connection& c, const TvlDatabase& db, const QString& planDayUuid) {
    const PlannedMealsTable& m = db.plannedMeals();
    return c.select(m).where(m.planDayUuid.equals(planDayUuid) && m.deletedAt.isNull()).orderBy({m.sortOrder.asc()}).get();
}

// Items are sorted by their own position across all the meals, not meal by meal. applyPlannedDay
// writes them in this order, so it also sets their positions in the diary. No meals means no
// items, without a query.
QList<PlannedMealItem> liveItemsOf(Connection& c, const TvlDatabase& db, const QList<PlannedMeal>& meals) {
    if (meals.isEmpty()) return {};
    QList<QString> uuids;
    for (const PlannedMeal& meal : meals) uuids << meal.uuid;
    const PlannedMealItemsTable& i = db.plannedMealItems();
    return c.select(i).where(i.plannedMealUuid.isIn(uuids) && i.deletedAt.isNull()).orderBy({i.sortOrder.asc()}).get();
}

}  // namespace

QFuture<bool> NutritionRepository::applyPlannedItem(QString profileUuid, QDateTime date, QString plannedItemUuid) const {
    const TvlDatabase* db = db_.get();
    const QString logUuid = uuids_();
    const QString uuid = uuids_();
    const qint64 key = dayKey(date);
    return db_->run([=](Connection& c) {
        const PlannedMealItemsTable& t = db->plannedMealItems();
        const std::optional<PlannedMealItem> item =
            c.select(t).where(t.uuid.equals(plannedItemUuid) && t.deletedAt.isNull()).getSingleOrNull();
        // Checked before the log is opened, so an unknown, deleted or empty planned item returns
        // false and leaves the day untouched.
        if (!item || !loggable(*item)) return false;
        const std::optional<PlannedMeal> meal =
            c.select(db->plannedMeals()).where(db->plannedMeals().uuid.equals(item->plannedMealUuid)).getSingleOrNull();
        const FoodLog log = logForDayOn(c, *db, logUuid, profileUuid, key);
        // The meal is read even if it is marked deleted, so the item keeps its slot; `other` is
        // used when the meal's row is not there at all.
        insertPlanned(c, *db, uuid, log, meal ? meal->slot : MealSlot::other, *item, db->clock().nowMs());
        return true;
    });
}

QFuture<int> NutritionRepository::applyPlannedDay(QString profileUuid, QDateTime date, QString planDayUuid) const {
    const TvlDatabase* db = db_.get();
    const QString logUuid = uuids_();
    // The generator itself is copied into the job, because the number of entries is not known
    // until the plan has been read.
    const UuidGenerator uuids = uuids_;
    const qint64 key = dayKey(date);
    return db_->run([=](Connection& c) {
        const QList<PlannedMeal> meals = liveMealsOf(c, *db, planDayUuid);
        const QList<PlannedMealItem> items = liveItemsOf(c, *db, meals);
        // A plan day without live items returns before the transaction, so no log is created for
        // it.
        if (items.isEmpty()) return 0;
        QHash<QString, MealSlot> slots;
        for (const PlannedMeal& meal : meals) slots.insert(meal.uuid, meal.slot);
        // All of the day or none of it: a failure part-way leaves the diary as it was.
        return c.transaction([&] {
            const FoodLog log = logForDayOn(c, *db, logUuid, profileUuid, key);
            const qint64 now = db->clock().nowMs();
            int logged = 0;
            for (const PlannedMealItem& item : items) {
                if (!loggable(item)) continue;
                // All entries share one time stamp, so their order rests on the position that
                // writeItem works out again for each insert.
                insertPlanned(c, *db, uuids(), log, slots.value(item.plannedMealUuid, MealSlot::other), item, now);
                ++logged;
            }
            return logged;
        });
    });
}

// Counts how many planned items have at least one live entry on the day. It goes by the link
// alone: an item logged with a changed weight still counts as followed, and a food logged by hand
// does not, even if the plan contains it.
QFuture<PlanAdherence> NutritionRepository::plannedVersusActual(QString profileUuid, QDateTime date,
                                                                QString planDayUuid) const {
    const TvlDatabase* db = db_.get();
    const qint64 key = dayKey(date);
    return db_->run([=](Connection& c) {
        const QList<PlannedMealItem> items = liveItemsOf(c, *db, liveMealsOf(c, *db, planDayUuid));
        PlanAdherence out;
        // Set before the early returns, so a day without a log still reports how much was planned.
        out.planned = static_cast<int>(items.size());
        if (items.isEmpty()) return out;
        const std::optional<FoodLog> log = findLog(c, *db, profileUuid, key);
        if (!log) return out;
        QList<QString> planned;
        for (const PlannedMealItem& item : items) planned << item.uuid;
        const FoodLogItemsTable& t = db->foodLogItems();
        // A set, so an item logged twice counts once: 5 planned items with entries for 3 of them,
        // one entered twice, give 3 followed and not 4.
        QSet<QString> followed;
        for (const FoodLogItem& e : c.select(t)
                                        .where(t.foodLogUuid.equals(log->uuid) && t.deletedAt.isNull() &&
                                               t.plannedMealItemUuid.isIn(planned))
                                        .get()) {
            // The optional has a value here: SQL's IN does not match null, so the query returns
            // linked entries alone.
            followed.insert(*e.plannedMealItemUuid);
        }
        out.followed = static_cast<int>(followed.size());
        return out;
    });
}

}  // namespace tvl
