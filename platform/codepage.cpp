/*
 * Settles the rules of a conversion here and leaves the work on the bytes to the sys functions.
 * Both conversions answer empty text first, so it raises nothing even for an unknown code page;
 * then Resolve turns the number into one sys accepts, and the predicates decide which arguments
 * the system call gets. The Windows-1252 pair works from its own table alone. Nothing here keeps
 * state between calls.
 */
#include "platform/codepage.h"

#include "platform/codepage_sys.h"
#include "platform/exception.h"
#include "platform/unicode.h"

namespace plat {

namespace {

// Windows-1252 from 0x80 to 0x9F; the other bytes are their own Unicode value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

uint32_t Resolve(uint32_t CodePage) {
  uint32_t cp = CodePage == SystemCP ? sys::AnsiCodePage() : CodePage;
  if (!sys::CodePageKnown(cp))
    throw EConvertError(u"Code page " + AsciiToUtf16(std::to_string(cp)) + u" is not supported");
  return cp;
}

} // namespace

char16_t Cp1252ToWide(uint8_t B) { return B >= 0x80 && B < 0xA0 ? kCp1252High[B - 0x80] : B; }

bool WideToCp1252(char16_t C, uint8_t& B) {
  if (C < 0x80 || (C >= 0xA0 && C <= 0xFF)) {
    B = static_cast<uint8_t>(C);
    return true;
  }
  // Only units 0x80 to 0x9F and those above 0xFF get here. 0x20AC is found at index 0 and gives
  // 0x80; 0x0080 is in no slot, so the answer is false and B stays as it was.
  for (uint8_t i = 0; i < 32; ++i)
    if (kCp1252High[i] == C) {
      B = static_cast<uint8_t>(0x80 + i);
      return true;
    }
  return false;
}

uint32_t SystemCodePage() { return sys::AnsiCodePage(); }

bool CodePageSupported(uint32_t CodePage) {
  return sys::CodePageKnown(CodePage == SystemCP ? sys::AnsiCodePage() : CodePage);
}

bool CodePageTakesFlags(uint32_t CodePage) {
  uint32_t cp = CodePage == SystemCP ? sys::AnsiCodePage() : CodePage;
  switch (cp) {
  case 42:
  case 50220:
  case 50221:
  case 50222:
  case 50225:
  case 50227:
  case 50229:
  case 52936:
  case 65000:
    return false;
  default:
    return !(cp >= 57002 && cp <= 57011);
  }
}

bool CodePageTakesDefaultByte(uint32_t CodePage) {
  uint32_t cp = CodePage == SystemCP ? sys::AnsiCodePage() : CodePage;
  return CodePageTakesFlags(cp) && cp != Utf8CP && cp != Gb18030CP;
}

std::string WideToCodePage(std::u16string_view S, uint32_t CodePage, char DefaultChar,
                           bool* UsedDefault) {
  if (UsedDefault) *UsedDefault = false;
  if (S.empty()) return {};
  uint32_t cp = Resolve(CodePage);
  if (CodePageTakesDefaultByte(cp)) return sys::EncodeCodePage(S, cp, &DefaultChar, UsedDefault);
  // With no default byte to report, a loss shows only by decoding the result leniently and
  // comparing it with S.
  std::string r = sys::EncodeCodePage(S, cp, nullptr, nullptr);
  if (UsedDefault) {
    std::u16string back;
    *UsedDefault = !sys::DecodeCodePage(r, cp, false, back) || back != S;
  }
  return r;
}

bool CodePageToWide(std::string_view S, std::u16string& Out, uint32_t CodePage,
                    bool RejectInvalid) {
  Out.clear();
  if (S.empty()) return true;
  uint32_t cp = Resolve(CodePage);
  if (sys::DecodeCodePage(S, cp, RejectInvalid && CodePageTakesFlags(cp), Out)) return true;
  Out.clear();
  return false;
}

std::u16string CodePageToWide(std::string_view S, uint32_t CodePage) {
  std::u16string out;
  CodePageToWide(S, out, CodePage, false);
  return out;
}

size_t CodePageCharLen(std::string_view S, size_t Pos, uint32_t CodePage) {
  if (Pos >= S.size()) return 0;
  uint32_t cp = Resolve(CodePage);
  size_t left = S.size() - Pos;
  auto byte = [&](size_t i) { return static_cast<uint8_t>(S[Pos + i]); };
  uint8_t b = byte(0);
  size_t n = 1;
  if (cp == Utf8CP) {
    // The lead byte sets the length; a byte that can start no sequence, such as 0x80 or 0xC1,
    // counts as 1. For E2 82 at the end of S, n is 3 and i = 2 reaches left, so the answer is 2.
    n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 1;
    // A sequence ends early at a byte that cannot continue it.
    for (size_t i = 1; i < n; ++i)
      if (i >= left || (byte(i) & 0xC0) != 0x80) return i;
    return n;
  }
  if (cp == Gb18030CP) {
    if (b >= 0x81 && b <= 0xFE && left >= 2) {
      uint8_t b2 = byte(1);
      // A digit as second byte, 0x30 to 0x39, marks the four-byte form of GB18030.
      n = b2 >= 0x30 && b2 <= 0x39 ? 4 : 2;
    }
  } else if (sys::IsLeadByte(cp, b)) {
    n = 2;
  }
  // A lead byte that ends S has left = 1, so the answer is 1 and a caller stepping by it stays
  // inside S.
  return n < left ? n : left;
}

} // namespace plat
