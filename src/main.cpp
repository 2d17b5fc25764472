#include "app/bootstrap.h"
#include "app/data_folder.h"
#include "app/main_window.h"
#include "app/session_bus.h"
#include "app/single_instance.h"
#include "data/backup/backup_service.h"
#include "platform/memory/heap_policy.h"
#include "platform/ui/app_conventions.h"
#include "platform/ui/ui_resources.h"
#include "state/database/database_providers.h"

#include <QApplication>

#include <future>

int main(int argc, char* argv[]) {
    tvl::useOneSharedHeap();
    tvl::avoidFutileBusLaunch();
    // After the environment is set: the reader looks up its variables while the application object is made.
    tvl::readFontConfigurationAhead();
    // The data folder follows from the program's names alone. Its lock is written through to the disk, which can
    // take a while: that runs on a thread of its own while the application object is made.
    tvl::applyAppNames();
    const QString dataDirectory = tvl::defaultSupportDirectory();
    tvl::adoptNestedDataFolder(dataDirectory);
    std::future<tvl::SingleInstance::LockAttempt> lock =
        std::async(std::launch::async, [dataDirectory] { return tvl::SingleInstance::takeLock(dataDirectory); });
    QApplication app(argc, argv);
    tvl::startSessionBusConnection();
    tvl::applyAppConventions();
    tvl::initUiResources();
    tvl::applyAppIdentity();

    tvl::SingleInstance instance(dataDirectory);
    switch (instance.claim(lock.get())) {
        case tvl::SingleInstance::Claim::first: break;
        case tvl::SingleInstance::Claim::forwarded: return 0;
        case tvl::SingleInstance::Claim::alreadyRunning: tvl::tellAlreadyRunning(); return 0;
    }
    // Only the one running copy may finish or undo a restore that a crash interrupted, before its database opens.
    tvl::recoverInterruptedRestore(dataDirectory);

    auto* bootstrap = new tvl::Bootstrap(tvl::Bootstrap::Options{});
    tvl::MainWindow window(bootstrap);
    QObject::connect(&instance, &tvl::SingleInstance::activationRequested, &window,
                     [&window] { tvl::bringForward(&window); });
    window.presentWhenReady(bootstrap);
    return app.exec();
}
