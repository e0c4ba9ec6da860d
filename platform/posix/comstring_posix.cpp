/*
 * Builds wide strings laid out as a BSTR: a four-byte length in bytes, the text, then a zero unit.
 * Callers hold a pointer to the text, so freeing steps back four bytes. Two characters store the
 * length 4 in a 10-byte block.
 */
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/comstring.h"

namespace plat {

char16_t* AllocComWideString(std::u16string_view S) {
  uint32_t bytes = static_cast<uint32_t>(S.size() * sizeof(char16_t));
  auto* block = static_cast<uint8_t*>(std::malloc(4 + bytes + sizeof(char16_t)));
  if (!block) return nullptr;
  std::memcpy(block, &bytes, 4);
  auto* text = reinterpret_cast<char16_t*>(block + 4);
  if (bytes) std::memcpy(text, S.data(), bytes);
  text[S.size()] = 0;
  return text;
}

void FreeComWideString(char16_t* S) {
  if (S) std::free(reinterpret_cast<uint8_t*>(S) - 4);
}

} // namespace plat
