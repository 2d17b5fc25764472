// Installs the input as the packaged exercise library into a database of its own in a temporary folder, as every
// start does. A refused library leaves the installed one as it was; an accepted one has every exercise it lists
// in the database and is skipped when installed again.

#include "data/seed/exercise_seed_loader.h"
#include "fuzz_support.h"
#include "system_tables.g.h"
#include "platform/futures.h"

#include <QTemporaryDir>

#include <memory>

using tvl::Connection;
using tvl::ExerciseSeedLoader;
using tvl::SeedFormatError;
using tvl::SeedInstallResult;
using tvl::SqlError;
using tvl::TvlDatabase;

namespace {

class Harness {
public:
    Harness() : db_(TvlDatabase::Options{std::nullopt, folder_.path()}) {
        if (!folder_.isValid()) tvl::fuzz::fail("no temporary folder", folder_.errorString());
    }
    ~Harness() { db_.close(); }

    // Installs `bytes` as the library; every input is installed, whatever version the one before left behind.
    SeedInstallResult install(const QByteArray& bytes) {
        db_.run([](Connection& c) {
               c.customStatement(QStringLiteral("DELETE FROM data_packs"));
               c.customStatement(QStringLiteral("DELETE FROM audit_events"));
           })
            .waitForFinished();
        return installAgain(bytes);
    }
    SeedInstallResult installAgain(const QByteArray& bytes) {
        ExerciseSeedLoader loader(db_, [bytes](const QString&, qint64) { return bytes; });
        return tvl::resultOf(loader.installIfNeeded());
    }

    qint64 count(const QString& query) {
        return tvl::resultOf(db_.run([query](Connection& c) { return c.selectValue(query).toInteger(); }));
    }
    qint64 builtInExercises() {
        return count(QStringLiteral("SELECT COUNT(*) FROM exercises WHERE provenance = 'builtin'"));
    }
    qint64 dataPacks() { return count(QStringLiteral("SELECT COUNT(*) FROM data_packs")); }

private:
    QTemporaryDir folder_;
    TvlDatabase db_;
};

Harness* harness = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    tvl::fuzz::startQt(argv);
    harness = new Harness;
    // Registered after the application object was made, so the database closes and its folder goes first.
    std::atexit([] {
        delete harness;
        harness = nullptr;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bytes go to the database thread inside the loader's job, so they are copied out of libFuzzer's buffer.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qint64 before = harness->builtInExercises();
    SeedInstallResult result;
    bool refused = false;
    try {
        result = harness->install(bytes);
    } catch (const SeedFormatError&) {
        refused = true;
    } catch (const SqlError&) {
        refused = true;  // rows the format allows but a uniqueness rule does not
    }
    if (refused) {
        tvl::fuzz::require(harness->builtInExercises() == before, "a refused library changed the exercises");
        tvl::fuzz::require(harness->dataPacks() == 0, "a refused library was recorded");
        return 0;
    }
    tvl::fuzz::require(result.installed, "a library that is not installed was skipped");
    tvl::fuzz::require(harness->builtInExercises() == result.exerciseCount, "listed exercises are not installed");
    tvl::fuzz::require(!harness->installAgain(bytes).installed, "the same library was installed twice");
    return 0;
}
