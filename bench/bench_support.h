#pragma once

// What the benchmarks share: a scratch folder that lives as long as the run, the shipped food library assembled
// into it once, and the main body that hands the command line to Google Benchmark.

#include <QString>
#include <QTemporaryDir>

namespace tvl::bench {

QTemporaryDir& scratch();
// The shipped food library, assembled below scratch() on first use; its path.
QString shippedFoodLibrary();
// Runs the benchmarks the command line selects; the caller has made its Qt application.
int runBenchmarks(int argc, char** argv);

}  // namespace tvl::bench
