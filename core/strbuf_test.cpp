/*
 * Checks the buffer functions at their size limits, with null and empty arguments, and for
 * multi-byte cuts. The copying tests write into buffers prefilled with a guard character, then
 * check both the text and the first place that must still hold the guard. Tests of allocating
 * functions hand their buffers back through the matching dispose function. Expectations that
 * depend on the system code page are skipped when it is a different one.
 */
#include "core/strbuf.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/codepage.h"

namespace {
// A buffer with a guard pattern, to see what a copy wrote and that it wrote no further.
template <class C>
struct TGuarded {
  std::array<C, 16> Buf;
  TGuarded() { Buf.fill(C('#')); }
  // Reads up to the first zero, so it may be called only after a copy has written a terminator;
  // the fill alone has none.
  std::basic_string<C> Text() const { return Buf.data(); }
  bool UntouchedFrom(size_t I) const {
    for (size_t k = I; k < Buf.size(); ++k)
      if (Buf[k] != C('#')) return false;
    return true;
  }
};
} // namespace

TEST(ZeroTerminatedBuffers, PCharPCopy) {
  TGuarded<char16_t> g;
  // Ten characters and the terminator fill exactly 11 places, so the guard must begin at index 11.
  EXPECT_EQ(PCharPCopy(g.Buf.data(), u"0123456789", 11), g.Buf.data());
  EXPECT_EQ(g.Text(), u"0123456789");
  EXPECT_TRUE(g.UntouchedFrom(11));
  TGuarded<char16_t> g2;
  try {
    // One place too few: the call must raise and leave even the first character unwritten.
    PCharPCopy(g2.Buf.data(), u"0123456789", 10);
    FAIL() << "no exception";
  } catch (const EPCharError& e) {
    EXPECT_EQ(e.Message(), u"String is too long to fit to buffer in PCharPCopy");
  }
  EXPECT_TRUE(g2.UntouchedFrom(0));
  EXPECT_EQ(PCharPCopy(nullptr, u"abc", 10), nullptr);
  // An empty text still needs one place for its terminator, so N = 0 raises.
  EXPECT_THROW(PCharPCopy(g2.Buf.data(), u"", 0), EPCharError);
}

TEST(ZeroTerminatedBuffers, SizeEdges) {
  // Source "abcd" (4 characters) into buffers of N characters, terminator included.
  const struct {
    // Text is what must arrive for N: with 4, three characters and the terminator. The letters are
    // ASCII, so characters and bytes count alike and one table serves the wide and the 8-bit
    // functions.
    int32_t N;
    bool Null;
    const char* Text;
  } cases[] = {{-1, true, ""},    {0, true, ""},      {1, false, ""},    {2, false, "a"},
               {4, false, "abc"}, {5, false, "abcd"}, {9, false, "abcd"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.N);
    TGuarded<char16_t> w;
    char16_t* rw = WideStrToPCharBuf(w.Buf.data(), u"abcd", c.N);
    TGuarded<char> a;
    char* ra = AnsiToBuf(a.Buf.data(), "abcd", c.N);
    TGuarded<char> s;
    char* rs = StrToAnsiBuf(s.Buf.data(), u"abcd", c.N);
    if (c.Null) {
      EXPECT_EQ(rw, nullptr);
      EXPECT_EQ(ra, nullptr);
      EXPECT_EQ(rs, nullptr);
      EXPECT_TRUE(w.UntouchedFrom(0) && a.UntouchedFrom(0) && s.UntouchedFrom(0));
      continue;
    }
    size_t len = std::strlen(c.Text);
    // Widens the expected text char by char, which is right only because it is ASCII.
    EXPECT_EQ(w.Text(), std::u16string(c.Text, c.Text + len));
    EXPECT_EQ(a.Text(), c.Text);
    EXPECT_EQ(s.Text(), c.Text);
    EXPECT_TRUE(w.UntouchedFrom(len + 1) && a.UntouchedFrom(len + 1) && s.UntouchedFrom(len + 1));
  }
  EXPECT_EQ(WideStrToPCharBuf(nullptr, u"a", 5), nullptr);
  EXPECT_EQ(AnsiToBuf(nullptr, "a", 5), nullptr);
  EXPECT_EQ(StrToAnsiBuf(nullptr, u"a", 5), nullptr);
}

TEST(ZeroTerminatedBuffers, StrToAnsiBufConvertsToTheCodePage) {
  // The expected bytes below hold for code page 1252 only.
  if (plat::SystemCodePage() != 1252) GTEST_SKIP() << "system code page is not 1252";
  char buf[8];
  // Alpha has no place in 1252 and becomes "?". The six bytes and the terminator fit into 8.
  StrToAnsiBuf(buf, u"Gr\u00F6\u00DFe\u03B1", 8);
  // The literal is split because "\xDF" followed by "e" would be read as one longer hexadecimal
  // escape.
  EXPECT_STREQ(buf, "Gr\xF6\xDF"
                    "e?");
  // With N = 4 three bytes remain for text, so the cut falls right after the o umlaut.
  StrToAnsiBuf(buf, u"Gr\u00F6\u00DFe", 4);
  EXPECT_STREQ(buf, "Gr\xF6");
}

TEST(ZeroTerminatedBuffers, CutsKeepWholeCharacters) {
  // "a", then e acute in two bytes and the euro sign in three (UTF-8).
  std::string text = "a\xC3\xA9\xE2\x82\xAC";
  // Characters end at 1, 3 and 6. A Max of 2 falls inside the second one and goes back to 1; 4 and
  // 5 fall inside the third and go back to 3; 9 is past the end and gives the whole 6.
  const struct {
    size_t Max, Len;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 3}, {6, 6}, {9, 6}};
  for (const auto& c : cases) EXPECT_EQ(AnsiCharCutLen(text, c.Max, plat::Utf8CP), c.Len) << c.Max;
}

