// The system's conversion against our own Windows-1252 table, and the double-byte and
// four-byte code pages the stand-in does not have.
#include "platform/codepage.h"

#include <gtest/gtest.h>

using namespace plat;

// Checks both directions: all 256 bytes are decoded strictly, then the UTF-16 units from 1 up,
// surrogates excepted, are encoded. Each unit must give one byte, and the system must report the
// default character exactly when our table has no entry.
TEST(CodepageWin32, System1252AgreesWithOurTable) {
  for (int b = 0; b < 256; ++b) {
    std::string byte(1, static_cast<char>(b));
    std::u16string text;
    ASSERT_TRUE(CodePageToWide(byte, text, 1252, true)) << b;
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0], Cp1252ToWide(static_cast<uint8_t>(b))) << b;
  }
  for (uint32_t c = 1; c < 0x10000; ++c) {
    // Half of a surrogate pair is no character by itself.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::u16string text(1, static_cast<char16_t>(c));
    bool used = false;
    std::string bytes = WideToCodePage(text, 1252, '?', &used);
    uint8_t b = 0;
    bool ours = WideToCp1252(static_cast<char16_t>(c), b);
    ASSERT_EQ(bytes.size(), 1u) << c;
    EXPECT_EQ(used, !ours) << c;
    if (ours) {
      EXPECT_EQ(static_cast<uint8_t>(bytes[0]), b) << c;
    }
  }
}

TEST(CodepageWin32, DoubleByteCodePages) {
  if (!CodePageSupported(932)) GTEST_SKIP() << "no code page 932";
  // Hiragana A is 82 A0 in Shift-JIS.
  std::string bytes = "a\x82\xA0";
  EXPECT_EQ(CodePageCharLen(bytes, 0, 932), 1u);
  // 82 is a lead byte, so it takes A0 with it.
  EXPECT_EQ(CodePageCharLen(bytes, 1, 932), 2u);
  EXPECT_EQ(CodePageToWide(bytes, 932), u"a\u3042");
  // Starts as true so that the check below proves the call cleared it.
  bool used = true;
  EXPECT_EQ(WideToCodePage(u"a\u3042", 932, '?', &used), bytes);
  EXPECT_FALSE(used);
  std::u16string out;
  // The lead byte has no trail byte here, which strict decoding must refuse.
  EXPECT_FALSE(CodePageToWide("a\x82", out, 932, true));
}

TEST(CodepageWin32, Gb18030CharacterLengths) {
  if (!CodePageSupported(Gb18030CP)) GTEST_SKIP() << "no code page 54936";
  // Characters start at offsets 0, 1 and 3; a second byte in the digit range, here 30, marks the
  // four-byte form.
  std::string bytes = "a\xB0\xA1\x81\x30\x81\x30";
  EXPECT_EQ(CodePageCharLen(bytes, 0, Gb18030CP), 1u);
  EXPECT_EQ(CodePageCharLen(bytes, 1, Gb18030CP), 2u);
  EXPECT_EQ(CodePageCharLen(bytes, 3, Gb18030CP), 4u);
}
