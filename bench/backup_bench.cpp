// Backup throughput against the shell's own way of copying and hashing the same files: a synthetic media folder
// of incompressible pictures is backed up, and the same folder is copied with cp and hashed with sha256sum. Both
// report bytes per second of media. The folder is 64 MB by default; --media-mb=1024 measures the 1 GB case.
//
//   build/bench/backup_bench --media-mb=1024 --benchmark_min_time=1

#include "data/backup/backup_service.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstring>

namespace {

qint64 gMediaBytes = 64LL * 1024 * 1024;
constexpr qint64 kFileBytes = 2 * 1024 * 1024;  // about one stored photo

struct Folder {
    QTemporaryDir dir;
    QString data() const { return dir.path() + QStringLiteral("/data"); }
    QString media() const { return data() + QStringLiteral("/media"); }
    std::shared_ptr<tvl::TvlDatabase> db;

    Folder() {
        QDir().mkpath(media());
        QRandomGenerator random(42);
        QByteArray bytes(kFileBytes, Qt::Uninitialized);
        for (qint64 written = 0, i = 0; written < gMediaBytes; written += kFileBytes, ++i) {
            random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
            const QString name = QString::number(i, 16).rightJustified(8, u'0');
            QDir().mkpath(media() + QLatin1Char('/') + name.left(2));
            QFile f(media() + QLatin1Char('/') + name.left(2) + QLatin1Char('/') + name + QStringLiteral(".jpg"));
            if (f.open(QIODevice::WriteOnly)) f.write(bytes);
        }
        tvl::TvlDatabase::Options options;
        options.directory = data();
        db = std::make_shared<tvl::TvlDatabase>(std::move(options));
        db->run([](tvl::Connection&) {}).waitForFinished();
    }
    ~Folder() { db->close(); }
};

Folder& folder() {
    static Folder f;
    return f;
}

void BM_Backup(benchmark::State& state) {
    Folder& f = folder();
    tvl::BackupService service(f.db, f.db->databaseFile(), f.media());
    const QString out = f.dir.path() + QStringLiteral("/out");
    for (auto _ : state) {
        const std::optional<QString> file = service.createNow(out);
        if (!file) state.SkipWithError("the backup was not written");
        state.PauseTiming();
        QDir(out).removeRecursively();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * gMediaBytes);
}

void BM_CopyAndSha256sum(benchmark::State& state) {
    Folder& f = folder();
    const QString copy = f.dir.path() + QStringLiteral("/copy");
    for (auto _ : state) {
        const int rc = QProcess::execute(QStringLiteral("/bin/sh"),
                                         {QStringLiteral("-c"),
                                          QStringLiteral("cp -r \"$0\" \"$1\" && find \"$0\" -type f -exec sha256sum "
                                                         "{} + > /dev/null"),
                                          f.media(), copy});
        if (rc != 0) state.SkipWithError("cp or sha256sum failed");
        state.PauseTiming();
        QDir(copy).removeRecursively();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * gMediaBytes);
}

BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyAndSha256sum)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Our own option first; Google Benchmark refuses what it does not know.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--media-mb=", 11) == 0) {
            gMediaBytes = std::max<qint64>(1, std::atoll(argv[i] + 11)) * 1024 * 1024;
        } else {
            rest.push_back(argv[i]);
        }
    }
    int count = int(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
