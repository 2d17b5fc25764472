#pragma once

// The program's foundation values: the one database, the two food-library values fixed at start-up, the asset
// root, the picture store and the content installer run. Every provider lives as long as the one scope the start-up
// creates.

#include "data/database/tvl_database.h"
#include "data/repositories/common/attachment_store.h"
#include "data/seed/content_installer.h"
#include "platform/reactive/provider_scope.h"

#include <memory>

namespace tvl {

// Where packaged assets are read from: $TVL_ASSET_ROOT, else the folder beside the program that holds "assets",
// else the source tree the program was built from.
QString defaultAssetRoot();
// Where the food library pack is read from ("assets/food_packs/..." below it): $TVL_FOOD_PACK_ROOT, else the
// folder beside the program that holds the pack's manifest, else the build tree the program was built in.
QString defaultFoodPackRoot();
// The platform's application-support directory.
QString defaultSupportDirectory();

extern const Provider<std::optional<QString>> foodLibraryPathProvider;
extern const Provider<std::optional<QString>> foodLibraryErrorProvider;
// The folder the packaged assets are read from ("assets/..." below it); the start-up fixes it to its own root.
extern const Provider<QString> assetRootProvider;
// Counts the times the database was opened afresh. databaseProvider watches it: reopen() makes the next reader get
// a new database object on the file now in place (after a restore replaced it), and every provider built on the
// database is built again; the old object is closed.
class DatabaseGeneration final : public Notifier<int> {
public:
    int build(Ref&) override { return 0; }
    void reopen() { setState(state() + 1); }
};
extern const NotifierProvider<DatabaseGeneration> databaseGenerationProvider;
// A damaged page a read of the database met after it opened: the DatabaseOpenError (problem damagedPage) that says
// so, or none. Once set it stays for the life of the scope: what the screens would show from the file is
// incomplete, and the root shows what to do instead.
class DatabaseDamage final : public Notifier<std::exception_ptr> {
public:
    std::exception_ptr build(Ref&) override { return nullptr; }
    void report(std::exception_ptr error) {
        if (!state()) setState(std::move(error));
    }
};
extern const NotifierProvider<DatabaseDamage> databaseDamageProvider;

// The one database, stamping its rows with clockProvider's time. Repositories share its ownership; it is closed
// when the scope ends.
extern const Provider<std::shared_ptr<TvlDatabase>> databaseProvider;
// The store of pictures in the folder "media" beside the database.
extern const Provider<std::shared_ptr<AttachmentStore>> attachmentStoreProvider;
// Installs the packaged libraries from below the asset root, once per database.
extern const FutureProvider<ContentInstallReport> contentInstallProvider;

}  // namespace tvl
