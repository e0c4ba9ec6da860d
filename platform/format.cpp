/*
 * Expands format directives into UTF-16 text. Format scans the string once, copies plain
 * characters, and parses each directive fully before it takes the value to print. One argument
 * cursor serves values and "*" alike, so their order in the directive is their order in the list.
 * The helpers build numbers as ASCII, which is then widened and padded. Errors leave by exception,
 * so a caller never gets partial text.
 */
#include "platform/format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/exception.h"
#include "platform/unicode.h"

namespace {

[[noreturn]] void FormatError(std::u16string_view Fmt) {
  throw EConvertError(u"Format '" + std::u16string(Fmt) +
                      u"' invalid or incompatible with argument");
}

[[noreturn]] void NoArgument(std::u16string_view Fmt) {
  throw EConvertError(u"No argument for format '" + std::u16string(Fmt) + u"'");
}

std::u16string Widen(const std::string& s) { return plat::AsciiToUtf16(s); }

// "1.5e+07" -> mantissa and exponent as the run time writes them.
std::string ExpForm(double v, int prec, bool general) {
  char buf[64];
  // Here prec counts significant digits, one of which stands before the point: 15 asks for 14
  // decimals.
  std::snprintf(buf, sizeof buf, "%.*E", prec - 1 < 0 ? 0 : prec - 1, v);
  std::string s = buf;
  size_t e = s.find('E');
  std::string mant = s.substr(0, e);
  int exp = std::stoi(s.substr(e + 1));
  // The general form drops trailing zeros and a bare point and leaves the exponent unpadded, so
  // 1.50E+07 becomes 1.5E7. The other form keeps the zeros and pads the exponent to three digits,
  // as in E+003.
  if (general && mant.find('.') != std::string::npos) {
    while (mant.back() == '0') mant.pop_back();
    if (mant.back() == '.') mant.pop_back();
  }
  std::string ex = std::to_string(exp < 0 ? -exp : exp);
  if (general) return mant + "E" + (exp < 0 ? "-" : "") + ex;
  while (ex.size() < 3) ex = "0" + ex;
  return mant + "E" + (exp < 0 ? "-" : "+") + ex;
}

std::string GeneralForm(double v, int prec) {
  // A precision outside 1 to 18 falls back to 15 here; it is not clamped to the nearer bound as
  // for type e.
  if (prec < 1 || prec > 18) prec = 15;
  if (v == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*E", prec - 1, v);
  // The exponent is read after rounding. 99.9 at precision 2 prints as 1.0E+02, so exp is 2, which
  // is not below prec, and the result is 1E2.
  int exp = std::stoi(std::string(buf).substr(std::string(buf).find('E') + 1));
  if (exp >= prec || exp < -5) return ExpForm(v, prec, true);
  // This many decimals keep prec significant digits: 0.5 at precision 15 has exponent -1 and gets
  // 15 decimals, whose zeros are then stripped.
  std::snprintf(buf, sizeof buf, "%.*f", std::max(0, prec - 1 - exp), v);
  std::string s = buf;
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

std::string WithThousands(const std::string& fixed) {
  size_t start = (fixed[0] == '-') ? 1 : 0;
  size_t dot = fixed.find('.');
  size_t intEnd = dot == std::string::npos ? fixed.size() : dot;
  std::string out = fixed.substr(0, start);
  for (size_t i = start; i < intEnd; ++i) {
    out += fixed[i];
    // A comma follows a digit when a multiple of three digits remains: in 1234567 that is after
    // the 1 (6 left) and the 4 (3 left). The sign is copied beforehand, so -123456 gives -123,456.
    size_t left = intEnd - i - 1;
    if (left > 0 && left % 3 == 0) out += ',';
  }
  return out + fixed.substr(intEnd);
}

} // namespace

std::u16string Format(std::u16string_view Fmt, std::initializer_list<TVarRec> Args) {
  std::u16string out;
  const TVarRec* args = Args.begin();
  const size_t argc = Args.size();
  size_t next = 0;
  size_t i = 0;
  auto takeInt = [&]() -> int {
    if (next >= argc) NoArgument(Fmt);
    const TVarRec& a = args[next++];
    if (a.VType != TVarRec::Kind::Int32 && a.VType != TVarRec::Kind::Int64) FormatError(Fmt);
    return static_cast<int>(a.VInt);
  };
  // Reads digits or a "*" at i and tells whether there was either. The limit on digits stops value
  // long before it could overflow. A "*" value may be negative: as a width it pads nothing, as a
  // precision it counts as not given.
  auto readNum = [&](int& value) -> bool {
    if (i < Fmt.size() && Fmt[i] == u'*') {
      ++i;
      value = takeInt();
      return true;
    }
    bool any = false;
    value = 0;
    while (i < Fmt.size() && Fmt[i] >= u'0' && Fmt[i] <= u'9') {
      value = value * 10 + (Fmt[i] - u'0');
      if (value > 100000) FormatError(Fmt);
      ++i;
      any = true;
    }
    return any;
  };
  while (i < Fmt.size()) {
    char16_t c = Fmt[i++];
    if (c != u'%') {
      out += c;
      continue;
    }
    if (i >= Fmt.size()) FormatError(Fmt);
    if (Fmt[i] == u'%') {
      out += u'%';
      ++i;
      continue;
    }
    int num = 0;
    bool left = false;
    int width = -1, prec = -1;
    // A leading number may be an index or a width; only the colon after it decides.
    if (readNum(num)) {
      if (i < Fmt.size() && Fmt[i] == u':') {
        ++i;
        // The cursor stays moved for later directives too. A negative index from "*" wraps to a
        // huge value and ends in NoArgument.
        next = static_cast<size_t>(num);
        if (i < Fmt.size() && Fmt[i] == u'-') left = true, ++i;
        if (readNum(num)) width = num;
      } else {
        width = num;
      }
    } else {
      if (i < Fmt.size() && Fmt[i] == u':') { // "%:" restarts at argument 0
        ++i;
        next = 0;
      }
      if (i < Fmt.size() && Fmt[i] == u'-') left = true, ++i;
      if (readNum(num)) width = num;
    }
    if (i < Fmt.size() && Fmt[i] == u'.') {
      ++i;
      if (!readNum(prec)) prec = 0;
    }
    if (i >= Fmt.size()) FormatError(Fmt);
    char16_t type = Fmt[i++];
    if (type >= u'A' && type <= u'Z') type = static_cast<char16_t>(type + 32);
    if (next >= argc) NoArgument(Fmt);
    const TVarRec& a = args[next++];
    std::u16string piece;
    const bool isInt = a.VType == TVarRec::Kind::Int32 || a.VType == TVarRec::Kind::Int64;
    switch (type) {
    case u'd':
    case u'u':
    case u'x': {
      if (!isInt) FormatError(Fmt);
      uint64_t mag;
      bool neg = false;
      if (type == u'd') {
        neg = a.VInt < 0;
        // Negating as unsigned also works for the smallest 64-bit value, whose magnitude int64_t
        // cannot hold.
        mag = neg ? uint64_t(0) - static_cast<uint64_t>(a.VInt) : static_cast<uint64_t>(a.VInt);
      } else if (a.VType == TVarRec::Kind::Int32) {
        // Cutting to 32 bits drops the sign extension: -7 as an Int32 prints FFFFFFF9, not sixteen
        // digits.
        mag = static_cast<uint32_t>(a.VInt);
      } else {
        mag = static_cast<uint64_t>(a.VInt);
      }
      char buf[32];
      std::snprintf(buf, sizeof buf, type == u'x' ? "%llX" : "%llu",
                    static_cast<unsigned long long>(mag));
      std::string digits = buf;
      // Precision is a minimum digit count without the sign: -7 with precision 3 gives -007.
      if (prec > 0 && static_cast<int>(digits.size()) < prec)
        digits.insert(0, static_cast<size_t>(prec) - digits.size(), '0');
      piece = Widen((neg ? "-" : "") + digits);
      break;
    }
    case u'e':
    case u'f':
    case u'g':
    case u'n': {
      double v;
      // Integers are not converted, so a literal 3 given to %f raises the error.
      if (a.VType == TVarRec::Kind::Float)
        v = a.VFloat;
      else
        FormatError(Fmt);
      if (std::isnan(v)) {
        piece = u"NAN";
        break;
      }
      if (std::isinf(v)) {
        piece = v > 0 ? u"INF" : u"-INF";
        break;
      }
      std::string s;
      if (type == u'e') {
        s = ExpForm(v, prec < 0 ? 15 : (prec < 1 ? 1 : (prec > 18 ? 18 : prec)), false);
      } else if (type == u'g') {
        s = GeneralForm(v, prec < 0 ? 15 : prec);
      } else {
        // Large enough for the longest double: 309 integer digits, a sign, a point and 18
        // decimals.
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.*f", prec < 0 ? 2 : (prec > 18 ? 18 : prec), v);
        s = buf;
        // From 1e18 on, both f and n switch to exponent form with 15 digits, whatever the
        // precision, and n gets no commas.
        if (std::fabs(v) >= 1e18)
          s = ExpForm(v, 15, false);
        else if (type == u'n')
          s = WithThousands(s);
      }
      piece = Widen(s);
      break;
    }
    case u'p': {
      if (a.VType != TVarRec::Kind::Ptr) FormatError(Fmt);
      char buf[32];
      std::snprintf(buf, sizeof buf, "%0*llX", static_cast<int>(sizeof(void*) * 2),
                    static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(a.VPtr)));
      piece = Widen(buf);
      break;
    }
    case u's': {
      if (a.VType != TVarRec::Kind::Str) FormatError(Fmt);
      piece = std::u16string(a.VStr);
      // For strings, precision is a maximum length in UTF-16 units.
      if (prec >= 0 && piece.size() > static_cast<size_t>(prec)) piece.resize(prec);
      break;
    }
    default:
      FormatError(Fmt);
    }
    // Width only pads; a longer piece is kept whole.
    if (width > 0 && piece.size() < static_cast<size_t>(width)) {
      std::u16string pad(static_cast<size_t>(width) - piece.size(), u' ');
      piece = left ? piece + pad : pad + piece;
    }
    out += piece;
  }
  return out;
}
