#include "core/escapedtext.h"

#include <gtest/gtest.h>

#include "core/memstreams.h"
#include "platform/codepage.h"

namespace {

// The system code page of both builds here is Windows-1252.
class EscapedText : public testing::Test {
protected:
  void SetUp() override {
    if (plat::SystemCodePage() != 1252) GTEST_SKIP() << "needs a Western European code page";
  }
};

TEST_F(EscapedText, EncodingAndDecoding) {
  struct {
    std::u16string Text;
    std::string Encoded;
    std::u16string Decoded; // when it differs from Text
  } cases[] = {
      {u"Gr\u00f6\u00dfe",
       "Gr\xf6\xdf"
       "e",
       {}},
      {u"\u03b1 = 1", "&03B1; = 1", {}},
      {u"&0041;", "&0041;", u"A"},                   // a literal escape decodes
      {u"&E9;", "\xe9", u"\u00e9"},                  // the byte escape encodes to the byte
      {u"a&b;&E;&e9;", "a&b;&E;&e9;", {}},           // incomplete or lowercase: ordinary text
      {u"\u20ac\U0001F600", "\x80&D83D;&DE00;", {}}, // every surrogate unit is escaped
      {u"&&03B1;", "&&03B1;", u"&\u03b1"},
      {u"", "", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeEscapedAnsi(c.Text), c.Encoded);
    EXPECT_EQ(DecodeEscapedAnsi(c.Encoded), c.Decoded.empty() ? c.Text : c.Decoded);
  }
}

TEST_F(EscapedText, UndecodableBytesComeBackUnchanged) {
  // 8-bit &03b1; has lowercase digits: six ordinary characters.
  EXPECT_EQ(DecodeEscapedAnsi("&03b1;"), u"&03b1;");
  // Every byte string decodes and encodes back to itself.
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(EncodeEscapedAnsi(DecodeEscapedAnsi(all)), all);
}

TEST_F(EscapedText, LongTextsSplitAt65535Bytes) {
  std::u16string text(70000, u'x');
  TMemStream s;
  EXPECT_FALSE(WriteEscapedString(s, text));
  WriteEscapedLongString(s, text);
  EXPECT_EQ(s.GetSize(), 2 + 65535 + 4 + 4465);
  s.Seek(2 + 65535);
  EXPECT_EQ(s.ReadInt32(), 4465);
  s.Seek(0);
  std::u16string first = ReadEscapedString(s);
  EXPECT_EQ(first.size(), 65535u);
  EXPECT_EQ(ReadEscapedLongString(s, first), text);

  TMemStream small;
  EXPECT_TRUE(WriteEscapedString(small, u"\u03b1"));
  WriteEscapedLongString(small, u"\u03b1");
  EXPECT_EQ(small.GetSize(), 2 + 6 + 4); // an empty continuation is the count 0
}

TEST_F(EscapedText, AnEscapeIsNeverSplit) {
  // Four bytes of room before an escape: the escape starts the continuation.
  std::u16string text = std::u16string(65531, u'y') + u"\u03b1z";
  TMemStream s;
  EXPECT_FALSE(WriteEscapedString(s, text));
  WriteEscapedLongString(s, text);
  s.Seek(0);
  EXPECT_EQ(s.ReadWord(), 65531);
  s.Seek(2 + 65531);
  EXPECT_EQ(s.ReadLongStringA(), "&03B1;z");
  s.Seek(0);
  std::u16string first = ReadEscapedString(s);
  EXPECT_EQ(ReadEscapedLongString(s, first), text);
  // With six bytes of room the escape fits and the rest continues.
  std::u16string fits = std::u16string(65529, u'y') + u"\u03b1z";
  TMemStream t;
  EXPECT_FALSE(WriteEscapedString(t, fits));
  WriteEscapedLongString(t, fits);
  t.Seek(2 + 65535);
  EXPECT_EQ(t.ReadLongStringA(), "z");
}

TEST(StringBuilders, GrowthAndDiscarding) {
  TLongStringBuilderA b(4);
  b.Append("abc", 3);
  b.Append("defgh", 5); // capacity becomes 5 + 2 x 4
  EXPECT_EQ(b.MaxLen, 13u);
  std::string s;
  b.Current(s);
  EXPECT_EQ(s, "abcdefgh");
  TZerroStringBuilderA z;
  z.Append("abc", 3);
  z.Current(s);
  EXPECT_EQ(s, "");
}

TEST(StringBuilders, CodeStringDataCutsDivisiblePiecesAtCharacters) {
  TCodeStringData d(5, true, true);
  d.AppendPiece("abc", true);
  d.AppendPiece("defg", true); // two bytes fit
  d.AppendPiece("h", true);    // the left part is closed
  EXPECT_EQ(d.Left(), "abcde");
  EXPECT_EQ(d.Right(), "fgh");
  EXPECT_FALSE(d.LeftComplete());
  TCodeStringData unlimited(UnlimitedLeft, true, true);
  unlimited.AppendPiece("abc", false);
  EXPECT_EQ(unlimited.Left(), "abc");
  EXPECT_EQ(unlimited.Right(), "");
  EXPECT_TRUE(unlimited.LeftComplete());
}

} // namespace
