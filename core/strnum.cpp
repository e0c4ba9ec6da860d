/*
 * Reads numbers, ranges and boolean words from UTF-16 text and writes numbers and placeholder
 * texts. Reading rests on two scanners, ParseReal for reals and ParseInt64 for whole numbers; the
 * TryParse functions add limits of range, length or notation and report failure by returning
 * false. Writing a real takes spare digits from std::to_chars and rounds them by hand half away
 * from zero. StrFixed and StrExp form the lower layer, and FloatToStrAuto above them chooses
 * between fixed and exponential form. No state is kept between calls.
 */
#include "core/strnum.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <limits>
#include <type_traits>

#include "core/zyxstr.h"
#include "platform/exception.h"
#include "platform/format.h"
#include "platform/locale.h"
#include "platform/unicode.h"

namespace {

// Turns each byte into one UTF-16 unit, which is right for ASCII such as digits, signs and "E".
std::u16string Widen(std::string_view S) { return std::u16string(S.begin(), S.end()); }

// Negative zero compares equal to 0 and comes back as plain 0.0, so no "-0" gets written; a NaN
// passes through unchanged.
double NoNegZero(double V) { return V == 0 ? 0.0 : V; }

// ---- Reading ----

// Decimal number text (no "$"), ASCII, with its decimal magnitude for range errors.
struct TNumberText {
  std::string Mant;    // canonical mantissa for from_chars: [-]int[.frac]
  int64_t Exp{};       // power of ten after the mantissa
  std::string Ascii;   // Mant with its exponent
  int64_t Magnitude{}; // power of ten of the leading non-zero digit
  bool AllZero = true;
};

// Accepts the text only when it is used up to its end. "12.50e3" gives Mant "12.50", Exp 3 and
// Magnitude 4, since 12500 is 1.25e4; "0.0042" gives Magnitude -3.
bool ScanDecimal(std::u16string_view T, TNumberText& N) {
  size_t i = 0;
  std::string sign, intPart, frac, exp;
  // A "+" is dropped because std::from_chars does not accept one.
  if (i < T.size() && (T[i] == u'+' || T[i] == u'-')) sign = T[i++] == u'-' ? "-" : "";
  while (i < T.size() && IsAsciiDigit(T[i])) intPart += static_cast<char>(T[i++]);
  if (i < T.size() && T[i] == u'.') {
    ++i;
    while (i < T.size() && IsAsciiDigit(T[i])) frac += static_cast<char>(T[i++]);
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, "." and "-" do not.
  if (intPart.empty() && frac.empty()) return false;
  int64_t e = 0;
  if (i < T.size() && (T[i] == u'e' || T[i] == u'E')) {
    ++i;
    bool neg = false;
    if (i < T.size() && (T[i] == u'+' || T[i] == u'-')) neg = T[i++] == u'-';
    if (i >= T.size() || !IsAsciiDigit(T[i])) return false;
    while (i < T.size() && IsAsciiDigit(T[i])) {
      exp += static_cast<char>(T[i]);
      // Stops growing once it has reached 100000000, so a very long exponent cannot overflow; its
      // further digits are still read and checked.
      if (e < 100000000) e = e * 10 + (T[i] - u'0');
      ++i;
    }
    if (neg) e = -e, exp = "-" + exp;
  }
  if (i != T.size()) return false;
  size_t nz = intPart.find_first_not_of('0');
  if (nz != std::string::npos) {
    N.AllZero = false;
    N.Magnitude = int64_t(intPart.size() - nz) - 1 + e;
  } else if ((nz = frac.find_first_not_of('0')) != std::string::npos) {
    N.AllZero = false;
    N.Magnitude = -int64_t(nz) - 1 + e;
  }
  // A missing whole part becomes "0", so "-.5" turns into "-0.5".
  N.Mant = sign + (intPart.empty() ? "0" : intPart);
  if (!frac.empty()) N.Mant += "." + frac;
  N.Exp = e;
  N.Ascii = N.Mant + "e" + std::to_string(e);
  return true;
}

// D is 0 on failure. A value too small for T also leaves 0 but counts as read: "1e-400" is true
// with 0 for a double, "1e400" is false.
template <class T>
bool ParseReal(std::u16string_view S, T& D, bool CommaAsPoint) {
  D = 0;
  TNumberText n;
  if (!ScanDecimal(NormalizeNumberText(S, CommaAsPoint), n)) return false;
  T v{};
  auto [ptr, ec] = std::from_chars(n.Ascii.data(), n.Ascii.data() + n.Ascii.size(), v);
  if constexpr (std::is_same_v<T, long double>) {
    // Some run times read long doubles in the double range only: read the value shifted
    // to about 1 and scale it back.
    if (ec == std::errc::result_out_of_range && !n.AllZero && n.Magnitude > -4940 &&
        n.Magnitude < 4940) {
      // "1.5e400" has Magnitude 400, so "1.5e0" is read and multiplied by 10 to the 400th. If the
      // product is infinite, the isfinite test below refuses it.
      std::string a = n.Mant + "e" + std::to_string(n.Exp - n.Magnitude);
      long double m{};
      if (std::from_chars(a.data(), a.data() + a.size(), m).ec == std::errc()) {
        v = m * std::pow(10.0L, static_cast<long double>(n.Magnitude));
        ec = std::errc();
        ptr = n.Ascii.data() + n.Ascii.size();
      }
    }
  }
  if (ec == std::errc::result_out_of_range) {
    // Too small reads as zero, too large is no finite value.
    if (n.AllZero || n.Magnitude >= 0) return false;
    return true;
  }
  if (ec != std::errc() || ptr != n.Ascii.data() + n.Ascii.size() || !std::isfinite(v))
    return false;
  D = v;
  return true;
}

// The run time's 64-bit integer reader: decimal, or hexadecimal after "$", optional sign.
bool ParseInt64(std::u16string_view S, int64_t& V) {
  std::u16string_view t = S;
  while (!t.empty() && t.front() < 33) t.remove_prefix(1);
  while (!t.empty() && t.back() < 33) t.remove_suffix(1);
  bool neg = false;
  if (!t.empty() && (t[0] == u'+' || t[0] == u'-')) {
    neg = t[0] == u'-';
    t.remove_prefix(1);
  }
  uint64_t u = 0;
  if (!t.empty() && t[0] == u'$') {
    t.remove_prefix(1);
    // Sixteen hexadecimal digits fill 64 bits; a longer text is refused even if it starts with
    // zeros.
    if (t.empty() || t.size() > 16) return false;
    for (char16_t c : t) {
      int d = IsAsciiDigit(c)            ? c - u'0'
              : (c >= u'A' && c <= u'F') ? c - u'A' + 10
              : (c >= u'a' && c <= u'f') ? c - u'a' + 10
                                         : -1;
      if (d < 0) return false;
      u = u * 16 + static_cast<uint64_t>(d);
    }
    // The bits are taken as they are, so sixteen F digits give -1. Negating while still unsigned
    // avoids signed overflow.
    V = static_cast<int64_t>(neg ? 0 - u : u);
    return true;
  }
  if (t.empty()) return false;
  if (t.size() <= 18) { // no 18-digit number overflows: no checks per digit
    for (char16_t c : t) {
      if (!IsAsciiDigit(c)) return false;
      u = u * 10 + static_cast<unsigned>(c - u'0');
    }
    V = neg ? -static_cast<int64_t>(u) : static_cast<int64_t>(u);
    return true;
  }
  // The negative range reaches one further than the positive one, so the limit depends on the
  // sign.
  const uint64_t limit = neg ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
  for (char16_t c : t) {
    if (!IsAsciiDigit(c)) return false;
    unsigned d = c - u'0';
    // Tests before multiplying, so u cannot wrap. For 9223372036854775808 the last step has u =
    // 922337203685477580 and d = 8: without a sign the bound is ...579 and the text is refused,
    // with "-" it is ...580 and the text passes.
    if (u > (limit - d) / 10) return false;
    u = u * 10 + d;
  }
  V = neg ? static_cast<int64_t>(0 - u) : static_cast<int64_t>(u);
  return true;
}

// A sign before the "$" makes this false, so TryParseIntHex takes its wide range for unsigned
// notation alone.
bool StartsWithDollar(std::u16string_view S) {
  std::u16string t = TrimStr(S);
  return !t.empty() && t[0] == u'$';
}

// ---- Writing ----

// Keeps the first Keep digits, rounded half away from zero by the digit after them; true
// when the carry put a new "1" in front.
bool RoundDigits(std::string& Digits, size_t Keep) {
  // Needs Keep below the number of digits. "1996" with Keep 3 becomes "199", the nines turn to
  // zeros and the 1 goes up: "200". "9995" becomes "1000", one digit longer than Keep, which the
  // caller must allow for.
  bool up = Digits[Keep] >= '5';
  Digits.resize(Keep);
  if (!up) return false;
  size_t i = Keep;
  while (i > 0 && Digits[i - 1] == '9') Digits[--i] = '0';
  if (i > 0) {
    ++Digits[i - 1];
    return false;
  }
  Digits.insert(Digits.begin(), '1');
  return true;
}

// |V| rounded half away from zero to D decimals, as digits with a point. The digits well
// beyond the kept ones show whether a tie is exact.
std::string FixedDigits(double A, int D) {
  // The largest double has 309 digits before the point; with the point and D + 25 decimals that
  // stays below 400 + D.
  std::string buf(400 + static_cast<size_t>(D), '\0');
  // 0.125 shows its exact 5 and gives 0.13 at two decimals, while 1.005 is held as 1.00499... and
  // gives 1.00. With at least 25 decimals the point is certain to be there for the find below.
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), A, std::chars_format::fixed, D + 25);
  buf.resize(static_cast<size_t>(r.ptr - buf.data()));
  size_t intLen = buf.find('.');
  std::string digits = buf.substr(0, intLen) + buf.substr(intLen + 1);
  // A carry adds a digit before the point: 9.996 at two decimals goes from "999" to "1000", and
  // intLen 2 makes it "10.00".
  if (RoundDigits(digits, intLen + static_cast<size_t>(D))) ++intLen;
  std::string out = digits.substr(0, intLen);
  if (D > 0) out += "." + digits.substr(intLen);
  return out;
}

