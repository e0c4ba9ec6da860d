// Moveable global memory blocks identified by a handle that another module can take over.
#pragma once
#include <cstddef>

namespace plat {

using TGlobalHandle = void*;

// A moveable, zero-initialised, shareable block; nullptr when it cannot be had.
TGlobalHandle GMAllocate(size_t Size);
// The block's address while locked; nullptr when it cannot be locked.
void* GMLock(TGlobalHandle H);
void GMUnlock(TGlobalHandle H);
// Resizes an unlocked block, new bytes zero-initialised; the handle may change. nullptr on
// failure, the old block then stays as it was.
TGlobalHandle GMReallocate(TGlobalHandle H, size_t Size);
// The block's real size in bytes.
size_t GMSize(TGlobalHandle H);
void GMFree(TGlobalHandle H);

} // namespace plat
