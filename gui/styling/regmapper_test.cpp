/*
 * Runs the name mapper against the real registry, under one test key of the current user that is
 * deleted before and after each fixture test. Some tests write values first and build the mapper
 * afterwards, because the mapping is loaded in the constructor; a second mapper on the same key
 * shows what was really stored.
 */
#include "gui/styling/regmapper.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

const std::u16string TestKey = MakerRegKey(u"Tarbenix Tests\\RegMapper");

struct RegMapperTest : testing::Test {
  // Also cleared at the start, in case an earlier run ended before TearDown.
  void SetUp() override { plat::KeyDeleteTree(KeyCurrentUser, TestKey); }
  void TearDown() override { plat::KeyDeleteTree(KeyCurrentUser, TestKey); }
  static void PutStr(std::u16string_view Name, std::u16string_view Text) {
    ASSERT_TRUE(RegWriteStr(KeyCurrentUser, TestKey, Name, Text));
  }
  static std::optional<std::u16string> Stored(std::u16string_view Name) {
    std::u16string v;
    // Keeps a missing value apart from one that holds an empty text.
    if (!RegReadStr(KeyCurrentUser, TestKey, Name, v)) return std::nullopt;
    return v;
  }
  static int ValueCount() {
    int n = 0;
    std::u16string found;
    // The callback counts and answers false, which lets the enumeration go on to the last value.
    EnumRegValues(KeyCurrentUser, TestKey, [&](const TRegValueRec&) { return ++n, false; },
                  1 << 20, found);
    return n;
  }
};

TEST(RegMapperNames, FormatPadsToThreeDigits) {
  EXPECT_EQ(FormatRegName(1), u"001");
  EXPECT_EQ(FormatRegName(42), u"042");
  EXPECT_EQ(FormatRegName(999), u"999");
  EXPECT_EQ(FormatRegName(1000), u"1000");
}

TEST_F(RegMapperTest, EmptyKeyHandsOutNumbersInOrderAndWritesThem) {
  TRegMapper m(KeyCurrentUser, TestKey);
  EXPECT_EQ(m.GetRegName(u"C:\\Program Files\\A"), u"001");
  EXPECT_EQ(m.GetRegName(u"C:\\Program Files\\B"), u"002");
  EXPECT_EQ(Stored(u"001"), u"C:\\Program Files\\A");
  EXPECT_EQ(Stored(u"002"), u"C:\\Program Files\\B");
}

TEST_F(RegMapperTest, GapsAreFilledBeforeNewNumbers) {
  PutStr(u"001", u"first");
  PutStr(u"003", u"third");
  TRegMapper m(KeyCurrentUser, TestKey);
  EXPECT_EQ(m.GetRegName(u"third"), u"003");
  // Numbers 1 and 3 are taken, so 2 comes first; after that 2 and 3 are both used and the search
  // ends at 4.
  EXPECT_EQ(m.GetRegName(u"new one"), u"002");
  EXPECT_EQ(m.GetRegName(u"new two"), u"004");
}

TEST_F(RegMapperTest, SameTextGetsSameNameAndIsWrittenOnce) {
  {
    TRegMapper m(KeyCurrentUser, TestKey);
    EXPECT_EQ(m.GetRegName(u"root"), u"001");
    EXPECT_EQ(m.GetRegName(u"root"), u"001");
  }
  EXPECT_EQ(ValueCount(), 1);
  TRegMapper again(KeyCurrentUser, TestKey);
  EXPECT_EQ(again.GetRegName(u"root"), u"001");
  EXPECT_EQ(ValueCount(), 1);
}

TEST_F(RegMapperTest, OnlyNonEmptyStringValuesCount) {
  TRegKey k;
  ASSERT_TRUE(OpenOrCreateRegKey(KeyCurrentUser, TestKey, k));
  uint32_t two = 2;
  ASSERT_TRUE(plat::KeySetValue(k, u"002", plat::reg::Dword, &two, sizeof two));
  CloseRegKey(k);
  PutStr(u"001", u"one");
  PutStr(u"003", u"");           // empty text: not a mapping
  PutStr(u"name", u"not a number"); // does not disturb the numbering
  TRegMapper m(KeyCurrentUser, TestKey);
  EXPECT_FALSE(m.IsRegNameUsed(u"002"));
  EXPECT_FALSE(m.IsRegNameUsed(u"003"));
  // The value stored under "002" is a number and not a text, so it was not loaded and the name is
  // free to hand out.
  EXPECT_EQ(m.GetRegName(u"two"), u"002");
  EXPECT_EQ(m.GetRegName(u"three"), u"003");
  EXPECT_EQ(m.GetRegName(u"four"), u"004");
}

TEST_F(RegMapperTest, LongPathMapsToTheSameNameInEveryMapper) {
  std::u16string path = u"C:\\";
  while (path.size() < 200) path += u"long folder name\\";
  PutStr(u"001", u"other");
  std::u16string first, second;
  {
    TRegMapper m(KeyCurrentUser, TestKey);
    first = m.GetRegName(path);
  }
  {
    TRegMapper m(KeyCurrentUser, TestKey);
    second = m.GetRegName(path);
    // Values after the long one are still read.
    EXPECT_EQ(m.GetRegName(u"other"), u"001");
  }
  EXPECT_EQ(first, u"002");
  EXPECT_EQ(second, first);
  // A path cut on loading would not be recognised, and the second mapper would have added a third
  // value.
  EXPECT_EQ(ValueCount(), 2);
}

} // namespace
