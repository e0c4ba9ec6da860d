/*
 * Converts text between UTF-16 and Windows code pages. Both directions call the system twice,
 * first without a buffer to learn the length, then to fill a string of exactly that size. Encoding
 * reports failure by throwing, decoding by returning false with an empty result.
 */
#include <windows.h>

#include "platform/codepage.h"
#include "platform/codepage_sys.h"
#include "platform/exception.h"

#include <climits>

namespace plat::sys {

namespace {
// The system calls take int lengths, so a larger size must be stopped before the cast changes it.
int CheckedLen(size_t N) {
  if (N > static_cast<size_t>(INT_MAX)) throw EConvertError(u"Text too long to convert");
  return static_cast<int>(N);
}
} // namespace

uint32_t AnsiCodePage() { return GetACP(); }

bool CodePageKnown(uint32_t CodePage) { return IsValidCodePage(CodePage) != 0; }

std::string EncodeCodePage(std::u16string_view S, uint32_t CodePage, const char* Default,
                           bool* UsedDefault) {
  auto src = reinterpret_cast<const wchar_t*>(S.data());
  int srcLen = CheckedLen(S.size());
  // With a Default, best-fit mapping is off, so a character the page lacks becomes Default and
  // sets used instead of turning into a look-alike.
  DWORD flags = Default ? WC_NO_BEST_FIT_CHARS : 0;
  BOOL used = FALSE;
  LPBOOL pUsed = Default ? &used : nullptr;
  int n = WideCharToMultiByte(CodePage, flags, src, srcLen, nullptr, 0, Default, pUsed);
  if (n <= 0) throw EConvertError(u"Text cannot be converted to the code page");
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CodePage, flags, src, srcLen, out.data(), n, Default, pUsed);
  if (UsedDefault) *UsedDefault = used != FALSE;
  return out;
}

bool DecodeCodePage(std::string_view S, uint32_t CodePage, bool Reject, std::u16string& Out) {
  int srcLen = CheckedLen(S.size());
  // With Reject, malformed bytes make the measuring call fail, so nothing is decoded.
  DWORD flags = Reject ? MB_ERR_INVALID_CHARS : 0;
  int n = MultiByteToWideChar(CodePage, flags, S.data(), srcLen, nullptr, 0);
  if (n <= 0) {
    Out.clear();
    return false;
  }
  Out.assign(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CodePage, flags, S.data(), srcLen, reinterpret_cast<wchar_t*>(Out.data()), n);
  return true;
}

bool IsLeadByte(uint32_t CodePage, uint8_t B) { return IsDBCSLeadByteEx(CodePage, B) != 0; }

} // namespace plat::sys
