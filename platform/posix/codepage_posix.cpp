// The stand-in knows Windows-1252, its system code page, and UTF-8.
#include "platform/codepage.h"
#include "platform/codepage_sys.h"
#include "platform/unicode.h"

namespace plat::sys {

uint32_t AnsiCodePage() { return 1252; }

// This must accept the same code pages that the two converters handle: anything other than UTF-8
// falls through to their 1252 branch.
bool CodePageKnown(uint32_t CodePage) { return CodePage == 1252 || CodePage == Utf8CP; }

std::string EncodeCodePage(std::u16string_view S, uint32_t CodePage, const char* Default,
                           bool* UsedDefault) {
  if (CodePage == Utf8CP) return Utf16ToUtf8(S);
  std::string out;
  out.reserve(S.size());
  bool used = false;
  for (char16_t c : S) {
    uint8_t b;
    if (WideToCp1252(c, b)) {
      out += static_cast<char>(b);
    } else {
      out += Default ? *Default : '?';
      used = true;
    }
  }
  if (UsedDefault) *UsedDefault = used;
  return out;
}

// Reject matters for UTF-8 only, where Out is filled even if the result is false.
bool DecodeCodePage(std::string_view S, uint32_t CodePage, bool Reject, std::u16string& Out) {
  if (CodePage == Utf8CP) {
    Out = Utf8ToUtf16(S);
    // A well-formed byte string comes back unchanged through UTF-16.
    return !Reject || Utf16ToUtf8(Out) == S;
  }
  Out.clear();
  Out.reserve(S.size());
  for (char b : S) Out += Cp1252ToWide(static_cast<uint8_t>(b));
  return true;
}

// Neither known code page is a double-byte set, so no byte opens a pair.
bool IsLeadByte(uint32_t, uint8_t) { return false; }

} // namespace plat::sys
