#include "platform/gdi.h"

namespace plat {

namespace {
// The standard scheme of the system's colours, so that derived colours are the same on
// every run.
uint32_t StandardColor(int32_t Index) {
  switch (Index) {
    case 4:  // menu
    case 15: // button face
      return 0xF0F0F0;
    case 5:  // window
    case 20: // button highlight
      return 0xFFFFFF;
    case 13: return 0xFF9933; // highlight
    case 16: return 0xA0A0A0; // button shadow
    case 17: return 0x6D6D6D; // grey text
    default: return 0x000000;
  }
}
} // namespace

uint32_t SystemColor(int32_t Index) { return StandardColor(Index); }

void* SystemColorBrush(int32_t Index) {
  // A distinct token per index, as the system's brushes are.
  return reinterpret_cast<void*>(static_cast<uintptr_t>(0x7F000000 + (Index & 0xFF) * 16));
}

} // namespace plat
