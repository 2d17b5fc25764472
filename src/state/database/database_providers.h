#pragma once

// The program's foundation values: the one database, the two food-library values fixed at start-up, the asset
// root, the picture store and the content installer run. Every provider lives as long as the one scope the start-up
// creates.

#include "data/database/tvl_database.h"
#include "data/repositories/attachment_store.h"
#include "data/seed/content_installer.h"
#include "platform/reactive/provider_scope.h"

#include <memory>

namespace tvl {

// A repository that keeps the database it works on alive for as long as it lives itself: repositories hold only a
// reference, and a screen may keep one a little longer than the provider that made it.
template <class R, class... Args>
std::shared_ptr<R> owningWith(std::shared_ptr<TvlDatabase> db, Args&&... args) {
    return std::shared_ptr<R>(new R(std::forward<Args>(args)...), [db](R* r) { delete r; });
}

// Where packaged assets are read from: $TVL_ASSET_ROOT, else the folder beside the program that holds "assets",
// else the source tree the program was built from.
QString defaultAssetRoot();
// The platform's application-support directory.
QString defaultSupportDirectory();

extern const Provider<std::optional<QString>> foodLibraryPathProvider;
extern const Provider<std::optional<QString>> foodLibraryErrorProvider;
// The folder the packaged assets are read from ("assets/..." below it); the start-up fixes it to its own root.
extern const Provider<QString> assetRootProvider;
extern const Provider<std::shared_ptr<TvlDatabase>> databaseProvider;
// The store of pictures in the folder "media" beside the database.
extern const Provider<std::shared_ptr<AttachmentStore>> attachmentStoreProvider;
// Installs the packaged libraries from below the asset root, once per database.
extern const FutureProvider<ContentInstallReport> contentInstallProvider;

}  // namespace tvl
