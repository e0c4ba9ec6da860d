#include "core/zyxstr.h"

#include <gtest/gtest.h>

TEST(ReplaceFirstOccurrences, OnePassFirstOccurrenceOnly) {
  EXPECT_EQ(ReplaceFirstOccurrences(u"abcabc", {{u"b", u"X"}, {u"c", u"Y"}}), u"aXYabc");
  // An occurrence starting inside an Old already replaced is skipped.
  EXPECT_EQ(ReplaceFirstOccurrences(u"abcd", {{u"abc", u"1"}, {u"bcd", u"2"}}), u"1d");
  // On a tie the lower index wins; the other pair then has no occurrence left.
  EXPECT_EQ(ReplaceFirstOccurrences(u"xyz", {{u"xy", u"A"}, {u"x", u"B"}}), u"Az");
  // Replacements are not searched again.
  EXPECT_EQ(ReplaceFirstOccurrences(u"a-b", {{u"a", u"b"}, {u"b", u"c"}}), u"b-c");
  EXPECT_EQ(ReplaceFirstOccurrences(u"text", {}), u"text");
  EXPECT_EQ(ReplaceFirstOccurrences(u"text", {{u"", u"x"}}), u"text");
  EXPECT_EQ(ReplaceFirstOccurrencesEx(u"abcabc", {{u"b", u"X"}}, true), u"aXcabc");
}
