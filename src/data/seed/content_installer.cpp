#include "data/seed/content_installer.h"

#include <QElapsedTimer>

namespace tvl {

ContentInstaller::ContentInstaller(TvlDatabase& db) : db_(db) {
    // No library ships yet; each one adds its loader here as it lands.
}

QFuture<ContentInstallReport> ContentInstaller::installAll() {
    TvlDatabase* db = &db_;
    const QList<Step> steps = steps_;
    return db_.run([db, steps](Connection& c) {
        QElapsedTimer timer;
        timer.start();
        ContentInstallReport report;
        for (const Step& step : steps) report.results.append(step(*db, c));
        report.elapsedMs = timer.elapsed();
        return report;
    });
}

}  // namespace tvl