TEST(ZeroTerminatedBuffers, StrPLCopySafe) {
  TGuarded<char16_t> g;
  // MaxLen does not count the terminator: three characters use four places, and the guard starts
  // at index 4.
  EXPECT_EQ(StrPLCopySafe(g.Buf.data(), u"abcdef", 3), g.Buf.data());
  EXPECT_EQ(g.Text(), u"abc");
  EXPECT_TRUE(g.UntouchedFrom(4));
  TGuarded<char16_t> e;
  // With MaxLen 0 an empty source writes nothing, while the non-empty source further down does get
  // a terminator.
  StrPLCopySafe(e.Buf.data(), u"", 0);
  EXPECT_TRUE(e.UntouchedFrom(0));
  StrPLCopySafe(e.Buf.data(), u"", 5);
  EXPECT_EQ(e.Text(), u"");
  EXPECT_TRUE(e.UntouchedFrom(1));
  TGuarded<char16_t> z;
  StrPLCopySafe(z.Buf.data(), u"abc", 0);
  EXPECT_EQ(z.Text(), u"");
  EXPECT_EQ(StrPLCopySafe(nullptr, u"abc", 3), nullptr);
}

TEST(ZeroTerminatedBuffers, NewBuffers) {
  char16_t* p = StrNewLen(u"abcdef", 3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::u16string(p), u"abc");
  StrDisposeNil(p);
  EXPECT_EQ(p, nullptr);
  StrDisposeNil(p); // null is accepted
  p = StrNewLen(u"abcdef", -1);
  EXPECT_EQ(std::u16string(p), u"abcdef");
  StrDisposeNil(p);
  // A count beyond the text gives just the text.
  p = StrNewLen(u"ab", 10);
  EXPECT_EQ(std::u16string(p), u"ab");
  StrDisposeNil(p);
  EXPECT_EQ(StrNewLen(u"", 3), nullptr);

  char* a = AnsiStrNewLen("abcdef", 2);
  EXPECT_STREQ(a, "ab");
  AnsiStrDispose(a);
  a = AnsiPCharNewLen(u"xyz", -1);
  EXPECT_STREQ(a, "xyz");
  AnsiStrDispose(a);
  EXPECT_EQ(AnsiPCharNewLen(u"", 3), nullptr);
  // Null must be accepted, since the allocating functions return it for an empty text.
  AnsiStrDispose(nullptr);
}

TEST(ZeroTerminatedBuffers, LengthsComparisonsAndSearches) {
  EXPECT_EQ(StrLenSafe(nullptr), 0);
  EXPECT_EQ(StrLenSafe(u"abc"), 3);
  EXPECT_EQ(WStrLenSafe(u"ab"), 2);
  EXPECT_EQ(AnsiStrLenSafe(nullptr), 0);
  EXPECT_EQ(AnsiStrLenSafe("abcd"), 4);

  EXPECT_EQ(StrCompNil(nullptr, nullptr), 0);
  EXPECT_LT(StrCompNil(nullptr, u""), 0);
  EXPECT_GT(StrCompNil(u"", nullptr), 0);
  EXPECT_EQ(StrCompNil(u"abc", u"abc"), 0);
  EXPECT_EQ(StrCompNil(u"abc", u"abd"), -1);
  // Here "b" meets the terminator of the shorter text, so the result is the code of "b" itself.
  EXPECT_EQ(StrCompNil(u"ab", u"a"), 'b');

  const char16_t* text = u"xaAbab";
  // The exact search passes over "Ab" at index 2 and finds "ab" at 4; the search that ignores case
  // already stops at 2.
  EXPECT_EQ(StrPosNil(text, u"ab"), text + 4);
  EXPECT_EQ(StrPosIgnoreCase(text, u"ab"), text + 2);
  const char16_t* restart = u"aAb"; // a partial match goes on at the next character
  EXPECT_EQ(StrPosIgnoreCase(restart, u"AB"), restart + 1);
  EXPECT_EQ(StrPosNil(text, u"abc"), nullptr);
  EXPECT_EQ(StrPosNil(text, u""), nullptr);
  EXPECT_EQ(StrPosNil(nullptr, u"a"), nullptr);
  EXPECT_EQ(StrPosIgnoreCase(text, u""), nullptr);
  EXPECT_EQ(StrScanNil(text, u'b'), text + 3);
  EXPECT_EQ(StrScanNil(text, u'q'), nullptr);
  EXPECT_EQ(StrScanNil(nullptr, u'a'), nullptr);
}

TEST(ZeroTerminatedBuffers, AnsiBufToStr) {
  // The array has 8 bytes: three letters, a zero, three letters and the closing zero. Reading all
  // 8 must still end at the first zero.
  const char bytes[] = "abc\0def";
  EXPECT_EQ(AnsiBufToStr(bytes, -1), u"abc");
  EXPECT_EQ(AnsiBufToStr(bytes, 2), u"ab");
  EXPECT_EQ(AnsiBufToStr(bytes, 8), u"abc");
  EXPECT_EQ(AnsiBufToStr(bytes, 0), u"");
  EXPECT_EQ(AnsiBufToStr(nullptr, 5), u"");
  // Without a terminator only the given last index bounds the read.
  const char unterminated[3] = {'x', 'y', 'z'};
  EXPECT_EQ(AnsiArrayToStr(unterminated, 2), u"xyz");
  EXPECT_EQ(AnsiArrayToStr(unterminated, 0), u"x");
  EXPECT_EQ(AnsiArrayToStr(unterminated, -1), u"");
}
