/*
 * Checks the parsers, formatters and placeholder substitution of core/strnum.h through GoogleTest,
 * mostly by exact comparison of the returned text or value. Many tests walk a local table of
 * inputs and expected results, and a trace message names the row at work when a check fails. The
 * inline short readers are held against the full readers, and the full reader of doubles against
 * std::from_chars on generated texts. The tests share no state, so their order does not matter.
 * Where a result depends on the locale, the expected side asks the platform layer too, so the
 * tests are not tied to one regional setting.
 */
#include "core/strnum.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <limits>

#include "core/zyxstr.h"
#include "platform/locale.h"

TEST(NumberParsing, TryParseDouble) {
  // The two range ends differ: 1e400 overflows and is refused, while 1e-400 underflows and is
  // accepted as 0. With Comma set, "1,000.5" turns into a text with two points and fails, so a
  // thousands separator is never skipped.
  const struct {
    std::u16string_view Text;
    bool Comma;
    bool Ok;
    double Value;
  } cases[] = {
      {u" 3,5 ", true, true, 3.5},      {u" 3,5 ", false, false, 0},
      {u".5", false, true, 0.5},        {u"-.5", false, true, -0.5},
      {u"+7", false, true, 7},          {u"1.", false, true, 1},
      {u"-2.5E+3", false, true, -2500}, {u"25e-1", false, true, 2.5},
      {u"\t12\r\n", false, true, 12},   {u"1e400", false, false, 0},
      {u"-1e400", false, false, 0},     {u"1e-400", false, true, 0},
      {u"1,000.5", true, false, 0},     {u".", false, false, 0},
      {u"", false, false, 0},           {u"1e", false, false, 0},
      {u"1 2", false, false, 0},        {u"inf", false, false, 0},
      {u"nan", false, false, 0},        {u"0x10", false, false, 0},
      {u"$10", false, false, 0},        {u"--1", false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Text.begin(), c.Text.end()));
    // Failing rows expect 0, so starting from 99 proves that a failed parse writes D and does not
    // merely leave it alone.
    double d = 99;
    EXPECT_EQ(TryParseDouble(c.Text, d, c.Comma), c.Ok);
    EXPECT_EQ(d, c.Value);
  }
}

// Coordinates as files write them, against the run time's own correctly rounded reader.
TEST(NumberParsing, FixedPointTextReadsAsTheRunTimeReadsIt) {
  // The fixed seed gives the same sequence of texts in each run, so a failure can be repeated.
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(rng() % 15);
    // frac runs from 0 to digits inclusive, and the point goes in before digit number digits -
    // frac. With digits 5 and frac 2 it precedes k = 3, as in 123.45; frac 5 gives .12345, and
    // frac 0 gives no point because k never reaches digits. At most 15 digits are made, the limit
    // up to which TryParseShortFixedPoint reads a text itself.
    const int frac = static_cast<int>(rng() % (digits + 1));
    std::string t = rng() % 2 ? "-" : "";
    for (int k = 0; k < digits; ++k) {
      if (k == digits - frac) t += '.';
      t += static_cast<char>('0' + rng() % 10);
    }
    double expected = 0;
    ASSERT_EQ(std::from_chars(t.data(), t.data() + t.size(), expected).ec, std::errc()) << t;
    double d = 99;
    ASSERT_TRUE(TryParseDouble(std::u16string(t.begin(), t.end()), d)) << t;
    ASSERT_EQ(std::memcmp(&d, &expected, sizeof d), 0) << t; // the sign of zero too
  }
}

