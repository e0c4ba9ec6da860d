/*
 * Answers with a fixed decimal point and year-first dates, and upper-cases or classifies single
 * UTF-16 units through one shared C.UTF-8 table, or by ASCII rules without it.
 */
#include <locale.h>
#include <stdio.h>
#include <wctype.h>

#include "platform/locale.h"

namespace plat {

namespace {
// The C.UTF-8 character tables; null when the system has none (ASCII rules then).
locale_t Utf8Locale() {
  static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return loc;
}
} // namespace

char16_t LocaleDecimalSeparator() { return u'.'; }

std::u16string ShortDateText(int Year, int Month, int Day) {
  char buf[32];
  snprintf(buf, sizeof buf, "%04d-%02d-%02d", Year, Month, Day);
  return std::u16string(buf, buf + std::char_traits<char>::length(buf));
}

std::u16string LocaleUpperCase(std::u16string_view S) {
  std::u16string r(S);
  locale_t loc = Utf8Locale();
  for (char16_t& c : r) {
    // Half of a surrogate pair is no character by itself, so it stays unchanged.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    wint_t u = loc ? towupper_l(c, loc) : (c >= u'a' && c <= u'z' ? c - 32 : c);
    // A result above 0xFFFF would not fit one unit; the letter then stays.
    if (u <= 0xFFFF) c = static_cast<char16_t>(u);
  }
  return r;
}

bool CharIsLetter(char16_t C) {
  if (C >= 0xD800 && C <= 0xDFFF) return false;
  locale_t loc = Utf8Locale();
  if (!loc) return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z');
  return iswalpha_l(C, loc) != 0;
}

} // namespace plat
