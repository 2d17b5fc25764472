/*
 * Checks first that a real nested folder holds a database and the outer one does not, then renames
 * its entries upwards one by one.
 */
#include "app/data_folder.h"

#include <QDir>
#include <QFileInfo>

namespace tvl {

namespace {

const QString kDatabaseFile = QStringLiteral("tarvolin.sqlite");

}  // namespace

bool adoptNestedDataFolder(const QString& dataDirectory) {
    if (dataDirectory.isEmpty()) return false;
    const QDir target(dataDirectory);
    const QDir nested(target.filePath(QStringLiteral("Tarvolin")));
    if (!QFileInfo(nested.path()).isDir() || QFileInfo(nested.path()).isSymLink()) return false;
    if (QFileInfo::exists(target.filePath(kDatabaseFile))) return false;
    if (!QFileInfo::exists(nested.filePath(kDatabaseFile))) return false;
    bool moved = false;
    const QStringList entries =
        nested.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : entries) {
        // A skipped or failed entry stays in the old folder, so the rmdir below fails and leaves
        // that folder standing. Only the database's own rename sets `moved`; other files moving
        // without it still return false.
        if (QFileInfo::exists(target.filePath(name))) continue;
        if (QDir().rename(nested.filePath(name), target.filePath(name)) && name == kDatabaseFile) moved = true;
    }
    target.rmdir(QStringLiteral("Tarvolin"));  // only succeeds when nothing was left behind
    return moved;
}

}  // namespace tvl