TEST(NumberParsing, SingleExtendedAndLimitedForms) {
  float f = 1;
  EXPECT_TRUE(TryParseSingle(u"3,25", f, true));
  EXPECT_EQ(f, 3.25f);
  EXPECT_FALSE(TryParseSingle(u"1e39", f)); // finite as a double only
  EXPECT_EQ(f, 0.0f);
  long double x = 1;
  EXPECT_TRUE(TryParseExtended(u"0.125", x));
  EXPECT_EQ(x, 0.125L);
  // Where long double is no wider than double, its largest decimal exponent is 308 and 1e400
  // cannot be held. On wider types the parsed value is scaled back before the cast, since a double
  // could not take it either: 1e400 / 1e390 is 1e10. The tolerances absorb the rounding of that
  // scaling.
  if (std::numeric_limits<long double>::max_exponent10 > 400) {
    EXPECT_TRUE(TryParseExtended(u"1e400", x));
    EXPECT_NEAR(static_cast<double>(x / 1e390L), 1e10, 1e-3);
    EXPECT_TRUE(TryParseExtended(u"-2.5e-400", x));
    EXPECT_NEAR(static_cast<double>(x * 1e400L), -2.5, 1e-12);
  }
  // This exponent exceeds even the 80-bit and 128-bit formats, which end near 1e4932, so the
  // refusal holds on every platform.
  EXPECT_FALSE(TryParseExtended(u"1e99999", x));

  double d = 5;
  std::u16string longest = std::u16string(253, u'0') + u"7"; // 254 characters
  EXPECT_TRUE(TryParseDoubleLimited(longest, d));
  EXPECT_EQ(d, 7);
  // One more leading zero makes 255 characters. The value would still be 7, so it is the length
  // alone that refuses the text, and D becomes 0. TryParseFloat thus has the same limit as
  // TryParseDoubleLimited.
  EXPECT_FALSE(TryParseFloat(u"0" + longest, d));
  EXPECT_EQ(d, 0);
}

TEST(NumberParsing, NormalizeAndInPlace) {
  EXPECT_EQ(NormalizeNumberText(u" ,5 ", true), u"0.5");
  EXPECT_EQ(NormalizeNumberText(u" ,5 ", false), u",5");
  // A lone point gets no "0" in front. "0." would read as a number, just as "1." does, and "."
  // must stay a failure.
  EXPECT_EQ(NormalizeNumberText(u".", false), u".");
  std::u16string s = plat::LocaleDecimalSeparator() == u',' ? u" ,25 " : u" .25 ";
  double d = 0;
  ASSERT_TRUE(TryParseFloatInPlace(s, d));
  EXPECT_EQ(s, u"0.25");
  EXPECT_EQ(d, 0.25);
  s = u" x ";
  EXPECT_FALSE(TryParseFloatInPlace(s, d));
  // A failed call leaves S as it was, its blanks included; the trimmed form is stored only on
  // success.
  EXPECT_EQ(s, u" x ");
}

TEST(NumberParsing, Integers) {
  // The two readers part at $80000000 to $FFFFFFFF: TryParseInt refuses them as above the signed
  // range, while TryParseIntHex takes the bits, so $FFFFFFFF is -1. Decimal 2147483648 is refused
  // by both. One Value column is enough, because both give the same number wherever both succeed.
  const struct {
    std::u16string_view Text;
    bool IntOk, HexOk;
    int32_t Value; // of TryParseIntHex
  } cases[] = {
      {u"$FFFFFFFF", false, true, -1},
      {u"$7FFFFFFF", true, true, 0x7FFFFFFF},
      {u"2147483647", true, true, 2147483647},
      {u"2147483648", false, false, 0},
      {u"-2147483648", true, true, INT32_MIN},
      {u" -$10 ", true, true, -16},
      {u"$80000000", false, true, INT32_MIN},
      {u"$1FFFFFFFF", false, false, 0},
      {u"+5", true, true, 5},
      {u"$", false, false, 0},
      {u"12a", false, false, 0},
      {u"", false, false, 0},
      {u"1.0", false, false, 0},
      {u"$abc", true, true, 0xABC},
      {u" 1234567890 ", true, true, 1234567890},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Text.begin(), c.Text.end()));
    int32_t i = 77, h = 77;
    EXPECT_EQ(TryParseInt(c.Text, i), c.IntOk);
    EXPECT_EQ(TryParseIntHex(c.Text, h), c.HexOk);
    // The decimal reader takes what TryParseInt takes but the "$" form.
    int32_t d = 77;
    const bool hex = c.Text.find(u'$') != std::u16string_view::npos;
    EXPECT_EQ(TryParseDecimal(c.Text, d), c.IntOk && !hex);
    if (c.IntOk && !hex) {
      EXPECT_EQ(d, c.Value);
    }
    if (c.HexOk) {
      EXPECT_EQ(h, c.Value);
    }
    if (c.IntOk) {
      EXPECT_EQ(i, c.Value);
    }
  }
  int64_t i64;
  EXPECT_TRUE(TryParseInt64(u"9223372036854775807", i64));
  EXPECT_EQ(i64, INT64_MAX);
  EXPECT_TRUE(TryParseInt64(u"-9223372036854775808", i64));
  EXPECT_EQ(i64, INT64_MIN);
  EXPECT_FALSE(TryParseInt64(u"9223372036854775808", i64));
  uint8_t b;
  EXPECT_TRUE(TryParseByte(u"$FF", b));
  EXPECT_EQ(b, 255);
  EXPECT_FALSE(TryParseByte(u"256", b));
  EXPECT_FALSE(TryParseByte(u"-1", b));
}

