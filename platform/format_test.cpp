/*
 * Pins down the exact text Format gives for its directives and the exception it raises for bad
 * ones.
 */
#include "platform/format.h"

#include <gtest/gtest.h>

#include "platform/exception.h"

TEST(Format, Directives) {
  struct Case {
    std::u16string Fmt;
    std::u16string Want;
  };
  const Case cases[] = {
      {u"%s: index out of range (%d)", u"TColl: index out of range (7)"},
      {u"[%5d|%-5d|%.3d]", u"[   -7|-7   |-007]"},
      {u"%x %X", u"FFFFFFF9 FFFFFFF9"},
      {u"100%%", u"100%"},
  };
  EXPECT_EQ(Format(cases[0].Fmt, {u"TColl", 7}), cases[0].Want);
  EXPECT_EQ(Format(cases[1].Fmt, {-7, -7, -7}), cases[1].Want);
  EXPECT_EQ(Format(cases[2].Fmt, {-7, -7}), cases[2].Want);
  EXPECT_EQ(Format(cases[3].Fmt, {}), cases[3].Want);
  // After %0:s the cursor stands at 1, so the plain %s takes b again.
  EXPECT_EQ(Format(u"%1:s %0:s %s", {u"a", u"b"}), u"b a b");
  // The "*" takes the 4 as width first, and 2 is the value.
  EXPECT_EQ(Format(u"%*d", {4, 2}), u"   2");
  EXPECT_EQ(Format(u"%.2s", {u"abc"}), u"ab");
}

TEST(Format, FloatingPoint) {
  EXPECT_EQ(Format(u"%f", {2.5}), u"2.50");
  EXPECT_EQ(Format(u"%.1f", {-0.25}), u"-0.2"); // round half to even of the binary value
  EXPECT_EQ(Format(u"%e", {1234.5}), u"1.23450000000000E+003");
  EXPECT_EQ(Format(u"%g", {0.5}), u"0.5");
  // Exponent 20 is not below the default precision of 15, so the exponent form is used; in the
  // next case -7 lies under the limit of -5.
  EXPECT_EQ(Format(u"%g", {1e20}), u"1E20");
  EXPECT_EQ(Format(u"%g", {1.5e-7}), u"1.5E-7");
  EXPECT_EQ(Format(u"%n", {1234567.891}), u"1,234,567.89");
}

TEST(Format, BadDirectivesRaise) {
  EXPECT_THROW(Format(u"%d", {u"text"}), EConvertError);
  EXPECT_THROW(Format(u"%s", {3}), EConvertError);
  // The first directive succeeds, yet the missing second argument discards its text.
  EXPECT_THROW(Format(u"%d %d", {1}), EConvertError);
  // The argument is taken before the type is checked, so the 1 is needed to reach the unknown
  // type.
  EXPECT_THROW(Format(u"%q", {1}), EConvertError);
  EXPECT_THROW(Format(u"trailing %", {}), EConvertError);
}
