// The Train page's history: the watched query of the primary profile's finished workouts and the list model it
// feeds, over a database holding 1,000 finished workouts of that profile (and others' and deleted ones beside).
//
// Aim: the first page (query, delivery to the UI thread and model load) under 50 ms.

#include "bench_support.h"
#include "data/database/tvl_database.h"
#include "data/repositories/training/workout_repository.h"
#include "features/training/train/workout_history.h"
#include "platform/sql/connection.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <memory>

namespace tvl {
namespace {

const QString kProfile = QStringLiteral("0b7c3c8e-2f46-4d6e-9a51-6a3c1e2d4f00");
constexpr int kFinished = 1000;

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

std::shared_ptr<TvlDatabase> database() {
    static const std::shared_ptr<TvlDatabase> db = [] {
        TvlDatabase::Options options;
        options.directory = bench::scratch().path();
        auto opened = std::make_shared<TvlDatabase>(std::move(options));
        TvlDatabase* raw = opened.get();
        raw->run([raw](Connection& c) {
               c.transaction([&] {
                   const qint64 day = 24LL * 3600 * 1000;
                   const qint64 first = 1'600'000'000'000LL;
                   auto add = [&](const QString& profile, qint64 start, bool ended, bool deleted, int i) {
                       WorkoutSessionsCompanion row =
                           WorkoutSessionsCompanion::insert(newUuid(), start, start, profile, start);
                       if (ended) row.endedAt = start + 55 * 60 * 1000;
                       if (deleted) row.deletedAt = start;
                       if (i % 3 != 0) row.name = QStringLiteral("Workout %1").arg(i);
                       c.insert(raw->workoutSessions(), row);
                   };
                   for (int i = 0; i < kFinished; ++i) add(kProfile, first + i * day, true, false, i);
                   for (int i = 0; i < 200; ++i) add(newUuid(), first + i * day, true, false, i);
                   for (int i = 0; i < 100; ++i) add(kProfile, first + i * day + 1, true, true, i);
                   add(kProfile, first + kFinished * day, false, false, 0);  // the open one is not history
               });
           })
            .waitForFinished();
        return opened;
    }();
    return db;
}

// The page's path from nothing: subscribe, wait for the first emission on this thread, load it into a new model.
void BM_HistoryFirstPage(benchmark::State& state) {
    const std::shared_ptr<TvlDatabase> db = database();
    const WorkoutRepository repo(db, [] { return newUuid(); });
    QObject context;
    qsizetype rows = 0;
    for (auto _ : state) {
        std::unique_ptr<WorkoutHistoryModel> model(makeWorkoutHistoryModel());
        QEventLoop loop;
        auto subscription = repo.watchHistory(kProfile).listen(
            &context,
            [&](const QList<WorkoutSession>& history) {
                model->setRows(history);
                loop.quit();
            },
            [&](std::exception_ptr) { loop.quit(); });
        loop.exec();
        rows += model->rowCount();
    }
    if (rows != state.iterations() * 50) state.SkipWithError("the first page does not hold 50 rows");
}

// The model alone: the first page into an empty model, and a new page with one row renamed into a full one.
void BM_HistoryModelLoad(benchmark::State& state) {
    const std::shared_ptr<TvlDatabase> db = database();
    const WorkoutRepository repo(db, [] { return newUuid(); });
    QObject context;
    QList<WorkoutSession> page;
    {
        QEventLoop loop;
        auto subscription = repo.watchHistory(kProfile).listen(
            &context,
            [&](const QList<WorkoutSession>& history) {
                page = history;
                loop.quit();
            },
            [&](std::exception_ptr) { loop.quit(); });
        loop.exec();
    }
    QList<WorkoutSession> renamed = page;
    renamed[10].name = QStringLiteral("Renamed");
    for (auto _ : state) {
        WorkoutHistoryModel* model = makeWorkoutHistoryModel();
        model->setRows(page);
        model->setRows(renamed);
        benchmark::DoNotOptimize(model->rowCount());
        delete model;
    }
}

BENCHMARK(BM_HistoryFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HistoryModelLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tvl

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return tvl::bench::runBenchmarks(argc, argv);
}
