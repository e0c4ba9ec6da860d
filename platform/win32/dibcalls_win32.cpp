/*
 * Creates GDI palettes and DIB sections from plain data; the caller owns the handles returned, and
 * null means failure.
 */
#include <windows.h>

#include <vector>

#include "platform/dibcalls.h"

namespace plat {

void* CreatePaletteOf(const TPalEntry* Entries, int32_t Count) {
  // palNumEntries is a WORD, so 65535 is the largest count it can hold.
  if (Count < 0 || Count > 0xFFFF) return nullptr;
  std::vector<uint8_t> buf(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * (Count > 0 ? Count : 1));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(Count);
  for (int32_t i = 0; i < Count; ++i)
    lp->palPalEntry[i] = {Entries[i].Red, Entries[i].Green, Entries[i].Blue, Entries[i].Flags};
  return CreatePalette(lp);
}

void* CreateDibSectionOf(const void* Info, void*& Bits) {
  // Cleared first so that a failed call leaves no stale pointer behind.
  Bits = nullptr;
  return CreateDIBSection(nullptr, static_cast<const BITMAPINFO*>(Info), DIB_RGB_COLORS, &Bits,
                          nullptr, 0);
}

} // namespace plat