// |V| as a mantissa of Digits + 1 significant digits (rounded half away from zero) and its
// exponent.
void ExpDigits(double A, int Digits, std::string& Mant, int& Exp) {
  char buf[128];
  auto r = std::to_chars(buf, buf + sizeof buf, A, std::chars_format::scientific, Digits + 25);
  std::string s(buf, r.ptr);
  size_t e = s.find('e');
  Exp = std::stoi(s.substr(e + 1));
  Mant = s.substr(0, 1) + s.substr(2, e - 2);
  // After a carry the mantissa is one digit too long: 9.996 with Digits 2 becomes "1000", so the
  // last zero goes and the exponent rises from 0 to 1.
  if (RoundDigits(Mant, static_cast<size_t>(Digits) + 1)) {
    Mant.pop_back();
    ++Exp;
  }
}

// StrFixed and StrExp call this before taking digits, since an infinity or NaN has neither a point
// nor an exponent to find.
void CheckFinite(double V) {
  if (!std::isfinite(V)) throw EInvalidOp(u"Invalid floating point operation");
}

bool HasExp(std::u16string_view S) { return S.find_first_of(u"eE") != std::u16string_view::npos; }

// Trailing fraction zeros and then a bare "." removed.
std::u16string StripFractionZeros(std::u16string S) {
  // Without a point the zeros count, as in "100", and with an exponent the last zeros may belong
  // to it, so both kinds stay as they are.
  if (S.find(u'.') == std::u16string_view::npos || HasExp(S)) return S;
  while (!S.empty() && S.back() == u'0') S.pop_back();
  if (!S.empty() && S.back() == u'.') S.pop_back();
  return S;
}