// The inline readers of short fields answer as the full readers do, or leave the text to
// them (false, the value untouched); the plain forms they exist for they read themselves.
TEST(NumberParsing, ShortFieldReadersAgreeWithTheFullReaders) {
  // The limits show in the digit counts. Nine digits cannot overflow 32 bits, so ten-digit
  // 1234567890 is left to TryParseInt although it would fit; sixteen digits are likewise too many
  // for the fixed-point reader. "3,5" fails because CommaAsPoint is off by default.
  const struct {
    std::u16string_view Text;
    bool ShortInt, ShortFixed; // read by the inline reader itself
  } cases[] = {
      {u"  0", true, true},         {u" 12", true, true},          {u"-1 ", true, true},
      {u"+5", true, true},          {u"\t7\r", true, true},        {u"123456789", true, true},
      {u"1234567890", false, true}, {u"-2147483648", false, true}, {u"$1F", false, false},
      {u"   ", false, false},       {u"-", false, false},          {u"1 2", false, false},
      {u"--1", false, false},       {u"    0.8660", false, true},  {u"   -1.7321", false, true},
      {u".5", false, true},         {u"1.", false, true},          {u"1e3", false, false},
      {u"1234567890123456", false, false}, {u"3,5", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Text.begin(), c.Text.end()));
    // The different starting values keep an untouched result (77) apart from one that agrees with
    // the full reader.
    int32_t full = 0, fast = 77;
    const bool fullOk = TryParseInt(c.Text, full);
    EXPECT_EQ(TryParseShortDecimal(c.Text, fast), c.ShortInt);
    if (c.ShortInt) {
      EXPECT_TRUE(fullOk);
      EXPECT_EQ(fast, full);
    } else {
      EXPECT_EQ(fast, 77);
    }
    double dFull = 0, dFast = 99;
    const bool dFullOk = TryParseDouble(c.Text, dFull);
    const bool dFastOk = TryParseShortFixedPoint(c.Text, dFast);
    if (FLT_EVAL_METHOD != 0) continue; // the inline reader then leaves every text
    EXPECT_EQ(dFastOk, c.ShortFixed);
    if (dFastOk) {
      EXPECT_TRUE(dFullOk);
      EXPECT_EQ(std::memcmp(&dFast, &dFull, sizeof dFast), 0);
    } else {
      EXPECT_EQ(dFast, 99);
    }
  }
}

TEST(NumberParsing, FourInts) {
  int32_t a, b, c, d;
  ASSERT_TRUE(TryParseFourInts(u" 1\t-2  $10\r\n4 ", a, b, c, d));
  // Writing the four numbers back checks them in one comparison: any run of blanks, tabs or line
  // ends counted as one separator, and $10 comes back as decimal 16.
  EXPECT_EQ(FourIntsToStr(a, b, c, d), u"1 -2 16 4");
  EXPECT_FALSE(TryParseFourInts(u"1 2 3", a, b, c, d));
  EXPECT_FALSE(TryParseFourInts(u"1 2 x 4", a, b, c, d));
}

TEST(NumberParsing, TryParseRange) {
  // A "-" can be a sign, the separator or part of an exponent. In "-5--3" the first and third are
  // signs and the second separates, giving -5 to -3. "1e-5" and "1e+5" stay single numbers, not a
  // range and a sum. Bounds in falling order are swapped, so "3-1" is 1 to 3.
  const struct {
    std::u16string_view Text;
    bool Ok;
    double Low, High;
  } cases[] = {
      {u"-5-3", true, -5, 3},
      {u"7..2", true, 2, 7},
      {u"2+3", true, 5, 5},
      {u"4", true, 4, 4},
      {u" -5--3 ", true, -5, -3},
      {u"-4", true, -4, -4},
      {u"1e-5", true, 1e-5, 1e-5},
      {u"1e+5", true, 1e5, 1e5},
      {u"+2", true, 2, 2},
      {u"3-1", true, 1, 3},
      {u"0.5..-1.5", true, -1.5, 0.5},
      {u"1.5..2,5", false, 0, 0},
      {u"a-b", false, 0, 0},
      {u"3-", false, 0, 0},
      {u"", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Text.begin(), c.Text.end()));
    double lo = 99, hi = 99;
    ASSERT_EQ(TryParseRange(c.Text, lo, hi), c.Ok);
    if (c.Ok) {
      EXPECT_EQ(lo, c.Low);
      EXPECT_EQ(hi, c.High);
    }
  }
}

