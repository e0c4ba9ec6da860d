#include <malloc.h>

#include "platform/memstats.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocator counters.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" size_t __sanitizer_get_heap_size();
#endif

namespace plat {

TAllocatorStats AllocatorStats() {
  TAllocatorStats s;
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer replaces malloc; its own counters are the allocator's statistics.
  s.Allocated = __sanitizer_get_current_allocated_bytes();
  s.Reserved = __sanitizer_get_heap_size();
#else
  struct mallinfo2 mi = mallinfo2();
  s.Allocated = mi.uordblks + mi.hblkhd;
  s.Reserved = mi.arena + mi.hblkhd;
#endif
  if (s.Reserved < s.Allocated) s.Reserved = s.Allocated;
  return s;
}

} // namespace plat
