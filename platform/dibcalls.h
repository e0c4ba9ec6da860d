// The two platform objects a device-independent bitmap hands out: logical palettes and DIB
// sections. The native build has no GDI: both answer nullptr there.
#pragma once
#include <cstdint>

namespace plat {

struct TPalEntry {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  uint8_t Flags = 0;
};
constexpr uint8_t PcNoCollapse = 0x04;

// A palette (version 0x300) of Count entries, owned by the caller; nullptr on failure.
void* CreatePaletteOf(const TPalEntry* Entries, int32_t Count);
// A DIB section for the packed header and colour table at Info (colours as RGB values);
// Bits receives its pixel memory. The caller owns it; nullptr on failure.
void* CreateDibSectionOf(const void* Info, void*& Bits);

} // namespace plat