TEST(NumberFormatting, TrimNumberZeros) {
  // Zeros go only where the value survives: "100" has no fraction and keeps its zeros, and "000"
  // keeps one digit. The sign of "-0.00" stays, so a formatter that must not show a negative zero
  // cannot rely on this function for it.
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"007", u"7"},
      {u"00.5", u"0.5"},
      {u"000", u"0"},
      {u"-007.50", u"-7.5"},
      {u" 1.2300E+0005 ", u"1.23E+5"},
      {u"1.0e-0010", u"1e-10"},
      {u"+0003", u"+3"},
      {u"-0.00", u"-0"},
      {u"100", u"100"},
      {u"2.50", u"2.5"},
      {u"", u""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(TrimNumberZeros(in), out);
}

TEST(NumberFormatting, RunTimeForms) {
  EXPECT_EQ(StrFixed(0.125, 0, 2), u"0.13"); // halves away from zero
  EXPECT_EQ(StrFixed(-0.125, 7, 2), u"  -0.13");
  EXPECT_EQ(StrFixed(2.675, 0, 2), u"2.67"); // the double lies below the half
  EXPECT_EQ(StrFixed(9.9996, 0, 3), u"10.000");
  EXPECT_EQ(StrFixed(2.5, 0, 0), u"3");
  EXPECT_EQ(StrExp(1234.5), u" 1.23450000000000E+0003");
  // Sign, first digit, point, "E", exponent sign and four exponent digits take nine characters, so
  // width 15 leaves six further mantissa digits. In the next line width 12 leaves three; 9.9999999
  // then rounds to 10.000 and is written as 1.000 with the exponent raised to 1.
  EXPECT_EQ(StrExp(-0.000012345, 15), u"-1.234500E-0005");
  EXPECT_EQ(StrExp(9.9999999, 12), u" 1.000E+0001");
  EXPECT_EQ(StrFixed(1e20, 0, 2), u" 1.00000000000000E+0020");
}

TEST(NumberFormatting, FloatToStrWidth) {
  // Explicit decimals keep their zeros (0.00), automatic ones are trimmed. The sign is dropped
  // once rounding leaves only zeros, as for -0.001 with two decimals. 1e-4 itself already takes
  // the exponential form, while 0.00010001 is shown fixed. Width is a minimum: 123.46 is not cut
  // to three characters.
  const struct {
    int32_t Width, Decimals;
    double Value;
    std::u16string_view Text;
  } cases[] = {
      {0, -1, 0.000012345, u"1.2345E-5"},
      {0, -1, 2.5, u"2.5"},
      {8, 2, -0.001, u"    0.00"},
      {-1, 2, -0.001, u"0.00"},
      {-1, 0, -0.3, u"0"},
      {0, -1, 0, u"0"},
      {-1, -1, -0.0, u"0"},
      {6, -1, 2.5, u"   2.5"},
      {-1, -1, 123456.78, u"123456.78"},
      {-1, -1, 0.12345678, u"0.1235"},
      {-1, -1, 1e-4, u"1E-4"},
      {-1, -1, 0.00010001, u"0.0001"},
      {-1, -1, -0.00004, u"-4E-5"},
      {-1, -1, 1e20, u"1E+20"},
      {-1, 3, 1234.5678, u"1234.568"},
      {3, 2, 123.456, u"123.46"},
      {-1, 2, 0.125, u"0.13"},
      {-1, 2, NAN, u""},
      {-1, -1, INFINITY, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Width << ", " << c.Decimals << ", " << c.Value);
    EXPECT_EQ(FloatToStrWidth(c.Width, c.Decimals, c.Value), c.Text);
  }
  EXPECT_EQ(FloatToStrTrim(3, 2.5), u"2.5");
  EXPECT_EQ(FloatToStrTrim(2, 3.0), u"3");
  // The zero of 30 belongs to the whole part and must survive the trimming.
  EXPECT_EQ(FloatToStrTrim(0, 30), u"30");
}