// "-0.00" and "-0" lose their sign and what stands before it.
std::u16string DropNegativeZero(std::u16string S) {
  // "  -0.00" becomes "0.00" and "-0.05" stays. The padding before the sign is lost too, so
  // FloatToStrWidth pads again afterwards.
  size_t m = S.find(u'-');
  if (m == std::u16string_view::npos) return S;
  std::u16string_view rest = std::u16string_view(S).substr(m + 1);
  if (rest.empty() || rest[0] != u'0') return S;
  rest.remove_prefix(1);
  if (!rest.empty()) {
    if (rest[0] != u'.') return S;
    rest.remove_prefix(1);
    for (char16_t c : rest)
      if (c != u'0') return S;
  }
  return S.substr(m + 1);
}

std::u16string TrimZerosPart(std::u16string_view T) {
  std::u16string r;
  size_t i = 0;
  if (i < T.size() && (T[i] == u'+' || T[i] == u'-')) r += T[i++];
  while (i + 1 < T.size() && T[i] == u'0' && IsAsciiDigit(T[i + 1])) ++i;
  r += T.substr(i);
  return r.find(u'.') == std::u16string_view::npos ? r : StripFractionZeros(r);
}

// Cuts a fixed text of a value with 0 < |V| <= 1e-4 after its first non-zero decimal digit
// (keeping four decimals at least) and rounds it by the digit that follows a run of "4"s.
std::u16string CutSmallFraction(std::u16string_view S) {
  size_t dot = S.find(u'.');
  if (dot == std::u16string_view::npos) return std::u16string(S);
  std::u16string head(S.substr(0, dot + 1));
  std::u16string_view frac = S.substr(dot + 1);
  size_t first = frac.find_first_not_of(u'0');
  if (first == std::u16string_view::npos) return u"0";
  // For 0.0000123400 the first non-zero digit is the fifth decimal, so "00001" is kept and "23400"
  // is left to decide.
  size_t keep = std::max<size_t>(first + 1, 4);
  std::u16string kept(frac.substr(0, keep));
  std::u16string_view rest = frac.substr(std::min(keep, frac.size()));
  // The rest "23400" starts with 2 and leaves 0.00001; with "44600" the 6 behind the fours raises
  // it to 0.00002.
  size_t j = rest.find_first_not_of(u'4');
  if (j != std::u16string_view::npos && rest[j] >= u'5') {
    if (kept.back() != u'9') {
      ++kept.back();
    } else {
      // A 9 carries into the place before it: "00009" with a 6 behind becomes "0001". In this
      // range only zeros stand before the first non-zero digit, so one step of carry is enough.
      kept.pop_back();
      if (!kept.empty() && kept.back() != u'9') ++kept.back();
    }
  }
  return head + kept;
}

