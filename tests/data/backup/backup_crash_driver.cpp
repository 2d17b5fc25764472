// Runs one backup step in a process of its own, so that a script can kill it with SIGKILL at any moment and then
// look at what it left behind.
//
//   backup_crash_driver seed <data folder> <tag> <media files>
//   backup_crash_driver backup <data folder> <destination folder>
//   backup_crash_driver restore <data folder> <backup file>
//   backup_crash_driver digest <data folder>             prints one line naming the folder's whole content
//   backup_crash_driver check <data folder>              recovers, opens the database and prints its digest
//   backup_crash_driver inspect <backup file>            exits 0 when the file is a whole, readable backup

#include "data/backup/backup_fixture.h"
#include "data/backup/backup_service.h"
#include "platform/sql/connection.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>

#include <cstdio>

namespace {

using namespace tvl;

QString databaseFileIn(const QString& folder) {
    return QDir(folder).filePath(QString::fromLatin1(TvlDatabase::kFileName));
}
QString mediaIn(const QString& folder) { return QDir(folder).filePath(QStringLiteral("media")); }

std::shared_ptr<TvlDatabase> openIn(const QString& folder) {
    TvlDatabase::Options options;
    options.directory = folder;
    return std::make_shared<TvlDatabase>(std::move(options));
}

QByteArray digestOf(const QString& folder) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QMap<QString, QStringList> tables = test::tableContents(databaseFileIn(folder));
    for (auto it = tables.begin(); it != tables.end(); ++it) hash.addData((it.key() + it.value().join(u'\n')).toUtf8());
    const QMap<QString, QByteArray> media = test::fileHashes(mediaIn(folder));
    for (auto it = media.begin(); it != media.end(); ++it) hash.addData(it.key().toUtf8() + it.value());
    return hash.result().toHex();
}

int run(const QStringList& args) {
    if (args.size() < 3) return 2;
    const QString command = args[1];
    const QString target = args[2];
    if (command == QStringLiteral("seed") && args.size() == 5) {
        std::shared_ptr<TvlDatabase> db = openIn(target);
        test::fillEveryTable(*db, args[3]);
        db->close();
        test::writeMediaFiles(mediaIn(target), args[4].toInt(), args[3]);
        return 0;
    }
    if (command == QStringLiteral("backup") && args.size() == 4) {
        std::shared_ptr<TvlDatabase> db = openIn(target);
        BackupService service(db, databaseFileIn(target), mediaIn(target));
        const std::optional<QString> file = service.createNow(args[3]);
        db->close();
        std::printf("%s\n", qPrintable(file.value_or(QString())));
        return file ? 0 : 1;
    }
    if (command == QStringLiteral("restore") && args.size() == 4) {
        BackupService service(nullptr, databaseFileIn(target), mediaIn(target));
        return service.restoreNow(args[3]) ? 0 : 1;
    }
    if (command == QStringLiteral("digest")) {
        std::printf("%s\n", digestOf(target).constData());
        return 0;
    }
    if (command == QStringLiteral("check")) {
        recoverInterruptedRestore(target);
        if (!QDir(target).entryList({QStringLiteral(".tvl_*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty()) {
            std::fprintf(stderr, "a staging folder is left\n");
            return 1;
        }
        const QByteArray digest = digestOf(target);
        // The program's own open: its checks refuse a damaged or foreign file.
        std::shared_ptr<TvlDatabase> db = openIn(target);
        const QString check = test::await(db->run([](Connection& c) {
            return c.selectValue(QStringLiteral("PRAGMA quick_check")).toText();
        }));
        db->close();
        if (check != QStringLiteral("ok")) {
            std::fprintf(stderr, "quick check: %s\n", qPrintable(check));
            return 1;
        }
        std::printf("%s\n", digest.constData());
        return 0;
    }
    if (command == QStringLiteral("inspect")) {
        BackupService::inspect(target);
        return 0;
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        return run(app.arguments());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
