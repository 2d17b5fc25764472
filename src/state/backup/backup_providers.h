#pragma once

// The backup service over the live database, its file and the media folder beside it; built again whenever the
// database provider is (after a restore, the reopened database).

#include "data/backup/backup_service.h"
#include "platform/reactive/provider_scope.h"

#include <memory>

namespace tvl {

extern const Provider<std::shared_ptr<BackupService>> backupServiceProvider;

// The folders backups were written to in this run of the program, latest first; the backup card lists the backups
// it finds in them. Nothing of it is stored.
class BackupFolders final : public Notifier<QStringList> {
public:
    QStringList build(Ref&) override { return {}; }
    void used(const QString& folder);
};
extern const NotifierProvider<BackupFolders> backupFoldersProvider;

}  // namespace tvl