// Mantissa text and exponent of the run time's exponential form.
void SplitExpForm(double V, double& Mant, int& Exp) {
  std::string digits;
  // Fifteen significant digits of the magnitude; the sign is put back once the mantissa has been
  // read.
  ExpDigits(std::fabs(V), 14, digits, Exp);
  std::string m = digits.substr(0, 1) + "." + digits.substr(1);
  std::from_chars(m.data(), m.data() + m.size(), Mant);
  if (V < 0) Mant = -Mant;
}

int ExponentOf(std::u16string_view ExpText) {
  size_t e = ExpText.find(u'e');
  int32_t x = 0;
  if (e != std::u16string_view::npos) TryParseInt(ExpText.substr(e + 1), x);
  return x;
}

// The exponential text shows a non-zero digit below the last fixed decimal.
bool ExpShowsMore(std::u16string_view ExpText, int Exp, int Digits) {
  std::u16string_view mant = ExpText.substr(0, ExpText.find(u'e'));
  // Starts one too high because the loop lowers it before each use. For "1.25e-3" the digits stand
  // at -3, -4 and -5, so with four decimals the 5 would be lost and the answer is true; with five
  // it is false.
  int power = Exp + 1;
  for (char16_t c : mant) {
    if (!IsAsciiDigit(c)) continue;
    --power;
    if (c != u'0' && power < -Digits) return true;
  }
  return false;
}

