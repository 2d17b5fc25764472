#pragma once

// What the benchmarks share: a scratch folder that lives as long as the run, the shipped food library assembled
// into it once, and the main body that hands the command line to Google Benchmark.

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace tvl {
class Connection;
class TvlDatabase;
}  // namespace tvl

namespace tvl::bench {

QTemporaryDir& scratch();
// The shipped food library, assembled below scratch() on first use; its path.
QString shippedFoodLibrary();
// A database in `folder` below scratch() with a coach profile named "Coach" of uuid `coachUuid`, and what `fill`
// writes beside it at time `now`, all in one transaction.
std::shared_ptr<TvlDatabase> coachDatabase(const QString& folder, const QString& coachUuid,
                                           const std::function<void(Connection&, const TvlDatabase&, qint64 now)>& fill);
// Runs the benchmarks the command line selects; the caller has made its Qt application.
int runBenchmarks(int argc, char** argv);

}  // namespace tvl::bench
