/*
 * Gives the benchmarks one temporary folder per process and builds below it what they measure: a
 * food library assembled once and databases seeded with a coach. The folder and the library path
 * are function-local statics, so neither exists until first asked for, and later calls get the
 * same one.
 */
#include "bench_support.h"

#include "coaching_tables.g.h"
#include "data/database/tvl_database.h"
#include "data/food_library/food_library.h"
#include "platform/build/build_folders.h"
#include "platform/sql/connection.h"

#include <benchmark/benchmark.h>

namespace tvl::bench {

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

QString shippedFoodLibrary() {
    static const QString path = [] {
        FoodLibrary library(buildFoodPackRoot(), scratch().path() + QStringLiteral("/support"));
        return library.ensureAssembled([](double) {});
    }();
    return path;
}

std::shared_ptr<TvlDatabase> coachDatabase(const QString& folder, const QString& coachUuid,
                                           const std::function<void(Connection&, const TvlDatabase&, qint64 now)>& fill) {
    TvlDatabase::Options options;
    options.directory = scratch().path() + QLatin1Char('/') + folder;
    auto db = std::make_shared<TvlDatabase>(std::move(options));
    TvlDatabase* raw = db.get();
    // coachUuid and fill are captured by reference, which holds only because waitForFinished keeps
    // this function from returning before the job has run.
    raw->run([raw, &coachUuid, &fill](Connection& c) {
           const qint64 now = raw->clock().nowMs();
           c.transaction([&] {
               c.insert(raw->coachProfiles(), CoachProfilesCompanion::insert(coachUuid, now, now, QStringLiteral("Coach")));
               fill(c, *raw, now);
           });
       })
        .waitForFinished();
    return db;
}

int runBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace tvl::bench
