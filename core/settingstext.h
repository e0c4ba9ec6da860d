// Text readings of the settings modules.
// Private stand-ins until the string utilities of the core offer TryParseIntHex and
// TryStrToBoolean; the rules are theirs.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/unicode.h"

namespace settingstext {

// Cuts control characters as well as blanks, since everything up to U+0020 goes; the result is a
// view of the caller's text and must not outlive it.
inline std::u16string_view TrimView(std::u16string_view s) {
  while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
  return s;
}

// Optional sign, then decimal digits or "$" and hexadecimal digits; the whole text.
inline bool ParseInt64(std::u16string_view s, bool AllowHex, int64_t& Out, bool& WasHex) {
  bool neg = false;
  if (!s.empty() && (s.front() == u'-' || s.front() == u'+')) {
    neg = s.front() == u'-';
    s.remove_prefix(1);
  }
  // WasHex is set even when the parse then fails, while Out is written only on success. The sign
  // stands before the "$": "-$10" gives -16.
  WasHex = AllowHex && !s.empty() && s.front() == u'$';
  if (WasHex) s.remove_prefix(1);
  if (s.empty()) return false;
  const uint64_t base = WasHex ? 16 : 10;
  uint64_t v = 0;
  for (char16_t c : s) {
    uint64_t d = c >= u'0' && c <= u'9'   ? uint64_t(c - u'0')
                 : c >= u'a' && c <= u'f' ? uint64_t(c - u'a' + 10)
                 : c >= u'A' && c <= u'F' ? uint64_t(c - u'A' + 10)
                                          : 99;
    if (d >= base) return false;
    // Tests before multiplying whether v * base + d still fits: in 18446744073709551616 the last
    // digit 6 meets v = 1844674407370955161 and a bound of 1844674407370955160, so the text fails.
    if (v > (UINT64_MAX - d) / base) return false;
    v = v * base + d;
  }
  // The negative side reaches one further: -9223372036854775808 passes, the same digits without
  // the sign do not.
  if (!WasHex && v > (neg ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX))) return false;
  Out = neg ? int64_t(0 - v) : int64_t(v); // a "$" text keeps its bit pattern
  return true;
}

inline bool TryParseIntHex(std::u16string_view s, int32_t& Out) {
  int64_t v = 0;
  bool hex = false;
  if (!ParseInt64(TrimView(s), true, v, hex)) return false;
  // "$FFFFFFFF" is taken as a 32-bit pattern and gives -1; the decimal 4294967295 goes on to the
  // range test and fails.
  if (hex && v >= 0 && v <= 0xFFFFFFFFll) {
    Out = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
  }
  if (v < INT32_MIN || v > INT32_MAX) return false;
  Out = static_cast<int32_t>(v);
  return true;
}

inline bool TryStrToBoolean(std::u16string_view Text, bool& Value) {
  std::u16string_view t = TrimView(Text);
  for (const char16_t* w : {u"True", u"Yes", u"Y", u"On"})
    if (plat::SameTextAscii(t, w)) return Value = true, true;
  for (const char16_t* w : {u"False", u"No", u"N", u"Off"})
    if (plat::SameTextAscii(t, w)) return Value = false, true;
  int32_t n = 0;
  // Numbers are tried after the words: "$0" is false, "-5" true. Value stays as it was when
  // neither reading fits.
  if (!TryParseIntHex(t, n)) return false;
  Value = n != 0;
  return true;
}

inline bool StrToBoolean(std::u16string_view Text) {
  bool b = false;
  return TryStrToBoolean(Text, b) && b;
}

} // namespace settingstext
