#pragma once

namespace tvl {

// Where the platform has a D-Bus session bus, starts connecting to it on a worker thread. Accessibility connects
// to it the first time any control changes, and waits for it on the UI thread; without a bus, the bus library first
// tries to launch one, which forks the whole process. Started right after the application object, that is done
// while the window is still being built. Does nothing on platforms without D-Bus.
void startSessionBusConnection();

}  // namespace tvl
