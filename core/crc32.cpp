/*
 * Computes the checksum byte by byte through a table built at compile time; the buffer and text
 * routines both run on UpdateCRC32, whose result is the next call's input.
 */
#include "core/crc32.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}

constexpr std::array<uint32_t, 256> Table = MakeTable();

} // namespace

uint32_t UpdateCRC32(uint8_t B, uint32_t CRC) { return Table[(CRC ^ B) & 0xFF] ^ (CRC >> 8); }

uint32_t BufferCRC32(const void* Data, size_t Count, uint32_t Initial) {
  auto* p = static_cast<const uint8_t*>(Data);
  uint32_t crc = Initial;
  for (size_t i = 0; i < Count; ++i) crc = UpdateCRC32(p[i], crc);
  return crc;
}

uint32_t StringCRC32(std::u16string_view Text) {
  uint32_t crc = 0xFFFFFFFFu;
  // The high byte is dropped, so U+0141 counts as 0x41.
  for (char16_t c : Text) crc = UpdateCRC32(static_cast<uint8_t>(c & 0xFF), crc);
  return crc;
}
