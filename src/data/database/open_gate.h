#pragma once

// What has to happen before the program writes in its data folder. The start takes the folder's lock on a thread
// of its own, so that the UI thread never waits for the disk: the databases' open, and whatever else writes in the
// folder at start-up, wait for it here instead, each on its own worker.

#include <functional>

namespace tvl {

// Sets the wait: it returns once the folder may be written and throws when it may not (another copy holds it).
// Set once, before the first database opens; none (the default) waits for nothing.
void setDataFolderGate(std::function<void()> gate);
// Runs the wait set by setDataFolderGate, if any, on the calling thread (never the UI thread): every database runs
// it on its worker before it touches its file, and a throw fails the open.
void passDataFolderGate();

}  // namespace tvl