// Days since 30 December 1899 to a civil date.
void DecodeDay(int64_t Days, int& Y, int& M, int& D) {
  int64_t z = Days - 25569 + 719468; // days since 0000-03-01
  // An era is 400 years or 146097 days. The correction makes the division round down for negative
  // days as well.
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March, which puts the leap day at the end of the year. Day 0 gives doy 304
  // and mp 9, hence 30 December 1899.
  int64_t mp = (5 * doy + 2) / 153;
  D = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  M = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February still belong to the year that began in March, so the civil year is one
  // higher.
  Y = static_cast<int>(yoe + era * 400 + (M <= 2));
}

std::u16string DateText(TDateTimeValue V) {
  int y, m, d;
  // Rounding down drops the time of day and also picks the earlier day for a negative value.
  DecodeDay(static_cast<int64_t>(std::floor(V.Value)), y, m, d);
  return plat::ShortDateText(y, m, d);
}

} // namespace

// ---- Parsing ----

std::u16string NormalizeNumberText(std::u16string_view S, bool CommaAsPoint) {
  std::u16string t = TrimStr(S);
  // With several commas several points result, and the scan then refuses the text.
  if (CommaAsPoint)
    for (char16_t& c : t)
      if (c == u',') c = u'.';
  if (t.size() > 1 && t[0] == u'.') t.insert(t.begin(), u'0');
  return t;
}

bool TryParseDouble(std::u16string_view S, double& D, bool CommaAsPoint) {
  // The shortcut goes first; a text it declines gets its verdict from the full reader.
  if (TryParseShortFixedPoint(S, D, CommaAsPoint)) return true;
  return ParseReal(S, D, CommaAsPoint);
}

bool TryParseSingle(std::u16string_view S, float& D, bool CommaAsPoint) {
  return ParseReal(S, D, CommaAsPoint);
}

bool TryParseExtended(std::u16string_view S, long double& D, bool CommaAsPoint) {
  return ParseReal(S, D, CommaAsPoint);
}

bool TryParseDoubleLimited(std::u16string_view S, double& D, bool CommaAsPoint) {
  D = 0;
  // The length is tested before trimming, so blanks count towards the limit.
  return S.size() < 255 && TryParseDouble(S, D, CommaAsPoint);
}

bool TryParseFloat(std::u16string_view S, double& D, bool CommaAsPoint) {
  return TryParseDoubleLimited(S, D, CommaAsPoint);
}

bool TryParseFloatInPlace(std::u16string& S, double& D) {
  // With a decimal comma in the locale, "1,5" is stored back in S as "1.5". S changes only after
  // the text has been read, so a refused text stays as typed.
  std::u16string n = NormalizeNumberText(S, plat::LocaleDecimalSeparator() == u',');
  if (!TryParseDoubleLimited(n, D, false)) return false;
  S = std::move(n);
  return true;
}

bool TryParseInt(std::u16string_view S, int32_t& I) {
  if (TryParseShortDecimal(S, I)) return true;
  int64_t v;
  I = 0;
  // "$FFFFFFFF" is 4294967295 here and out of range; TryParseIntHex is the one that takes it as 32
  // bits.
  if (!ParseInt64(S, v) || v < INT32_MIN || v > INT32_MAX) return false;
  I = static_cast<int32_t>(v);
  return true;
}

bool TryParseDecimal(std::u16string_view S, int32_t& I) {
  if (S.find(u'$') != std::u16string_view::npos) return false;
  return TryParseInt(S, I);
}

bool TryParseIntHex(std::u16string_view S, int32_t& I) {
  if (TryParseInt(S, I)) return true;
  int64_t v;
  if (!StartsWithDollar(S) || !ParseInt64(S, v) || v < 0 || v > 0xFFFFFFFFll) return false;
  // "$FFFFFFFF" becomes -1 and "$80000000" the least int32.
  I = static_cast<int32_t>(static_cast<uint32_t>(v));
  return true;
}

bool TryParseInt64(std::u16string_view S, int64_t& I) {
  I = 0;
  return ParseInt64(S, I);
}

bool TryParseByte(std::u16string_view S, uint8_t& B) {
  int64_t v;
  B = 0;
  if (!ParseInt64(S, v) || v < 0 || v > 255) return false;
  B = static_cast<uint8_t>(v);
  return true;
}

