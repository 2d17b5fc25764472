// The report figures over a synthetic five-year history of one profile: 800 sessions with 40,000 sets, 1,800
// diary days with 9,000 items (foods, quick entries and recipes), weigh-ins and macro targets. Each report query is
// timed beside the bare aggregate statement that reads the same rows, then the whole report's figures in one job,
// then the report document.
//
// Before any timing the report's figures are checked against the bare statements' sums; a difference fails the run.
//
// Aims: each query at most 2x its bare statement; the whole report's figures under 200 ms; the PDF under 300 ms.

#include "bench_support.h"
#include "data/database/tvl_database.h"
#include "data/repositories/reports/report_repository.h"
#include "features/reports/report_pdf.h"
#include "platform/sql/connection.h"
#include "support/insert_row.h"

#include <QGuiApplication>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace tvl {
namespace {

// Fills one database with a made-up training and diary history, then times ReportRepository's
// queries beside plain SQL over the same rows. The history follows fixed formulas, so counts and
// sums can be worked out by hand; only the row ids are random. main() first runs
// reportFiguresMatch(), which builds the database and compares both sides, and goes on to the
// timings only if they agree. Each timed query is one job passed through runJob to the database's
// worker. wholeReport() collects the figures that the document benchmark then renders.
const QString kProfile = QStringLiteral("0b7c3c8e-2f46-4d6e-9a51-6a3c1e2d4f01");
const QDate kLastDay(2026, 12, 19);
// Both ends of the span count, so it runs from 20 December 2021 to 19 December 2026: five years of
// 365 days and one leap day.
constexpr int kDays = 1826;
constexpr int kSessions = 800;
// Split evenly over the five exercises of a session, so it has to stay a multiple of five. Ten
// sets each, the first a warm-up, leave 45 working sets a session and 36,000 in all.
constexpr int kSetsPerSession = 50;
// Fewer than kDays on purpose of the checks: the last 26 days of the span have no diary, and
// reportFiguresMatch() expects exactly that many days without intake.
constexpr int kDiaryDays = 1800;
constexpr int kItemsPerDay = 5;

QString benchUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
// Goes through local time rather than adding multiples of 24 hours, so a date stays at its local
// midnight when the clocks change. The check of days since a muscle was worked turns timestamps
// back into dates in local time too.
qint64 dayMs(QDate d, int hour = 0) { return QDateTime(d, QTime(hour, 0), Qt::LocalTime).toMSecsSinceEpoch(); }

const DateRange& everything() {
    // One day less than kDays is subtracted because the last day is itself part of the range.
    static const DateRange range(kLastDay.addDays(-(kDays - 1)), kLastDay);
    return range;
}

std::shared_ptr<TvlDatabase> database() {
    // Built on the first call, which main() makes through reportFiguresMatch(), and shared from
    // then on by the check and all the benchmarks.
    static const std::shared_ptr<TvlDatabase> db = [] {
        TvlDatabase::Options options;
        options.directory = bench::scratch().path();
        auto opened = std::make_shared<TvlDatabase>(std::move(options));
        opened->run([](Connection& c) {
                  // A single transaction for the whole history; with a commit for each of the tens
                  // of thousands of rows the set-up would take far longer.
                  c.transaction([&] {
                      using test::insertRow;
                      const QDate first = everything().from().value();
                      // The fixed id matters here, as every query below selects by kProfile.
                      insertRow(c, QStringLiteral("user_profiles"), QStringLiteral("Sam"),
                                {{QStringLiteral("uuid"), kProfile}, {QStringLiteral("sex"), QStringLiteral("male")},
                                 {QStringLiteral("birth_date"), dayMs(QDate(1986, 5, 1))},
                                 {QStringLiteral("height_cm"), 180.0}, {QStringLiteral("is_primary"), 1}});
                      const QString weight = benchUuid();
                      insertRow(c, QStringLiteral("measurement_definitions"), QStringLiteral("Weight"),
                                {{QStringLiteral("uuid"), weight}, {QStringLiteral("profile_uuid"), kProfile},
                                 {QStringLiteral("builtin_key"), QStringLiteral("weight")}});
                      // A reading every third day at seven in the morning makes 609 weigh-ins.
                      // Values stay between 80.0 and 83.9: day 81 gives 80.0 + 1 / 10.0 = 80.1.
                      for (int d = 0; d < kDays; d += 3) {
                          insertRow(c, QStringLiteral("measurement_records"), QStringLiteral("w"),
                                    {{QStringLiteral("profile_uuid"), kProfile}, {QStringLiteral("definition_uuid"), weight},
                                     {QStringLiteral("recorded_at"), dayMs(first.addDays(d), 7)},
                                     {QStringLiteral("value"), 80.0 + (d % 40) / 10.0}});
                      }
                      // Muscles in the ten regions and 40 exercises with three targets each.
                      const QStringList regions{QStringLiteral("chest"), QStringLiteral("back"), QStringLiteral("arms"),
                                                QStringLiteral("thighs"), QStringLiteral("core")};
                      // Twenty muscles over five regions, four to each: m0, m5, m10 and m15 are
                      // all chest.
                      for (int m = 0; m < 20; ++m) {
                          insertRow(c, QStringLiteral("muscles"), QStringLiteral("Muscle %1").arg(m),
                                    {{QStringLiteral("key"), QStringLiteral("m%1").arg(m)},
                                     {QStringLiteral("region_key"), regions[m % regions.size()]}});
                      }
                      QStringList exercises;
                      const QStringList roles{QStringLiteral("primary"), QStringLiteral("secondary"), QStringLiteral("stabiliser")};
                      for (int e = 0; e < 40; ++e) {
                          exercises << benchUuid();
                          insertRow(c, QStringLiteral("exercises"), QStringLiteral("Exercise %1").arg(e),
                                    {{QStringLiteral("uuid"), exercises.last()}, {QStringLiteral("name"), QStringLiteral("Exercise %1").arg(e)}});
                          // The step of seven puts an exercise's three muscles in three different
                          // regions. Exercise 0 gets m0 (chest) as primary, m7 (arms) as secondary
                          // and m14 (core) as stabiliser. Across the 40 exercises each muscle is
                          // the primary one twice, for exercises e and e + 20.
                          for (int t = 0; t < 3; ++t) {
                              insertRow(c, QStringLiteral("exercise_muscle_targets"), QStringLiteral("t"),
                                        {{QStringLiteral("exercise_uuid"), exercises.last()},
                                         {QStringLiteral("muscle_key"), QStringLiteral("m%1").arg((e + t * 7) % 20)},
                                         {QStringLiteral("role"), roles[t]}, {QStringLiteral("weight"), 1.0}});
                          }
                      }
                      for (int s = 0; s < kSessions; ++s) {
                          const QString session = benchUuid();
                          // Multiplying before dividing spreads the sessions over the whole span:
                          // sessions 0 to 4 fall on days 0, 2, 4, 6 and 9, and the last on day
                          // 1823. Dividing first would round the step down to 2 and end on day
                          // 1598.
                          const qint64 start = dayMs(first.addDays(s * kDays / kSessions), 18);
                          insertRow(c, QStringLiteral("workout_sessions"), QStringLiteral("Session"),
                                    {{QStringLiteral("uuid"), session}, {QStringLiteral("profile_uuid"), kProfile},
                                     {QStringLiteral("started_at"), start}, {QStringLiteral("ended_at"), start + 3600000},
                                     {QStringLiteral("completed"), 1}, {QStringLiteral("estimated_energy_kcal"), 320.0}});
                          for (int e = 0; e < 5; ++e) {
                              const QString entry = benchUuid();
                              insertRow(c, QStringLiteral("exercise_sessions"), QStringLiteral("e"),
                                        {{QStringLiteral("uuid"), entry}, {QStringLiteral("session_uuid"), session},
                                         {QStringLiteral("exercise_uuid"), exercises[(s * 5 + e) % exercises.size()]},
                                         {QStringLiteral("sort_order"), e}});
                              // The warm-up carries the same load and repetitions as the working
                              // sets, so only set_kind tells them apart. A query that lost that
                              // filter would count ten sets for every nine and fail the check.
                              for (int n = 0; n < kSetsPerSession / 5; ++n) {
                                  insertRow(c, QStringLiteral("set_logs"), QStringLiteral("s"),
                                            {{QStringLiteral("exercise_session_uuid"), entry}, {QStringLiteral("set_number"), n},
                                             {QStringLiteral("set_kind"), n == 0 ? QStringLiteral("warmUp") : QStringLiteral("working")},
                                             {QStringLiteral("load_kg"), 60.0 + (s % 10) * 2.5}, {QStringLiteral("reps"), 8},
                                             {QStringLiteral("completed"), 1}});
                              }
                          }
                      }
                      QStringList foods;
                      for (int f = 0; f < 200; ++f) {
                          foods << benchUuid();
                          insertRow(c, QStringLiteral("foods"), QStringLiteral("Food %1").arg(f), {{QStringLiteral("uuid"), foods.last()}});
                          // All five nutrients of a food share one amount, 50 plus its number,
                          // which the bare statement reads as per 100 g. Fibre is the one key that
                          // kBareNutrition filters out.
                          for (const char* key : {"energy_kcal", "protein", "carbohydrate", "fat", "fibre"}) {
                              insertRow(c, QStringLiteral("food_nutrients"), QStringLiteral("n"),
                                        {{QStringLiteral("food_uuid"), foods.last()},
                                         {QStringLiteral("nutrient_key"), QString::fromLatin1(key)}, {QStringLiteral("amount"), 50.0 + f}});
                          }
                      }
                      QStringList recipes;
                      for (int r = 0; r < 20; ++r) {
                          recipes << benchUuid();
                          insertRow(c, QStringLiteral("recipes"), QStringLiteral("Recipe %1").arg(r),
                                    {{QStringLiteral("uuid"), recipes.last()}, {QStringLiteral("servings"), 2.0},
                                     {QStringLiteral("finished_weight_grams"), 600.0}});
                          // Four ingredients of 150 g add up to the finished 600 g. Recipe 0 uses
                          // foods 0 to 3 with 50 to 53 kcal per 100 g, which is 309 kcal in all,
                          // or 51.5 per 100 g of the dish.
                          for (int i = 0; i < 4; ++i) {
                              insertRow(c, QStringLiteral("recipe_ingredients"), QStringLiteral("i"),
                                        {{QStringLiteral("recipe_uuid"), recipes.last()}, {QStringLiteral("food_uuid"), foods[(r * 4 + i) % 200]},
                                         {QStringLiteral("quantity"), 1.0}, {QStringLiteral("grams_resolved"), 150.0},
                                         {QStringLiteral("sort_order"), i}});
                          }
                      }
                      for (int d = 0; d < kDiaryDays; ++d) {
                          const QString log = benchUuid();
                          insertRow(c, QStringLiteral("food_logs"), QStringLiteral("l"),
                                    {{QStringLiteral("uuid"), log}, {QStringLiteral("profile_uuid"), kProfile},
                                     {QStringLiteral("for_date"), dayMs(first.addDays(d))}});
                          for (int i = 0; i < kItemsPerDay; ++i) {
                              // An item has exactly one source of energy: a food, a recipe or a
                              // quick entry. kBareNutrition relies on this. Joining the nutrients
                              // turns a food item into four rows, but a recipe or quick entry has
                              // no food and stays one row, so its energy is added once.
                              QVariantMap item{{QStringLiteral("food_log_uuid"), log}, {QStringLiteral("slot"), QStringLiteral("lunch")},
                                               {QStringLiteral("sort_order"), i}, {QStringLiteral("grams_resolved"), 150.0}};
                              // The fifth item alternates, a recipe on even days and a quick entry
                              // on odd ones. Day 0 has foods 0 to 3 at 150 g (309 kcal) and 150 g
                              // of recipe 0 (77.25), together 386.25. Day 1 has foods 4 to 7 (333
                              // kcal) and the 250 kcal snack, together 583.
                              if (i == 4 && d % 2 == 0) {
                                  item.insert(QStringLiteral("recipe_uuid"), recipes[d % recipes.size()]);
                              } else if (i == 4) {
                                  item.insert(QStringLiteral("ad_hoc_label"), QStringLiteral("Snack"));
                                  item.insert(QStringLiteral("ad_hoc_kcal"), 250.0);
                              } else {
                                  item.insert(QStringLiteral("food_uuid"), foods[(d * 4 + i) % foods.size()]);
                              }
                              insertRow(c, QStringLiteral("food_log_items"), QStringLiteral("i"), item);
                          }
                      }
                      // In force from the first day, so the target covers the whole span.
                      insertRow(c, QStringLiteral("macro_goals"), QStringLiteral("g"),
                                {{QStringLiteral("profile_uuid"), kProfile}, {QStringLiteral("effective_from"), dayMs(first)},
                                 {QStringLiteral("energy_kcal"), 2400.0}, {QStringLiteral("protein_grams"), 150.0}});
                  });
              })
            .waitForFinished();
        // The worker has finished the fill by now, so neither the check nor a benchmark can see
        // part of the history.
        return opened;
    }();
    return db;
}

// Runs the job on the worker once per iteration. The job is captured by reference, which holds
// because f.result() blocks until the worker is done with it. database() is called ahead of the
// loop so that a first call would not be timed.
template <class F>
void runJob(benchmark::State& state, F job) {
    const std::shared_ptr<TvlDatabase> db = database();
    const TvlDatabase* raw = db.get();
    for (auto _ : state) {
        auto f = db->run([&, raw](Connection& c) { return job(c, *raw); });
        benchmark::DoNotOptimize(f.result());
    }
}

QList<SqlValue> spanArgs() {
    // The bounds come from the repository itself, so the bare statements cover the same stretch of
    // time as the report queries. BETWEEN includes both of them.
    const auto [lower, upper] = ReportRepository::boundsOf(everything());
    return {SqlValue(kProfile), SqlValue(lower), SqlValue(upper)};
}

// The bare statements: each reads the rows its report query reads and sums them in the plainest way, one row a
// set or a nutrient, so the report's figures can be checked against them as well as timed beside them.

// Per day: the energy of the foods (per 100 g), the quick entries and the recipes (their ingredients' energy per
// 100 g of the finished weight).
const QString kBareNutrition = QStringLiteral(
    "SELECT l.for_date, SUM(CASE WHEN fn.nutrient_key = 'energy_kcal' THEN fn.amount * i.grams_resolved / 100.0 END),"
    " SUM(i.ad_hoc_kcal), SUM(rk.per100 * i.grams_resolved / 100.0) FROM food_logs l "
    "JOIN food_log_items i ON i.food_log_uuid = l.uuid AND i.deleted_at IS NULL "
    "LEFT JOIN food_nutrients fn ON fn.food_uuid = i.food_uuid "
    "AND fn.nutrient_key IN ('energy_kcal', 'protein', 'carbohydrate', 'fat') "
    "LEFT JOIN (SELECT ri.recipe_uuid AS recipe, SUM(rn.amount * ri.grams_resolved / 100.0) * 100.0 "
    "/ MAX(r.finished_weight_grams) AS per100 FROM recipe_ingredients ri JOIN recipes r ON r.uuid = ri.recipe_uuid "
    "JOIN food_nutrients rn ON rn.food_uuid = ri.food_uuid AND rn.nutrient_key = 'energy_kcal' "
    "GROUP BY ri.recipe_uuid) rk ON rk.recipe = i.recipe_uuid "
    "WHERE l.profile_uuid = ? AND l.deleted_at IS NULL AND l.for_date BETWEEN ? AND ? "
    "GROUP BY l.for_date");
// The span's working sets summed per exercise.
const QString kBareTraining = QStringLiteral(
    "SELECT e.exercise_uuid, COUNT(*), SUM(s.reps), SUM(s.load_kg * s.reps) FROM exercise_sessions e "
    "JOIN workout_sessions w ON w.uuid = e.session_uuid "
    "JOIN set_logs s ON s.exercise_session_uuid = e.uuid AND s.deleted_at IS NULL "
    "AND s.completed = 1 AND s.set_kind = 'working' "
    "WHERE w.profile_uuid = ? AND w.deleted_at IS NULL AND w.started_at BETWEEN ? AND ? "
    "AND e.deleted_at IS NULL GROUP BY e.exercise_uuid");
// The span's counted sets, each credited to every region of its exercise at the strongest role there.
const QString kBareRegions = QStringLiteral(
    "SELECT rw.region, SUM(s.load_kg * s.reps * rw.weight) FROM exercise_sessions e "
    "JOIN workout_sessions w ON w.uuid = e.session_uuid "
    "JOIN set_logs s ON s.exercise_session_uuid = e.uuid AND s.deleted_at IS NULL "
    "AND s.completed = 1 AND s.set_kind <> 'warmUp' AND s.load_kg IS NOT NULL AND s.reps IS NOT NULL "
    "JOIN (SELECT t.exercise_uuid AS exercise, m.region_key AS region, "
    "MAX(CASE t.role WHEN 'primary' THEN 1.0 WHEN 'secondary' THEN 0.5 ELSE 0.25 END) AS weight "
    "FROM exercise_muscle_targets t JOIN muscles m ON m.key = t.muscle_key AND m.deleted_at IS NULL "
    "WHERE t.deleted_at IS NULL GROUP BY t.exercise_uuid, m.region_key) rw ON rw.exercise = e.exercise_uuid "
    "WHERE w.profile_uuid = ? AND w.deleted_at IS NULL AND w.started_at BETWEEN ? AND ? "
    "AND e.deleted_at IS NULL GROUP BY rw.region");
// The span's working sets of every prime mover, counted per muscle with the last start.
const QString kBareActivity = QStringLiteral(
    "SELECT t.muscle_key, COUNT(*), MAX(w.started_at) FROM exercise_sessions e "
    "JOIN workout_sessions w ON w.uuid = e.session_uuid "
    "JOIN set_logs s ON s.exercise_session_uuid = e.uuid AND s.deleted_at IS NULL "
    "AND s.completed = 1 AND s.set_kind = 'working' "
    "JOIN exercise_muscle_targets t ON t.exercise_uuid = e.exercise_uuid AND t.deleted_at IS NULL "
    "AND t.role = 'primary' "
    "WHERE w.profile_uuid = ? AND w.deleted_at IS NULL AND w.started_at BETWEEN ? AND ? "
    "AND e.deleted_at IS NULL GROUP BY t.muscle_key");
// Every entry's top working load and reps.
const QString kBareEntryTops = QStringLiteral(
    "SELECT e.uuid, MAX(s.load_kg), MAX(s.reps) FROM exercise_sessions e "
    "JOIN workout_sessions w ON w.uuid = e.session_uuid AND w.profile_uuid = ? AND w.deleted_at IS NULL "
    "JOIN set_logs s ON s.exercise_session_uuid = e.uuid AND s.deleted_at IS NULL AND s.completed = 1 "
    "AND s.set_kind = 'working' AND s.load_kg IS NOT NULL "
    "WHERE e.deleted_at IS NULL GROUP BY e.uuid");
// The weigh-ins and the sessions' energy of the span.
const QString kBareWeights = QStringLiteral(
    "SELECT recorded_at, value FROM measurement_records WHERE profile_uuid = ? "
    "AND deleted_at IS NULL AND recorded_at BETWEEN ? AND ?");
// One row a session with nothing summed, 800 in all; only BM_EnergyBalanceBare reads it.
const QString kBareSessionEnergy = QStringLiteral(
    "SELECT started_at, estimated_energy_kcal FROM workout_sessions WHERE "
    "profile_uuid = ? AND deleted_at IS NULL AND started_at BETWEEN ? AND ?");

// Fits statements whose three placeholders are, in order, the profile, the lower bound and the
// upper bound. kBareEntryTops has a single placeholder and must be run without this helper.
QList<ResultRow> bareRows(Connection& c, const QString& sql) { return c.customSelect(sql, spanArgs()); }

// Returning one figure of the summary is enough for the timing: the whole summary has been worked
// out by then, and only a number travels back from the worker.
void BM_Nutrition(benchmark::State& s) {
    runJob(s, [](Connection& c, const TvlDatabase& db) { return ReportRepository::nutritionOn(c, db, kProfile, everything()).loggedDays; });
}
// The grouping leaves one row per logged day, 1,800 here, and customSelect returns them all as a
// list, so fetching the rows is timed along with the SQL.
void BM_NutritionBare(benchmark::State& s) {
    runJob(s, [](Connection& c, const TvlDatabase&) { return bareRows(c, kBareNutrition).size(); });
}
void BM_Training(benchmark::State& s) {
    runJob(s, [](Connection& c, const TvlDatabase&) { return ReportRepository::trainingOn(c, kProfile, everything()).workingSets; });
}
// Comes down to 40 rows, one per exercise, from 36,000 working sets.
void BM_TrainingBare(benchmark::State& s) {
    runJob(s, [](Connection& c, const TvlDatabase&) { return bareRows(c, kBareTraining).size(); });
}
void BM_VolumeByRegion(benchmark::State& s) {
    runJob(s, [](Connection& c, const TvlDatabase&) { return ReportRepository::volumeByRegionOn(c, kProfile, everything()).size(); });
}
// Roles count 1, 0.5 and 0.25 in this statement; the weight column of the targets is not used. A
// set of 8 x 60 kg of exercise 0 is 480 kg, credited as 480 to chest, 240 to arms and 120 to core.
void BM_VolumeByRegionBare(benchmark::State& s) {
    runJob(s, [](Connection& c, const TvlDatabase&) { return bareRows(c, kBareRegions).size(); });
}
void BM_MuscleActivity(benchmark::State& s) {
    runJob(s, [](Connection& c, const TvlDatabase&) {
        // kLastDay stands in for today, so the days since each muscle was trained do not depend on
        // when the benchmark is run.
        return ReportRepository::muscleActivityOn(c, kProfile, everything(), kLastDay).sets.size();
    });
}
// One row for each of the 20 muscles, as each is primary in two exercises. Every muscle gets 2 x
// 100 x 9 = 1,800 sets.
void BM_MuscleActivityBare(benchmark::State& s) {
    runJob(s, [](Connection& c, const TvlDatabase&) { return bareRows(c, kBareActivity).size(); });
}
// Takes no date range, unlike the queries above.
void BM_StalledLifts(benchmark::State& s) {
    runJob(s, [](Connection& c, const TvlDatabase&) { return ReportRepository::stalledLiftsOn(c, kProfile).size(); });
}
void BM_StalledLiftsBare(benchmark::State& s) {
    // Binds the profile alone, since this statement looks at the whole history. It returns one row
    // per exercise entry, 4,000 in all.
    runJob(s, [](Connection& c, const TvlDatabase&) { return c.customSelect(kBareEntryTops, {SqlValue(kProfile)}).size(); });
}
void BM_EnergyBalance(benchmark::State& s) {
    runJob(s, [](Connection& c, const TvlDatabase& db) {
        // The balance needs the energy eaten per day, which comes out of the nutrition summary, so
        // this figure includes the whole nutrition query as well.
        const NutritionSummary nutrition = ReportRepository::nutritionOn(c, db, kProfile, everything());
        return ReportRepository::energyBalanceOn(c, kProfile, everything(), EnergyGranularity::weekly,
                                                 nutrition.kcalByDay, kLastDay)
            .points.size();
    });
}
void BM_EnergyBalanceBare(benchmark::State& s) {
    runJob(s, [](Connection& c, const TvlDatabase&) {
        // Three statements, because the report side reads the diary as well as the data for the
        // balance. Without the nutrition statement the two figures would not cover the same work.
        return bareRows(c, kBareNutrition).size() + bareRows(c, kBareWeights).size() +
               bareRows(c, kBareSessionEnergy).size();
    });
}

// The report's figures against the bare statements' sums over the same rows; a difference fails the run.
bool reportFiguresMatch() {
    const std::shared_ptr<TvlDatabase> db = database();
    const TvlDatabase* raw = db.get();
    return db
        ->run([raw](Connection& c) {
            QStringList wrong;
            const auto same = [&](const char* what, double program, double bare) {
                // Adding the same numbers in another order rounds differently, so a relative error
                // of one in a thousand million is let through: 0.001 on a sum of 1,000,000. Below
                // 1 the limit stays at 1e-9, which keeps it from shrinking to nothing at zero. For
                // the counts compared here the limit is far under 1, so they have to be equal.
                if (std::abs(program - bare) > 1e-9 * std::max(1.0, std::abs(bare))) {
                    // Seventeen significant digits are enough to tell any two doubles apart, so a
                    // tiny difference shows in the message.
                    wrong << QStringLiteral("%1: %2 against %3").arg(QLatin1String(what)).arg(program, 0, 'g', 17).arg(bare, 0, 'g', 17);
                }
            };

            const NutritionSummary nutrition = ReportRepository::nutritionOn(c, *raw, kProfile, everything());
            const QList<ResultRow> days = bareRows(c, kBareNutrition);
            same("logged days", nutrition.loggedDays, double(days.size()));
            double kcal = 0;
            for (const ResultRow& r : days) {
                // Columns 1 to 3 are foods, quick entries and recipes. SUM gives NULL when a day
                // has nothing of a kind, as with recipes on odd days, and that counts as zero.
                for (int i = 1; i <= 3; ++i) kcal += r.values()[i].isNull() ? 0.0 : r.values()[i].toReal();
            }
            same("energy", nutrition.totalKcal, kcal);

            const TrainingSummary training = ReportRepository::trainingOn(c, kProfile, everything());
            double sets = 0, reps = 0, volume = 0;
            for (const ResultRow& r : bareRows(c, kBareTraining)) {
                const QString exercise = r.values()[0].toText();
                sets += double(r.values()[1].toInteger());
                reps += double(r.values()[2].toInteger());
                volume += r.values()[3].toReal();
                // Compared per exercise as well as in total, since volume credited to the wrong
                // exercise would leave the total unchanged. An exercise missing from the report
                // reads as 0 and is caught here.
                same("an exercise's volume", training.volumeByExercise.value(exercise), r.values()[3].toReal());
            }
            same("working sets", training.workingSets, sets);
            same("repetitions", training.repetitions, reps);
            // By the fill's formulas there are 36,000 working sets of 8, so 288,000 repetitions,
            // and at a mean load of 71.25 kg a volume of 20,520,000 kg.
            same("volume", training.volumeKg, volume);

            const QMap<QString, double> regions = ReportRepository::volumeByRegionOn(c, kProfile, everything());
            const QList<ResultRow> bareRegions = bareRows(c, kBareRegions);
            // The loop below looks up only the regions the bare statement found, so an extra
            // region in the report would go unnoticed without comparing the sizes first.
            same("regions", double(regions.size()), double(bareRegions.size()));
            for (const ResultRow& r : bareRegions) {
                same("a region's volume", regions.value(r.values()[0].toText()), r.values()[1].toReal());
            }

            const MuscleActivity activity = ReportRepository::muscleActivityOn(c, kProfile, everything(), kLastDay);
            const QList<ResultRow> bareActivity = bareRows(c, kBareActivity);
            same("muscles worked", double(activity.sets.size()), double(bareActivity.size()));
            for (const ResultRow& r : bareActivity) {
                const QString muscle = r.values()[0].toText();
                same("a muscle's sets", activity.sets.value(muscle), double(r.values()[1].toInteger()));
                // Counts calendar days, not spans of 24 hours. The last session is on day 1823 and
                // the span ends on day 1825, so m15 to m19, the primary muscles of its exercises
                // 35 to 39, should come out at 2.
                same("days since a muscle", activity.daysSince.value(muscle),
                     double(QDateTime::fromMSecsSinceEpoch(r.values()[2].toInteger(), Qt::LocalTime).date().daysTo(kLastDay)));
            }

            const EnergyBalanceSeries energy = ReportRepository::energyBalanceOn(
                c, kProfile, everything(), EnergyGranularity::daily, nutrition.kcalByDay, kLastDay);
            // A daily series is expected to have a point for every day of the span, including
            // those without a diary entry.
            same("energy balance days", double(energy.points.size()), double(kDays));
            // Works out to 1,826 - 1,800 = 26.
            same("days without intake", energy.daysWithoutIntake, double(kDays - days.size()));

            // Differences are collected and printed together, so one run shows all that disagree.
            // They go to stderr, apart from anything written to standard output.
            for (const QString& w : wrong) std::fprintf(stderr, "Report figure differs: %s\n", qPrintable(w));
            return wrong.isEmpty();
        })
        .result();
}

// Every read the Reports page makes when it opens: the training and nutrition summaries with their labels, the
// body map, the observations' inputs and the energy balance at its first granularity, the last two with the
// nutrition summary the page has read.
ReportData wholeReport(Connection& c, const TvlDatabase& db) {
    ReportData d;
    d.profileName = QStringLiteral("Sam");
    d.range = everything();
    // A fixed time, so the document does not change from one run to the next.
    d.generatedAt = QDateTime(kLastDay, QTime(12, 0), Qt::LocalTime);
    d.training = ReportRepository::trainingOn(c, kProfile, everything());
    d.nutrition = ReportRepository::nutritionOn(c, db, kProfile, everything());
    // Only the names that the training summary mentions are looked up, so the summary has to be
    // read first. The key lists are kept in variables because begin() and end() must come from the
    // same list, and two calls of keys() would give two.
    const QStringList ex = d.training.volumeByExercise.keys();
    const QStringList mu = d.training.volumeByMuscle.keys();
    d.exerciseNames = ReportRepository::exerciseNamesOn(c, QSet<QString>(ex.begin(), ex.end()));
    d.muscleNames = ReportRepository::muscleNamesOn(c, QSet<QString>(mu.begin(), mu.end()));
    // The region volumes, observation inputs and energy balance have no place in the returned
    // data; they are worked out for their cost and then dropped.
    benchmark::DoNotOptimize(ReportRepository::volumeByRegionOn(c, kProfile, everything()));
    benchmark::DoNotOptimize(ReportRepository::observationInputsOn(c, db, kProfile, d.nutrition, MeasurementSeries(),
                                                                   everything(), UnitSystem::metric, kLastDay));
    // Reuses the daily energy already in d.nutrition, so the diary is not read again for the
    // balance. Daily is used here, while BM_EnergyBalance times the weekly form.
    benchmark::DoNotOptimize(ReportRepository::energyBalanceOn(c, kProfile, everything(), EnergyGranularity::daily,
                                                               d.nutrition.kcalByDay, kLastDay));
    return d;
}

void BM_WholeReportFigures(benchmark::State& s) {
    // All the reads run within one job, so the figure holds a single hand-over to the worker
    // rather than one per query.
    runJob(s, [](Connection& c, const TvlDatabase& db) { return wholeReport(c, db).nutrition.loggedDays; });
}

void BM_ReportPdf(benchmark::State& state) {
    const std::shared_ptr<TvlDatabase> db = database();
    const TvlDatabase* raw = db.get();
    // The figures are read once before the loop, so the benchmark times only building the document
    // and turning it into a PDF, which happens on the calling thread and not the worker.
    const ReportData data = db->run([raw](Connection& c) { return wholeReport(c, *raw); }).result();
    for (auto _ : state) benchmark::DoNotOptimize(buildReportDocument(data).toPdf());
}

// Each report query is registered right before its bare partner, so the two times to compare stand
// next to each other in the results.
BENCHMARK(BM_Nutrition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NutritionBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Training)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrainingBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VolumeByRegion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VolumeByRegionBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MuscleActivity)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MuscleActivityBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StalledLifts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StalledLiftsBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnergyBalance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnergyBalanceBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeReportFigures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportPdf)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tvl

int main(int argc, char** argv) {
    // Has to be set before the application object, which picks its platform plugin when it is
    // constructed. Offscreen lets the run work without a display, and a value already in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Exit code 1 lets a calling script see that the figures disagree, and no timings are printed
    // for figures that failed the check.
    if (!tvl::reportFiguresMatch()) return 1;
    return tvl::bench::runBenchmarks(argc, argv);
}
