// The food picker over the shipped library: from a query to its rows on screen (the provider read, the search on
// the database's worker and the rows built), without the pause the picker waits after the last key. The target is
// 50 ms for the first results.

#include "bench_support.h"
#include "data/database/tvl_database.h"
#include "data/food_library/food_library.h"
#include "features/nutrition/diary/food_picker_screen.h"
#include "platform/reactive/provider_scope.h"
#include "state/database/database_providers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace tvl {
namespace {

const QStringList kQueries{QStringLiteral("chicken breast"), QStringLiteral("egg"),  QStringLiteral("apple raw"),
                           QStringLiteral("milk"),           QStringLiteral("ched"), QStringLiteral("rice cooked")};

void BM_PickerFirstResults(benchmark::State& state) {
    TvlDatabase::Options options;
    options.foodLibraryPath = bench::shippedFoodLibrary();
    options.directory = bench::scratch().path() + QStringLiteral("/db");
    auto db = std::make_shared<TvlDatabase>(std::move(options));
    ProviderScope scope;
    scope.override(databaseProvider.overrideWithValue(db));
    FoodPickerScreen picker(scope, MealSlot::lunch, false);
    picker.resize(500, 800);
    picker.show();
    // A query's answer is dropped as soon as the picker stops showing it, so every round searches afresh.
    scope.setDisposeDelay(std::chrono::milliseconds(0));
    qint64 worstMs = 0;
    int round = 0;
    for (auto _ : state) {
        const QString query = kQueries.at(round++ % kQueries.size());
        QElapsedTimer timer;
        timer.start();
        picker.showQuery(query);
        const auto firstRowShown = [&picker] {
            QWidget* row = picker.findChild<QWidget*>(QStringLiteral("food_0"));
            return row && row->isVisible();
        };
        while (!firstRowShown() && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        worstMs = std::max(worstMs, timer.elapsed());
        state.PauseTiming();
        picker.showQuery(QString());
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 50) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = double(worstMs);
}

BENCHMARK(BM_PickerFirstResults)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(24);

}  // namespace
}  // namespace tvl

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return tvl::bench::runBenchmarks(argc, argv);
}
