// Sums the process heaps: busy blocks are what was handed out; regions, and busy blocks
// that lie outside every region (large blocks with address space of their own), are what
// the heaps reserve.
#include <windows.h>

#include "platform/memstats.h"

namespace plat {

namespace {

struct Range {
  uintptr_t Begin, End;
};

void WalkHeap(HANDLE heap, TAllocatorStats& s) {
  // No allocation may happen while a heap is locked and walked: fixed arrays only.
  Range regions[512];
  size_t nRegions = 0;
  uint64_t outside = 0;
  if (!HeapLock(heap)) return;
  PROCESS_HEAP_ENTRY e{};
  e.lpData = nullptr;
  while (HeapWalk(heap, &e)) {
    if (e.wFlags & PROCESS_HEAP_REGION) {
      s.Reserved += uint64_t(e.Region.dwCommittedSize) + e.Region.dwUnCommittedSize;
      if (nRegions < 512) {
        uintptr_t b = reinterpret_cast<uintptr_t>(e.Region.lpFirstBlock);
        uintptr_t en = reinterpret_cast<uintptr_t>(e.Region.lpLastBlock);
        regions[nRegions++] = {b, en};
      }
    } else if (e.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
      s.Allocated += e.cbData;
      uintptr_t p = reinterpret_cast<uintptr_t>(e.lpData);
      bool inside = false;
      for (size_t i = 0; i < nRegions && !inside; ++i)
        inside = p >= regions[i].Begin && p < regions[i].End;
      if (!inside) outside += uint64_t(e.cbData) + e.cbOverhead;
    }
  }
  HeapUnlock(heap);
  s.Reserved += outside;
}

} // namespace

TAllocatorStats AllocatorStats() {
  TAllocatorStats s;
  HANDLE heaps[64];
  DWORD n = GetProcessHeaps(64, heaps);
  if (n > 64) n = 64;
  for (DWORD i = 0; i < n; ++i) WalkHeap(heaps[i], s);
  if (s.Reserved < s.Allocated) s.Reserved = s.Allocated;
  return s;
}

} // namespace plat
