#include "app/session_bus.h"

#ifdef TVL_HAVE_DBUS
#include <QDBusConnection>
#include <QtConcurrent/QtConcurrentRun>
#endif

namespace tvl {

void startSessionBusConnection() {
#ifdef TVL_HAVE_DBUS
    // The connection (or the failure to make one) is kept by Qt for the life of the process; the global pool waits
    // for the job when the application ends.
    (void)QtConcurrent::run([] { (void)QDBusConnection::sessionBus(); });
#endif
}

}  // namespace tvl
