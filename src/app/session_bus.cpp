#include "app/session_bus.h"

#include <QFile>

#ifdef TVL_HAVE_DBUS
#include <QDBusConnection>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <unistd.h>
#endif

namespace tvl {

void startSessionBusConnection() {
#ifdef TVL_HAVE_DBUS
    // The connection (or the failure to make one) is kept by Qt for the life of the process; the global pool waits
    // for the job when the application ends.
    (void)QtConcurrent::run([] { (void)QDBusConnection::sessionBus(); });
#endif
}

std::optional<QByteArray> addressWithoutFutileLaunch(const QByteArray& address, const QString& runtimeBus,
                                                     bool runtimeBusExists, bool launcherInstalled) {
    if (!address.isEmpty() || runtimeBusExists || launcherInstalled || runtimeBus.isEmpty()) return std::nullopt;
    return QByteArrayLiteral("unix:path=") + QFile::encodeName(runtimeBus);
}

void avoidFutileBusLaunch() {
#ifdef TVL_HAVE_DBUS
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString runtimeBus = (runtime.isEmpty() ? QStringLiteral("/run/user/%1").arg(::getuid()) : runtime) +
                               QStringLiteral("/bus");
    // The bus library runs its launcher from its own installation folder, else from the search path.
    const bool launcher = QFileInfo(QStringLiteral("/usr/bin/dbus-launch")).isExecutable() ||
                          !QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty();
    if (const std::optional<QByteArray> quiet = addressWithoutFutileLaunch(
            qgetenv("DBUS_SESSION_BUS_ADDRESS"), runtimeBus, QFileInfo::exists(runtimeBus), launcher)) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", *quiet);
    }
#endif
}

}  // namespace tvl
