// The system's one checksum: reflected CRC-32 (polynomial 0xEDB88320) started from all
// ones and returned without the final inversion. Stored values depend on this variant.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

uint32_t UpdateCRC32(uint8_t B, uint32_t CRC);
uint32_t BufferCRC32(const void* Data, size_t Count, uint32_t Initial = 0xFFFFFFFFu);
// Over the low byte of each UTF-16 unit.
uint32_t StringCRC32(std::u16string_view Text);
