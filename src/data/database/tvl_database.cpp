#include "data/database/tvl_database.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

#include <mutex>

namespace tvl {

namespace {
// SQLite's directory for temporary files is process-wide; it is set once, by the first database that opens.
void setTemporaryDirectoryOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        const QString dir = QDir::tempPath();
        if (dir.isEmpty()) return;
        sqlite3_temp_directory = sqlite3_mprintf("%s", QDir::toNativeSeparators(dir).toUtf8().constData());
    });
}
}  // namespace

TvlDatabase::TvlDatabase(Options options) : options_(std::move(options)) {}

TvlDatabase::TvlDatabase(std::optional<QString> foodLibraryPath)
    : TvlDatabase(Options{std::move(foodLibraryPath), QString()}) {}

TvlDatabase::~TvlDatabase() { close(); }

QString TvlDatabase::databaseDirectory() const {
    QString dir = options_.directory;
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty()) throw StateError(QStringLiteral("The application-support directory is not available"));
    if (!QDir().mkpath(dir)) throw StateError(QStringLiteral("Could not create the directory ") + dir);
    return QDir(dir).absolutePath();
}

QString TvlDatabase::databaseFile() const {
    return QDir(databaseDirectory()).filePath(QString::fromLatin1(kFileName));
}

std::unique_ptr<Connection> TvlDatabase::openConnection() {
    setTemporaryDirectoryOnce();
    std::unique_ptr<Connection> c = Connection::open(databaseFile());
    const qint64 recorded = c->selectValue(QStringLiteral("PRAGMA user_version")).toInteger();
    const std::optional<int> starting = recorded == 0 ? std::nullopt : std::optional<int>(int(recorded));
    if (starting && *starting > kSchemaVersion) {
        // Written by a newer program: leave it exactly as it is.
        throw StateError(QStringLiteral("This database was written by a newer version of Tarvolin (schema %1); "
                                        "this version reads schema %2.")
                             .arg(*starting)
                             .arg(kSchemaVersion));
    }
    if (starting != kSchemaVersion) {
        // Create or upgrade, and record the version, in one transaction: a failure leaves the file as it was.
        c->transaction([&] {
            if (!starting) onCreate(*c);
            c->customStatement(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
        });
    }
    beforeOpen(*c, starting);
    return c;
}

void TvlDatabase::onCreate(Connection& c) {
    for (const TableInfo* table : allSchemaEntities()) c.customStatement(table->createTableStatement());
}

void TvlDatabase::beforeOpen(Connection& c, std::optional<int> startingVersion) {
    (void)startingVersion;
    c.customStatement(QStringLiteral("PRAGMA foreign_keys = ON"));
    c.customSelect(QStringLiteral("PRAGMA journal_mode = WAL"));
    c.customStatement(QStringLiteral("PRAGMA synchronous = NORMAL"));
    c.customStatement(QStringLiteral("PRAGMA temp_store = MEMORY"));
    attachFoodLibrary(c);
    // On every open, so that a file which lost its settings row gets it back instead of failing each start.
    const qint64 now = nowMs();
    c.insertOrIgnore(appSettings(), AppSettingsCompanion::insert(QString::fromLatin1(kSettingsUuid), now, now));
}

void TvlDatabase::attachFoodLibrary(Connection& c) {
    libraryAttached_ = false;
    if (!options_.foodLibraryPath) return;
    const QString path = *options_.foodLibraryPath;
    if (!QFileInfo(path).isFile()) return;
    try {
        c.customStatement(QStringLiteral("ATTACH DATABASE ? AS library"), {SqlValue(path)});
        c.customSelect(QStringLiteral("SELECT 1 FROM library.foods LIMIT 1"));
        libraryAttached_ = true;
    } catch (const SqlError&) {
        libraryAttached_ = false;
    }
}

}  // namespace tvl