bool TryParseFourInts(std::u16string_view S, int32_t& A, int32_t& B, int32_t& C, int32_t& D) {
  // The position carries over from word to word. Numbers read before a bad word stay written, and
  // what follows the fourth word is not looked at.
  int32_t pos = 1;
  std::u16string w;
  for (int32_t* out : {&A, &B, &C, &D}) {
    GetNextWordWS(S, pos, w);
    if (!TryParseInt(w, *out)) return false;
  }
  return true;
}

std::u16string FourIntsToStr(int32_t A, int32_t B, int32_t C, int32_t D) {
  return IntStr(A) + u" " + IntStr(B) + u" " + IntStr(C) + u" " + IntStr(D);
}

bool TryParseRange(std::u16string_view S, double& Low, double& High) {
  std::u16string t = TrimStr(S);
  std::u16string_view v = t;
  // Writes the bounds only when both parts are numbers, and in rising order: "5..-2" gives -2 and
  // 5.
  auto two = [&](std::u16string_view A, std::u16string_view B) {
    double a, b;
    if (!TryParseFloat(A, a) || !TryParseFloat(B, b)) return false;
    Low = std::min(a, b);
    High = std::max(a, b);
    return true;
  };
  // "5+2" makes both bounds 7. In "1e+5" the part "1e" is no number, so the text falls through to
  // the single number at the end.
  size_t p = v.find(u'+');
  if (p != std::u16string_view::npos) {
    double a, b;
    if (TryParseFloat(v.substr(0, p), a) && TryParseFloat(v.substr(p + 1, 255), b)) {
      Low = High = a + b;
      return true;
    }
  }
  p = v.find(u"..");
  if (p != std::u16string_view::npos && two(v.substr(0, p), v.substr(p + 2))) return true;
  // The search skips a leading minus, so "-5-3" splits into -5 and 3.
  p = v.find(u'-', v.starts_with(u'-') ? 1 : 0);
  if (p != std::u16string_view::npos && two(v.substr(0, p), v.substr(p + 1))) return true;
  double x;
  if (!TryParseFloat(v, x)) return false;
  Low = High = x;
  return true;
}

// ---- Formatting ----

std::u16string StrFixed(double V, int32_t Width, int32_t Decimals) {
  CheckFinite(V);
  // From 1e18 on the text has an exponent instead of the decimals asked for; callers detect this
  // with HasExp.
  if (std::fabs(V) >= 1e18) return StrExp(V, Width);
  int d = std::clamp(Decimals, 0, 100);
  std::u16string s = Widen((std::signbit(V) ? "-" : "") + FixedDigits(std::fabs(V), d));
  return PadLeft(s, Width);
}

std::u16string StrExp(double V, int32_t Width) {
  CheckFinite(V);
  // Sign, first digit, point, "E", exponent sign and four exponent digits take 9 places, so Width
  // 15 leaves 6 decimals: 1.5 becomes " 1.500000E+0000".
  int digits = Width <= 0 ? 14 : std::clamp(Width - 9, 1, 16);
  std::string mant;
  int exp;
  ExpDigits(std::fabs(V), digits, mant, exp);
  std::string e = std::to_string(exp < 0 ? -exp : exp);
  if (e.size() < 4) e.insert(0, 4 - e.size(), '0');
  std::string s = std::string(std::signbit(V) ? "-" : " ") + mant[0] + "." + mant.substr(1) + "E" +
                  (exp < 0 ? "-" : "+") + e;
  return PadLeft(Widen(s), Width);
}

std::u16string TrimNumberZeros(std::u16string_view S) {
  std::u16string t = TrimStr(S);
  size_t e = t.find_first_of(u"eE");
  if (e == std::u16string_view::npos) return TrimZerosPart(t);
  // Mantissa and exponent are trimmed apart, so "1.200E-0005" becomes "1.2E-5".
  return TrimZerosPart(std::u16string_view(t).substr(0, e)) + t[e] +
         TrimZerosPart(std::u16string_view(t).substr(e + 1));
}