TEST(NumberFormatting, FloatToStrDecRounding) {
  // Unlike FloatToStrWidth, automatic decimals stay in fixed form for tiny values: 0.000012345
  // gives 0.00001 here and 1.2345E-5 there. The row 1.0005 gives 1 because the nearest double lies
  // just below the half, so three decimals round down to 1.000.
  const struct {
    int32_t Decimals;
    double Value;
    std::u16string_view Text;
    bool Fixed;
  } cases[] = {
      // Automatic decimals at or below 1e-4: one significant digit, at least four decimals.
      {-1, 0.000012345, u"0.00001", true},
      {-1, 0.00001678, u"0.00002", true},
      {-1, 0.0000144449, u"0.00002", true}, // the run of 4s is passed over
      {-1, 0.0000144, u"0.00001", true},
      {-1, 0.0000096, u"0.00001", true}, // a last 9 gives way to the digit before
      {-1, 0.0000091, u"0.000009", true},
      {-1, -0.00001678, u"-0.00002", true},
      {-1, 0.0001, u"0.0001", true},
      {-1, 0.00005, u"0.00005", true},
      {-1, 1e-12, u"0", true},
      {-1, 0, u"0", true},
      // Above 1e-4: four decimals at most.
      {-1, 0.00012, u"0.0001", true},
      {-1, 2.5, u"2.5", true},
      {-1, 1234.56789, u"1234.5679", true},
      {-1, -7, u"-7", true},
      // Explicit decimals, trailing zeros removed.
      {2, 2.5, u"2.5", true},
      {0, 2.5, u"3", true},
      {3, 1.0005, u"1", true},
      {3, 1.00051, u"1.001", true},
      {2, 1e20, u"1E+20", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Decimals << ", " << c.Value);
    // Starting from the opposite of the expected flag makes a call that never sets IsFixed fail.
    bool fixed = !c.Fixed;
    EXPECT_EQ(FloatToStrDecEx(c.Decimals, fixed, c.Value), c.Text);
    EXPECT_EQ(fixed, c.Fixed);
    EXPECT_EQ(FloatToStrDec(c.Decimals, c.Value), c.Text);
  }
}

