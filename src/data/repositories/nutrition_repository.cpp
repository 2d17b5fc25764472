/*
 * Finds foods in two sources, the user's own tables and the attached library, and merges them into
 * one ranked list. The queries turn nutrient rows into the columns kcal, protein, carb and fat,
 * and summaryOf builds the same FoodSummary from each. The sources meet in the uuid: LibraryFoodId
 * derives one from a library food's number, and a copy among the own foods carries the same one,
 * so duplicates can be dropped. The forms ending in On do the work on a given connection, and the
 * public calls wrap them in a job.
 */
#include "data/repositories/nutrition_repository.h"

#include "data/database/tables/common.h"
#include "data/database/tvl_database.h"
#include "data/food_library/library_food_id.h"
#include "nutrition_tables.g.h"
#include "platform/sql/enum_names.h"

#include <algorithm>

namespace tvl {

namespace {

// Nutrients are stored one per row, and MAX over a CASE folds them into one row per food, since
// MAX skips nulls. Rows of energy_kcal 52 and fat 0.2 give kcal 52 and fat 0.2, with protein and
// carb null. The nutrient conditions belong to the join: in the WHERE clause they would drop foods
// without any of these nutrients. The text ends in an open AND, so a condition must follow it.
const QString kOwnFoodsHead = QStringLiteral(
    "SELECT f.uuid, f.name, f.category, f.verification,\n"
    "       MAX(CASE WHEN fn.nutrient_key = 'energy_kcal'  THEN fn.amount END) AS kcal,\n"
    "       MAX(CASE WHEN fn.nutrient_key = 'protein'      THEN fn.amount END) AS protein,\n"
    "       MAX(CASE WHEN fn.nutrient_key = 'carbohydrate' THEN fn.amount END) AS carb,\n"
    "       MAX(CASE WHEN fn.nutrient_key = 'fat'          THEN fn.amount END) AS fat\n"
    "  FROM foods f\n"
    "  LEFT JOIN food_nutrients fn\n"
    "    ON fn.food_uuid = f.uuid\n"
    "   AND fn.deleted_at IS NULL\n"
    "   AND fn.nutrient_key IN ('energy_kcal','protein','carbohydrate','fat')\n"
    " WHERE f.deleted_at IS NULL AND f.archived = 0 AND ");

// The order comes before the limit, so the foods cut off are those with the longest names, in line
// with the final sort in searchOn.
const QString kOwnFoodsTail = QStringLiteral(
    "\n GROUP BY f.uuid\n"
    " ORDER BY length(f.name), f.name COLLATE NOCASE\n"
    " LIMIT ?");

// The limit sits inside the subquery, so nutrients are joined for no more foods than that; ranking
// is left to searchOn. Rows of other nutrients get a null key from the last join and so add
// nothing to the four figures. The identifier column is fdc_id, not uuid, which is why summaryFrom
// cannot read these rows.
const QString kLibraryFoods = QStringLiteral(
    "SELECT f.fdc_id, f.name, f.category, f.verification,\n"
    "       MAX(CASE WHEN n.key = 'energy_kcal'  THEN fn.amount END) AS kcal,\n"
    "       MAX(CASE WHEN n.key = 'protein'      THEN fn.amount END) AS protein,\n"
    "       MAX(CASE WHEN n.key = 'carbohydrate' THEN fn.amount END) AS carb,\n"
    "       MAX(CASE WHEN n.key = 'fat'          THEN fn.amount END) AS fat\n"
    "  FROM library.foods f\n"
    "  LEFT JOIN library.food_nutrients fn ON fn.fdc_id = f.fdc_id\n"
    "  LEFT JOIN library.nutrients n\n"
    "    ON n.id = fn.nutrient_id\n"
    "   AND n.key IN ('energy_kcal','protein','carbohydrate','fat')\n"
    " WHERE f.fdc_id IN (\n"
    "         SELECT rowid FROM library.foods_fts\n"
    "          WHERE foods_fts MATCH ? LIMIT ?)\n"
    " GROUP BY f.fdc_id\n");

// The nutrient join repeats each logged item once per nutrient found, so uses counts distinct
// items: three logs of a food with four nutrients make twelve joined rows but 3 uses. The first
// parameter is the profile and the second the limit.
const QString kRecentFoods = QStringLiteral(
    "SELECT f.uuid AS uuid, f.name AS name, f.verification AS verification,\n"
    "       MAX(CASE WHEN fn.nutrient_key = 'energy_kcal'  THEN fn.amount END) AS kcal,\n"
    "       MAX(CASE WHEN fn.nutrient_key = 'protein'      THEN fn.amount END) AS protein,\n"
    "       MAX(CASE WHEN fn.nutrient_key = 'carbohydrate' THEN fn.amount END) AS carb,\n"
    "       MAX(CASE WHEN fn.nutrient_key = 'fat'          THEN fn.amount END) AS fat,\n"
    "       COUNT(DISTINCT i.uuid) AS uses, MAX(i.logged_at) AS last_logged\n"
    "  FROM food_log_items i\n"
    "  JOIN food_logs l ON l.uuid = i.food_log_uuid AND l.profile_uuid = ?\n"
    "  JOIN foods f ON f.uuid = i.food_uuid\n"
    "  LEFT JOIN food_nutrients fn\n"
    "    ON fn.food_uuid = f.uuid\n"
    "   AND fn.nutrient_key IN ('energy_kcal','protein','carbohydrate','fat')\n"
    " WHERE i.deleted_at IS NULL\n"
    " GROUP BY f.uuid\n"
    " ORDER BY uses DESC, last_logged DESC\n"
    " LIMIT ?");

// A set, because the sort in searchOn asks for membership at each comparison.
QSet<QString> favouritesOn(Connection& c) {
    QSet<QString> out;
    for (const ResultRow& row :
         c.customSelect(QStringLiteral("SELECT food_uuid FROM food_favourites WHERE deleted_at IS NULL"))) {
        out.insert(row.readText(QStringLiteral("food_uuid")));
    }
    return out;
}

// The column a summary's uuid is read from differs between the two sources.
FoodSummary summaryOf(const ResultRow& row, const QString& uuid) {
    FoodSummary s;
    s.uuid = uuid;
    s.name = row.readText(QStringLiteral("name"));
    s.verification = NutritionRepository::verificationFrom(row.readText(QStringLiteral("verification")));
    // The optional reads keep a missing nutrient apart from a stored amount of 0.
    s.energyKcal = row.readOptionalReal(QStringLiteral("kcal"));
    s.proteinG = row.readOptionalReal(QStringLiteral("protein"));
    s.carbG = row.readOptionalReal(QStringLiteral("carb"));
    s.fatG = row.readOptionalReal(QStringLiteral("fat"));
    return s;
}

}  // namespace

VerificationLevel NutritionRepository::verificationFrom(const QString& text) {
    return tryEnumFromName<VerificationLevel>(text).value_or(VerificationLevel::unknown);
}

FoodSummary NutritionRepository::summaryFrom(const ResultRow& row) {
    return summaryOf(row, row.readText(QStringLiteral("uuid")));
}

// Own foods are gathered first, so that a library food already copied is met second and skipped.
// Each source gives at most searchLimit rows, and only the merged list is ranked and cut.
QList<FoodSummary> NutritionRepository::searchOn(Connection& c, const TvlDatabase& db, const QString& typed) {
    const QString text = typed.trimmed();
    const QSet<QString> favourites = favouritesOn(c);
    QList<FoodSummary> found;
    QSet<QString> listed;

    QString condition;
    QList<SqlValue> args;
    if (!text.isEmpty()) {
        condition = QStringLiteral("f.rowid IN (SELECT rowid FROM foods_fts WHERE foods_fts MATCH ?)");
        args << SqlValue(fullTextQuery(text));
    } else if (favourites.isEmpty()) {
        // A condition that is never true: with no text and no favourites the query still runs, but
        // finds nothing.
        condition = QStringLiteral("0");
    } else {
        // One placeholder per favourite keeps the uuids as bound values; three favourites give
        // f.uuid IN (?,?,?).
        QStringList marks;
        for (const QString& uuid : favourites) {
            marks << QStringLiteral("?");
            args << SqlValue(uuid);
        }
        condition = QStringLiteral("f.uuid IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // Must be added last, because the limit's placeholder comes after those of the condition.
    args << SqlValue(qint64{searchLimit});
    for (const ResultRow& row : c.customSelect(kOwnFoodsHead + condition + kOwnFoodsTail, args)) {
        FoodSummary s = summaryFrom(row);
        if (listed.contains(s.uuid)) continue;
        listed.insert(s.uuid);
        found.append(std::move(s));
    }

    if (db.libraryAttached() && !text.isEmpty()) {
        const QList<ResultRow> rows =
            c.customSelect(kLibraryFoods, {SqlValue(fullTextQuery(text)), SqlValue(qint64{searchLimit})});
        for (const ResultRow& row : rows) {
            const QString uuid = LibraryFoodId::uuidOf(row.readInt(QStringLiteral("fdc_id")));
            if (listed.contains(uuid)) continue;  // its copy is listed already
            listed.insert(uuid);
            found.append(summaryOf(row, uuid));
        }
    }

    // Ranks afresh, since each source arrives in its own order. Among foods that are not
    // favourites Egg comes before Apple, being shorter, while a favourite Apple pie comes before
    // both.
    std::sort(found.begin(), found.end(), [&favourites](const FoodSummary& a, const FoodSummary& b) {
        const bool fa = favourites.contains(a.uuid);
        const bool fb = favourites.contains(b.uuid);
        if (fa != fb) return fa;
        if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
        return a.name.toLower() < b.name.toLower();
    });
    // Cut only after the sort, so a library food with a short name can displace an own food with a
    // long one. From 40 own and 30 library foods, the last 20 of the 70 are dropped.
    if (found.size() > searchLimit) found.resize(searchLimit);
    return found;
}

qint64 NutritionRepository::librarySizeOn(Connection& c, const TvlDatabase& db) {
    const qint64 own =
        c.selectValue(QStringLiteral("SELECT COUNT(*) AS n FROM foods WHERE deleted_at IS NULL")).toInteger();
    if (!db.libraryAttached()) return own;
    const qint64 library = c.selectValue(QStringLiteral("SELECT COUNT(*) AS n FROM library.foods")).toInteger();
    // Library copies carry the library's identifier shape: eight characters, then this fixed marker.
    const qint64 copied = c.selectValue(QStringLiteral("SELECT COUNT(*) AS n FROM foods WHERE deleted_at IS NULL "
                                                       "AND uuid LIKE '________-0000-4000-8000-%'"))
                              .toInteger();
    // A copy is counted in both tables, so it is taken off once: 12 own foods, 3 of them copies,
    // and a library of 8000 give 8009.
    return own + library - copied;
}

QFuture<QList<FoodSummary>> NutritionRepository::search(QString text) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, text = std::move(text)](Connection& c) { return searchOn(c, *db, text); });
}

QFuture<QList<FoodSummary>> NutritionRepository::recentFoods(QString profileUuid) const {
    return db_->run([profileUuid = std::move(profileUuid)](Connection& c) {
        QList<FoodSummary> out;
        for (const ResultRow& row :
             c.customSelect(kRecentFoods, {SqlValue(profileUuid), SqlValue(qint64{recentLimit})})) {
            // Columns are read by name, so the extra uses and last_logged serve the ordering
            // alone.
            out.append(summaryFrom(row));
        }
        return out;
    });
}

QFuture<QSet<QString>> NutritionRepository::favouriteFoodUuids() const {
    return db_->run([](Connection& c) { return favouritesOn(c); });
}

QFuture<qint64> NutritionRepository::librarySize() const {
    const TvlDatabase* db = db_.get();
    return db_->run([db](Connection& c) {
        // The first statement opens the database, which attaches the library and sets the flag read below.
        c.selectValue(QStringLiteral("SELECT 1"));
        return librarySizeOn(c, *db);
    });
}

}  // namespace tvl
