#pragma once

// Installs the content packaged with the program (the libraries that ship as files) into the database at every
// start. Each library's own loader skips work already done, so a start with everything installed is quick.

#include "data/database/tvl_database.h"

#include <QFuture>
#include <QStringList>

namespace tvl {

struct ContentInstallReport {
    QStringList results;  // one line per library, in install order
    qint64 elapsedMs = 0;
    bool operator==(const ContentInstallReport&) const = default;
};

class ContentInstaller {
public:
    // One library's install: runs on the database worker and returns its result line.
    using Step = std::function<QString(TvlDatabase&, Connection&)>;

    explicit ContentInstaller(TvlDatabase& db);

    // Runs every packaged library's install in order; fails with the first failure.
    QFuture<ContentInstallReport> installAll();

private:
    TvlDatabase& db_;
    QList<Step> steps_;
};

}  // namespace tvl
