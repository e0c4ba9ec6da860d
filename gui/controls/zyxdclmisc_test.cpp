/*
 * Pins down the exact texts of the number formats and Boolean words, down to a leading space that
 * stops TRUE from being recognised.
 */
#include "gui/controls/zyxdclmisc.h"

#include <gtest/gtest.h>

namespace {

TEST(DclMisc, BooleanWords) {
  EXPECT_EQ(BoolToText(true), u"TRUE");
  EXPECT_EQ(BoolToText(false), u"FALSE");
  EXPECT_TRUE(TextIsTrue(u"true"));
  EXPECT_TRUE(TextIsTrue(u"TrUe"));
  EXPECT_FALSE(TextIsTrue(u"1"));
  EXPECT_FALSE(TextIsTrue(u"yes"));
  EXPECT_FALSE(TextIsTrue(u" TRUE"));
}

TEST(DclMisc, FormatNumberByFormat) {
  struct Row {
    TZYXVFloatFormat Format;
    int32_t Digits, Precision;
    double Value;
    const char16_t* Expected;
  };
  // The second row guards the trimming: 10.00 must become 10 and not 1, so zeros before the
  // decimal point stay. The fourth shows -1 decimals replaced by 5.
  const Row rows[] = {
      {TZYXVFloatFormat::ffGeneral, -1, 3, 2.5, u"2.5"},
      {TZYXVFloatFormat::ffGeneral, -1, 2, 10.0, u"10"},
      {TZYXVFloatFormat::ffFixed, 0, 2, 2.5, u"2.50"},
      {TZYXVFloatFormat::ffFixed, 0, -1, 1.0, u"1.00000"},
      {TZYXVFloatFormat::ffExponent, 0, 2, 1234.0, u"1.23e+3"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.Format));
    EXPECT_EQ(FormatNumber(r.Format, r.Digits, r.Precision, r.Value), r.Expected);
  }
}

} // namespace
