#pragma once
#include <cstdint>

namespace plat {

struct TAllocatorStats {
  uint64_t Allocated = 0; // bytes handed out to the program
  uint64_t Reserved = 0;  // address space the allocator holds
};

// The allocator's own statistics.
TAllocatorStats AllocatorStats();

} // namespace plat
