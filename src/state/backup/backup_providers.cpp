/*
 * Builds the backup service from the watched database and clock, and keeps the folder list that
 * used() reorders.
 */
#include "state/backup/backup_providers.h"

#include "data/repositories/common/attachment_store.h"
#include "state/database/database_providers.h"
#include "state/services/platform_providers.h"

#include <QDir>

namespace tvl {

const Provider<std::shared_ptr<BackupService>> backupServiceProvider("backupServiceProvider", [](Ref& ref) {
    std::shared_ptr<TvlDatabase> db = ref.watch(databaseProvider);
    const QString file = db->databaseFile();
    return std::make_shared<BackupService>(db, file, AttachmentStore::defaultMediaDirectory(*db),
                                           ref.watch(clockProvider));
});

void BackupFolders::used(const QString& folder) {
    QStringList folders = state();
    // Cleaning first lets one folder written two ways match: "/a/b/" and "/a//b" both become
    // "/a/b", so [/x, /a/b] turns into [/a/b, /x] without a duplicate.
    const QString clean = QDir::cleanPath(folder);
    folders.removeAll(clean);
    folders.prepend(clean);
    setState(folders);
}

const NotifierProvider<BackupFolders> backupFoldersProvider("backupFoldersProvider");

}  // namespace tvl
