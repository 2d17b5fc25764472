// The search over everything the user keeps, against the bare full-text statements it is built on, over a
// database the size of ten years of use with the shipped food library attached.
//
// Aim: within 1.5 times the bare statements, and under 50 ms a search.

#include "bench_support.h"
#include "data/database/tables/common.h"
#include "data/database/tvl_database.h"
#include "data/food_library/food_library.h"
#include "data/repositories/search/global_search_repository.h"
#include "platform/sql/connection.h"
#include "support/insert_row.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace tvl {
namespace {

// Times six search texts through GlobalSearchRepository::searchOn and, for comparison, through
// plain MATCH statements. Both benchmarks take their data from database(), which fills one shared
// database on its first call, ahead of either timing loop. Each query is a job handed to the
// database's worker and waited for, so both sides pay the same hand-over and run one query at a
// time. Both report time per query from the length of this list, so the two counters compare
// directly.
const QStringList kQueries{QStringLiteral("bench pr"), QStringLiteral("chicken"), QStringLiteral("oat"),
                           QStringLiteral("squat"),    QStringLiteral("protein"), QStringLiteral("ri")};

// Rows of each searched kind that ten years of steady use leave behind, named from a few hundred words.
const std::pair<const char*, int> kRows[] = {
    {"exercises", 1500}, {"foods", 3000}, {"recipes", 600},        {"knowledge_articles", 120},
    {"gyms", 30},        {"clients", 800}, {"inventory_items", 400},
};

std::shared_ptr<TvlDatabase> database() {
    static const std::shared_ptr<TvlDatabase> db = [] {
        TvlDatabase::Options options;
        // The bare benchmark selects from library.foods_fts by name, so the library has to be
        // attached to this database for that statement to run.
        options.foodLibraryPath = bench::shippedFoodLibrary();
        options.directory = bench::scratch().path() + QStringLiteral("/db");
        auto opened = std::make_shared<TvlDatabase>(std::move(options));
        opened->run([](Connection& c) {
                  const QStringList words =
                      QStringLiteral("bench press squat row curl chicken rice oat milk egg bean apple protein bar "
                                     "shake stew soup salad band mat rack plate kettlebell client coach gym north "
                                     "south east west studio home morning evening strength cardio mobility sleep")
                          .split(QLatin1Char(' '));
                  // One transaction covers all 6,450 rows; otherwise SQLite would commit after
                  // every insert.
                  c.transaction([&] {
                      int n = 0;
                      for (const auto& [table, count] : kRows) {
                          for (int i = 0; i < count; ++i, ++n) {
                              // n runs on across the tables while i restarts in each. The first
                              // word changes with every row and the second after every 38 rows,
                              // the length of the word list: n = 38 gives "bench press 38", and
                              // the first food, n = 1500, is "band press 0". The trailing number
                              // keeps names distinct within a table once the word pairs repeat
                              // after 1,444 rows.
                              const QString name = words.at(n % words.size()) + QLatin1Char(' ') +
                                                   words.at((n / words.size()) % words.size()) + QLatin1Char(' ') +
                                                   QString::number(i);
                              QVariantMap columns;
                              if (QLatin1String(table) == QLatin1String("knowledge_articles")) {
                                  columns.insert(QStringLiteral("title"), name);
                              } else if (QLatin1String(table) == QLatin1String("clients")) {
                                  columns.insert(QStringLiteral("display_name"), name);
                              }
                              if (QLatin1String(table) == QLatin1String("foods")) {
                                  columns.insert(QStringLiteral("archived"), qint64{0});
                              }
                              test::insertRow(c, QLatin1String(table), name, columns);
                          }
                      }
                  });
              })
            .waitForFinished();
        // The fill has been waited for, so no search queues behind it.
        return opened;
    }();
    return db;
}

// The work runs on the database's worker, so both benchmarks are timed by the wall clock.

void BM_GlobalSearch(benchmark::State& state) {
    const std::shared_ptr<TvlDatabase> db = database();
    const TvlDatabase* raw = db.get();
    qsizetype found = 0;
    for (auto _ : state) {
        for (const QString& q : kQueries) {
            // result() blocks until the worker is done, which keeps the searches from overlapping
            // and keeps db alive for as long as the job uses raw.
            found += db->run([raw, q](Connection& c) { return GlobalSearchRepository::searchOn(c, *raw, q, true); })
                         .result()
                         .size();
        }
    }
    benchmark::DoNotOptimize(found);
    // Queries times iterations over elapsed time, inverted, gives seconds per query: a 30 ms
    // iteration over six queries comes out as 0.005.
    state.counters["per_query_us"] = benchmark::Counter(
        double(kQueries.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The full-text lookups alone: five matches of each kind and twenty of the library, no rows read.
void BM_BareFullText(benchmark::State& state) {
    const std::shared_ptr<TvlDatabase> db = database();
    qsizetype found = 0;
    for (auto _ : state) {
        for (const QString& q : kQueries) {
            found += db->run([q](Connection& c) {
                           // Built inside the job, so the cost of turning the typed text into a
                           // match expression is part of the bare time too.
                           const QString match = fullTextQuery(q);
                           qsizetype rows = 0;
                           for (const auto& [table, count] : kRows) {
                               // A table name cannot be bound as a parameter, so it is pasted in
                               // for both %1 marks, while the match text is bound. Seven tables at
                               // five rows plus the library's twenty cap a query at 55 rows.
                               rows += c.customSelect(QStringLiteral("SELECT rowid FROM %1_fts WHERE %1_fts MATCH ? "
                                                                     "LIMIT 5")
                                                          .arg(QLatin1String(table)),
                                                      {SqlValue(match)})
                                           .size();
                           }
                           rows += c.customSelect(QStringLiteral("SELECT rowid FROM library.foods_fts WHERE "
                                                                 "foods_fts MATCH ? LIMIT 20"),
                                                  {SqlValue(match)})
                                       .size();
                           return rows;
                       })
                         .result();
        }
    }
    benchmark::DoNotOptimize(found);
    state.counters["per_query_us"] = benchmark::Counter(
        double(kQueries.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The calling thread mostly waits in result(), so its own processor time would say little about
// the search.
BENCHMARK(BM_GlobalSearch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareFullText)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tvl

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return tvl::bench::runBenchmarks(argc, argv);
}
