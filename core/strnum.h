// Numbers and Boolean words in texts: parsing that takes "," or "." as the decimal point,
// formatting with automatic decimals, and the "%1".."%N" placeholders. Part of zyxstr.h.
//
// Parsers trim characters below 33 first and never raise; formatters give the empty text
// for a value they cannot format (an infinity or NaN).
#pragma once
#include <cfloat>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// "," becomes "." when CommaAsPoint; a leading "." gets a "0" in front.
std::u16string NormalizeNumberText(std::u16string_view S, bool CommaAsPoint);

// Optional sign, digits, optional "." and digits, optional exponent; finite values only.
// D is 0 on failure.
bool TryParseDouble(std::u16string_view S, double& D, bool CommaAsPoint = false);
// TryParseDouble's reading of plain fixed-point text (characters below 33 around it,
// [sign]digits[.digits], at most 15 digits), read inline: files of coordinates are made of
// such numbers. The digits and the power of ten are exact doubles, and one division rounds
// correctly, as the full reader does. False, D untouched, for any other text, and always
// where doubles are computed in x87 registers (rounding twice could be one unit off).
inline bool TryParseShortFixedPoint(std::u16string_view S, double& D, bool CommaAsPoint = false) {
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
  (void)S, (void)D, (void)CommaAsPoint;
  return false;
#else
  static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  size_t i = 0, e = S.size();
  while (i < e && S[i] < 33) ++i;
  while (e > i && S[e - 1] < 33) --e;
  bool neg = false;
  if (i < e && (S[i] == u'+' || S[i] == u'-')) neg = S[i++] == u'-';
  int64_t m = 0;
  int digits = 0, fracDigits = 0;
  bool point = false;
  for (; i < e; ++i) {
    const char16_t c = S[i];
    if (c >= u'0' && c <= u'9') {
      if (++digits > 15) return false;
      m = m * 10 + (c - u'0');
      if (point) ++fracDigits;
    } else if (!point && (c == u'.' || (CommaAsPoint && c == u','))) {
      point = true;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  const double v = static_cast<double>(m) / kPow10[fracDigits];
  D = neg ? -v : v;
  return true;
#endif
}
bool TryParseSingle(std::u16string_view S, float& D, bool CommaAsPoint = false);
bool TryParseExtended(std::u16string_view S, long double& D, bool CommaAsPoint = false);
// As TryParseDouble, and false at once for 255 characters or more.
bool TryParseDoubleLimited(std::u16string_view S, double& D, bool CommaAsPoint = false);
bool TryParseFloat(std::u16string_view S, double& D, bool CommaAsPoint = false);
// Takes "," as the point when the locale's decimal separator is ","; on success S becomes
// its normalised form.
bool TryParseFloatInPlace(std::u16string& S, double& D);

// Decimal, or hexadecimal after "$", with an optional sign; the whole text must be read.
bool TryParseInt(std::u16string_view S, int32_t& I);
// TryParseInt's reading of a short decimal field (characters below 33 around it, an
// optional sign, at most nine digits), read inline: the fields of table lines are such.
// False, I untouched, for any other text (TryParseInt may still read it).
inline bool TryParseShortDecimal(std::u16string_view S, int32_t& I) {
  size_t b = 0, e = S.size();
  while (b < e && S[b] < 33) ++b;
  while (e > b && S[e - 1] < 33) --e;
  const bool neg = b < e && S[b] == u'-';
  if (b < e && (neg || S[b] == u'+')) ++b;
  if (b == e || e - b > 9) return false;
  int32_t v = 0;
  for (size_t k = b; k < e; ++k) {
    const char16_t c = S[k];
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
  }
  I = neg ? -v : v;
  return true;
}
// TryParseInt without the hexadecimal form: an optional sign and decimal digits, trimmed,
// within 32 bits. The numbers of chemical files are such; "$1" is none.
bool TryParseDecimal(std::u16string_view S, int32_t& I);
// Also takes "$0".."$FFFFFFFF" as a 32-bit pattern.
bool TryParseIntHex(std::u16string_view S, int32_t& I);
bool TryParseInt64(std::u16string_view S, int64_t& I);
bool TryParseByte(std::u16string_view S, uint8_t& B);
bool TryParseFourInts(std::u16string_view S, int32_t& A, int32_t& B, int32_t& C, int32_t& D);
std::u16string FourIntsToStr(int32_t A, int32_t B, int32_t C, int32_t D);
// "a..b", "a-b" (the first bound may be negative), "a+b" (both bounds the sum) or one number;
// Low <= High.
bool TryParseRange(std::u16string_view S, double& Low, double& High);

// The run time's fixed-point text of V with Decimals decimals right-aligned in Width
// characters (Width <= 0: no padding); halves round away from zero. Values of 1e18 and more
// are written in the exponential form.
std::u16string StrFixed(double V, int32_t Width, int32_t Decimals);
// The run time's exponential text: a blank or "-", one digit, ".", the further mantissa
// digits, "E", the exponent's sign and four exponent digits. Width 0 gives 15 significant
// digits; a width gives as many as fit in it.
std::u16string StrExp(double V, int32_t Width = 0);

// Trims, drops leading zeros, and trailing fraction zeros with a bare "."; an exponent part
// is normalised alike (1.2300E+0005 gives 1.23E+5).
std::u16string TrimNumberZeros(std::u16string_view S);
// Width < 0: no padding, trimmed. Decimals < 0: automatic (at most four decimals, the
// exponential form at or below 1e-4). Never shows a negative zero.
std::u16string FloatToStrWidth(int32_t Width, int32_t Decimals, double V);
std::u16string FloatToStrTrim(int32_t Decimals, double V);
std::u16string FloatToStrDecEx(int32_t Decimals, bool& IsFixed, double V);
std::u16string FloatToStrDec(int32_t Decimals, double V);
// Mantissa with Decimals decimals, "e", a sign for exponents of 0 or more, the exponent.
std::u16string FloatToExpStr(int32_t Decimals, double V);
// Fixed or exponential form, whichever shows the value with Digits decimals.
std::u16string FloatToStrAuto(int32_t Digits, std::u16string_view Default, bool Trim,
                              double Threshold, double V);
std::u16string IntStr(int64_t I);
std::u16string IntToHex8(uint32_t I);

// True, Yes, Y, On (any case) and 1; False, No, N, Off and 0; else a number, true when not 0.
// False and B untouched for any other text.
bool TryStrToBoolean(std::u16string_view S, bool& B);
bool StrToBooleanDef(std::u16string_view S, bool Default);
bool StrToBoolean(std::u16string_view S);

// A date and time: days since 30 December 1899, the time of day as the fraction.
struct TDateTimeValue {
  double Value = 0;
};

// The variant values that placeholders take.
class TVarValue {
public:
  enum class Kind { Empty, Null, Integer, Single, Double, Date, Boolean, String };
  TVarValue() = default;
  TVarValue(int V) : FValue(int64_t(V)) {}
  TVarValue(int64_t V) : FValue(V) {}
  TVarValue(float V) : FValue(V) {}
  TVarValue(double V) : FValue(V) {}
  TVarValue(TDateTimeValue V) : FValue(V) {}
  TVarValue(bool V) : FValue(V) {}
  TVarValue(std::u16string_view V) : FValue(std::in_place_type<std::u16string>, V) {}
  TVarValue(const std::u16string& V) : FValue(std::in_place_type<std::u16string>, V) {}
  TVarValue(const char16_t* V) : FValue(std::in_place_type<std::u16string>, V) {}
  static TVarValue Null() {
    TVarValue v;
    v.FValue = NullTag{};
    return v;
  }
  Kind VarType() const { return static_cast<Kind>(FValue.index()); }
  template <class T>
  const T& Get() const {
    return std::get<T>(FValue);
  }

private:
  struct NullTag {};
  std::variant<std::monostate, NullTag, int64_t, float, double, TDateTimeValue, bool,
               std::u16string>
      FValue;
};

// The text of a variant by the platform's conversion; raises EConvertError for Null.
std::u16string VarToText(const TVarValue& V);
// Every "%i" (the whole number i, 1 .. count) replaced by the text of the i-th value.
std::u16string FormatPercentArgs(std::u16string_view S, std::span<const TVarValue> Args,
                                 bool Flag = false, int32_t Digits = 4);
std::u16string FormatPercentArgs(std::u16string_view S, std::initializer_list<TVarValue> Args,
                                 bool Flag = false, int32_t Digits = 4);
