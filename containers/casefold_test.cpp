#include "containers/casefold.h"

#include <gtest/gtest.h>

// Mappings published in the Unicode character database (CaseFolding.txt, statuses C and S).
TEST(CaseFold, SimpleFoldingOfPublishedCodePoints) {
  struct Case {
    char32_t From, To;
  };
  const Case cases[] = {
      {U'A', U'a'},       {U'z', U'z'},     {U'_', U'_'},
      {0x00C9, 0x00E9},   {0x03A3, 0x03C3}, {0x03C2, 0x03C3}, // final sigma
      {0x017F, U's'},     {0x212A, U'k'},   {0x1E9E, 0x00DF}, // capital sharp s
      {0x00DF, 0x00DF},   {0x0130, 0x0130}, {0x01C5, 0x01C6}, // no simple folding; titlecase
      {0x0100, 0x0101},   {0x0101, 0x0101}, {0x0041 + 25, U'z'},
      {0x10400, 0x10428}, {0xAB70, 0x13A0}, {0x1F88, 0x1F80}, // Deseret, Cherokee, Greek
      {0xFF21, 0xFF41},   {0x24B6, 0x24D0}, {0x0000, 0x0000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(uint32_t(SimpleCaseFold(c.From)), uint32_t(c.To)) << std::hex << uint32_t(c.From);
}

TEST(CaseFold, ComparesFoldedCodePoints) {
  EXPECT_EQ(CompareFolded(u"ABC", u"abc"), 0);
  EXPECT_EQ(CompareFolded(u"\u03a3\u0391", u"\u03c2\u03b1"), 0);
  EXPECT_EQ(CompareFolded(u"a", u"B"), -1);
  EXPECT_EQ(CompareFolded(u"b", u"A"), 1);
  EXPECT_EQ(CompareFolded(u"ab", u"AB c"), -1); // a prefix sorts first
  EXPECT_EQ(CompareFolded(u"", u""), 0);
  EXPECT_EQ(CompareFolded(u"_", u"a"), -1);                  // code point order after folding
  EXPECT_EQ(CompareFolded(u"\U00010400", u"\U00010428"), 0); // surrogate pairs fold whole
  EXPECT_EQ(CompareFolded(u"\U00010000", u"\uffff"), 1);     // ...and order as code points
  EXPECT_EQ(CompareFolded(std::u16string(1, char16_t(0xD800)), u"\U00010000"), -1);
}
