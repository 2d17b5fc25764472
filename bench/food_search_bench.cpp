// Food search against the bare full-text statement it is built on, over the shipped library and over a synthetic
// library of 300,000 foods; and what an already assembled library adds to a start.
//
// The search (favourites, own foods, library foods with their four figures, merged and sorted) should stay within
// 1.3 times the bare statement that picks the same 50 library foods on the same file: the first 50 of all the
// full-text matches by name length, then name.

#include "bench_support.h"
#include "data/database/tables/common.h"
#include "data/database/tvl_database.h"
#include "data/food_library/food_library.h"
#include "data/food_library/library_schema.h"
#include "data/repositories/nutrition/nutrition_repository.h"
#include "platform/build/build_folders.h"
#include "platform/sql/connection.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace tvl {
namespace {

const QStringList kQueries{QStringLiteral("chicken breast"), QStringLiteral("egg"),
                           QStringLiteral("apple raw"),      QStringLiteral("milk"),
                           QStringLiteral("cheese ched"),    QStringLiteral("rice cooked")};

// 300,000 foods named from a few hundred words, each with the four figures and a dozen other nutrients, in the
// shipped library's format.
QString syntheticLibrary() {
    static const QString path = [] {
        const QString file = bench::scratch().path() + QStringLiteral("/synthetic.sqlite");
        std::unique_ptr<Connection> c = Connection::open(file);
        c->customStatement(QStringLiteral("PRAGMA journal_mode = OFF"));
        c->customStatement(QStringLiteral("PRAGMA synchronous = OFF"));
        for (const QString& sql : foodLibrarySchema()) c->customStatement(sql);
        const QStringList words =
            QStringLiteral(
                "chicken beef pork lamb turkey duck salmon cod tuna trout egg milk cheese cheddar yogurt butter cream "
                "apple banana orange grape pear plum peach cherry berry lemon rice wheat oat barley corn bread pasta "
                "noodle bean lentil pea soy tofu nut almond walnut peanut seed potato carrot onion tomato pepper "
                "spinach kale lettuce cabbage broccoli raw cooked boiled baked fried roasted dried canned frozen fresh "
                "salted sweetened plain whole skim lean fat sauce soup salad cake cookie cracker cereal juice drink")
                .split(QLatin1Char(' '));
        c->customStatement(
            QStringLiteral("INSERT INTO nutrients VALUES (1008, 'energy_kcal', 'Energy', 'kcal', "
                           "'macro', 1), (1003, 'protein', 'Protein', 'g', 'macro', 2), (1005, "
                           "'carbohydrate', 'Carbohydrate', 'g', 'macro', 3), (1004, 'fat', 'Fat', "
                           "'g', 'macro', 4)"));
        for (int id = 1; id <= 12; ++id) {
            c->customStatement(QStringLiteral("INSERT INTO nutrients VALUES (?, ?, 'Other', 'mg', 'micro', ?)"),
                               {SqlValue(2000 + id), SqlValue(QStringLiteral("other_%1").arg(id)), SqlValue(10 + id)});
        }
        c->customStatement(QStringLiteral("BEGIN"));
        const qsizetype n = words.size();
        for (qint64 i = 0; i < 300000; ++i) {
            const QString name = words.at(i % n) + QStringLiteral(", ") + words.at((i / n) % n) + QStringLiteral(", ") +
                                 words.at((i / (n * n)) % n) + QLatin1Char(' ') + QString::number(i);
            const qint64 fdcId = 100000 + i;
            const double amount = double(i % 500) / 7.0;
            c->customStatement(QStringLiteral("INSERT INTO foods VALUES (?, ?, ?, 'Synthetic', 'Synthetic', "
                                              "'analysed', 100, ?, ?, ?, ?)"),
                               {SqlValue(fdcId), SqlValue(name), SqlValue(name), SqlValue(amount), SqlValue(amount),
                                SqlValue(amount), SqlValue(amount)});
            for (const qint64 nutrient : {1003, 1004, 1005, 1008, 2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008}) {
                c->customStatement(QStringLiteral("INSERT INTO food_nutrients VALUES (?, ?, ?)"),
                                   {SqlValue(fdcId), SqlValue(nutrient), SqlValue(amount)});
            }
        }
        c->customStatement(QStringLiteral("INSERT INTO foods_fts(foods_fts) VALUES ('rebuild')"));
        c->customStatement(QStringLiteral("COMMIT"));
        return file;
    }();
    return path;
}

// The work runs on the database's worker, so every benchmark that waits for it is timed by the wall clock.

// A user database with a few own foods, the library attached.
struct Session {
    explicit Session(const QString& library) {
        static int count = 0;
        const QString dir = bench::scratch().path() + QStringLiteral("/db%1").arg(++count);
        TvlDatabase::Options options;
        options.foodLibraryPath = library;
        options.directory = dir;
        db = std::make_shared<TvlDatabase>(std::move(options));
        db->run([](Connection& c) {
              for (const QString& name : {QStringLiteral("Chicken curry"), QStringLiteral("Egg fried rice"),
                                          QStringLiteral("Apple pie"), QStringLiteral("Milk shake")}) {
                  c.customStatement(QStringLiteral("INSERT INTO foods (uuid, created_at, updated_at, name, "
                                                   "search_text) VALUES (?, 1, 1, ?, ?)"),
                                    {SqlValue(newUuid()), SqlValue(name), SqlValue(normaliseForSearch(name))});
              }
          }).waitForFinished();
    }
    std::shared_ptr<TvlDatabase> db;
};

// With `afterWrite`, each round of queries follows a write to the user's file (not timed), so the favourites and own
// foods are read again while the library's foods listed before are still at hand: the figure of searching on after
// logging a food.
void runSearch(benchmark::State& state, const QString& library, bool afterWrite = false) {
    Session session(library);
    const TvlDatabase* db = session.db.get();
    qsizetype found = 0;
    for (auto _ : state) {
        if (afterWrite) {
            state.PauseTiming();
            session.db
                ->run([](Connection& c) {
                    c.customStatement(QStringLiteral("UPDATE app_settings SET updated_at = updated_at + 1"));
                })
                .waitForFinished();
            state.ResumeTiming();
        }
        for (const QString& q : kQueries) {
            found += session.db->run([db, q](Connection& c) { return NutritionRepository::searchOn(c, *db, q); })
                         .result()
                         .size();
        }
    }
    benchmark::DoNotOptimize(found);
    state.counters["per_query_us"] = benchmark::Counter(
        double(kQueries.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void runBareSearch(benchmark::State& state, const QString& library) {
    Session session(library);
    qsizetype found = 0;
    for (auto _ : state) {
        for (const QString& q : kQueries) {
            found += session.db
                         ->run([q](Connection& c) {
                             return c.customSelect(
                                 QStringLiteral("SELECT f.fdc_id FROM library.foods f WHERE f.fdc_id IN (SELECT "
                                                "rowid FROM library.foods_fts WHERE foods_fts MATCH ?) ORDER BY "
                                                "length(f.name), f.name COLLATE NOCASE LIMIT 50"),
                                 {SqlValue(fullTextQuery(q))});
                         })
                         .result()
                         .size();
        }
    }
    benchmark::DoNotOptimize(found);
    state.counters["per_query_us"] = benchmark::Counter(
        double(kQueries.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SearchShipped(benchmark::State& state) { runSearch(state, bench::shippedFoodLibrary()); }
void BM_BareSearchShipped(benchmark::State& state) { runBareSearch(state, bench::shippedFoodLibrary()); }
void BM_SearchShippedAfterWrite(benchmark::State& state) { runSearch(state, bench::shippedFoodLibrary(), true); }
void BM_SearchSynthetic300k(benchmark::State& state) { runSearch(state, syntheticLibrary()); }
void BM_SearchSynthetic300kAfterWrite(benchmark::State& state) { runSearch(state, syntheticLibrary(), true); }
void BM_BareSearchSynthetic300k(benchmark::State& state) { runBareSearch(state, syntheticLibrary()); }

// What a start with the library already assembled does for it: read the manifest, check the file's length, then
// open the database with the library attached, against the same open without it.
void BM_StartupLibraryCheck(benchmark::State& state) {
    bench::shippedFoodLibrary();
    for (auto _ : state) {
        FoodLibrary library(buildFoodPackRoot(), bench::scratch().path() + QStringLiteral("/support"));
        const bool ready = library.isAssembled();
        benchmark::DoNotOptimize(ready ? library.file() : QString());
    }
}

void openDatabase(benchmark::State& state, std::optional<QString> library) {
    int count = 0;
    for (auto _ : state) {
        TvlDatabase::Options options;
        options.foodLibraryPath = library;
        options.directory = bench::scratch().path() + QStringLiteral("/open%1").arg(count % 2);
        ++count;
        auto db = std::make_shared<TvlDatabase>(std::move(options));
        db->run([](Connection& c) { return c.selectValue(QStringLiteral("SELECT 1")); }).waitForFinished();
        db->close();
    }
}

void BM_OpenWithLibrary(benchmark::State& state) { openDatabase(state, bench::shippedFoodLibrary()); }
void BM_OpenWithoutLibrary(benchmark::State& state) { openDatabase(state, std::nullopt); }

BENCHMARK(BM_SearchShipped)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareSearchShipped)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchShippedAfterWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchSynthetic300k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareSearchSynthetic300k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchSynthetic300kAfterWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartupLibraryCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWithLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenWithoutLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tvl

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return tvl::bench::runBenchmarks(argc, argv);
}
