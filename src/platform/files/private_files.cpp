#include "platform/files/private_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>

namespace tvl {

bool restrictToOwner(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink() || !info.exists()) return true;
    // Only the group's and others' bits are taken away: the owner's stay as they are, so a file the user made
    // read-only stays read-only (and the open reports it as such).
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions current = info.permissions();
    if (!(current & others)) return true;
    return QFile::setPermissions(path, current & ~others);
}

bool makePrivateFolder(const QString& path) {
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    for (QString level = absolute; !QFileInfo::exists(level) && !QFileInfo(level).isSymLink();) {
        missing.prepend(level);
        const QString parent = QFileInfo(level).absolutePath();
        if (parent == level) break;
        level = parent;
    }
    for (const QString& level : missing) {
        // Created with owner-only bits from the start (less the umask, which only ever removes bits), so nothing
        // put into it is visible to others, not even for a moment. A folder made in between by someone else is
        // taken as it is found.
        if (!QDir().mkdir(level, kOwnerOnlyFolder) && !QFileInfo(level).isDir()) return false;
    }
    return QFileInfo(absolute).isDir() && restrictToOwner(absolute);
}

bool makePrivateFile(const QString& path) {
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink()) {
        QFile file(path);
        // NewOnly: a file that appears in between is not truncated, only tightened below.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnlyFile)) {
            file.close();
        } else if (!QFileInfo::exists(path)) {
            return false;
        }
    }
    return restrictToOwner(path);
}

int restrictTreeToOwner(const QString& root) {
    const QFileInfo info(root);
    if (info.isSymLink() || !info.isDir()) return restrictToOwner(root) ? 0 : 1;
    int failed = restrictToOwner(root) ? 0 : 1;
    // QDirIterator does not descend into linked folders without FollowSymlinks; linked entries are skipped by
    // restrictToOwner itself.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (!restrictToOwner(it.next())) ++failed;
    }
    return failed;
}

}  // namespace tvl
