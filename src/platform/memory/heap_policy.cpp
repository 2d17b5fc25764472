#include "platform/memory/heap_policy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tvl {

void useOneSharedHeap() {
#if defined(__GLIBC__)
    // The threads' small allocations still come from per-thread caches without taking the heap's lock.
    mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace tvl
