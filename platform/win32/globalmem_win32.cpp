/*
 * Wraps movable, zero-filled global memory blocks; a null handle gives null or 0, or is ignored.
 */
#include <windows.h>

#include "platform/globalmem.h"

namespace plat {

TGlobalHandle GMAllocate(size_t Size) {
  return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, Size);
}

void* GMLock(TGlobalHandle H) { return H ? GlobalLock(static_cast<HGLOBAL>(H)) : nullptr; }

void GMUnlock(TGlobalHandle H) {
  if (H) GlobalUnlock(static_cast<HGLOBAL>(H));
}

// The handle may change. On failure the old block stays valid, so keep H until the result is
// checked.
TGlobalHandle GMReallocate(TGlobalHandle H, size_t Size) {
  if (!H) return nullptr;
  return GlobalReAlloc(static_cast<HGLOBAL>(H), Size, GMEM_MOVEABLE | GMEM_ZEROINIT);
}

size_t GMSize(TGlobalHandle H) { return H ? GlobalSize(static_cast<HGLOBAL>(H)) : 0; }

void GMFree(TGlobalHandle H) {
  if (H) GlobalFree(static_cast<HGLOBAL>(H));
}

} // namespace plat
