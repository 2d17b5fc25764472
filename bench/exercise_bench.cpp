// The exercise library on a start and in the library screen:
//
// - a first-start install of the packaged library into a fresh temporary database (aim: under 25 ms);
// - a warm start's check that finds the same version installed;
// - the library search (the statement the repository builds, with its filters, ordering and columns) against the
//   bare "SELECT rowid FROM exercises_fts WHERE exercises_fts MATCH ?" on the same file (aim: at most 2 times),
//   after checking once that both find the same exercises.

#include "bench_support.h"
#include "data/database/tvl_database.h"
#include "data/repositories/training/exercise_repository.h"
#include "data/seed/exercise_seed_loader.h"
#include "platform/build/build_folders.h"
#include "platform/sql/connection.h"

#include <QCoreApplication>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <tuple>

namespace tvl {
namespace {

const QStringList kQueries{QStringLiteral("squat"),        QStringLiteral("bench press"), QStringLiteral("row"),
                           QStringLiteral("curl dumbbell"), QStringLiteral("lunge"),       QStringLiteral("pull")};

ExerciseSeedLoader::AssetReader assets() {
    return ExerciseSeedLoader::fileAssetReader(buildSourceDir());
}

// A database folder with its schema in place (what a first start has before the installer runs).
struct FreshDatabase {
    QTemporaryDir dir;
    std::unique_ptr<TvlDatabase> db;
    FreshDatabase() {
        db = std::make_unique<TvlDatabase>(TvlDatabase::Options{std::nullopt, dir.path()});
        db->run([](Connection& c) { c.selectValue(QStringLiteral("SELECT 1")); }).waitForFinished();
    }
};

void BM_FirstStartInstall(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<FreshDatabase>();
        state.ResumeTiming();
        const SeedInstallResult result = ExerciseSeedLoader(*fresh->db, assets()).installIfNeeded().result();
        if (!result.installed) state.SkipWithError("the library was not installed");
        state.PauseTiming();
        fresh.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstStartInstall)->Unit(benchmark::kMillisecond)->UseRealTime();

// One database with the library installed, shared by the warm-start and search benchmarks.
TvlDatabase& installed() {
    static FreshDatabase* fresh = [] {
        auto* f = new FreshDatabase();
        ExerciseSeedLoader(*f->db, assets()).installIfNeeded().waitForFinished();
        return f;
    }();
    return *fresh->db;
}

void BM_WarmStartVersionCheck(benchmark::State& state) {
    TvlDatabase& db = installed();
    for (auto _ : state) {
        const SeedInstallResult result = ExerciseSeedLoader(db, assets()).installIfNeeded().result();
        if (result.installed) state.SkipWithError("a warm start installed again");
    }
}
BENCHMARK(BM_WarmStartVersionCheck)->Unit(benchmark::kMicrosecond);

const QString kBareFts = QStringLiteral("SELECT rowid FROM exercises_fts WHERE exercises_fts MATCH ?");

ExerciseQuery searchFor(const QString& text) {
    ExerciseQuery q;
    q.text = text;
    q.limit = 10000;
    return q;
}

// Where a row of the library list stands: favourites first, then base movements before variations, then by name
// with only A-Z folded, compared byte by byte (SQLite's NOCASE).
auto listPosition(const ResultRow& r) {
    QByteArray name = r.readText(QStringLiteral("name")).toUtf8();
    for (char& ch : name) {
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    }
    return std::make_tuple(-r.readInt(QStringLiteral("is_favourite")), r.readInt(QStringLiteral("is_variant")), name);
}

bool inListOrder(const QList<ResultRow>& rows) {
    for (qsizetype i = 1; i < rows.size(); ++i) {
        if (listPosition(rows.at(i)) < listPosition(rows.at(i - 1))) return false;
    }
    return true;
}

// Both statements must find the same exercises, and the search must list them in the library's order, or the
// comparison means nothing.
bool sameResults(TvlDatabase& db) {
    return db.run([](Connection& c) {
                 for (const QString& text : kQueries) {
                     const LibraryStatement s = ExerciseRepository::buildSelect(searchFor(text));
                     QSet<QString> searched, bare;
                     const QList<ResultRow> rows = c.customSelect(s.sql, s.args);
                     if (!inListOrder(rows)) return false;
                     for (const ResultRow& r : rows) searched << r.readText(QStringLiteral("uuid"));
                     for (const ResultRow& r :
                          c.customSelect(QStringLiteral("SELECT uuid FROM exercises WHERE rowid IN (") + kBareFts +
                                             QLatin1Char(')'),
                                         {SqlValue(ExerciseRepository::ftsQuery(text))}))
                         bare << r.readText(QStringLiteral("uuid"));
                     if (searched != bare || searched.isEmpty()) return false;
                 }
                 return true;
             })
        .result();
}

void BM_ExerciseSearch(benchmark::State& state) {
    TvlDatabase& db = installed();
    if (!sameResults(db)) {
        state.SkipWithError("the search and the bare statement found different exercises, or the search's order is off");
        return;
    }
    qsizetype i = 0;
    for (auto _ : state) {
        const LibraryStatement s = ExerciseRepository::buildSelect(searchFor(kQueries.at(i++ % kQueries.size())));
        const auto rows = db.run([s](Connection& c) { return c.customSelect(s.sql, s.args).size(); }).result();
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_ExerciseSearch)->Unit(benchmark::kMicrosecond);

void BM_BareFullTextStatement(benchmark::State& state) {
    TvlDatabase& db = installed();
    qsizetype i = 0;
    for (auto _ : state) {
        const QString match = ExerciseRepository::ftsQuery(kQueries.at(i++ % kQueries.size()));
        const auto rows =
            db.run([match](Connection& c) { return c.customSelect(kBareFts, {SqlValue(match)}).size(); }).result();
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_BareFullTextStatement)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tvl

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return tvl::bench::runBenchmarks(argc, argv);
}
