// No GDI in the native build: no palettes, no DIB sections.
#include "platform/dibcalls.h"

namespace plat {

void* CreatePaletteOf(const TPalEntry*, int32_t) { return nullptr; }

void* CreateDibSectionOf(const void*, void*& Bits) {
  Bits = nullptr;
  return nullptr;
}

} // namespace plat
