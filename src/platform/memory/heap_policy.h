#pragma once

namespace tvl {

// Called first in main, before any thread starts. The program has one UI thread and a few workers (the database's,
// the thread pool's) that run short jobs. The C library's allocator gives each thread that allocates its own heap and
// keeps what that thread frees for it alone, so the megabytes a worker frees after a large job (a first start's
// library install) stayed resident beside the window the UI thread built next. One shared heap lets every thread
// reuse them. Where the allocator has no such setting this does nothing.
void useOneSharedHeap();

}  // namespace tvl
