/*
 * Builds the values that the repositories rest on. Start-up paths come from the environment or
 * from folders found on disk, and the database provider combines the food library path, the clock
 * and the schema writer into one shared TvlDatabase. Whatever watches that provider is built again
 * when the generation counter rises. Damage met on the database's worker travels the other way,
 * through a queued call into the damage notifier.
 */
#include "state/database/database_providers.h"

#include "data/database/schema_template.h"
#include "data/food_library/food_library.h"
#include "platform/build/build_folders.h"
#include "state/services/platform_providers.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>

namespace tvl {

QString defaultAssetRoot() {
    // A variable that is set but empty counts as unset, so the search goes on to the disk.
    const QString fromEnv = qEnvironmentVariable("TVL_ASSET_ROOT");
    if (!fromEnv.isEmpty()) return fromEnv;
    const QDir beside(QCoreApplication::applicationDirPath());
    if (beside.exists(QStringLiteral("assets"))) return beside.path();
    return buildSourceDir();
}

QString defaultFoodPackRoot() {
    const QString fromEnv = qEnvironmentVariable("TVL_FOOD_PACK_ROOT");
    if (!fromEnv.isEmpty()) return fromEnv;
    const QDir beside(QCoreApplication::applicationDirPath());
    // Tests for the manifest and not just for a folder, so an assets folder without a food pack
    // falls through to the build tree.
    if (beside.exists(FoodLibrary::manifestAsset)) return beside.path();
    return buildFoodPackRoot();
}

QString defaultSupportDirectory() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

const Provider<std::optional<QString>> foodLibraryPathProvider("foodLibraryPathProvider",
                                                               [](Ref&) { return std::optional<QString>(); });

const Provider<std::optional<QString>> foodLibraryErrorProvider("foodLibraryErrorProvider",
                                                                [](Ref&) { return std::optional<QString>(); });

const Provider<QString> assetRootProvider("assetRootProvider", [](Ref&) { return defaultAssetRoot(); });

const NotifierProvider<DatabaseGeneration> databaseGenerationProvider("databaseGenerationProvider");

const NotifierProvider<DatabaseDamage> databaseDamageProvider("databaseDamageProvider");

const Provider<std::shared_ptr<TvlDatabase>> databaseProvider("databaseProvider", [](Ref& ref) {
    // The number itself is not used; watching it is what makes reopen() replace the database.
    ref.watch(databaseGenerationProvider);
    TvlDatabase::Options options;
    options.foodLibraryPath = ref.watch(foodLibraryPathProvider);
    options.clock = ref.watch(clockProvider);
    options.schemaTemplate = writeSchemaTemplate;
    ProviderScope* scope = &ref.scope();
    QPointer<QObject> context(scope->context());
    options.onDamage = [scope, context](const DatabaseOpenError& error) {
        // From the worker to the scope's thread; dropped when the scope has gone meanwhile.
        QMetaObject::invokeMethod(
            context.data(),
            [scope, context, e = std::make_exception_ptr(error)] {
                if (context) scope->notifier(databaseDamageProvider).report(e);
            },
            Qt::QueuedConnection);
    };
    auto db = std::make_shared<TvlDatabase>(std::move(options));
    // Closes explicitly because repositories may still share ownership, so dropping this
    // provider's pointer alone would not end the database. The captured pointer keeps it alive
    // until then.
    ref.onDispose([db] { db->close(); });
    return db;
});

const Provider<std::shared_ptr<AttachmentStore>> attachmentStoreProvider("attachmentStoreProvider", [](Ref& ref) {
    std::shared_ptr<TvlDatabase> db = ref.watch(databaseProvider);
    // The media folder is derived from the database, so a reopened database gets a new store as
    // well.
    return std::make_shared<AttachmentStore>(db, AttachmentStore::defaultMediaDirectory(*db));
});

const FutureProvider<ContentInstallReport> contentInstallProvider("contentInstallProvider", [](Ref& ref) {
    // The run is one job on the database's worker; it needs nothing of the installer object once it is queued.
    return ContentInstaller(*ref.watch(databaseProvider), ref.watch(assetRootProvider)).installAll();
});

}  // namespace tvl