TEST(NumberFormatting, FloatToExpStr) {
  // Rounding may carry into a new digit: 9.99 with one decimal becomes 10.0 and is written 1.0e+1,
  // and 95000 with none becomes 1e+5. Decimals of -1 keep the digits the value needs, as in
  // 1.2345e+3.
  const struct {
    int32_t Decimals;
    double Value;
    std::u16string_view Text;
  } cases[] = {
      {1, 9.99, u"1.0e+1"},           {1, -9.96, u"-1.0e+1"}, {2, 1234.5, u"1.23e+3"},
      {2, -0.000123456, u"-1.23e-4"}, {0, 0, u"0e+0"},        {-1, 1234.5, u"1.2345e+3"},
      {3, 1e-300, u"1.000e-300"},     {0, 95000, u"1e+5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Decimals << ", " << c.Value);
    EXPECT_EQ(FloatToExpStr(c.Decimals, c.Value), c.Text);
  }
}

TEST(NumberFormatting, FloatToStrAuto) {
  // With Threshold 0.1 and two digits, 0.05 stays fixed because nothing is lost, whereas 0.056
  // goes exponential; a third digit lets it stay fixed again. 1e308 is finite and still gets the
  // default text. Trim decides between 1e+12 and 1.00e+12.
  const struct {
    int32_t Digits;
    bool Trim;
    double Threshold, Value;
    std::u16string_view Text;
  } cases[] = {
      {2, true, 0.1, 1e308, u"n/a"},
      {2, true, 0.2, 1234.5, u"1234.5"},
      {2, true, 0.2, 1e12, u"1e+12"},
      {2, false, 0.2, 1e12, u"1.00e+12"},
      {2, true, 0.1, 0.001234, u"1.23e-3"}, // would show no digit in fixed form
      {2, true, 0.2, 0.001234, u"0"},       // thresholds above 0.101 keep the fixed form
      {2, true, 0.1, 0.05, u"0.05"},
      {2, true, 0.1, 0.056, u"5.6e-2"}, // the fixed form would drop the 6
      {3, true, 0.1, 0.056, u"0.056"},
      {2, true, 0.1, -0.056, u"-5.6e-2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Digits << ", " << c.Threshold << ", " << c.Value);
    EXPECT_EQ(FloatToStrAuto(c.Digits, u"n/a", c.Trim, c.Threshold, c.Value), c.Text);
  }
}

TEST(NumberFormatting, Integers) {
  EXPECT_EQ(IntStr(-2147483647 - 1), u"-2147483648");
  EXPECT_EQ(IntToHex8(0xABC), u"00000ABC");
  EXPECT_EQ(IntToHex8(static_cast<uint32_t>(-1)), u"FFFFFFFF");
}

TEST(BooleanWords, TryStrToBoolean) {
  const struct {
    std::u16string_view Text;
    bool Ok, Value;
  } cases[] = {
      {u" yes ", true, true}, {u"TRUE", true, true},   {u"y", true, true},
      {u"On", true, true},    {u"1", true, true},      {u"2", true, true},
      {u"$10", true, true},   {u"-1", true, true},     {u"no", true, false},
      {u"OFF", true, false},  {u"n", true, false},     {u"False", true, false},
      {u"0", true, false},    {u"$0", true, false},    {u"maybe", false, false},
      {u"", false, false},    {u"yess", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Text.begin(), c.Text.end()));
    // Both starting values are needed: with one alone, a failed call that wrote the same value
    // would pass as untouched.
    for (bool start : {false, true}) {
      bool b = start;
      EXPECT_EQ(TryStrToBoolean(c.Text, b), c.Ok);
      EXPECT_EQ(b, c.Ok ? c.Value : start); // untouched when no word and no number
      EXPECT_EQ(StrToBooleanDef(c.Text, start), c.Ok ? c.Value : start);
    }
  }
  EXPECT_FALSE(StrToBoolean(u"maybe"));
}

TEST(FormatPercentArgs, PlaceholdersAreReadWhole) {
  std::vector<TVarValue> args;
  // Eleven values bring in two-digit numbers, so "%10" must not be read as "%1" followed by "0".
  // Numbers outside 1 to 11 stay as written, and "%%" is no escape: the first "%" stays and "%1"
  // is still replaced.
  for (int i = 1; i <= 11; ++i) args.emplace_back(u"v" + IntStr(i));
  EXPECT_EQ(FormatPercentArgs(u"%1 %10 %11 %12 %0 % %%1", args), u"v1 v10 v11 %12 %0 % %v1");
  // Inserted texts are not searched for placeholders again.
  EXPECT_EQ(FormatPercentArgs(u"%1-%2", {u"%2", 5}), u"%2-5");
}

TEST(FormatPercentArgs, ValueTexts) {
  // Null gives an empty text here, although VarToText raises for it.
  EXPECT_EQ(FormatPercentArgs(u"%1|%2|%3|%4|%5|%6",
                              {2.50, 0.056f, true, false, TVarValue(), TVarValue::Null()}),
            u"2.5|0.056|True|False||");
  // Threshold 0.2 unless the flag asks for 0.1.
  EXPECT_EQ(FormatPercentArgs(u"%1", {0.056}, false, 2), u"0.06");
  EXPECT_EQ(FormatPercentArgs(u"%1", {0.056}, true, 2), u"5.6e-2");
  EXPECT_EQ(FormatPercentArgs(u"%1", {int64_t(-12)}), u"-12");
  // Day 45000 after 30 December 1899 is 15 March 2023.
  EXPECT_EQ(FormatPercentArgs(u"%1", {TDateTimeValue{45000.75}}), plat::ShortDateText(2023, 3, 15));
  // Zero is a date like any other, the first day of the count, and not an empty value. The line
  // before shows that the time of day, .75, leaves no trace in the text.
  EXPECT_EQ(FormatPercentArgs(u"%1", {TDateTimeValue{0}}), plat::ShortDateText(1899, 12, 30));
  EXPECT_THROW(VarToText(TVarValue::Null()), EConvertError);
  EXPECT_EQ(VarToText(TVarValue(2.5)), u"2.5");
  // Widened to double, 0.1f is about 0.100000001490116, so the text has to come from the precision
  // of a float.
  EXPECT_EQ(VarToText(TVarValue(0.1f)), u"0.1");
  // The literal needs the const char16_t* constructor: without it the pointer would convert to
  // bool before any string type.
  EXPECT_EQ(VarToText(TVarValue(u"text")), u"text");
  EXPECT_EQ(VarToText(TVarValue()), u"");
}
