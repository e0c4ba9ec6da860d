#include "platform/codepage.h"

#include <gtest/gtest.h>

#include "platform/exception.h"

using namespace plat;

namespace {
constexpr uint32_t kWin1252 = 1252;
}

// Published facts of Windows-1252, including the five bytes without a printable character.
TEST(Codepage, Cp1252TableFacts) {
  const struct {
    uint8_t Byte;
    char16_t Char;
  } cases[] = {{0x41, u'A'},   {0x80, 0x20AC}, {0x81, 0x0081}, {0x83, 0x0192}, {0x8A, 0x0160},
               {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x99, 0x2122}, {0x9D, 0x009D},
               {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xDF, 0x00DF}, {0xE9, 0x00E9}, {0xFF, 0x00FF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Byte);
    EXPECT_EQ(Cp1252ToWide(c.Byte), c.Char);
    uint8_t b = 0;
    // A failure stops the test here, since b would hold no answer to compare.
    ASSERT_TRUE(WideToCp1252(c.Char, b));
    EXPECT_EQ(b, c.Byte);
  }
  uint8_t b = 0;
  // Byte 0x80 decodes to U+20AC, so U+0080 has no byte; the range check for 0x80 to 0x9F must not
  // let it through as itself.
  EXPECT_FALSE(WideToCp1252(0x0080, b)); // a C1 control that 0x80 does not carry
  EXPECT_FALSE(WideToCp1252(0x0100, b));
}

TEST(Codepage, EveryByteOf1252RoundTrips) {
  std::string all;
  // The counter is an int because an 8-bit one would wrap to 0 after 255 and never end the loop.
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  std::u16string text;
  ASSERT_TRUE(CodePageToWide(all, text, kWin1252, true));
  ASSERT_EQ(text.size(), 256u);
  bool used = true;
  EXPECT_EQ(WideToCodePage(text, kWin1252, '?', &used), all);
  EXPECT_FALSE(used);
}

TEST(Codepage, EncodingWithoutBestFit) {
  const struct {
    std::u16string_view Text;
    char Default;
    std::string_view Bytes;
    bool Used;
  } cases[] = {
      {u"Gr\u00F6\u00DFe", '?',
       "Gr\xF6\xDF"
       "e",
       false},
      {u"\u20AC 5", '?', "\x80 5", false},
      {u"\u03B1 = 1", '?', "? = 1", true},
      // Best fit would give "A" for A with macron and "a" for the fullwidth a.
      {u"\u0100\uFF41", '?', "??", true},
      {u"\u0100", '\xFF', "\xFF", true},
      {u"\u0100", '\x01', "\x01", true},
      // Each unit of a surrogate pair, and a lone surrogate, takes a default byte.
      {u"x\U0001F600", '?', "x??", true},
      {u"\xD800y", '#', "#y", true},
      {u"\u0080", '?', "?", true},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected answer, so a call that leaves the flag alone fails in
    // either case.
    bool used = !c.Used;
    EXPECT_EQ(WideToCodePage(c.Text, kWin1252, c.Default, &used), c.Bytes);
    EXPECT_EQ(used, c.Used);
  }
  bool used = true;
  // Empty text returns before any conversion, yet the flag must already be reset.
  EXPECT_EQ(WideToCodePage(u"", kWin1252, '?', &used), "");
  EXPECT_FALSE(used);
}

TEST(Codepage, Utf8TakesNoDefaultByteButReportsLoss) {
  EXPECT_FALSE(CodePageTakesDefaultByte(Utf8CP));
  bool used = true;
  EXPECT_EQ(WideToCodePage(u"Gr\u00F6\u00DFe \U0001F600", Utf8CP, '?', &used),
            "Gr\xC3\xB6\xC3\x9F"
            "e \xF0\x9F\x98\x80");
  EXPECT_FALSE(used);
  // A lone low surrogate has no UTF-8 form, so the bytes cannot decode back to it. Only the flag
  // is checked, because the replacement bytes are the code page's own and not the '?' passed in.
  WideToCodePage(u"a\xDC00", Utf8CP, '?', &used);
  EXPECT_TRUE(used);
}

TEST(Codepage, DecodingRejectsInvalidUtf8) {
  std::u16string out = u"old";
  // C3 opens a two-byte sequence that the text cuts off. The old content of out must go too, not
  // only the result be false.
  EXPECT_FALSE(CodePageToWide("ab\xC3", out, Utf8CP, true));
  EXPECT_EQ(out, u"");
  EXPECT_TRUE(CodePageToWide("ab\xC3", out, Utf8CP, false));
  EXPECT_EQ(out, u"ab\uFFFD");
  EXPECT_TRUE(CodePageToWide("\xE2\x82\xAC", out, Utf8CP, true));
  EXPECT_EQ(out, u"\u20AC");
}

TEST(Codepage, CharacterLengths) {
  const struct {
    std::string_view Bytes;
    size_t Pos;
    uint32_t CodePage;
    size_t Len;
  } cases[] = {
      {"a\xC3\xA9", 0, Utf8CP, 1},
      {"a\xC3\xA9", 1, Utf8CP, 2},
      {"\xE2\x82\xAC", 0, Utf8CP, 3},
      {"\xF0\x9F\x98\x80", 0, Utf8CP, 4},
      {"\xE2\x82", 0, Utf8CP, 2},
      {"\xC3"
       "A",
       0, Utf8CP, 1},
      {"\x80", 0, Utf8CP, 1},
      {"\xC3\xA9", 0, kWin1252, 1},
      {"ab", 2, kWin1252, 0},
  };
  // The UTF-8 cases include sequences cut short: E2 82 counts its two bytes, while C3 before "A"
  // counts 1, so that the letter is not swallowed. Position 2 of "ab" lies just past the end and
  // gives 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Pos << " in " << c.Bytes.size() << " bytes");
    EXPECT_EQ(CodePageCharLen(c.Bytes, c.Pos, c.CodePage), c.Len);
  }
}

TEST(Codepage, CodePagesWithoutFlags) {
  for (uint32_t cp : {42u, 50220u, 50222u, 50225u, 50227u, 50229u, 52936u, 57002u, 57011u, 65000u})
    EXPECT_FALSE(CodePageTakesFlags(cp)) << cp;
  // 50224 and 57012 lie just beside listed numbers and catch a range drawn too wide. 65001 and
  // 54936 take flags although they take no default byte.
  for (uint32_t cp : {932u, 1252u, 50224u, 57012u, 65001u, 54936u})
    EXPECT_TRUE(CodePageTakesFlags(cp)) << cp;
  EXPECT_TRUE(CodePageTakesDefaultByte(1252));
  EXPECT_FALSE(CodePageTakesDefaultByte(Gb18030CP));
}

TEST(Codepage, SystemCodePageAndUnknownCodePages) {
  EXPECT_NE(SystemCodePage(), 0u);
  EXPECT_TRUE(CodePageSupported(SystemCP));
  EXPECT_EQ(AnsiToWide(WideToAnsi(u"Plain text 123")), u"Plain text 123");
  EXPECT_FALSE(CodePageSupported(12345));
  // The text must not be empty: an empty one returns before the code page is looked up, and
  // nothing would be thrown.
  EXPECT_THROW(WideToCodePage(u"a", 12345), EConvertError);
  std::u16string out;
  EXPECT_THROW(CodePageToWide("a", out, 12345), EConvertError);
}
