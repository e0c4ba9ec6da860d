#include "core/ansitext.h"

// Stand-in until the code-page layer is available: Latin-1.
std::string AnsiFromText(std::u16string_view S) {
  std::string r;
  r.reserve(S.size());
  for (char16_t c : S) r.push_back(c < 256 ? static_cast<char>(c) : '?');
  return r;
}

std::u16string TextFromAnsi(std::string_view S) {
  std::u16string r;
  r.reserve(S.size());
  for (char c : S) r.push_back(static_cast<uint8_t>(c));
  return r;
}

std::u16string TextFromCodePage(std::string_view S, uint32_t) { return TextFromAnsi(S); }
