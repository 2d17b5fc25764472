#include "bench_support.h"

#include "data/food_library/food_library.h"

#include <benchmark/benchmark.h>

namespace tvl::bench {

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

QString shippedFoodLibrary() {
    static const QString path = [] {
        FoodLibrary library(QStringLiteral(TVL_FOOD_PACK_ROOT), scratch().path() + QStringLiteral("/support"));
        return library.ensureAssembled([](double) {});
    }();
    return path;
}

int runBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace tvl::bench
