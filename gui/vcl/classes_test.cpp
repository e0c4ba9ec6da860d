#include "gui/vcl/classes.h"

#include <gtest/gtest.h>

namespace {

TEST(StringList, IndexOfIgnoresCase) {
  TStringList l;
  l.Assign(std::vector<std::u16string>{u"Alpha", u"\u00C4rger", u"beta", u"BETA"});
  EXPECT_EQ(l.IndexOf(u"ALPHA"), 0);
  EXPECT_EQ(l.IndexOf(u"\u00E4RGER"), 1); // beyond ASCII too
  EXPECT_EQ(l.IndexOf(u"Beta"), 2);
  EXPECT_EQ(l.IndexOf(u"gamma"), -1);
  EXPECT_EQ(l.IndexOf(u"alph"), -1);
}

TEST(StringList, Utf16BytesBothWays) {
  TStringList l;
  l.Assign(std::vector<std::u16string>{u"a", u"", u"\u20AC"});
  const std::vector<uint8_t> expected{0xFF, 0xFE, 'a', 0, 0x0D, 0, 0x0A, 0, 0x0D, 0, 0x0A, 0,
                                      0xAC, 0x20, 0x0D, 0, 0x0A, 0};
  EXPECT_EQ(l.SaveToUtf16(), expected);
  TStringList back;
  ASSERT_TRUE(back.LoadFrom(expected));
  EXPECT_EQ(back.Items(), l.Items());
  // Line ends of every kind; a last line without one.
  const std::vector<uint8_t> mixed{0xFF, 0xFE, 'x', 0, 0x0A, 0, 'y', 0, 0x0D, 0, 'z', 0};
  ASSERT_TRUE(back.LoadFrom(mixed));
  EXPECT_EQ(back.Items(), (std::vector<std::u16string>{u"x", u"y", u"z"}));
  // Without the byte-order mark the bytes are 8-bit text.
  const std::vector<uint8_t> ansi{'o', 'n', 'e', '\r', '\n', 't', 'w', 'o'};
  ASSERT_TRUE(back.LoadFrom(ansi));
  EXPECT_EQ(back.Items(), (std::vector<std::u16string>{u"one", u"two"}));
  // UTF-16 of an odd byte count is refused, and the list stays.
  const std::vector<uint8_t> odd{0xFF, 0xFE, 'a', 0, 'b'};
  EXPECT_FALSE(back.LoadFrom(odd));
  EXPECT_EQ(back.Count(), 2);
}

TEST(StringList, ReportsEveryChange) {
  TStringList l;
  int changes = 0;
  l.OnChange = [&](TStringList&) { ++changes; };
  l.Add(u"a");
  l.Insert(0, u"b");
  l.Delete(1);
  l.Clear();
  l.Clear(); // nothing to clear
  EXPECT_EQ(changes, 4);
  EXPECT_THROW(l.Delete(0), std::out_of_range);
}

} // namespace
