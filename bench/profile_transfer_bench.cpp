// A profile package of 50,000 records (20,000 weigh-ins, 10,000 goals, 10,000 medical entries and 10,000 diary
// entries): building it from a database, writing and reading the file, and importing it into an empty copy, against
// the bare SQL inserts of the same rows into an empty copy in one transaction.
//
// Aim: building and importing at most 3x the bare inserts.

#include "bench_support.h"
#include "data/database/tables/common.h"
#include "data/database/tvl_database.h"
#include "data/repositories/transfer/profile_transfer_repository.h"
#include "platform/futures.h"
#include "platform/sql/connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace tvl {
namespace {

// Measures moving one profile between databases, as a whole round and as separate steps, next to
// hand-written inserts of the same rows. source() is filled once by bareInserts and read by every
// package benchmark, while each import or insert round gets a new target from emptyTarget(). All
// of these databases hold a profile with the same fixed id, which is what lets a package from one
// be applied to another. Opening and closing targets happens with the clock paused, so the import
// and insert figures cover the data work.
constexpr int kWeighIns = 20000;
constexpr int kGoals = 10000;
constexpr int kMedical = 10000;
constexpr int kDiary = 10000;
const QString kProfile = QStringLiteral("0b7c3c8e-2f46-4d6e-9a51-6a3c1e2d4f00");
// Timestamps here are in milliseconds, and kDayMs is 24 x 60 x 60 x 1000.
constexpr qint64 kFirstDay = 1'600'000'000'000LL;
constexpr qint64 kDayMs = 86'400'000LL;

// Empty here means without any of the benchmark's records: the profile row is already written, and
// waited for, when the database is returned. Records and import plans name that profile, so it has
// to come first.
std::shared_ptr<TvlDatabase> openIn(const QString& folder) {
    QDir().mkpath(folder);
    TvlDatabase::Options options;
    options.directory = folder;
    auto db = std::make_shared<TvlDatabase>(std::move(options));
    db->run([](Connection& c) {
          c.customStatement(QStringLiteral("INSERT INTO user_profiles (uuid, created_at, updated_at, display_name) "
                                           "VALUES (?, 1, 1, 'Bench')"),
                            {kProfile});
      })
        .waitForFinished();
    return db;
}

// The rows of the package, written as the bare statements write them: the weight definition, one diary day per
// ten entries, and every record with its columns.
void bareInserts(Connection& c) {
    const qint64 now = 1'700'000'000'000LL;
    // Created before the weigh-ins because each of them carries this id.
    const QString definition = newUuid();
    c.customStatement(QStringLiteral("INSERT INTO measurement_definitions (uuid, created_at, updated_at, profile_uuid, "
                                     "name, builtin_key, quantity_kind, canonical_unit) "
                                     "VALUES (?, ?, ?, ?, 'Body weight', 'weight', 'mass', 'kg')"),
                      {definition, now, now, kProfile});
    // Readings are an hour apart and cycle through 70.0 to 79.9: i = 137 gives 70.0 + 37 / 10.0 =
    // 73.7. The LL suffix matters, since 19,999 x 3,600,000 does not fit in 32 bits.
    for (int i = 0; i < kWeighIns; ++i)
        c.customStatement(QStringLiteral("INSERT INTO measurement_records (uuid, created_at, updated_at, profile_uuid, "
                                         "definition_uuid, recorded_at, value) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                          {newUuid(), now, now, kProfile, definition, kFirstDay + i * 3'600'000LL, 70.0 + i % 100 / 10.0});
    for (int i = 0; i < kGoals; ++i)
        c.customStatement(QStringLiteral("INSERT INTO user_goals (uuid, created_at, updated_at, profile_uuid, title, "
                                         "goal_kind, target_value) VALUES (?, ?, ?, ?, ?, 'custom', ?)"),
                          {newUuid(), now, now, kProfile, QStringLiteral("Goal %1").arg(i), double(i)});
    for (int i = 0; i < kMedical; ++i) {
        // The normalised search text is worked out per row, so the bare figure includes that cost
        // as well as the insert.
        const QString name = QStringLiteral("Entry %1").arg(i);
        c.customStatement(QStringLiteral("INSERT INTO health_conditions (uuid, created_at, updated_at, profile_uuid, "
                                         "name, search_text, kind) VALUES (?, ?, ?, ?, ?, ?, 'condition')"),
                          {newUuid(), now, now, kProfile, name, normaliseForSearch(name)});
    }
    // Holds the id of the diary day now being filled. Every tenth item opens a new one, so item 25
    // belongs to the day opened at item 20, two days after kFirstDay, and 10,000 items make 1,000
    // days. The day row is inserted before the items that point to it.
    QString day;
    for (int i = 0; i < kDiary; ++i) {
        if (i % 10 == 0) {
            day = newUuid();
            c.customStatement(QStringLiteral("INSERT INTO food_logs (uuid, created_at, updated_at, profile_uuid, "
                                             "for_date) VALUES (?, ?, ?, ?, ?)"),
                              {day, now, now, kProfile, kFirstDay + (i / 10) * kDayMs});
        }
        c.customStatement(QStringLiteral("INSERT INTO food_log_items (uuid, created_at, updated_at, food_log_uuid, "
                                         "quantity, grams_resolved, ad_hoc_label, ad_hoc_kcal) "
                                         "VALUES (?, ?, ?, ?, 1.0, 0.0, ?, ?)"),
                          {newUuid(), now, now, day, QStringLiteral("Snack %1").arg(i % 10), 100.0 + i % 7});
    }
}

// The source copy: the same rows, once.
std::shared_ptr<TvlDatabase> source() {
    static const std::shared_ptr<TvlDatabase> db = [] {
        auto opened = openIn(bench::scratch().filePath(QStringLiteral("source")));
        // Waited for, so a package is never built from a half-filled source.
        opened->transaction([](Connection& c) { bareInserts(c); }).waitForFinished();
        return opened;
    }();
    return db;
}

// These four categories cover the four kinds of record that bareInserts writes. Leaving one out
// would make the record count in BM_BuildAndImport fall short.
const QSet<ImportCategory> kCategories{ImportCategory::measurements, ImportCategory::goals, ImportCategory::medical,
                                       ImportCategory::foodLog};

// Gives every category in kCategories a strategy, so the plan has no gap when a category is added
// there.
std::map<ImportCategory, ImportStrategy> keepMine() {
    std::map<ImportCategory, ImportStrategy> out;
    for (ImportCategory c : kCategories) out[c] = ImportStrategy::keepMine;
    return out;
}

// Shared by all the benchmarks and raised before use, so each round of the process gets a folder
// of its own, starting at target-1, and never reopens one that an earlier round filled.
int targets = 0;

// An empty copy for one round, made while the clock is paused.
std::shared_ptr<TvlDatabase> emptyTarget() {
    return openIn(bench::scratch().filePath(QStringLiteral("target-%1").arg(++targets)));
}

void BM_BuildAndImport(benchmark::State& state) {
    // The first call to source() fills the database, and it comes before the loop so that this is
    // not timed.
    const ProfileTransferRepository from(source());
    for (auto _ : state) {
        state.PauseTiming();
        std::shared_ptr<TvlDatabase> target = emptyTarget();
        const ProfileTransferRepository into(target);
        state.ResumeTiming();
        const std::shared_ptr<const ProfilePayload> built = resultOf(from.buildPackage(kProfile, kCategories));
        // The file stays a byte array in memory; encoding and decoding are timed without any disk
        // access for it.
        const QByteArray file = built->encode();
        auto read = std::make_shared<const ProfilePayload>(ProfilePayload::decode(file, QDateTime()));
        const ImportResult result = resultOf(into.apply(read, ImportPlan{kProfile, keepMine()}));
        // Expects 50,000, the four record kinds only: the weight definition and the 1,000 diary
        // day rows are not in the sum. SkipWithError marks the run as failed but does not leave
        // the loop, so the target is still closed below.
        if (result.imported() != kWeighIns + kGoals + kMedical + kDiary) state.SkipWithError("records were lost");
        state.PauseTiming();
        // Closed explicitly while the clock is paused, so that shutting the database down is not
        // charged to the round.
        target->close();
        target.reset();
        state.ResumeTiming();
    }
    state.counters["records"] = kWeighIns + kGoals + kMedical + kDiary;
}

void BM_Import(benchmark::State& state) {
    const ProfileTransferRepository from(source());
    // The package is built, encoded and decoded once and then shared by all rounds, leaving only
    // apply() on the clock. This is the figure to set against BM_BareInserts.
    auto read = std::make_shared<const ProfilePayload>(
        ProfilePayload::decode(resultOf(from.buildPackage(kProfile, kCategories))->encode(), QDateTime()));
    for (auto _ : state) {
        state.PauseTiming();
        std::shared_ptr<TvlDatabase> target = emptyTarget();
        const ProfileTransferRepository into(target);
        state.ResumeTiming();
        benchmark::DoNotOptimize(resultOf(into.apply(read, ImportPlan{kProfile, keepMine()})).imported());
        state.PauseTiming();
        target->close();
        target.reset();
        state.ResumeTiming();
    }
}

// The parts of a round: reading the package out of the database, writing the file, reading it back.
void BM_Build(benchmark::State& state) {
    const ProfileTransferRepository from(source());
    for (auto _ : state) benchmark::DoNotOptimize(resultOf(from.buildPackage(kProfile, kCategories))->totalRecords());
}

void BM_Encode(benchmark::State& state) {
    // The temporary repository lasts until the end of this statement, by which time resultOf has
    // already delivered the package.
    const std::shared_ptr<const ProfilePayload> built =
        resultOf(ProfileTransferRepository(source()).buildPackage(kProfile, kCategories));
    for (auto _ : state) benchmark::DoNotOptimize(built->encode().size());
}

void BM_Decode(benchmark::State& state) {
    const QByteArray file = resultOf(ProfileTransferRepository(source()).buildPackage(kProfile, kCategories))->encode();
    for (auto _ : state) benchmark::DoNotOptimize(ProfilePayload::decode(file, QDateTime()).totalRecords());
}

void BM_BareInserts(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::shared_ptr<TvlDatabase> target = emptyTarget();
        state.ResumeTiming();
        // Waiting for the transaction puts its commit inside the timed part. Every round draws new
        // ids.
        target->transaction([](Connection& c) { bareInserts(c); }).waitForFinished();
        state.PauseTiming();
        target->close();
        target.reset();
        state.ResumeTiming();
    }
}

// A fixed count of five replaces the library's search for a suitable number of iterations, which
// would be slow when a round can create a database and move 50,000 records.
BENCHMARK(BM_BuildAndImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BareInserts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace tvl

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return tvl::bench::runBenchmarks(argc, argv);
}
