#include "data/seed/content_installer.h"

#include "data/repositories/common/data_packs.h"
#include "data/seed/knowledge_seed_loader.h"
#include "platform/text/error_text.h"
#include "system_tables.g.h"

#include <sqlite3.h>

namespace tvl {

namespace {

ContentProblem installProblemOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const SeedReadError&) {
        return ContentProblem::unreadable;
    } catch (const SeedFormatError&) {
        return ContentProblem::malformed;
    } catch (const KnowledgeSeedError&) {
        return ContentProblem::malformed;
    } catch (const SqlError& e) {
        return e.primaryCode() == SQLITE_FULL ? ContentProblem::diskFull : ContentProblem::database;
    } catch (...) {
        return ContentProblem::database;
    }
}

// The failure of `library`'s install, read after its transaction rolled back.
ContentInstallFailure failureOf(const QString& library, const QString& packKey, std::exception_ptr error,
                                Connection& c, const TvlDatabase& db) {
    ContentInstallFailure failure{library, installProblemOf(error), errorText(error), std::nullopt};
    try {
        const std::optional<DataPack> pack = findDataPack(c, db, packKey);
        if (pack && pack->installed) failure.installedVersion = pack->version;
    } catch (const std::exception&) {
        // The database that failed the install may fail this read too; the failure is reported either way.
    }
    return failure;
}

}  // namespace

QString ContentInstallFailure::toString() const {
    return library + QStringLiteral(" not installed: ") + detail;
}

QString ContentInstallReport::toString() const {
    QString out = QStringLiteral("Content install in %1 ms").arg(elapsedMs);
    for (const QString& line : results) out += QStringLiteral("\n  ") + line;
    return out;
}

ContentInstaller::ContentInstaller(TvlDatabase& db, ExerciseSeedLoader::AssetReader reader)
    : db_(db), reader_(std::move(reader)) {
    steps_.append(Step{KnowledgeSeedLoader::libraryName, KnowledgeSeedLoader::packKey,
                       [reader = reader_](TvlDatabase& database, Connection& c) {
                           return KnowledgeSeedLoader(database, reader).installIfNeeded(c).toString();
                       }});
}

ContentInstaller::ContentInstaller(TvlDatabase& db, const QString& assetRoot)
    : ContentInstaller(db, ExerciseSeedLoader::fileAssetReader(assetRoot)) {}

QFuture<ContentInstallReport> ContentInstaller::installAll() {
    TvlDatabase* db = &db_;
    const ExerciseSeedLoader::AssetReader reader = reader_;
    const QList<Step> steps = steps_;
    return db_.run([db, reader, steps](Connection& c) {
        const qint64 started = db->clock().monotonicMs();
        ContentInstallReport report;
        const auto fail = [&](const QString& library, const QString& packKey) {
            report.failure = failureOf(library, packKey, std::current_exception(), c, *db);
            report.results.append(report.failure->toString());
            report.elapsedMs = db->clock().monotonicMs() - started;
            return report;
        };
        try {
            report.exercise = ExerciseSeedLoader(*db, reader).installIfNeeded(c);
            report.results.append(report.exercise->toString());
        } catch (...) {
            return fail(QStringLiteral("Exercise library"), ExerciseSeedLoader::packKey);
        }
        for (const Step& step : steps) {
            try {
                report.results.append(step.install(*db, c));
            } catch (...) {
                return fail(step.library, step.packKey);
            }
        }
        report.elapsedMs = db->clock().monotonicMs() - started;
        return report;
    });
}

}  // namespace tvl
