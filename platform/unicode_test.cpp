#include "platform/unicode.h"

#include <gtest/gtest.h>

TEST(Unicode, RoundTripsAllPlanes) {
  const std::u16string text = u"A\u00e9\u20ac\U0001F600z";
  const std::string utf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";
  EXPECT_EQ(plat::Utf16ToUtf8(text), utf8);
  EXPECT_EQ(plat::Utf8ToUtf16(utf8), text);
}

TEST(Unicode, IllFormedInputBecomesReplacementCharacter) {
  // A lone surrogate, a truncated sequence, an overlong form and a stray continuation byte.
  EXPECT_EQ(plat::Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(plat::Utf8ToUtf16("a\xE2\x82"), u"a\uFFFD");
  EXPECT_EQ(plat::Utf8ToUtf16("\xC0\xAF!"), u"\uFFFD!");
  EXPECT_EQ(plat::Utf8ToUtf16("\x80z"), u"\uFFFDz");
  EXPECT_EQ(plat::AsciiToUtf16("ok\xFF"), u"ok\uFFFD");
}
