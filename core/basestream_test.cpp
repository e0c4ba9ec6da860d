/*
 * Pins down the stored byte forms and the error behaviour of TBaseStream, mostly through
 * TMemStream. The usual path is to write values, compare Content with a literal byte list, seek
 * back to 0 and read the values again. Damaged or foreign input starts from StreamOf instead. The
 * streams hold no type tags, so reads must follow the order and widths of the writes. Errors leave
 * a negative Status that stays until Reset; mild ones give empty or zero results, severe ones
 * raise EBaseStream.
 */
#include "core/basestream.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/memstreams.h"
#include "core/streamtest.h"
#include "platform/codepage.h"

namespace {

using namespace streamtest;

// ---- Typed values ----

TEST(BaseStreamValues, LittleEndianWidths) {
  // The ten values take 1+1+1+2+2+4+4+8+4+8 = 35 bytes with no padding between them, so a writer
  // of the wrong width shifts everything after it in the comparison.
  TMemStream s;
  s.WriteByte(0x81);
  s.WriteInt8(-2);
  s.WriteBoolean(true);
  s.WriteInt16(-2);
  s.WriteWord(0x1234);
  s.WriteInt32(0x01020304);
  s.WriteCardinal(0xFFFFFFFE);
  s.WriteInt64(-3);
  s.WriteSingle(1.0f);
  s.WriteDouble(1.0);
  EXPECT_EQ(Content(s),
            (Bytes{0x81, 0xFE, 0x01, 0xFE, 0xFF, 0x34, 0x12, 0x04, 0x03, 0x02, 0x01, 0xFE,
                   0xFF, 0xFF, 0xFF, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00,
                   0x00, 0x80, 0x3F, 0,    0,    0,    0,    0,    0,    0xF0, 0x3F}));
  // Some readers go by other names than their writers, such as ReadShortint for WriteInt8 and
  // ReadDWORD for WriteCardinal. Both must move the same number of bytes.
  s.Seek(0);
  EXPECT_EQ(s.ReadByte(), 0x81);
  EXPECT_EQ(s.ReadShortint(), -2);
  EXPECT_TRUE(s.ReadBoolean());
  EXPECT_EQ(s.ReadSmallInt(), -2);
  EXPECT_EQ(s.ReadUInt16(), 0x1234);
  EXPECT_EQ(s.ReadLongint(), 0x01020304);
  EXPECT_EQ(s.ReadDWORD(), 0xFFFFFFFEu);
  EXPECT_EQ(s.ReadInt64(), -3);
  EXPECT_EQ(s.ReadSingle(), 1.0f);
  EXPECT_EQ(s.ReadDouble(), 1.0);
  EXPECT_EQ(s.Status(), 0);
}

// The writer stores true as 1, but the reader must not compare with 1: a stored 2 counts as true
// as well.
TEST(BaseStreamValues, AnyNonZeroByteReadsAsTrue) {
  auto s = StreamOf({0x02, 0x00});
  EXPECT_TRUE(s->ReadBoolean());
  EXPECT_FALSE(s->ReadBoolean());
}

TEST(BaseStreamValues, ExtendedIsTheX87Layout) {
  // Ten bytes: a 64-bit mantissa with its leading 1 stored, low byte first, then a 16-bit word
  // with the sign and an exponent biased by 16383. For 3.0 = 1.5 * 2 the mantissa begins with 0xC0
  // and the exponent is 16384, stored as 00 40. For -2.0 the sign bit turns that word into 0xC000.
  struct {
    TExtended V;
    Bytes B;
  } cases[] = {
      {1.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
      {-2.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}},
      {0.0L, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {3.0L, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0x40}},
  };
  for (const auto& c : cases) {
    TMemStream s;
    s.WriteExtended(c.V);
    EXPECT_EQ(Content(s), c.B) << static_cast<double>(c.V);
    s.Seek(0);
    EXPECT_EQ(s.ReadExtended(), c.V);
  }
  // The table's values need only a few mantissa bits. 0.1 has no finite binary form and fills the
  // mantissa, so the exact comparison catches lost low bits.
  TMemStream s;
  s.WriteExtended(0.1L);
  s.Seek(0);
  EXPECT_EQ(s.ReadExtended(), 0.1L);
}

TEST(BaseStreamValues, Real48Layout) {
  // 1.0: exponent 129, fraction 0; -0.5: exponent 128 and the sign bit.
  struct {
    // The exponent comes first and the sign is the top bit of the last byte, with the highest
    // fraction bit just below it. That is why 1.5 differs from 1.0 only by 0x40 in the last byte.
    double V;
    Bytes B;
  } cases[] = {
      {1.0, {0x81, 0, 0, 0, 0, 0}},    {-0.5, {0x80, 0, 0, 0, 0, 0x80}},
      {1.5, {0x81, 0, 0, 0, 0, 0x40}}, {0.0, {0, 0, 0, 0, 0, 0}},
      {1e-60, {0, 0, 0, 0, 0, 0}}, // too small for the format
  };
  for (const auto& c : cases) {
    TMemStream s;
    s.WriteReal48(c.V);
    EXPECT_EQ(Content(s), c.B) << c.V;
    s.Seek(0);
    // 1e-60 was stored as six zero bytes, so it comes back as 0.0 and not as the value written.
    EXPECT_EQ(s.ReadReal48(), c.V == 1e-60 ? 0.0 : c.V);
  }
  TMemStream s;
  // Too small a value becomes zero, but too large a one raises. The refused write must leave
  // nothing behind, because the next value is read from position 0.
  EXPECT_THROW(s.WriteReal48(1e300), EOverflow);
  s.WriteReal48(123.456);
  s.Seek(0);
  // Near 123 the 39 fraction bits give steps of 2^-33, about 1.2e-10, so 1e-9 allows for the
  // rounding and little more.
  EXPECT_NEAR(s.ReadReal48(), 123.456, 1e-9);
}

TEST(BaseStreamValues, JavaValuesAreBigEndian) {
  TMemStream s;
  // High byte first throughout. A character takes two bytes, and a string is a 4-byte count of
  // characters followed by two bytes for each, so "hi" takes 4 + 4 bytes.
  s.WriteJavaInt(0x01020304);
  s.WriteJavaSingle(1.0f);
  s.WriteJavaChar('A');
  s.WriteJavaString("hi");
  EXPECT_EQ(Content(s), (Bytes{1, 2, 3, 4, 0x3F, 0x80, 0, 0, 0, 'A', 0, 0, 0, 2, 0, 'h', 0, 'i'}));
  s.Seek(0);
  EXPECT_EQ(s.ReadJavaInt(), 0x01020304);
  EXPECT_EQ(s.ReadJavaSingle(), 1.0f);
  EXPECT_EQ(s.ReadJavaChar(), 'A');
  EXPECT_EQ(s.ReadJavaString(), "hi");
}

TEST(BaseStreamValues, JavaCharAboveByteIsError11) {
  // Codes below -7 raise whatever ExceptOnError says.
  auto s = StreamOf({0x01, 0x41});
  // A try block is used instead of EXPECT_THROW where the message text matters; FAIL catches the
  // case where nothing is raised.
  try {
    s->ReadJavaChar();
    FAIL();
  } catch (const EBaseStream& e) {
    EXPECT_EQ(e.Message(), u"TMemStream: Read 4-byte Number Greater byte or word");
  }
  EXPECT_EQ(s->Status(), -11);
  // The error code holds the two bytes as a little-endian word: 01 41 gives 0x4101, while the
  // character itself would be 0x0141.
  EXPECT_EQ(s->ErrorCode(), 0x4101);
}

TEST(BaseStreamValues, FileSizeForms) {
  // A length byte, 4 or 8, comes before the value. The short form ends one below the 32-bit
  // maximum: 2147483647 would fit in four bytes but must be stored in eight.
  struct {
    int64_t V;
    Bytes B;
  } cases[] = {
      {-5, {4, 0xFB, 0xFF, 0xFF, 0xFF}},
      {2147483646, {4, 0xFE, 0xFF, 0xFF, 0x7F}},
      {2147483647, {8, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    TMemStream s;
    s.WriteFileSize(c.V);
    EXPECT_EQ(Content(s), c.B) << c.V;
    s.Seek(0);
    EXPECT_EQ(s.ReadFileSize(), c.V);
  }
  // A length byte of 5 is refused, and ErrorCode hands that length back.
  auto bad = StreamOf({5, 0, 0, 0, 0, 0});
  try {
    bad->ReadFileSize();
    FAIL();
  } catch (const EBaseStream& e) {
    EXPECT_EQ(e.Message(), u"TMemStream: Unsupported size of TFileSize 5");
  }
  EXPECT_EQ(bad->Status(), -29);
  EXPECT_EQ(bad->ErrorCode(), 5);
}

TEST(BaseStreamValues, ExtendedAsStringHasEightDecimals) {
  // The text is stored in the WriteStringA form and is rounded to eight decimals. -0.000000001
  // rounds to zero and must lose its minus sign too.
  struct {
    TExtended V;
    const char* Text;
  } cases[] = {{1.5L, "1.50000000"}, {-0.000000001L, "0.00000000"}, {-2.25L, "-2.25000000"}};
  for (const auto& c : cases) {
    TMemStream s;
    s.WriteExtendedAsString(c.V);
    s.Seek(0);
    EXPECT_EQ(s.ReadStringA(), c.Text);
    s.Seek(0);
    // Compared with the text and not with c.V, since the digits beyond the eighth were lost when
    // writing.
    EXPECT_NEAR(static_cast<double>(s.ReadExtendedAsString()), std::stod(c.Text), 1e-12);
  }
  // Text that is no number reads as 0.
  TMemStream s;
  s.WriteStringA("abc");
  s.Seek(0);
  EXPECT_EQ(s.ReadExtendedAsString(), 0);
}

// ---- Enumerations and sets ----

TEST(BaseStreamEnums, StoredForms) {
  // One byte counts the value bytes that follow, and high zero bytes are left out. 0 needs only
  // the count 0, while 0x00000102 becomes count 2 and then 02 01.
  TMemStream s;
  s.WriteEnumValue<uint32_t>(0);
  s.WriteEnumValue<uint32_t>(0x00000102);
  EXPECT_EQ(Content(s), (Bytes{0x00, 0x02, 0x02, 0x01}));
  s.Seek(0);
  EXPECT_EQ(s.ReadEnumValue<uint32_t>(), 0u);
  EXPECT_EQ(s.ReadEnumValue<uint32_t>(), 0x102u);
}

TEST(BaseStreamEnums, ReadingIntoOtherWidths) {
  // The stored count and the caller's size may differ. 34 12 01 is 0x011234, too large for two
  // bytes, so it becomes 0xFFFF; with a zero top byte the value fits and is kept. Shorter stored
  // values are widened with zeros.
  struct {
    Bytes In;
    int Size;
    uint32_t Expected;
  } cases[] = {
      {{0x03, 0x34, 0x12, 0x01}, 2, 0xFFFF}, // saturated
      {{0x03, 0x34, 0x12, 0x00}, 2, 0x1234},
      {{0x01, 0x07}, 4, 7},
      {{0x01, 0x07}, 1, 7},
  };
  for (const auto& c : cases) {
    auto s = StreamOf(c.In);
    // The fill pattern shows up any byte that the reader should have set but left alone.
    uint32_t v = 0xAAAAAAAA;
    s->ReadEnum(&v, c.Size);
    // Only the low c.Size bytes belong to the result: size 2 gives (1 << 16) - 1 = 0xFFFF. Size 4
    // is handled apart because shifting a 32-bit value by 32 is undefined.
    uint32_t mask = c.Size == 4 ? 0xFFFFFFFF : (1u << (8 * c.Size)) - 1;
    EXPECT_EQ(v & mask, c.Expected);
    EXPECT_EQ(s->Status(), 0);
    // The stored bytes must be consumed in full even when the value was saturated, or the next
    // read would start inside this one.
    EXPECT_EQ(s->GetPos(), static_cast<int64_t>(c.In.size()));
  }
}

TEST(BaseStreamEnums, BadSizesAndCounts) {
  TMemStream w;
  uint64_t big = 1;
  // The size itself is refused, with the size as ErrorCode. The variable has eight bytes, so five
  // could be read from it.
  EXPECT_THROW(w.WriteEnum(&big, 5), EBaseStream);
  EXPECT_EQ(w.Status(), -21);
  EXPECT_EQ(w.ErrorCode(), 5);
  // Here the count in the stream is bad: five value bytes are announced. Code -20 comes with the
  // general message that only quotes the numbers.
  auto s = StreamOf({0x05, 1, 2, 3, 4, 5});
  uint32_t v;
  try {
    s->ReadEnum(&v, 4);
    FAIL();
  } catch (const EBaseStream& e) {
    EXPECT_EQ(e.Message(), u"TMemStream: unknow error (error=-20, data=5)");
  }
  EXPECT_EQ(s->Status(), -20);
  EXPECT_EQ(s->ErrorCode(), 5);
}

TEST(BaseStreamSets, StoredFormsAndWidths) {
  uint8_t set[32] = {};
  set[20] = 0x11;
  TMemStream s;
  s.WriteSet(set, 32);
  // 0x55 is length 21 (0x15) plus the flag 0x40. The length runs to the last non-zero byte, at
  // index 20; the flag says that a skip count follows. 20 leading zeros are skipped and just 0x11
  // is stored.
  EXPECT_EQ(Content(s), (Bytes{0x55, 20, 0x11}));
  s.Seek(0);
  uint8_t back[32];
  std::memset(back, 0xEE, sizeof back);
  s.ReadSet(back, 32);
  EXPECT_EQ(std::memcmp(back, set, 32), 0);
  s.Seek(0);
  // Byte 20 lies outside a 16-byte set. It is dropped without an error, the target is cleared
  // completely and all three stored bytes are consumed.
  uint8_t narrow[16];
  std::memset(narrow, 0xEE, sizeof narrow);
  s.ReadSet(narrow, 16);
  EXPECT_EQ(std::count(narrow, narrow + 16, 0), 16);
  EXPECT_EQ(s.GetPos(), 3);
  EXPECT_EQ(s.Status(), 0);
}

TEST(BaseStreamSets, ShortSetsAreNotCompacted) {
  // Trailing zeros are dropped in each form, so an empty set is the single byte 0. The skip count
  // is used only if the set starts with zeros: {1, 0, 7, 0} keeps its inner zero and stores three
  // bytes.
  struct {
    Bytes Set;
    Bytes Stored;
  } cases[] = {
      {{0, 0, 0, 0}, {0}},
      {{0, 5, 0, 0}, {2, 0, 5}},    // below 3 bytes: no skip count
      {{0, 0, 7, 0}, {0x43, 2, 7}}, // two leading zeros skipped
      {{1, 0, 7, 0}, {3, 1, 0, 7}},
  };
  for (const auto& c : cases) {
    TMemStream s;
    s.WriteSet(c.Set.data(), static_cast<int32_t>(c.Set.size()));
    EXPECT_EQ(Content(s), c.Stored);
    s.Seek(0);
    Bytes back(c.Set.size(), 0xEE);
    s.ReadSet(back.data(), static_cast<int32_t>(back.size()));
    EXPECT_EQ(back, c.Set);
  }
}

TEST(BaseStreamSets, DamagedHeaders) {
  // A stored length above 32, a skip count beyond the length, a trailing extra block.
  uint8_t set[32];
  // 0x21 is length 33, one more than a set can have.
  auto a = StreamOf({0x21});
  EXPECT_THROW(a->ReadSet(set, 32), EBaseStream);
  EXPECT_EQ(a->Status(), -22);
  // 0x42 is length 2 with a skip count, and the count of 5 is larger than that length.
  auto b = StreamOf({0x42, 5, 1});
  EXPECT_THROW(b->ReadSet(set, 32), EBaseStream);
  EXPECT_EQ(b->Status(), -22);
  // 0x81 is length 1 plus the flag 0x80 for an extra block. After the set byte 9 come a two-byte
  // size of 2 and the bytes AA BB, which the reader passes over so that 0x77 is next.
  auto c = StreamOf({0x81, 9, 2, 0, 0xAA, 0xBB, 0x77});
  c->ReadSet(set, 1);
  EXPECT_EQ(c->Status(), 0);
  EXPECT_EQ(set[0], 9);
  EXPECT_EQ(c->ReadByte(), 0x77);
}

// ---- Strings ----

TEST(BaseStreamStrings, CountedForms) {
  // The forms differ in the width and the unit of the count. StringA has two bytes, ShortStringA
  // one and LongStringA four. WideString counts UTF-16 units in four bytes, while StringW (four
  // bytes) and 64KStringW (two) count UTF-8 bytes, so a single accented letter gives a count of 2.
  TMemStream s;
  s.WriteStringA("ab");
  s.WriteShortStringA("c");
  s.WriteLongStringA("de");
  s.WriteWideString(u"\u00e9x");
  s.WriteStringW(u"\u00e9");
  s.Write64KStringW(u"z");
  EXPECT_EQ(Content(s), (Bytes{2, 0,    'a', 'b', 1, 'c', 2, 0, 0, 0,    'd',  'e', 2, 0,  0,
                               0, 0xE9, 0,   'x', 0, 2,   0, 0, 0, 0xC3, 0xA9, 1,   0, 'z'}));
  s.Seek(0);
  EXPECT_EQ(s.ReadStringA(), "ab");
  EXPECT_EQ(s.ReadShortStringA(), "c");
  EXPECT_EQ(s.ReadLongStringA(), "de");
  EXPECT_EQ(s.ReadWideString(), u"\u00e9x");
  EXPECT_EQ(s.ReadStringW(), u"\u00e9");
  EXPECT_EQ(s.Read64KStringW(), u"z");
  EXPECT_TRUE(s.EOf());
  EXPECT_EQ(s.Status(), 0);
}

TEST(BaseStreamStrings, ContinuationAt64K) {
  // The two-byte count ends at 65535. WriteStringA stores what fits and returns whether that was
  // all; WriteEndOfStringA then stores a four-byte count and the rest. A count of 0xFFFF alone
  // does not tell the cases apart, so the second call is made for both texts.
  std::string fits(65535, 'a'), over(65536, 'b');
  over.back() = 'c';
  TMemStream s;
  EXPECT_TRUE(s.WriteStringA(fits));
  s.WriteEndOfStringA(fits);
  EXPECT_FALSE(s.WriteStringA(over));
  s.WriteEndOfStringA(over);
  Bytes all = Content(s);
  EXPECT_EQ(all[0], 0xFF);
  EXPECT_EQ(all[1], 0xFF);
  // The first text takes 2 + 65535 bytes and its empty rest four more, so the second begins at
  // 65541.
  size_t second = 2 + 65535 + 4;
  EXPECT_EQ(Bytes(all.begin() + 65537, all.begin() + 65541), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(Bytes(all.begin() + second, all.begin() + second + 2), (Bytes{0xFF, 0xFF}));
  EXPECT_EQ(Bytes(all.end() - 5, all.end()), (Bytes{1, 0, 0, 0, 'c'}));
  s.Seek(0);
  // The part from ReadStringA has to be passed on, since ReadEndOfStringA returns it with the rest
  // appended.
  std::string first = s.ReadStringA();
  EXPECT_EQ(s.ReadEndOfStringA(first), fits);
  first = s.ReadStringA();
  EXPECT_EQ(s.ReadEndOfStringA(first), over);
}

TEST(BaseStreamStrings, ContinuationBeyondTheEndRaises27) {
  auto s = StreamOf({10, 0, 0, 0, 'x'});
  try {
    s->ReadEndOfStringA("beg");
    FAIL();
  } catch (const EBaseStream& e) {
    EXPECT_EQ(e.Message(),
              u"TMemStream: Cannot read string. String length (10) exceeds actual stream length");
  }
  EXPECT_EQ(s->Status(), -27);
  auto n = StreamOf({0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(n->ReadEndOfStringA("beg"), "beg"); // a negative count gives the beginning
}

TEST(BaseStreamStrings, ShortStringCutsAt255) {
  TMemStream s;
  EXPECT_TRUE(s.WriteShortStringA(std::string(255, 'x')));
  EXPECT_FALSE(s.WriteShortStringA(std::string(256, 'y')));
  EXPECT_EQ(s.GetSize(), 2 * 256);
  // Each string takes 1 + 255 bytes, so the shortened one starts at 256.
  s.Seek(256);
  EXPECT_EQ(s.ReadShortStringA(), std::string(255, 'y'));
}

TEST(BaseStreamStrings, OldFixedWidthForm) {
  // A length byte, the text, then '0' characters up to the width. The length says where the text
  // ends, so the padding is not returned. Width 0 leaves only the length byte.
  struct {
    const char* S;
    int Width;
    Bytes B;
    const char* Back;
  } cases[] = {
      {"ABCDE", 3, {3, 'A', 'B', 'C'}, "ABC"},
      {"A", 3, {1, 'A', '0', '0'}, "A"},
      {"A", 0, {0}, ""},
  };
  for (const auto& c : cases) {
    TMemStream s;
    s.WriteOldStringA(c.S, c.Width);
    EXPECT_EQ(Content(s), c.B);
    s.Seek(0);
    EXPECT_EQ(s.ReadOldStringA(c.Width), c.Back);
    EXPECT_TRUE(s.EOf());
  }
  // A stored length above the field width: error -7, cut text, the field skipped.
  auto s = StreamOf({3, 'A', 'B', 'C', 'Z'});
  EXPECT_EQ(s->ReadOldStringA(2), "");
  EXPECT_EQ(s->Status(), -7);
  EXPECT_EQ(s->ErrorCode(), 3);
}

TEST(BaseStreamStrings, OldFixedWidthFieldWiderThan255StaysInStep) {
  // The field is always 1 + width bytes; the length byte cannot say more than 255.
  const std::string longText(300, 'k');
  TMemStream s;
  s.WriteOldStringA("abc", 300);
  s.WriteOldStringA(longText, 300);
  s.WriteInt32(0x0A0B0C0D);
  // The expected bytes are built by growing the vector: the first field is padded to 301, then
  // come the length 255 and 255 letters up to 301 + 256 = 557, then 45 padding characters up to
  // 602.
  Bytes expected{3, 'a', 'b', 'c'};
  expected.resize(301, '0');
  expected.push_back(255);
  expected.resize(301 + 256, 'k');
  expected.resize(2 * 301, '0');
  for (uint8_t b : {0x0D, 0x0C, 0x0B, 0x0A}) expected.push_back(b);
  EXPECT_EQ(Content(s), expected);
  s.Seek(0);
  EXPECT_EQ(s.ReadOldStringA(300), "abc");
  EXPECT_EQ(s.ReadOldStringA(300), longText.substr(0, 255));
  // Reading this number correctly proves that both fields were passed over in full.
  EXPECT_EQ(s.ReadInt32(), 0x0A0B0C0D);
  EXPECT_TRUE(s.Valid());
  EXPECT_TRUE(s.EOf());
}

TEST(BaseStreamStrings, SignatureCheckRestoresPosition) {
  TMemStream s;
  s.WriteInt32(7);
  s.WriteSignature("SIGN");
  EXPECT_EQ(Content(s), (Bytes{7, 0, 0, 0, 4, 'S', 'I', 'G', 'N'}));
  // The signature is a length byte and its text, and starts after the four bytes of the number. A
  // failed check must leave position and status as they were, so that the caller can try another
  // signature; only a match moves on.
  s.Seek(4);
  EXPECT_FALSE(s.CheckSignature("SIGX"));
  EXPECT_EQ(s.GetPos(), 4);
  EXPECT_EQ(s.Status(), 0);
  EXPECT_FALSE(s.CheckSignature("SIGNATURE")); // reads past the end
  EXPECT_EQ(s.GetPos(), 4);
  EXPECT_EQ(s.Status(), 0);
  EXPECT_TRUE(s.CheckSignature("SIGN"));
  EXPECT_TRUE(s.EOf());
}

TEST(BaseStreamStrings, PCharBufKeepsAtMostMaxLen) {
  TMemStream s;
  s.WriteStringA("hello");
  s.WriteByte(0x42);
  s.Seek(0);
  // Three characters and the terminating zero fill the buffer. The rest of "hello" is skipped, not
  // left for the next read.
  char buf[4];
  EXPECT_STREQ(s.ReadPCharBuf(buf, 3), "hel");
  EXPECT_EQ(s.ReadByte(), 0x42);
}

TEST(BaseStreamStrings, Write64KStringWShortensToFit) {
  // 40000 three-byte characters are 120000 bytes: the text is cut to at most 65535 bytes.
  std::u16string text(40000, u'\u20AC');
  TMemStream s;
  int32_t n = s.Write64KStringW(text);
  // The result counts the characters kept, not bytes: 65535 / 3 = 21845, with no character cut in
  // half.
  EXPECT_EQ(n, 21845);
  s.Seek(0);
  EXPECT_EQ(s.ReadWord(), 65535);
  s.Seek(0);
  EXPECT_EQ(s.Read64KStringW(), text.substr(0, 21845));
}

TEST(BaseStreamStrings, DamagedCountsGiveErrorWithoutAllocating) {
  // Every counted reader over a count far beyond the bytes left.
  struct {
    const char* Name;
    Bytes In;
    std::function<bool(TBaseStream&)> Read;
  } cases[] = {
      {"StringA", {0xFF, 0xFF, 'a'}, [](TBaseStream& s) { return s.ReadStringA().empty(); }},
      {"ShortStringA", {0xFF, 'a'}, [](TBaseStream& s) { return s.ReadShortStringA().empty(); }},
      {"LongStringA",
       {0xFF, 0xFF, 0xFF, 0x7F, 'a'},
       [](TBaseStream& s) { return s.ReadLongStringA().empty(); }},
      {"WideString",
       {0xFF, 0xFF, 0xFF, 0x7F, 'a', 0},
       [](TBaseStream& s) { return s.ReadWideString().empty(); }},
      {"StringW", {0xFF, 0xFF, 0xFF, 0x7F}, [](TBaseStream& s) { return s.ReadStringW().empty(); }},
      {"64KStringW", {0xFF, 0xFF}, [](TBaseStream& s) { return s.Read64KStringW().empty(); }},
      {"JavaString",
       {0x7F, 0xFF, 0xFF, 0xFF, 0, 'a'},
       [](TBaseStream& s) { return s.ReadJavaString().empty(); }},
      {"StringArray",
       {0xFF, 0xFF, 0xFF, 0x7F, 0, 0},
       [](TBaseStream& s) { return s.ReadStringArray().empty(); }},
      {"IntegerArray",
       {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0},
       [](TBaseStream& s) { return s.ReadIntegerArray().empty(); }},
      {"TextA", {'a'}, [](TBaseStream& s) { return s.ReadTextA(0x7FFFFFFF).empty(); }},
  };
  for (const auto& c : cases) {
    auto s = StreamOf(c.In);
    EXPECT_TRUE(c.Read(*s)) << c.Name;
    // -3 is a mild code, so the readers return normally. ReadEndOfStringA differs here: it raises
    // -27 for a count beyond the end.
    EXPECT_EQ(s->Status(), -3) << c.Name;
  }
}

TEST(BaseStreamStrings, ArraysRoundTrip) {
  TDynStringArray texts = {u"one", u"", u"\u03b1\u00e9"};
  TDynInt32Array ints = {1, -2, 0x7FFFFFFF};
  TMemStream s;
  s.WriteIntegerArray(ints);
  s.WriteStringArray({u"a", u"bc"});
  s.WriteStringArrayW(texts);
  Bytes head = Content(s);
  // The integers take 4 + 3 * 4 = 16 bytes and the 8-bit strings 4 + 3 + 4 = 11. The 28th byte,
  // 0x1C, is therefore the first one of the WriteStringArrayW form.
  EXPECT_EQ(Bytes(head.begin(), head.begin() + 28),
            (Bytes{3,    0,    0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                   0xFF, 0x7F, 2, 0, 0, 0, 1, 0, 'a',  2,    0,    'b',  'c',  0x1C}));
  s.Seek(0);
  EXPECT_EQ(s.ReadIntegerArray(), ints);
  EXPECT_EQ(s.ReadStringArray(), (TDynStringArray{u"a", u"bc"}));
  EXPECT_EQ(s.ReadStringArrayW(), texts);
  EXPECT_TRUE(s.EOf());
}

TEST(BaseStreamStrings, UnicodeSymbolsOnArray) {
  TDynStringArray texts = {u"plain", u"\u03b1", u"x", u"\u00e9"};
  TMemStream s;
  s.WriteUnicodeSymbolsOnArray(texts);
  Bytes b = Content(s);
  // The chunk starts with its total size, including the size field, then a zero byte, the number
  // of entries and the first index. Two entries are stored, at 1 and 3: the accented letter is
  // included, plain ASCII texts are not.
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 13),
            (Bytes{static_cast<uint8_t>(b.size()), 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0}));
  s.Seek(0);
  // This stands for the same array after a pass through an 8-bit form that lost the alpha. The
  // reader replaces the listed entries and leaves the others alone.
  TDynStringArray lossy = {u"plain", u"?", u"x", u"\u00e9"};
  s.ReadUnicodeSymbolsOnArray(lossy);
  EXPECT_EQ(lossy, texts);
  EXPECT_TRUE(s.EOf());
  // An index outside the array stops the reader, which still leaves the chunk.
  s.Seek(0);
  TDynStringArray shorter = {u"a"};
  s.ReadUnicodeSymbolsOnArray(shorter);
  EXPECT_EQ(shorter, (TDynStringArray{u"a"}));
  EXPECT_TRUE(s.EOf());
}

// ---- Text lines ----

TEST(BaseStreamText, LineBreaksAreFixedToCRLF) {
  TMemStream s;
  // A lone LF, LF CR, a lone CR and CR LF each count as one break and become CR LF. Another CR LF
  // ends the whole text.
  s.WriteTextStringA("a\nb\n\rc\rd\r\ne");
  std::string expected = "a\r\nb\r\nc\r\nd\r\ne\r\n";
  EXPECT_EQ(Content(s), Bytes(expected.begin(), expected.end()));
}

TEST(BaseStreamText, ReadingLines) {
  std::string text = "one\r\ntwo\n\rthree\r\rfour";
  auto s = StreamOf(Bytes(text.begin(), text.end()));
  EXPECT_FALSE(s->EOln());
  EXPECT_EQ(s->ReadTextStringA(), "one");
  EXPECT_EQ(s->ReadTextStringA(), "two");
  EXPECT_EQ(s->ReadTextStringA(), "three");
  // After "three" and its CR the next character is the second CR, so the stream already stands at
  // the end of an empty line.
  EXPECT_TRUE(s->EOln());
  EXPECT_EQ(s->ReadTextStringA(), ""); // CR CR ends two lines
  EXPECT_EQ(s->ReadTextStringA(), "four");
  EXPECT_TRUE(s->EOf());
  EXPECT_TRUE(s->EOln());
}

TEST(BaseStreamText, PrintfUnescapesAndFormats) {
  TMemStream s;
  // Escapes become control characters and the line break comes out as CR LF. In the calls below an
  // unknown escape keeps only its letter, and a backslash at the very end vanishes.
  s.Printf(u"%d\\t%s\\n", {42, u"x"});
  s.Printf(u"100%\\q");      // no arguments: not formatted
  s.Printf(u"%d %d\\", {1}); // a format error leaves the text
  std::string expected = "42\tx\r\n100%q%d %d";
  EXPECT_EQ(Content(s), Bytes(expected.begin(), expected.end()));
}

TEST(BaseStreamText, EncodedLinesAndPreambles) {
  struct {
    TTextEncoding* Enc;
    Bytes Expected;
  } cases[] = {
      {TTextEncoding::UTF8(), {0xEF, 0xBB, 0xBF, 0xC3, 0xA9, '\r', '\n', 'b', '\r', '\n'}},
      {TTextEncoding::Unicode(), {0xFF, 0xFE, 0xE9, 0, '\r', 0, '\n', 0, 'b', 0, '\r', 0, '\n', 0}},
      {TTextEncoding::BigEndianUnicode(),
       {0xFE, 0xFF, 0, 0xE9, 0, '\r', 0, '\n', 0, 'b', 0, '\r', 0, '\n'}},
  };
  for (const auto& c : cases) {
    TMemStream s;
    // Writing the preamble also selects the encoding, as the next line of text is already stored
    // in it.
    EXPECT_TRUE(s.WriteTextEncodingPreamble(c.Enc));
    s.WriteTextStringW(u"\u00e9\nb");
    EXPECT_EQ(Content(s), c.Expected);
    // Cleared so that the check below proves that detection sets the encoding from the preamble,
    // and not that it was left over from writing.
    s.SetTextEncoding(nullptr);
    s.Seek(0);
    EXPECT_TRUE(s.DetectUnicodeTextEncoding());
    EXPECT_EQ(s.TextEncoding(), c.Enc);
    EXPECT_EQ(s.ReadTextStringW(), u"\u00e9");
    EXPECT_EQ(s.ReadTextStringW(), u"b");
    EXPECT_TRUE(s.EOf());
  }
  auto plain = StreamOf({'a', 'b'});
  EXPECT_FALSE(plain->DetectUnicodeTextEncoding());
  // Without a preamble nothing may be consumed, since those bytes are already text.
  EXPECT_EQ(plain->GetPos(), 0);
  EXPECT_FALSE(plain->WriteTextEncodingPreamble(nullptr));
}

TEST(BaseStreamText, ReadTextWCompletesSplitCharacters) {
  std::string utf8 = "a\xE2\x82\xAC"
                     "b"; // a, euro sign, b
  auto s = StreamOf(Bytes(utf8.begin(), utf8.end()));
  // Two bytes would end after 0xE2, the first of the euro sign's three. The whole sign must be
  // returned, and the next read must start at b.
  EXPECT_EQ(s->ReadTextW(2), u"a\u20AC");
  EXPECT_EQ(s->ReadCharW(), u'b');
  EXPECT_EQ(s->ReadCharW(), 0);
}

// ---- Errors ----

TEST(BaseStreamErrors, ReadPastTheEndIsStickyUntilReset) {
  auto s = StreamOf({1, 2, 3});
  // Three bytes cannot fill four: the result is 0 and not a partial value. From then on position
  // and size read as -1 until Reset.
  EXPECT_EQ(s->ReadInt32(), 0);
  EXPECT_EQ(s->Status(), -3);
  EXPECT_EQ(s->ReadByte(), 0); // no further reads
  EXPECT_EQ(s->GetPos(), -1);
  EXPECT_EQ(s->GetSize(), -1);
  s->Reset();
  EXPECT_EQ(s->Status(), 0);
  EXPECT_EQ(s->GetPos(), 0);
  EXPECT_EQ(s->ReadByte(), 1);
}

TEST(BaseStreamErrors, ExceptOnErrorRaisesTheMildCodes) {
  auto s = StreamOf({1});
  s->SetExceptOnError(true);
  try {
    s->ReadInt32();
    FAIL();
  } catch (const EBaseStream& e) {
    EXPECT_EQ(e.Message(), u"TMemStream: Read beyond End of stream");
  }
  // The status is set even though the call raised.
  EXPECT_EQ(s->Status(), -3);
}

TEST(BaseStreamErrors, MessagesOfTheSevereCodes) {
  TMemStream s;
  try {
    s.EndLoad();
    FAIL();
  } catch (const EBaseStream& e) {
    EXPECT_EQ(e.Message(), u"TMemStream: Call EndLoad without previous StartLoad");
  }
  EXPECT_EQ(s.Status(), -8);
  // A stream without an inner one can be built; the first access raises. The message starts with
  // the name of the actual class.
  TBaseStream w;
  try {
    w.WriteByte(1);
    FAIL();
  } catch (const EBaseStream& e) {
    EXPECT_EQ(e.Message(), u"TBaseStream: Call GetStream for not existent Stream");
  }
}

TEST(BaseStreamErrors, PutAndGetWithTheEmptyRegistry) {
  TMemStream s;
  s.Put(nullptr);
  // A null object is stored as the two-byte number 0, and Get turns that back into null without an
  // error. A number that is not registered also gives null, so callers need Status to tell the two
  // apart.
  EXPECT_EQ(Content(s), (Bytes{0, 0}));
  TBaseObject obj;
  s.Put(&obj);
  EXPECT_EQ(s.Status(), -5);
  EXPECT_EQ(s.GetSize(), -1);
  auto r = StreamOf({0, 0, 7, 0});
  EXPECT_EQ(r->Get(), nullptr);
  EXPECT_EQ(r->Status(), 0);
  EXPECT_EQ(r->Get(), nullptr);
  EXPECT_EQ(r->Status(), -6);
}

// ---- Wrappers ----

TEST(BaseStreamWrapper, OverAPlatformStream) {
  auto* inner = new TBytesStream();
  TBaseStream s(inner, true);
  s.WriteInt32(0x01020304);
  s.WriteStringA("ab");
  EXPECT_EQ(inner->Bytes(), (Bytes{4, 3, 2, 1, 2, 0, 'a', 'b'}));
  s.Seek(4);
  EXPECT_EQ(s.ReadStringA(), "ab");
  EXPECT_EQ(s.ReadByte(), 0);
  EXPECT_EQ(s.Status(), -3);
  EXPECT_EQ(s.ErrorCode(), 1);
}

TEST(BaseStreamWrapper, OverABaseStreamCopiesItsErrors) {
  TMemStream inner;
  inner.WriteWord(5);
  // The false keeps ownership with the caller, which is essential here because inner is a local
  // variable.
  TBaseStream outer(&inner, false);
  outer.Seek(0);
  EXPECT_EQ(outer.ReadWord(), 5);
  outer.SetExceptOnError(true);
  // Only outer is set to raise. The inner stream just records -3, then outer takes the code over
  // and raises it.
  EXPECT_THROW(outer.ReadByte(), EBaseStream);
  EXPECT_EQ(inner.Status(), -3);
  EXPECT_EQ(outer.Status(), -3);
  TBaseStream late(&inner, false); // starts with the inner status
  EXPECT_EQ(late.Status(), -3);
}

TEST(BaseStreamWrapper, HandedToPlatformCode) {
  TMemStream s;
  TStream& plain = s;
  EXPECT_EQ(plain.WriteSome("abc", 3), 3);
  EXPECT_EQ(plain.SeekFrom(1, TSeekOrigin::soBeginning), 1);
  char buf[8] = {};
  EXPECT_EQ(plain.ReadSome(buf, 8), 2); // clipped to what is left
  EXPECT_STREQ(buf, "bc");
  EXPECT_EQ(plain.SeekFrom(-1, TSeekOrigin::soEnd), 2);
  EXPECT_EQ(s.Seek32(0, 7), -1);
  // Seeking past the end is accepted; the read that follows is what fails.
  s.Seek(10);
  EXPECT_THROW(plain.ReadSome(buf, 1), EBaseStream); // beyond the size: code -29
  EXPECT_EQ(s.Status(), -29);
}

TEST(BaseStreamCopies, CopyCompareAndCreateCopy) {
  TMemStream a;
  // The length is above 65535, so a copy limited to a 16-bit count would fail.
  for (int i = 0; i < 70000; ++i) a.WriteByte(static_cast<uint8_t>(i * 7));
  a.Seek(100);
  auto copy = a.CreateCopy();
  EXPECT_EQ(a.GetPos(), 100);
  EXPECT_EQ(copy->GetPos(), 0);
  a.Seek(0);
  EXPECT_TRUE(a.IsEqualTo(copy.get()));
  TMemStream b;
  // A count of 0 copies the whole source.
  EXPECT_EQ(b.CopyFrom(a, 0), 70000);
  b.Seek(69999);
  // The last byte was 69999 * 7 = 489993, which is 9 modulo 256, so writing 1 makes the streams
  // differ at their very end.
  b.WriteByte(1);
  a.Seek(0);
  b.Seek(0);
  EXPECT_FALSE(a.IsEqualTo(&b));
  EXPECT_FALSE(a.IsEqualTo(nullptr));
}

TEST(BaseStreamCopies, ReversedBytes) {
  TMemStream s;
  uint8_t in[3] = {1, 2, 3};
  s.WriteReversed(in, 3);
  EXPECT_EQ(Content(s), (Bytes{3, 2, 1}));
  s.Seek(0);
  uint8_t out[3];
  s.ReadReversed(out, 3);
  EXPECT_EQ(Bytes(out, out + 3), (Bytes{1, 2, 3}));
  // A count of 0 is an error here, -4, and not an empty write.
  s.WriteReversed(in, 0);
  EXPECT_EQ(s.Status(), -4);
}

TEST(BaseStreamNotify, ObjectsHearOfTheStream) {
  struct TWatcher : TBaseObject {
    int Removed = 0;
    void HandleNotification(TComponent* C, TOperation Op) override {
      if (Op == TOperation::opRemove) ++Removed;
    }
  } watcher;
  {
    TMemStream s;
    // The watcher asks to be told when the stream goes. The inner block destroys the stream first,
    // while the watcher is still alive to count the call.
    watcher.FreeNotification(&s);
  }
  EXPECT_EQ(watcher.Removed, 1);
}

} // namespace

namespace {

TEST(BaseStreamStrings, EightBitFormsUseTheSystemCodePage) {
  // The expected bytes hold for code page 1252 only, so the test is skipped under others.
  if (plat::SystemCodePage() != 1252) GTEST_SKIP() << "needs a Western European code page";
  TMemStream s;
  s.WriteString(u"\u20ac\u00e9\u03b1"); // the euro sign is 0x80 in the code page, alpha is not
  s.WriteShortString(u"\u00fc");
  s.WriteOldString(u"\u00e4", 2);
  EXPECT_EQ(Content(s), (Bytes{3, 0, 0x80, 0xE9, '?', 1, 0xFC, 1, 0xE4, '0'}));
  s.Seek(0);
  EXPECT_EQ(s.ReadString(), u"\u20ac\u00e9?");
  EXPECT_EQ(s.ReadShortString(), u"\u00fc");
  EXPECT_EQ(s.ReadOldString(2), u"\u00e4");
  // The code page can also be given per call: under 65001, UTF-8, the two stored bytes are one
  // character.
  auto utf8 = StreamOf({2, 0xC3, 0xA9});
  EXPECT_EQ(utf8->ReadShortStringWithCodePage(65001), u"\u00e9");
}

} // namespace