// A negative Width means no padding, a negative Decimals a form chosen by size: four decimals
// without their last zeros above 1e-4, exponential at or below it, so 0.00005 gives "5E-5". An
// infinity or NaN gives an empty text.
std::u16string FloatToStrWidth(int32_t Width, int32_t Decimals, double V) {
  V = NoNegZero(V);
  if (!std::isfinite(V)) return {};
  int32_t w = std::max(Width, 0);
  std::u16string s;
  if (Decimals >= 0) {
    s = StrFixed(V, w, Decimals);
  } else if (V == 0) {
    s = u"0";
  } else if (std::fabs(V) > 1e-4) {
    s = StrFixed(V, w, 4);
    s = HasExp(s) ? TrimNumberZeros(s) : StripFractionZeros(s);
  } else {
    s = TrimNumberZeros(StrExp(V, 15));
  }
  // A small negative value can round to nothing: -0.004 at two decimals is "-0.00" and becomes
  // "0.00".
  s = DropNegativeZero(s);
  return Width < 0 ? TrimStr(s) : PadLeft(s, Width);
}

std::u16string FloatToStrTrim(int32_t Decimals, double V) {
  return StripFractionZeros(FloatToStrWidth(-1, Decimals, V));
}

std::u16string FloatToStrDecEx(int32_t Decimals, bool& IsFixed, double V) {
  V = NoNegZero(V);
  IsFixed = false;
  if (!std::isfinite(V)) return {};
  bool autoDec = Decimals < 0;
  // With automatic decimals the ten places serve the small values cut below; larger ones are
  // formatted again with four.
  std::u16string s = StrFixed(V, 0, autoDec ? 10 : Decimals);
  IsFixed = !HasExp(s);
  if (!IsFixed) return TrimNumberZeros(s);
  s = TrimStr(s);
  if (!autoDec) return TrimNumberZeros(s);
  // Zero has no first non-zero digit: "0", as for any value that rounds to nothing.
  if (std::fabs(V) <= 1e-4) return CutSmallFraction(s);
  return TrimNumberZeros(StrFixed(V, 15, 4));
}

std::u16string FloatToStrDec(int32_t Decimals, double V) {
  bool isFixed;
  return FloatToStrDecEx(Decimals, isFixed, V);
}

std::u16string FloatToExpStr(int32_t Decimals, double V) {
  V = NoNegZero(V);
  if (!std::isfinite(V)) return {};
  double mant;
  int exp;
  SplitExpForm(V, mant, exp);
  std::u16string m = FloatToStrWidth(0, Decimals, mant);
  bool neg = !m.empty() && m[0] == u'-';
  // Rounding can lift the mantissa to ten: 9.996 at two decimals gives "10.00". Removing that zero
  // leaves "1.00", and the exponent goes up by one to match.
  if (std::u16string_view(m).substr(neg ? 1 : 0).starts_with(u"10")) {
    m.erase(neg ? 2 : 1, 1);
    ++exp;
  }
  return m + u"e" + (exp >= 0 ? u"+" : u"") + IntStr(exp);
}

// Values from 8.5e307 up, infinity included, yield Default. Others turn exponential from 1e10 on,
// or when they are below Threshold and the decimals would hide digits; a Threshold of 0.101 or
// more switches that second rule off.
std::u16string FloatToStrAuto(int32_t Digits, std::u16string_view Default, bool Trim,
                              double Threshold, double V) {
  if (V >= 8.5e307) return std::u16string(Default);
  V = NoNegZero(V);
  if (!std::isfinite(V)) return {};
  std::u16string expText = FloatToExpStr(Digits, V);
  // The exponent comes from the rounded text, because rounding can raise it: 9999999999.9 with two
  // digits reads "1.00e+10".
  int e = ExponentOf(expText);
  bool useExp = e >= 10;
  // For 0.001 with two digits, 2 < 3 says that the first digit would vanish; with three digits
  // ExpShowsMore looks for digits further down.
  if (!useExp && Threshold < 0.101 && std::fabs(V) < Threshold)
    useExp = Digits < -e || ExpShowsMore(expText, e, Digits);
  std::u16string s = useExp ? expText : FloatToStrDec(Digits, V);
  return Trim ? TrimNumberZeros(s) : s;
}

std::u16string IntStr(int64_t I) { return Widen(std::to_string(I)); }

