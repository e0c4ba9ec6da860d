/*
 * Answers questions of text and date format by the current user's locale, each with one system
 * call and a fallback when that call fails.
 */
#include <windows.h>

#include "platform/locale.h"

namespace plat {

char16_t LocaleDecimalSeparator() {
  // The separator may be longer than one character; its first unit is what callers get.
  wchar_t buf[8] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, 8) <= 0 || !buf[0]) return u'.';
  return static_cast<char16_t>(buf[0]);
}

std::u16string ShortDateText(int Year, int Month, int Day) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(Year);
  st.wMonth = static_cast<WORD>(Month);
  st.wDay = static_cast<WORD>(Day);
  wchar_t buf[128];
  int n = GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buf, 128);
  // The count includes the closing NUL: "1/2/2024" gives 9 and a string of 8. An impossible date
  // gives 0 and so an empty string.
  if (n <= 1) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(buf), static_cast<size_t>(n - 1));
}

std::u16string LocaleUpperCase(std::u16string_view S) {
  // The mapping call rejects a length of zero, so empty text must return before it.
  if (S.empty()) return {};
  std::u16string r(S.size(), u'\0');
  int n = LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_UPPERCASE,
                       reinterpret_cast<const wchar_t*>(S.data()), static_cast<int>(S.size()),
                       reinterpret_cast<wchar_t*>(r.data()), static_cast<int>(r.size()));
  // On failure the text comes back unchanged.
  if (n <= 0) return std::u16string(S);
  r.resize(static_cast<size_t>(n));
  return r;
}

bool CharIsLetter(char16_t C) {
  WORD type = 0;
  wchar_t c = static_cast<wchar_t>(C);
  return GetStringTypeW(CT_CTYPE1, &c, 1, &type) && (type & C1_ALPHA) != 0;
}

} // namespace plat
