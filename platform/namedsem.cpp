/*
 * Turns a Windows object name into a single-component POSIX one, hashing it only when too long.
 */
#include "platform/namedsem.h"

#include <cstdio>

#include "platform/unicode.h"

namespace plat {

std::string PosixSemaphoreName(std::u16string_view Name) {
  std::string s = "/";
  s += Utf16ToUtf8(Name);
  // Starts at 1 to spare the leading slash.
  for (size_t i = 1; i < s.size(); ++i)
    if (s[i] == '\\' || s[i] == '/') s[i] = '_';
  if (s.size() <= MaxPosixSemaphoreName) return s;
  // FNV-1a over the whole name.
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char hash[18];
  std::snprintf(hash, sizeof hash, ".%016llx", static_cast<unsigned long long>(h));
  // 17 is the dot and 16 hex digits, leaving 233 bytes of the name.
  size_t keep = MaxPosixSemaphoreName - 17;
  // Never cut a UTF-8 sequence in two.
  while (keep > 1 && (static_cast<unsigned char>(s[keep]) & 0xC0) == 0x80) --keep;
  return s.substr(0, keep) + hash;
}

} // namespace plat
