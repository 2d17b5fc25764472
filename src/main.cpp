#include "app/bootstrap.h"
#include "app/data_folder.h"
#include "app/main_window.h"
#include "app/session_bus.h"
#include "app/single_instance.h"
#include "data/backup/backup_service.h"
#include "data/database/open_gate.h"
#include "platform/ui/app_conventions.h"
#include "platform/ui/brand_mark.h"
#include "platform/ui/ui_resources.h"
#include "state/database/database_providers.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    tvl::avoidFutileBusLaunch();
    // After the environment is set: the reader looks up its variables while the application object is made.
    tvl::readFontConfigurationAhead();
    // The data folder follows from the program's names alone. Its lock is written through to the disk, which can
    // take a while: that runs on a thread of its own from here on, and once the lock is held the same thread finishes
    // or undoes a restore that a crash interrupted (only the one running copy may, and before its database opens).
    tvl::applyAppNames();
    const QString dataDirectory = tvl::defaultSupportDirectory();
    tvl::adoptNestedDataFolder(dataDirectory);
    tvl::SingleInstance::LockAhead lock(dataDirectory,
                                        [dataDirectory] { tvl::recoverInterruptedRestore(dataDirectory); });
    QApplication app(argc, argv);
    tvl::startSessionBusConnection();
    tvl::applyAppConventions();
    tvl::initUiResources();
    tvl::applyAppIdentity();

    tvl::SingleInstance instance(dataDirectory);
    // Another copy's lock is found without writing anything, so a start that meets one knows it by now and stops
    // before it makes anything. Taking the lock is what takes long: the window is built meanwhile, and the database
    // and whatever else writes in the folder wait for the lock on their own threads.
    const bool decided = lock.isDecided();
    if (decided && !instance.goOn(lock.attempt())) return 0;

    tvl::setDataFolderGate(lock.writeGate());
    auto* bootstrap = new tvl::Bootstrap(tvl::Bootstrap::Options{});
    tvl::MainWindow window(bootstrap);
    tvl::holdBrandIconUntilShown(&window);
    QObject::connect(&instance, &tvl::SingleInstance::activationRequested, &window,
                     [&window] { tvl::bringForward(&window); });
    if (decided) {
        window.presentWhenReady(bootstrap);
    } else {
        // The window does not wait for the lock's write, which a busy disk can hold up for as long as it likes; it
        // goes again should the lock turn out to be another copy's.
        window.presentWhileClaiming(bootstrap, instance, lock, [] { QCoreApplication::exit(0); });
    }
    return app.exec();
}
