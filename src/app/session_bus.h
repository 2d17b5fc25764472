#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tvl {

// Where the platform has a D-Bus session bus, starts connecting to it on a worker thread. Accessibility connects
// to it the first time any control changes, and waits for it on the UI thread; without a bus, the bus library first
// tries to launch one, which forks the whole process. Started right after the application object, that is done
// while the window is still being built. Does nothing on platforms without D-Bus.
void startSessionBusConnection();

// The session bus address to give the process before anything connects to the bus, or nothing to leave its
// environment as it is. `address` is the address the environment gives (empty when it gives none), `runtimeBus` the
// socket in the user's runtime folder where a running session bus listens. With no address the bus library tries
// that socket and, when it is missing, forks the whole process to run the bus launcher; where no launcher is
// installed, the fork finds nothing and holds up every thread of the starting program while the process is copied.
// Only then is the answer the runtime socket itself, so that a connection fails at once (and finds the bus should
// one start there later).
std::optional<QByteArray> addressWithoutFutileLaunch(const QByteArray& address, const QString& runtimeBus,
                                                     bool runtimeBusExists, bool launcherInstalled);

// Sets the address above for this process, before the application object is made. Does nothing on platforms
// without D-Bus.
void avoidFutileBusLaunch();

}  // namespace tvl
