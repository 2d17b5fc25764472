// How long the exercise library's list takes to follow a filter change over 5,000 exercises: the model announces
// what left and what came back, and a list view attached to it lays the rows out again. Aim: under 5 ms a change.
//
//   build/bench/exercise_list_bench --benchmark_min_time=0.5

#include "bench_support.h"
#include "features/training/library/exercise_list_view.h"

#include <QApplication>

#include <algorithm>

#include <benchmark/benchmark.h>

namespace {

using namespace tvl;

constexpr int kExercises = 5000;

QList<ExerciseSummary> library() {
    QList<ExerciseSummary> rows;
    rows.reserve(kExercises);
    for (int i = 0; i < kExercises; ++i) {
        ExerciseSummary e;
        e.uuid = QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        e.name = QStringLiteral("Exercise %1").arg(i, 4, 10, QLatin1Char('0'));
        e.kind = static_cast<ExerciseKind>(i % 7);
        e.difficulty = static_cast<Difficulty>(i % 3);
        e.impact = i % 4 == 0 ? QStringLiteral("high") : QStringLiteral("medium");
        e.movementPatternKey = QStringLiteral("horizontal_push");
        e.isVariant = i % 5 == 0;
        rows.append(e);
    }
    return rows;
}

// The rows a filter keeps: every exercise whose kind is one of the chosen ones, in library order.
QList<ExerciseSummary> keep(const QList<ExerciseSummary>& rows, int kindsMask) {
    QList<ExerciseSummary> out;
    for (const ExerciseSummary& e : rows) {
        if (kindsMask & (1 << static_cast<int>(e.kind))) out.append(e);
    }
    return out;
}

// At most `limit` rows of a list, as the list query returns them.
QList<LibraryRow> shown(const QList<ExerciseSummary>& rows, int limit) {
    return libraryRows(rows.first(std::min<qsizetype>(limit, rows.size())), limit);
}

// Alternates between filters so each iteration is one change of the shown list: narrowing, widening, or
// swapping one kind for another. The benchmark's argument is the row limit: 200 as the library opens, 5,000 when
// "Show more" has been pressed until every exercise is listed.
void run(benchmark::State& state, LibraryListModel& model) {
    const int limit = static_cast<int>(state.range(0));
    const QList<ExerciseSummary> all = library();
    const QList<QList<LibraryRow>> lists = {
        shown(all, limit),
        shown(keep(all, 0b0000001), limit),
        shown(keep(all, 0b0000110), limit),
        shown(keep(all, 0b1111000), limit),
    };
    model.setRows(lists[0]);
    std::size_t next = 1;
    for (auto _ : state) {
        model.setRows(lists[next]);
        next = (next + 1) % lists.size();
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FilterChangeModelOnly(benchmark::State& state) {
    auto* model = makeLibraryListModel(nullptr);
    run(state, *model);
    delete model;
}
BENCHMARK(BM_FilterChangeModelOnly)->Arg(200)->Arg(kExercises)->Unit(benchmark::kMillisecond);

void BM_FilterChangeWithView(benchmark::State& state) {
    ExerciseListView view(false);
    view.resize(800, 900);
    view.show();
    QCoreApplication::processEvents();
    run(state, *view.rows());
}
BENCHMARK(BM_FilterChangeWithView)->Arg(200)->Arg(kExercises)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return tvl::bench::runBenchmarks(argc, argv);
}