std::u16string IntToHex8(uint32_t I) {
  static const char16_t hex[] = u"0123456789ABCDEF";
  std::u16string r(8, u'0');
  // Fills from the right, four bits at a time, so 255 gives "000000FF".
  for (int i = 7; i >= 0; --i, I >>= 4) r[static_cast<size_t>(i)] = hex[I & 15];
  return r;
}

// ---- Boolean words ----

bool TryStrToBoolean(std::u16string_view S, bool& B) {
  std::u16string t = TrimStr(S);
  for (const char16_t* w : {u"True", u"Yes", u"Y", u"On"})
    if (CompareTextOrder(t, w) == 1) return B = true, true;
  for (const char16_t* w : {u"False", u"No", u"N", u"Off"})
    if (CompareTextOrder(t, w) == 1) return B = false, true;
  // Other texts must be whole numbers, with 0 as false. B is left alone when the text is neither a
  // word nor a number.
  int32_t v;
  if (!TryParseIntHex(t, v)) return false;
  B = v != 0;
  return true;
}

bool StrToBooleanDef(std::u16string_view S, bool Default) {
  bool b = Default;
  return TryStrToBoolean(S, b) ? b : Default;
}

bool StrToBoolean(std::u16string_view S) { return StrToBooleanDef(S, false); }

// ---- Placeholders ----

std::u16string VarToText(const TVarValue& V) {
  using K = TVarValue::Kind;
  switch (V.VarType()) {
  case K::Empty:
    return {};
  case K::Null:
    throw EConvertError(u"Could not convert variant of type (Null) into type (String)");
  case K::Integer:
    return IntStr(V.Get<int64_t>());
  case K::Single:
    return Format(u"%.7g", {V.Get<float>()}); // the digits a single holds
  case K::Double:
    return Format(u"%g", {V.Get<double>()});
  case K::Date:
    return DateText(V.Get<TDateTimeValue>());
  case K::Boolean:
    return V.Get<bool>() ? u"True" : u"False";
  case K::String:
    return V.Get<std::u16string>();
  }
  return {};
}

std::u16string FormatPercentArgs(std::u16string_view S, std::span<const TVarValue> Args, bool Flag,
                                 int32_t Digits) {
  auto text = [&](const TVarValue& v) -> std::u16string {
    using K = TVarValue::Kind;
    // 0.2 is above the 0.101 bound in FloatToStrAuto, so without Flag small values stay in fixed
    // form.
    double threshold = Flag ? 0.1 : 0.2;
    switch (v.VarType()) {
    case K::Single:
      return FloatToStrAuto(Digits, u"", true, threshold, v.Get<float>());
    case K::Double:
      return FloatToStrAuto(Digits, u"", true, threshold, v.Get<double>());
    default:
      // A Null value raises in VarToText; here it is inserted as an empty text.
      try {
        return VarToText(v);
      } catch (const EConvertError&) {
        return {};
      }
    }
  };
  // One pass: a placeholder's number is read whole, and inserted texts are not searched.
  std::u16string out;
  size_t i = 0;
  while (i < S.size()) {
    size_t j = i + 1;
    if (S[i] == u'%')
      while (j < S.size() && IsAsciiDigit(S[j])) ++j;
    if (j > i + 1) {
      int32_t n = 0;
      // A number too large for int32 leaves n at 0, which fails the range test below.
      TryParseInt(S.substr(i + 1, j - i - 1), n);
      // Numbers count from 1. With three arguments "%0" and "%12" stay in the text as written, and
      // "%12" is not taken as "%1" followed by a 2.
      if (n >= 1 && static_cast<size_t>(n) <= Args.size()) {
        out += text(Args[static_cast<size_t>(n) - 1]);
        i = j;
        continue;
      }
    }
    out.append(S.substr(i, j - i));
    i = j;
  }
  return out;
}

std::u16string FormatPercentArgs(std::u16string_view S, std::initializer_list<TVarValue> Args,
                                 bool Flag, int32_t Digits) {
  // The span points into the list's own array, which lives until the call returns.
  return FormatPercentArgs(S, std::span<const TVarValue>(Args.begin(), Args.size()), Flag, Digits);
}
