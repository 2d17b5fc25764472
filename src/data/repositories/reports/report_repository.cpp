/*
 * Turns a profile's diary, sessions, sets and records into the summaries that reports show. The
 * SQL is put together from shared fragments, and the span queries bind the profile, the lower and
 * the upper bound in that order. The static functions read and fold on a connection they are
 * handed, so several of them can run within one job, and the functions that return a future wrap
 * them in such a job. Muscle activity and stalled lifts are folded in memory from the same rows,
 * one for each exercise entry. Stored times are epoch milliseconds and become local dates here.
 */
#include "data/repositories/reports/report_repository.h"

#include "data/repositories/nutrition/food_rows.h"
#include "data/repositories/nutrition/recipe_repository.h"
#include "domain/nutrition/nutrient_map.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <limits>

namespace tvl {

namespace {

// The live items of a profile's live diary days inside the bounds (profile, lower, upper bound).
const QString kReportItemsFrom = QStringLiteral(
    "  FROM food_logs l\n"
    "  JOIN food_log_items i ON i.food_log_uuid = l.uuid AND i.deleted_at IS NULL\n");
// Kept apart from the FROM part so that a query can put further joins between the two. Further
// conditions have to follow it with AND. Both bounds are included.
const QString kReportItemsWhere =
    QStringLiteral(" WHERE l.profile_uuid = ? AND l.deleted_at IS NULL AND l.for_date BETWEEN ? AND ?\n");

// The four nutrients of every food logged in the span, one row a food with its basis weight, so each item meets
// its food once rather than once per nutrient row.
QString reportFoodPivot(const QString& nutrientKey) {
    // The key is written into the SQL text rather than bound, so it has to be a fixed nutrient
    // key. A food without a row for the nutrient gets NULL, which the item amount turns into 0.
    return QStringLiteral("SUM(CASE WHEN n.nutrient_key = '%1' THEN n.amount END)").arg(nutrientKey);
}

// The strings of this file are initialised from top to bottom, so a fragment has to stand above
// the query that uses it. The IN list names the same nutrients as the pivots: a nutrient pivoted
// but not listed there would come out NULL for each food. Items with a typed label or a recipe are
// left out, because their figures do not come from the food's nutrient rows.
const QString kReportLoggedFoods =
    QStringLiteral("logged_food AS MATERIALIZED (\n"
                   "  SELECT n.food_uuid AS food, ") +
    reportFoodPivot(nutrient::energyKcal) + QStringLiteral(" AS kcal, ") + reportFoodPivot(nutrient::protein) +
    QStringLiteral(" AS protein, ") + reportFoodPivot(nutrient::carbohydrate) + QStringLiteral(" AS carb, ") +
    reportFoodPivot(nutrient::fat) + QStringLiteral(" AS fat,\n         ") + foodBasisGrams(QStringLiteral("f")) +
    QStringLiteral(" AS basis\n"
                   "    FROM food_nutrients n LEFT JOIN foods f ON f.uuid = n.food_uuid\n"
                   "   WHERE n.nutrient_key IN ('energy_kcal', 'protein', 'carbohydrate', 'fat')\n"
                   "     AND n.food_uuid IN (SELECT i.food_uuid\n") +
    kReportItemsFrom + kReportItemsWhere +
    QStringLiteral("       AND i.ad_hoc_label IS NULL AND i.recipe_uuid IS NULL)\n"
                   "   GROUP BY n.food_uuid)\n");

// One nutrient of an item as the diary counts it: a quick entry by its typed figure, a food by its amount for
// the item's weight over the food's basis weight. Recipe items are added from their recipes' figures.
QString reportItemAmount(const QString& foodColumn, const QString& quickColumn) {
    // A food with 250 kcal per 100 g of basis weight and 60 g eaten gives 250 * 60 / 100 = 150.
    // The label is tested first, so an item with both a label and a recipe counts as a quick
    // entry. A missing nutrient makes the product NULL and counts as 0 instead of voiding the
    // item.
    return QStringLiteral("SUM(CASE WHEN i.ad_hoc_label IS NOT NULL THEN COALESCE(i.%2, 0)\n"
                          "         WHEN i.recipe_uuid IS NULL THEN COALESCE(lf.%1 * i.grams_resolved / lf.basis, 0)\n"
                          "         ELSE 0 END)")
        .arg(foodColumn, quickColumn);
}

// Bound with the span twice: once for the foods, once for the days.
const QString kReportNutritionDays =
    QStringLiteral("WITH ") + kReportLoggedFoods + QStringLiteral("SELECT l.for_date AS for_date,\n       ") +
    reportItemAmount(QStringLiteral("kcal"), QStringLiteral("ad_hoc_kcal")) + QStringLiteral(" AS kcal,\n       ") +
    reportItemAmount(QStringLiteral("protein"), QStringLiteral("ad_hoc_protein_g")) +
    QStringLiteral(" AS protein,\n       ") + reportItemAmount(QStringLiteral("carb"), QStringLiteral("ad_hoc_carb_g")) +
    QStringLiteral(" AS carb,\n       ") + reportItemAmount(QStringLiteral("fat"), QStringLiteral("ad_hoc_fat_g")) +
    QStringLiteral(" AS fat\n") + kReportItemsFrom +
    QStringLiteral("  LEFT JOIN logged_food lf ON lf.food = i.food_uuid\n") + kReportItemsWhere +
    QStringLiteral(" GROUP BY l.for_date ORDER BY l.for_date");

// One row per item, not per day. The condition is the exact counterpart of the branch that yields
// 0 in the item amount, so a recipe item is counted once; change the two together.
const QString kReportRecipeItems =
    QStringLiteral("SELECT l.for_date AS for_date, i.recipe_uuid AS recipe_uuid, i.grams_resolved AS grams\n") +
    kReportItemsFrom + kReportItemsWhere + QStringLiteral("   AND i.recipe_uuid IS NOT NULL AND i.ad_hoc_label IS NULL");

// Takes the goal in force at the end of the span. If the goal changed midway, the later one stands
// for the whole span.
const QString kReportTargetGoal = QStringLiteral(
    "SELECT energy_kcal, protein_grams FROM macro_goals\n"
    " WHERE profile_uuid = ? AND deleted_at IS NULL AND effective_from <= ?\n"
    " ORDER BY effective_from DESC LIMIT 1");

// The exercise entries of a profile's live sessions started inside the bounds (profile, lower, upper bound).
const QString kReportEntriesFrom = QStringLiteral(
    "  FROM exercise_sessions e\n"
    "  JOIN workout_sessions w ON w.uuid = e.session_uuid\n");
// Conditions on the sets belong in the joins placed before this fragment, since grouping follows
// it directly. It does not ask whether the session has ended, so completed sets of a session still
// under way count as well.
const QString kReportEntriesWhere = QStringLiteral(
    " WHERE w.profile_uuid = ? AND w.deleted_at IS NULL AND w.started_at BETWEEN ? AND ?\n"
    "   AND e.deleted_at IS NULL\n");

// Groups the rows of the joins above by exercise entry in the order they are read (sessions by start, entries
// by row), so the database folds each entry as its sets arrive instead of sorting all the sets first.
const QString kReportByEntry = QStringLiteral(" GROUP BY w.started_at, w.rowid, e.rowid");

// Sessions that have not ended are included, because the training summary counts started and
// completed sessions separately.
const QString kReportSessions = QStringLiteral(
    "SELECT started_at, ended_at, duration_seconds_adjusted FROM workout_sessions\n"
    " WHERE profile_uuid = ? AND deleted_at IS NULL AND started_at BETWEEN ? AND ?");

// Completed working sets per exercise: their number, their reps and the volume of those with load and reps,
// summed per entry first.
const QString kReportWorkingSets =
    QStringLiteral("SELECT exercise, SUM(sets) AS sets, SUM(reps) AS reps, SUM(volume) AS volume FROM (\n"
                   "  SELECT e.exercise_uuid AS exercise, COUNT(*) AS sets, COALESCE(SUM(s.reps), 0) AS reps,\n"
                   "         SUM(CASE WHEN s.load_kg IS NOT NULL AND s.reps IS NOT NULL THEN s.load_kg * s.reps END)"
                   " AS volume\n") +
    kReportEntriesFrom +
    QStringLiteral("  JOIN set_logs s ON s.exercise_session_uuid = e.uuid AND s.deleted_at IS NULL\n"
                   "       AND s.completed = 1 AND s.set_kind = 'working'\n") +
    kReportEntriesWhere + kReportByEntry + QStringLiteral(")\n GROUP BY exercise");

// Uses the weight stored with each target, not the role weights of the region figures, so volumes
// by muscle and by region are not on the same scale.
const QString kReportTargetsOfExercises = QStringLiteral(
    "SELECT exercise_uuid, muscle_key, weight FROM exercise_muscle_targets\n"
    " WHERE deleted_at IS NULL AND exercise_uuid IN (SELECT value FROM json_each(?))");

// Counted by the moment of the achievement, without a join to sessions.
const QString kReportRecords = QStringLiteral(
    "SELECT COUNT(*) FROM personal_records\n"
    " WHERE profile_uuid = ? AND deleted_at IS NULL AND achieved_at BETWEEN ? AND ?");

// The weight of a muscle role in a region: a prime mover counts fully, a helper half, anything else a quarter.
const QString kReportRoleWeight =
    QStringLiteral("CASE t.role WHEN 'primary' THEN 1.0 WHEN 'secondary' THEN 0.5 ELSE 0.25 END");

// Summed per entry before any muscle table is joined, so an exercise naming three muscles of one region counts
// its volume once there. An entry's strongest role in a region is its exercise's, so the roles are taken once per
// exercise and region.
const QString kReportRegionVolume =
    QStringLiteral("WITH entry AS (\n"
                   "  SELECT e.exercise_uuid AS exercise, SUM(s.load_kg * s.reps) AS volume\n") +
    kReportEntriesFrom +
    QStringLiteral("  JOIN set_logs s ON s.exercise_session_uuid = e.uuid AND s.deleted_at IS NULL\n"
                   "       AND s.completed = 1 AND s.set_kind <> 'warmUp'\n"
                   "       AND s.load_kg IS NOT NULL AND s.reps IS NOT NULL\n") +
    kReportEntriesWhere + kReportByEntry +
    QStringLiteral("),\n"
                   "reach AS (\n"
                   "  SELECT t.exercise_uuid AS exercise, m.region_key AS region, MAX(") +
    kReportRoleWeight +
    QStringLiteral(") AS weight\n"
                   "    FROM exercise_muscle_targets t\n"
                   "    JOIN muscles m ON m.key = t.muscle_key AND m.deleted_at IS NULL\n"
                   "   WHERE t.deleted_at IS NULL AND t.exercise_uuid IN (SELECT exercise FROM entry)\n"
                   "   GROUP BY t.exercise_uuid, m.region_key)\n"
                   "SELECT reach.region AS region, SUM(entry.volume * reach.weight) AS volume\n"
                   "  FROM entry JOIN reach ON reach.exercise = entry.exercise\n"
                   " GROUP BY reach.region");

// The completed working sets of each exercise entry of the profile's live sessions started inside the bounds
// (profile, lower, upper bound): how many, and the top load and the top reps of those that carry a load. The
// muscle activity and the stalled lifts are both folded from these rows, so one pass over the sets serves both.
const QString kReportEntryTops =
    QStringLiteral("SELECT e.exercise_uuid AS exercise, x.name AS name, w.started_at AS started, COUNT(*) AS sets,\n"
                   "       MAX(s.load_kg) AS top_load, MAX(CASE WHEN s.load_kg IS NOT NULL THEN s.reps END) AS top_reps\n") +
    kReportEntriesFrom +
    QStringLiteral("  LEFT JOIN exercises x ON x.uuid = e.exercise_uuid\n"
                   "  JOIN set_logs s ON s.exercise_session_uuid = e.uuid AND s.deleted_at IS NULL\n"
                   "       AND s.completed = 1 AND s.set_kind = 'working'\n") +
    kReportEntriesWhere + kReportByEntry;

// Only the primary role counts here; an exercise without such a target gets no row and credits no
// muscle.
const QString kReportPrimeMovers = QStringLiteral(
    "SELECT exercise_uuid, muscle_key FROM exercise_muscle_targets\n"
    " WHERE deleted_at IS NULL AND role = 'primary' AND exercise_uuid IN (SELECT value FROM json_each(?))");

// Rows marked as deleted are not filtered out, so past work on a removed exercise still finds its
// name.
const QString kReportExerciseNames =
    QStringLiteral("SELECT uuid AS id, name AS label FROM exercises WHERE uuid IN (SELECT value FROM json_each(?))");
// A NULL common name makes the comparison NULL, so the CASE falls through to the plain name.
const QString kReportMuscleNames = QStringLiteral(
    "SELECT key AS id, CASE WHEN common_name <> '' THEN common_name ELSE name END AS label\n"
    "  FROM muscles WHERE key IN (SELECT value FROM json_each(?))");

// The nutrition summary also picks the profile and the upper bound from this list by position, so
// the order matters beyond the span queries.
QList<SqlValue> reportSpanValues(const QString& profileUuid, const DateRange& range) {
    const auto [lower, upper] = ReportRepository::boundsOf(range);
    return {SqlValue(profileUuid), SqlValue(lower), SqlValue(upper)};
}

// Days are cut at local midnight, so the same stored moment can fall on another date after the
// time zone changes.
QDate reportLocalDate(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).date(); }

// A JSON array of the keys, bound as one value and read with json_each, so any number of keys takes one variable.
QString reportJsonKeys(const QSet<QString>& keys) {
    QJsonArray array;
    for (const QString& k : keys) array.append(k);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Expects a query with one placeholder for the JSON array and the columns id and label. A key
// without a row is missing from the result, so the caller has to choose its own fallback. No keys
// means no query.
QMap<QString, QString> reportLabels(Connection& c, const QString& sql, const QSet<QString>& keys) {
    QMap<QString, QString> out;
    if (keys.isEmpty()) return out;
    for (const ResultRow& r : c.customSelect(sql, {SqlValue(reportJsonKeys(keys))})) {
        out.insert(r.readText(QStringLiteral("id")), r.readText(QStringLiteral("label")));
    }
    return out;
}

// The set count is a double because it is credited in fractions: 3 sets in a secondary role give
// 1.5.
struct ReportEntryWork {
    double volume = 0;
    double sets = 0;
};

// One row of kReportEntryTops.
struct ReportEntryTop {
    QString exercise;
    std::optional<QString> name;  // none when the exercise row is missing
    qint64 started = 0;
    // Counts sets without a load too, so it can be above zero while there is no top load.
    qint64 sets = 0;
    std::optional<double> topLoad;  // none when no set carried a load
    // The most reps of any loaded set, not necessarily the one with the top load: sets of 100 kg x
    // 3 and 80 kg x 10 give 100 and 10.
    qint64 topReps = 0;
};

// An entry without a completed working set yields no row, because the sets are joined with an
// inner join. The braces below fill the struct by position, so its fields and these reads have to
// keep the same order.
QList<ReportEntryTop> reportEntryTops(Connection& c, const QString& profileUuid, qint64 lower, qint64 upper) {
    QList<ReportEntryTop> out;
    const QList<ResultRow> rows =
        c.customSelect(kReportEntryTops, {SqlValue(profileUuid), SqlValue(lower), SqlValue(upper)});
    out.reserve(rows.size());
    for (const ResultRow& r : rows) {
        out.append({r.readText(QStringLiteral("exercise")), r.readOptionalText(QStringLiteral("name")),
                    r.readInt(QStringLiteral("started")), r.readInt(QStringLiteral("sets")),
                    r.readOptionalReal(QStringLiteral("top_load")),
                    r.readOptionalInt(QStringLiteral("top_reps")).value_or(0)});
    }
    return out;
}

// The working sets of the entries started inside the bounds, credited to every muscle their exercise names as a
// prime mover, with the whole days from the last such session to `today`.
MuscleActivity reportActivityOf(Connection& c, const QList<ReportEntryTop>& entries, qint64 lower, qint64 upper,
                                QDate today) {
    // The entries may cover more than the bounds, as they do when the stalled lifts share them, so
    // the bounds are applied here and again in the loop that credits the sets.
    QSet<QString> exercises;
    for (const ReportEntryTop& e : entries) {
        if (e.started >= lower && e.started <= upper) exercises.insert(e.exercise);
    }
    MuscleActivity out;
    // No entry in the bounds means an empty result, without asking for muscles.
    if (exercises.isEmpty()) return out;
    QHash<QString, QStringList> primeMovers;
    for (const ResultRow& r : c.customSelect(kReportPrimeMovers, {SqlValue(reportJsonKeys(exercises))})) {
        primeMovers[r.readText(QStringLiteral("exercise_uuid"))].append(r.readText(QStringLiteral("muscle_key")));
    }
    QHash<QString, qint64> last;
    for (const ReportEntryTop& e : entries) {
        if (e.started < lower || e.started > upper) continue;
        for (const QString& muscle : primeMovers.value(e.exercise)) {
            // Each prime mover gets the full count: 4 sets of an exercise with two prime movers
            // add 4 to both. The muscles' counts can therefore add up to more than the sets done.
            out.sets[muscle] += static_cast<int>(e.sets);
            const auto latest = last.find(muscle);
            // Keeps the newest start for each muscle. Comparing instead of overwriting makes the
            // result independent of the order of the entries.
            if (latest == last.end()) {
                last.insert(muscle, e.started);
            } else {
                *latest = std::max(*latest, e.started);
            }
        }
    }
    for (auto it = last.cbegin(); it != last.cend(); ++it) {
        // The start is cut to its local date first, so a session at 22:00 seen at 07:00 the next
        // morning is one day ago, though only nine hours have passed.
        out.daysSince.insert(it.key(), static_cast<int>(daysBetween(reportLocalDate(it.value()), today)));
    }
    return out;
}

// Exercise name -> how many of its newest loaded entries in a row (of its six newest) beat neither the top load
// nor, at an equal load, the top reps of the entry before; only counts of 2 and more.
QMap<QString, int> reportStalledOf(const QList<ReportEntryTop>& entries) {
    // Holds pointers into the caller's list, which must stay unchanged until this function
    // returns. Grouping is by name, so exercises that share a name share one history.
    QMap<QString, QList<const ReportEntryTop*>> byName;
    for (const ReportEntryTop& e : entries) {
        // Entries without a name or a top load are dropped here, which is what allows both
        // optionals to be dereferenced without a check further down.
        if (e.name && e.topLoad) byName[*e.name].append(&e);
    }
    QMap<QString, int> out;
    for (auto it = byName.begin(); it != byName.end(); ++it) {
        QList<const ReportEntryTop*>& tops = *it;
        // A count of 2 takes two comparisons, and so three entries.
        if (tops.size() < 3) continue;
        // Newest first. The stable sort leaves entries with the same start in the order they were
        // read, so the result does not vary between runs.
        std::stable_sort(tops.begin(), tops.end(),
                         [](const ReportEntryTop* a, const ReportEntryTop* b) { return a->started > b->started; });
        // Six entries allow five comparisons, so the highest count reported is 5.
        const qsizetype count = std::min<qsizetype>(tops.size(), 6);
        qsizetype i = 0;
        // Newest first, tops of 80 x 8, 80 x 8, 82.5 x 5 and 80 x 6 give 2: the first equals the
        // second, the second is lighter than the third, and the third beats the fourth, which ends
        // the run.
        while (i < count - 1) {
            const ReportEntryTop& now = *tops[i];
            const ReportEntryTop& before = *tops[i + 1];
            // Reps decide only between equal loads, so more reps at a lighter load do not count as
            // progress.
            if (*now.topLoad > *before.topLoad || (*now.topLoad == *before.topLoad && now.topReps > before.topReps)) {
                break;
            }
            ++i;
        }
        if (i >= 2) out.insert(it.key(), static_cast<int>(i));
    }
    return out;
}

// Every session of the profile, whenever it started.
constexpr qint64 kReportFirstMs = std::numeric_limits<qint64>::min();
// Used with the lowest value above as inclusive bounds, so that no start time is shut out.
constexpr qint64 kReportLastMs = std::numeric_limits<qint64>::max();

}  // namespace

// A range without a start begins at 0, the epoch, rather than at the lowest possible value. Both
// ends are meant to be included, as the BETWEEN conditions do.
std::pair<qint64, qint64> ReportRepository::boundsOf(const DateRange& range) {
    return {range.fromMs().value_or(0), range.toMs()};
}

// Adds up the diary from two sources. Quick entries and foods are summed by the database per day,
// while recipe items are worked out here from each recipe's figures per 100 g and added to the day
// they belong to.
NutritionSummary ReportRepository::nutritionOn(Connection& c, const TvlDatabase& db, const QString& profileUuid,
                                               const DateRange& range) {
    const QList<SqlValue> span = reportSpanValues(profileUuid, range);

    // Each distinct recipe is read once, and only when a recipe was logged at all.
    QHash<qint64, NutrientMap> recipeByDay;
    const QList<ResultRow> recipeRows = c.customSelect(kReportRecipeItems, span);
    QHash<QString, NutrientMap> per100g;
    for (const ResultRow& r : recipeRows) {
        const QString recipe = r.readText(QStringLiteral("recipe_uuid"));
        // Looks the recipe up in the cache first. A recipe that cannot be found is stored as an
        // empty map, so it is not searched for again with its next item.
        auto it = per100g.find(recipe);
        if (it == per100g.end()) {
            const std::optional<RecipeDetail> detail = RecipeRepository::detailOn(c, db, recipe);
            it = per100g.insert(recipe, detail ? detail->per100g() : NutrientMap{});
        }
        if (it->isEmpty()) continue;
        // The figures are per 100 g, so 250 g of a recipe add 2.5 times its nutrients. Items of
        // the same day add up under the stored date value.
        addNutrients(recipeByDay[r.readInt(QStringLiteral("for_date"))],
                     scaledNutrients(*it, r.readReal(QStringLiteral("grams")) / 100.0));
    }

    NutritionSummary out;
    // The query holds the span placeholders twice, first in the foods and then in the days, hence
    // six values.
    for (const ResultRow& r : c.customSelect(kReportNutritionDays, span + span)) {
        const qint64 key = r.readInt(QStringLiteral("for_date"));
        // Matched on the stored date value, the same one the recipe items were added under. A day
        // with nothing but recipe items still has a row, since the query groups all live items and
        // counts those as 0, so walking these rows misses no recipe.
        const NutrientMap recipes = recipeByDay.value(key);
        const double kcal = r.readReal(QStringLiteral("kcal")) + recipes.value(nutrient::energyKcal, 0.0);
        out.totalKcal += kcal;
        out.totalProteinGrams += r.readReal(QStringLiteral("protein")) + recipes.value(nutrient::protein, 0.0);
        out.totalCarbGrams += r.readReal(QStringLiteral("carb")) + recipes.value(nutrient::carbohydrate, 0.0);
        out.totalFatGrams += r.readReal(QStringLiteral("fat")) + recipes.value(nutrient::fat, 0.0);
        out.kcalByDay.insert(reportLocalDate(key), kcal);
        ++out.loggedDays;
    }

    // Takes the profile and the upper bound; the start of the span plays no part in choosing the
    // goal.
    const QList<ResultRow> goal = c.customSelect(kReportTargetGoal, {span[0], span[2]});
    if (!goal.isEmpty()) {
        out.targetKcal = goal.front().readOptionalReal(QStringLiteral("energy_kcal"));
        out.targetProteinGrams = goal.front().readOptionalReal(QStringLiteral("protein_grams"));
    }
    // When the range has no day count, the number of logged days takes its place.
    out.daysInRange = static_cast<int>(range.days().value_or(out.loggedDays));
    return out;
}

QFuture<NutritionSummary> ReportRepository::nutrition(QString profileUuid, DateRange range) const {
    // The job needs the database object as well as the connection, because reading a recipe's
    // details takes both.
    const TvlDatabase* db = db_.get();
    return db_->run([db, profileUuid = std::move(profileUuid), range = std::move(range)](Connection& c) {
        return nutritionOn(c, *db, profileUuid, range);
    });
}

// Goes from sessions to sets to muscles and stops as soon as a stage leaves nothing for the next,
// so a span without sessions costs two queries instead of four.
TrainingSummary ReportRepository::trainingOn(Connection& c, const QString& profileUuid, const DateRange& range) {
    const QList<SqlValue> span = reportSpanValues(profileUuid, range);
    TrainingSummary out;
    for (const ResultRow& r : c.customSelect(kReportSessions, span)) {
        const qint64 started = r.readInt(QStringLiteral("started_at"));
        ++out.sessionsStarted;
        ++out.sessionsByDay[reportLocalDate(started)];
        const std::optional<qint64> ended = r.readOptionalInt(QStringLiteral("ended_at"));
        // A session without an end counts as started and marks its day, but adds neither to the
        // completed sessions nor to the time.
        if (!ended) continue;
        ++out.sessionsCompleted;
        const std::optional<qint64> adjusted = r.readOptionalInt(QStringLiteral("duration_seconds_adjusted"));
        // An adjusted duration takes precedence over the clock. Otherwise the milliseconds are
        // divided as integers, which drops the fraction: 3,599,900 ms give 3,599 s.
        out.timeTraining += std::chrono::seconds(adjusted ? *adjusted : (*ended - started) / 1000);
    }
    // Read before the early return, because a record in the span counts even when no session
    // started in it.
    out.personalRecords = static_cast<int>(c.selectValue(kReportRecords, span).integer());
    if (out.sessionsStarted == 0) return out;

    for (const ResultRow& r : c.customSelect(kReportWorkingSets, span)) {
        out.workingSets += static_cast<int>(r.readInt(QStringLiteral("sets")));
        out.repetitions += static_cast<int>(r.readInt(QStringLiteral("reps")));
        // The volume is NULL when no set of the exercise had both load and reps. Such an exercise
        // still adds its sets and reps, but gets no entry in the volume map.
        if (const std::optional<double> volume = r.readOptionalReal(QStringLiteral("volume"))) {
            out.volumeKg += *volume;
            out.volumeByExercise[r.readText(QStringLiteral("exercise"))] += *volume;
        }
    }
    if (out.volumeByExercise.isEmpty()) return out;

    const QStringList exercises = out.volumeByExercise.keys();
    const QSet<QString> keys(exercises.begin(), exercises.end());
    for (const ResultRow& r : c.customSelect(kReportTargetsOfExercises, {SqlValue(reportJsonKeys(keys))})) {
        // Each target takes its own share of the exercise's volume: 2,000 kg at a stored weight of
        // 0.5 add 1,000 to that muscle. The shares need not add up to the total volume.
        const double value = out.volumeByExercise.value(r.readText(QStringLiteral("exercise_uuid"))) *
                             r.readReal(QStringLiteral("weight"));
        // Keeps muscles without any volume out of the map instead of listing them with 0.
        if (value <= 0) continue;
        out.volumeByMuscle[r.readText(QStringLiteral("muscle_key"))] += value;
    }
    return out;
}

// Two sessions on one day leave one date. A session that was started but not ended marks its day
// as well.
QSet<QDate> ReportRepository::trainedDaysOn(Connection& c, const QString& profileUuid, const DateRange& range) {
    QSet<QDate> out;
    for (const ResultRow& r : c.customSelect(kReportSessions, reportSpanValues(profileUuid, range))) {
        out.insert(reportLocalDate(r.readInt(QStringLiteral("started_at"))));
    }
    return out;
}

QFuture<TrainingSummary> ReportRepository::training(QString profileUuid, DateRange range) const {
    return db_->run([profileUuid = std::move(profileUuid), range = std::move(range)](Connection& c) {
        return trainingOn(c, profileUuid, range);
    });
}

// The query does the weighting. An entry of 1,000 kg whose exercise has a primary and a secondary
// target in one region counts 1,000 there, and 500 in another region it reaches only as secondary.
// The result has one row per region, so a plain insert loses nothing.
QMap<QString, double> ReportRepository::volumeByRegionOn(Connection& c, const QString& profileUuid,
                                                         const DateRange& range) {
    QMap<QString, double> out;
    for (const ResultRow& r : c.customSelect(kReportRegionVolume, reportSpanValues(profileUuid, range))) {
        out.insert(r.readText(QStringLiteral("region")), r.readReal(QStringLiteral("volume")));
    }
    return out;
}

QFuture<QMap<QString, double>> ReportRepository::volumeByRegion(QString profileUuid, DateRange range) const {
    return db_->run([profileUuid = std::move(profileUuid), range = std::move(range)](Connection& c) {
        return volumeByRegionOn(c, profileUuid, range);
    });
}

// Applies the set rule and role weights of the region volume to a single session, but also keeps
// set counts, so a session without loads can still be divided.
RegionWork ReportRepository::readRegionWork(Connection& c, const QString& sessionUuid) {
    QHash<QString, ReportEntryWork> work;
    // Does not test whether the entry itself is marked as deleted. The second query does, and only
    // its rows are credited, so the sums of a deleted entry go unused.
    const QList<ResultRow> sums = c.customSelect(
        QStringLiteral("SELECT s.exercise_session_uuid AS entry, "
                       "SUM(COALESCE(s.load_kg, 0) * COALESCE(s.reps, 0)) AS volume, COUNT(*) AS sets "
                       "FROM set_logs s JOIN exercise_sessions e ON e.uuid = s.exercise_session_uuid "
                       "WHERE e.session_uuid = ? AND s.deleted_at IS NULL AND s.completed = 1 "
                       "AND s.set_kind <> 'warmUp' GROUP BY s.exercise_session_uuid"),
        {SqlValue(sessionUuid)});
    for (const ResultRow& r : sums) {
        work.insert(r.readText(QStringLiteral("entry")),
                    {r.readReal(QStringLiteral("volume")), static_cast<double>(r.readInt(QStringLiteral("sets")))});
    }

    // The strongest role of each exercise entry per region.
    const QList<ResultRow> reach = c.customSelect(
        QStringLiteral("SELECT e.uuid AS entry, m.region_key AS region, MAX(") + kReportRoleWeight +
            QStringLiteral(") AS weight "
                           "FROM exercise_sessions e "
                           "JOIN exercise_muscle_targets t ON t.exercise_uuid = e.exercise_uuid AND t.deleted_at IS NULL "
                           "JOIN muscles m ON m.key = t.muscle_key AND m.deleted_at IS NULL "
                           "WHERE e.session_uuid = ? AND e.deleted_at IS NULL "
                           "GROUP BY e.uuid, m.region_key ORDER BY e.sort_order, e.uuid, m.region_key"),
        {SqlValue(sessionUuid)});

    // Both lists are credited in step, so they hold the same regions in the same order whichever
    // is returned.
    QList<std::pair<QString, double>> volumes;
    QList<std::pair<QString, double>> counts;
    auto credit = [](QList<std::pair<QString, double>>& into, const QString& region, double amount) {
        for (auto& [key, value] : into) {
            if (key == region) {
                value += amount;
                return;
            }
        }
        into.append({region, amount});
    };
    double totalVolume = 0;
    for (const ResultRow& r : reach) {
        const auto it = work.constFind(r.readText(QStringLiteral("entry")));
        if (it == work.constEnd()) continue;
        const QString region = r.readText(QStringLiteral("region"));
        const double weight = r.readReal(QStringLiteral("weight"));
        credit(volumes, region, it->volume * weight);
        credit(counts, region, it->sets * weight);
        totalVolume += it->volume * weight;
    }
    // One loaded entry is enough to turn the whole session to volumes. Regions reached only by
    // entries without a load then stay in the list with an amount of 0.
    if (totalVolume > 0) return {volumes, true};
    return {counts, false};
}

QFuture<RegionWork> ReportRepository::regionWorkForSession(QString sessionUuid) const {
    return db_->run([sessionUuid = std::move(sessionUuid)](Connection& c) { return readRegionWork(c, sessionUuid); });
}

// Reads just the entries inside the bounds, so the check of the bounds while folding lets all of
// them through.
MuscleActivity ReportRepository::muscleActivityOn(Connection& c, const QString& profileUuid, const DateRange& range,
                                                  QDate today) {
    const auto [lower, upper] = boundsOf(range);
    return reportActivityOf(c, reportEntryTops(c, profileUuid, lower, upper), lower, upper, today);
}

// Reads the whole history once, because a run of stalled entries can reach back before the range.
// The activity is then cut to the range in memory, which spares a second pass over the sets.
std::pair<MuscleActivity, QMap<QString, int>> ReportRepository::activityAndStalledLiftsOn(Connection& c,
                                                                                         const QString& profileUuid,
                                                                                         const DateRange& range,
                                                                                         QDate today) {
    const QList<ReportEntryTop> entries = reportEntryTops(c, profileUuid, kReportFirstMs, kReportLastMs);
    const auto [lower, upper] = boundsOf(range);
    return {reportActivityOf(c, entries, lower, upper, today), reportStalledOf(entries)};
}

QFuture<MuscleActivity> ReportRepository::muscleActivity(QString profileUuid, DateRange range) const {
    const TvlDatabase* db = db_.get();
    return db_->run([db, profileUuid = std::move(profileUuid), range = std::move(range)](Connection& c) {
        // The day is taken from the database's clock inside the job, so the days since a session
        // refer to when the job runs.
        return muscleActivityOn(c, profileUuid, range, db->clock().today());
    });
}

QMap<QString, QString> ReportRepository::exerciseNamesOn(Connection& c, const QSet<QString>& exerciseUuids) {
    return reportLabels(c, kReportExerciseNames, exerciseUuids);
}

QMap<QString, QString> ReportRepository::muscleNamesOn(Connection& c, const QSet<QString>& muscleKeys) {
    return reportLabels(c, kReportMuscleNames, muscleKeys);
}

QFuture<QMap<QString, QString>> ReportRepository::exerciseNames(QSet<QString> exerciseUuids) const {
    // Answers at once with an empty map instead of starting a job that would have nothing to read.
    if (exerciseUuids.isEmpty()) return QtFuture::makeReadyFuture(QMap<QString, QString>{});
    return db_->run([keys = std::move(exerciseUuids)](Connection& c) { return exerciseNamesOn(c, keys); });
}

QFuture<QMap<QString, QString>> ReportRepository::muscleNames(QSet<QString> muscleKeys) const {
    if (muscleKeys.isEmpty()) return QtFuture::makeReadyFuture(QMap<QString, QString>{});
    return db_->run([keys = std::move(muscleKeys)](Connection& c) { return muscleNamesOn(c, keys); });
}

// Reads both kinds of names in one job, so the caller waits for one future. An empty set on either
// side skips its query and gives an empty map.
QFuture<std::pair<QMap<QString, QString>, QMap<QString, QString>>> ReportRepository::labels(
    QSet<QString> exerciseUuids, QSet<QString> muscleKeys) const {
    return db_->run([exercises = std::move(exerciseUuids), muscles = std::move(muscleKeys)](Connection& c) {
        return std::make_pair(exerciseNamesOn(c, exercises), muscleNamesOn(c, muscles));
    });
}

// Takes no range: whether a lift has stalled depends on its newest entries, however long ago they
// were.
QMap<QString, int> ReportRepository::stalledLiftsOn(Connection& c, const QString& profileUuid) {
    return reportStalledOf(reportEntryTops(c, profileUuid, kReportFirstMs, kReportLastMs));
}

QFuture<QMap<QString, int>> ReportRepository::stalledLifts(QString profileUuid) const {
    return db_->run([profileUuid = std::move(profileUuid)](Connection& c) { return stalledLiftsOn(c, profileUuid); });
}

}  // namespace tvl
