#include "data/repositories/nutrition/nutrition_repository.h"

#include "data/database/tables/common.h"
#include "data/database/tvl_database.h"
#include "data/food_library/library_food_id.h"
#include "data/repositories/nutrition/food_search_cache.h"
#include "nutrition_tables.g.h"
#include "platform/sql/enum_names.h"

#include <algorithm>

namespace tvl {

namespace {

// A food's four figures, one column each, from its nutrient rows joined as `fn` and grouped by food.
const QString kFoodFigureColumns = QStringLiteral(
    "       MAX(CASE WHEN fn.nutrient_key = 'energy_kcal'  THEN fn.amount END) AS kcal,\n"
    "       MAX(CASE WHEN fn.nutrient_key = 'protein'      THEN fn.amount END) AS protein,\n"
    "       MAX(CASE WHEN fn.nutrient_key = 'carbohydrate' THEN fn.amount END) AS carb,\n"
    "       MAX(CASE WHEN fn.nutrient_key = 'fat'          THEN fn.amount END) AS fat");

const QString kOwnFoodsColumns =
    QStringLiteral("SELECT f.uuid, f.name, f.category, f.verification,\n") + kFoodFigureColumns;

const QString kOwnFoodsJoins = QStringLiteral("\n"
    "  LEFT JOIN food_nutrients fn\n"
    "    ON fn.food_uuid = f.uuid\n"
    "   AND fn.deleted_at IS NULL\n"
    "   AND fn.nutrient_key IN ('energy_kcal','protein','carbohydrate','fat')\n"
    " WHERE f.deleted_at IS NULL AND f.archived = 0 AND ");

const QString kOwnFoodsTail = QStringLiteral(
    "\n GROUP BY f.uuid\n"
    " ORDER BY length(f.name), f.name COLLATE NOCASE\n"
    " LIMIT ?");

// The own foods of a condition on `f`.
const QString kOwnFoodsHead = kOwnFoodsColumns + QStringLiteral("\n  FROM foods f") + kOwnFoodsJoins;

// The own foods matching a typed text; with the statement text fixed, the prepared statement is found again at once.
// It starts from the full-text matches and looks each one's row up by its row id (CROSS JOIN keeps the full-text
// table outside): written as "f.rowid IN (matches)", every search first copied the matches into a temporary table.
const QString kOwnFoodsMatching = kOwnFoodsColumns +
                                  QStringLiteral("\n  FROM foods_fts CROSS JOIN foods f ON f.rowid = foods_fts.rowid") +
                                  kOwnFoodsJoins + QStringLiteral("foods_fts MATCH ?") + kOwnFoodsTail;

// The library's first 50 of all its full-text matches in the order the list shows foods (shorter names first, then
// names without regard to case), so that no food the list would show is left out for one the index yielded first.
const QString kLibraryMatches = QStringLiteral(
    "SELECT f.fdc_id AS rowid FROM library.foods f\n"
    " WHERE f.fdc_id IN (SELECT rowid FROM library.foods_fts WHERE foods_fts MATCH ?)\n"
    " ORDER BY length(f.name), f.name COLLATE NOCASE\n"
    " LIMIT ?");

// The library foods of a JSON array of numbers, each with its four figures. The library keeps those figures on the
// food row itself, so no nutrient rows are read.
const QString kLibraryFoods = QStringLiteral(
    "SELECT f.fdc_id, f.name, f.verification,\n"
    "       f.energy_kcal AS kcal, f.protein AS protein, f.carbohydrate AS carb, f.fat AS fat\n"
    "  FROM library.foods f\n"
    " WHERE f.fdc_id IN (SELECT value FROM json_each(?))");

// The live diary rows of a profile in a range of day keys.
const QString kLogsBetween = QStringLiteral(
    "SELECT uuid, for_date FROM food_logs WHERE profile_uuid = ? AND deleted_at IS NULL AND for_date BETWEEN ? AND ?");

const QString kRecentFoods = QStringLiteral(
    "SELECT f.uuid AS uuid, f.name AS name, f.verification AS verification,\n") + kFoodFigureColumns +
    QStringLiteral(",\n"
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

// Closes every active target of the row's profile (a deleted row still marked active too) and inserts the row,
// effective now. Runs inside the caller's transaction.
void replaceGoalOn(Connection& c, const TvlDatabase& db, MacroGoalsCompanion row) {
    const MacroGoalsTable& t = db.macroGoals();
    const qint64 now = db.clock().nowMs();
    MacroGoalsCompanion closed;
    closed.updatedAt = now;
    closed.effectiveTo = now;
    closed.active = false;
    c.update(t, t.profileUuid.equals(row.profileUuid.value()) && t.active.equals(true), closed);
    row.createdAt = now;
    row.updatedAt = now;
    row.effectiveFrom = now;
    c.insert(t, row);
}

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
    s.energyKcal = row.readOptionalReal(QStringLiteral("kcal"));
    s.proteinG = row.readOptionalReal(QStringLiteral("protein"));
    s.carbG = row.readOptionalReal(QStringLiteral("carb"));
    s.fatG = row.readOptionalReal(QStringLiteral("fat"));
    return s;
}

// The undeleted, unarchived own foods for a trimmed text (the favourites for a blank one), each once, shortest
// names first, at most 50.
QList<FoodSummary> ownFoodsOn(Connection& c, const QString& text, const QString& match,
                              const QSet<QString>& favourites) {
    QString sql = kOwnFoodsMatching;
    QList<SqlValue> args;
    if (!text.isEmpty()) {
        args << SqlValue(match);
    } else if (favourites.isEmpty()) {
        sql = kOwnFoodsHead + QStringLiteral("0") + kOwnFoodsTail;
    } else {
        QStringList marks;
        for (const QString& uuid : favourites) {
            marks << QStringLiteral("?");
            args << SqlValue(uuid);
        }
        sql = kOwnFoodsHead + QStringLiteral("f.uuid IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')') +
              kOwnFoodsTail;
    }
    args << SqlValue(qint64{NutritionRepository::searchLimit});
    QList<FoodSummary> out;
    QSet<QString> listed;
    for (const ResultRow& row : c.customSelect(sql, args)) {
        FoodSummary s = NutritionRepository::summaryFrom(row);
        if (listed.contains(s.uuid)) continue;
        listed.insert(s.uuid);
        out.append(std::move(s));
    }
    return out;
}

// The library foods of the first 50 full-text matches in display order. Foods listed before come from the cache;
// the rest are read in one statement and kept. A match without its food row is left out.
QList<FoodSummary> libraryFoodsOn(Connection& c, FoodSearchCache& cache, const QString& match) {
    const QList<ResultRow> matches =
        c.customSelect(kLibraryMatches, {SqlValue(match), SqlValue(qint64{NutritionRepository::searchLimit})});
    QList<qint64> ids;
    ids.reserve(matches.size());
    QList<std::optional<FoodSummary>> foods;
    foods.reserve(matches.size());
    QStringList missing;
    for (const ResultRow& row : matches) {
        const qint64 id = row.readInt(QStringLiteral("rowid"));
        ids.append(id);
        foods.append(cache.libraryFood(id));
        if (!foods.last()) missing << QString::number(id);
    }
    if (!missing.isEmpty()) {
        QHash<qint64, FoodSummary> read;
        const QString array = QLatin1Char('[') + missing.join(QLatin1Char(',')) + QLatin1Char(']');
        for (const ResultRow& row : c.customSelect(kLibraryFoods, {SqlValue(array)})) {
            const qint64 id = row.readInt(QStringLiteral("fdc_id"));
            FoodSummary s = summaryOf(row, LibraryFoodId::uuidOf(id));
            cache.keepLibraryFood(id, s);
            read.insert(id, std::move(s));
        }
        for (qsizetype i = 0; i < ids.size(); ++i) {
            if (!foods.at(i)) {
                if (const auto it = read.constFind(ids.at(i)); it != read.constEnd()) foods[i] = *it;
            }
        }
    }
    QList<FoodSummary> out;
    out.reserve(foods.size());
    for (std::optional<FoodSummary>& s : foods) {
        if (s) out.append(std::move(*s));
    }
    return out;
}

}  // namespace

VerificationLevel NutritionRepository::verificationFrom(const QString& text) {
    return tryEnumFromName<VerificationLevel>(text).value_or(VerificationLevel::unknown);
}

FoodSummary NutritionRepository::summaryFrom(const ResultRow& row) {
    return summaryOf(row, row.readText(QStringLiteral("uuid")));
}

QList<FoodSummary> NutritionRepository::searchOn(Connection& c, const TvlDatabase& db, const QString& typed) {
    const QString text = typed.trimmed();
    const QString match = text.isEmpty() ? QString() : fullTextQuery(text);
    FoodSearchCache& cache = db.foodSearchCache();
    // Outside a transaction the user's favourites and own foods come from the cache while the file is unchanged.
    const bool useCache = cache.follow(c);

    std::optional<QSet<QString>> keptFavourites = useCache ? cache.favourites() : std::nullopt;
    if (!keptFavourites) {
        keptFavourites = favouritesOn(c);
        if (useCache) cache.keepFavourites(*keptFavourites);
    }
    const QSet<QString>& favourites = *keptFavourites;

    std::optional<QList<FoodSummary>> own = useCache ? cache.ownFoods(text) : std::nullopt;
    if (!own) {
        own = ownFoodsOn(c, text, match, favourites);
        if (useCache) cache.keepOwnFoods(text, *own);
    }
    QList<FoodSummary> found = std::move(*own);
    if (db.libraryAttached() && !text.isEmpty()) {
        // The full-text matches are distinct library foods; only one the user has copied can be listed already.
        QSet<QString> copied;
        for (const FoodSummary& s : found) {
            if (LibraryFoodId::fdcIdOf(s.uuid)) copied.insert(s.uuid);
        }
        for (FoodSummary& s : libraryFoodsOn(c, cache, match)) {
            if (!copied.isEmpty() && copied.contains(s.uuid)) continue;  // its copy is listed already
            found.append(std::move(s));
        }
    }

    // Favourites first, then shorter names, then names without regard to case (compared only between names of one
    // length, which few are).
    struct Key {
        bool favourite;
        qsizetype length;
        qsizetype index;
    };
    QList<Key> keys;
    keys.reserve(found.size());
    for (qsizetype i = 0; i < found.size(); ++i) {
        const FoodSummary& s = found.at(i);
        keys.append({favourites.contains(s.uuid), s.name.size(), i});
    }
    std::stable_sort(keys.begin(), keys.end(), [&found](const Key& a, const Key& b) {
        if (a.favourite != b.favourite) return a.favourite;
        if (a.length != b.length) return a.length < b.length;
        return found.at(a.index).name.compare(found.at(b.index).name, Qt::CaseInsensitive) < 0;
    });
    QList<FoodSummary> sorted;
    sorted.reserve(std::min<qsizetype>(keys.size(), searchLimit));
    for (const Key& k : keys) {
        if (sorted.size() == searchLimit) break;
        sorted.append(std::move(found[k.index]));
    }
    return sorted;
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
    return own + library - copied;
}

std::optional<MacroGoal> NutritionRepository::activeGoalOn(Connection& c, const TvlDatabase& db,
                                                           const QString& profileUuid) {
    const MacroGoalsTable& t = db.macroGoals();
    return c.select(t)
        .where(t.profileUuid.equals(profileUuid) && t.active.equals(true) && t.deletedAt.isNull())
        .orderBy({t.effectiveFrom.desc()})
        .limit(1)
        .getSingleOrNull();
}

QFuture<std::optional<MacroGoal>> NutritionRepository::activeGoal(QString profileUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run(
        [db, profileUuid = std::move(profileUuid)](Connection& c) { return activeGoalOn(c, *db, profileUuid); });
}

QFuture<MacroGoal> NutritionRepository::setGoal(QString profileUuid, std::optional<double> energyKcal,
                                                std::optional<double> proteinGrams, std::optional<double> carbGrams,
                                                std::optional<double> fatGrams, std::optional<double> fibreGrams,
                                                std::optional<QString> source) const {
    const TvlDatabase* db = db_.get();
    const QString uuid = uuids_();
    return db_->run([=](Connection& c) {
        MacroGoalsCompanion row = MacroGoalsCompanion::insert(uuid, 0, 0, profileUuid, 0);
        row.energyKcal = energyKcal;
        row.proteinGrams = proteinGrams;
        row.carbGrams = carbGrams;
        row.fatGrams = fatGrams;
        row.fibreGrams = fibreGrams;
        row.source = source;
        c.transaction([&] { replaceGoalOn(c, *db, std::move(row)); });
        return c.select(db->macroGoals()).where(db->macroGoals().uuid.equals(uuid)).getSingle();
    });
}

QFuture<bool> NutritionRepository::setGoalFromPlan(std::optional<PlanAverage> average, QString planUuid,
                                                   QString profileUuid) const {
    if (!average || !average->energyKcal) return QtFuture::makeReadyFuture(false);
    const TvlDatabase* db = db_.get();
    const QString uuid = uuids_();
    return db_->run([=](Connection& c) {
        const QString prefix = QStringLiteral("dietPlan:");
        // The check and the write are one transaction, so a target set by hand meanwhile is not overwritten.
        return c.transaction([&] {
            const std::optional<MacroGoal> current = activeGoalOn(c, *db, profileUuid);
            // A target set by hand is never replaced by a plan's average.
            if (current && (!current->source || !current->source->startsWith(prefix))) return false;
            MacroGoalsCompanion row = MacroGoalsCompanion::insert(uuid, 0, 0, profileUuid, 0);
            row.energyKcal = average->energyKcal;
            row.proteinGrams = average->proteinG;
            row.carbGrams = average->carbG;
            row.fatGrams = average->fatG;
            row.fibreGrams = std::nullopt;
            row.source = prefix + planUuid;
            replaceGoalOn(c, *db, std::move(row));
            return true;
        });
    });
}

qint64 NutritionRepository::dayKey(const QDateTime& time) {
    // The local-time constructor moves a midnight that a clock change skips to the first valid instant of the day.
    return QDateTime(time.date(), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
}

QFuture<QList<RollingDay>> NutritionRepository::rollingDays(QString profileUuid) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, profileUuid = std::move(profileUuid)](Connection& c) {
        const QDate today = QDateTime::fromMSecsSinceEpoch(db->clock().nowMs()).date();
        const QDate start = today.addDays(-6);
        const std::optional<MacroGoal> goal = activeGoalOn(c, *db, profileUuid);
        const auto key = [](const QDate& d) { return dayKey(QDateTime(d, QTime(0, 0), Qt::LocalTime)); };
        // Each day's figures are the sums of its entries' figures, computed as the diary day computes them.
        QHash<QString, qint64> dayOfLog;
        for (const ResultRow& row :
             c.customSelect(kLogsBetween, {SqlValue(profileUuid), SqlValue(key(start)), SqlValue(key(today))})) {
            dayOfLog.insert(row.readText(QStringLiteral("uuid")), row.readInt(QStringLiteral("for_date")));
        }
        QHash<qint64, RollingDay> byDay;
        for (const DiaryItem& item : diaryItemsOn(c, *db, dayOfLog.keys())) {
            RollingDay& day = byDay[dayOfLog.value(item.item.foodLogUuid)];
            day.logged = true;
            day.energyKcal += item.energyKcal().value_or(0);
            day.proteinG += item.proteinG().value_or(0);
            day.carbG += item.carbG().value_or(0);
            day.fatG += item.fatG().value_or(0);
        }
        QList<RollingDay> days;
        for (int i = 0; i < 7; ++i) {
            const QDate date = start.addDays(i);
            RollingDay day = byDay.value(key(date));
            day.date = QDateTime(date, QTime(0, 0), Qt::LocalTime);
            if (goal) {
                day.targetKcal = goal->energyKcal;
                day.targetProteinG = goal->proteinGrams;
            }
            days.append(day);
        }
        return days;
    });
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
