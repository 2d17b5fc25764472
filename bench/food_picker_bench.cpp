// The food picker over the shipped library: from a query to its rows on screen (the provider read, the search on
// the database's worker and the rows built), without the pause the picker waits after the last key. The target is
// 50 ms for the first results.

#include "bench_support.h"
#include "data/database/tvl_database.h"
#include "data/food_library/food_library.h"
#include "features/nutrition/diary/food_picker_screen.h"
#include "platform/reactive/provider_scope.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"
#include "state/database/database_providers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

namespace tvl {
namespace {

const QStringList kQueries{QStringLiteral("chicken breast"), QStringLiteral("egg"),  QStringLiteral("apple raw"),
                           QStringLiteral("milk"),           QStringLiteral("ched"), QStringLiteral("rice cooked")};

// One turn of the event loop as a running program has it. The benchmark turns the loop itself, from outside any
// exec(), where Qt never runs the deletions widgets ask for with deleteLater() unless asked.
void turnEventLoop() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Whether the picker shows the answer to `query` with its first row on screen.
bool firstRowShown(const FoodPickerScreen& picker, const QString& query) {
    if (picker.query() != query || picker.shownFoods().isEmpty()) return false;
    const RowListView* list = picker.list();
    if (!list->isVisible() || list->model()->rowCount() == 0) return false;
    // The view lays its rows out when asked where one is; the first must be in its visible area.
    const QModelIndex first = list->model()->index(0, 0);
    return first.data(RowDelegate::headlineRole).toString() == picker.shownFoods().constFirst().name &&
           list->visualRect(first).intersects(list->viewport()->rect());
}

// Whether the picker shows its list for an empty field again (the empty state: the scratch database logs nothing).
bool recentsShown(const FoodPickerScreen& picker) {
    if (!picker.query().isEmpty()) return false;
    const auto* empty = picker.findChild<QWidget*>(QStringLiteral("foodEmpty"));
    return empty && empty->isVisible();
}

// Turns the event loop until `done` holds or `timeoutMs` has passed; whether it holds.
template <typename Done>
bool turnUntil(const Done& done, qint64 timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() >= timeoutMs) return false;
        turnEventLoop();
    }
    return true;
}

constexpr qint64 kTimeoutMs = 5000;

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
    if (!turnUntil([&picker] { return recentsShown(picker); }, kTimeoutMs)) {
        state.SkipWithError("the picker never showed its list for an empty field");
        return;
    }
    qint64 worstMs = 0;
    int round = 0;
    for (auto _ : state) {
        const QString query = kQueries.at(round++ % kQueries.size());
        QElapsedTimer timer;
        timer.start();
        picker.showQuery(query);
        if (!turnUntil([&picker, &query] { return firstRowShown(picker, query); }, kTimeoutMs)) {
            const std::string message =
                QStringLiteral("no row for \"%1\" within %2 ms").arg(query).arg(kTimeoutMs).toStdString();
            state.SkipWithError(message.c_str());
            break;
        }
        worstMs = std::max(worstMs, timer.elapsed());
        state.PauseTiming();
        picker.showQuery(QString());
        if (!turnUntil([&picker] { return recentsShown(picker); }, kTimeoutMs)) {
            state.SkipWithError("the picker never went back to its list for an empty field");
            break;
        }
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
