// Stand-in global memory: a block record on the heap whose address is the handle.
#include <cstdlib>
#include <cstring>

#include "platform/globalmem.h"

namespace plat {

namespace {

struct TBlock {
  size_t Size;
  unsigned char* Data;
};

TBlock* AsBlock(TGlobalHandle H) { return static_cast<TBlock*>(H); }

} // namespace

TGlobalHandle GMAllocate(size_t Size) {
  // calloc gives zeroed memory; asking for at least one byte keeps a block of size 0 from looking
  // like a failed allocation.
  auto* data = static_cast<unsigned char*>(std::calloc(Size ? Size : 1, 1));
  if (!data) return nullptr;
  return new TBlock{Size, data};
}

void* GMLock(TGlobalHandle H) { return H ? AsBlock(H)->Data : nullptr; }

void GMUnlock(TGlobalHandle) {}

// The record stays put, so the handle remains valid, but the data may move and pointers from
// GMLock must be fetched again. On failure the old block is unchanged.
TGlobalHandle GMReallocate(TGlobalHandle H, size_t Size) {
  if (!H) return nullptr;
  TBlock* b = AsBlock(H);
  auto* data = static_cast<unsigned char*>(std::realloc(b->Data, Size ? Size : 1));
  if (!data) return nullptr;
  // realloc leaves added bytes undefined: growing from 4 to 10 clears bytes 4 to 9.
  if (Size > b->Size) std::memset(data + b->Size, 0, Size - b->Size);
  b->Data = data;
  b->Size = Size;
  return H;
}

size_t GMSize(TGlobalHandle H) { return H ? AsBlock(H)->Size : 0; }

void GMFree(TGlobalHandle H) {
  if (!H) return;
  std::free(AsBlock(H)->Data);
  delete AsBlock(H);
}

} // namespace plat
