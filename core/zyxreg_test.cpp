/*
 * Checks the registry helpers against the real per-user registry by sending values in on one side
 * and examining them on the other. Raw plants chosen types and bytes for the readers to judge, and
 * Stored fetches what the writers left, so a reader and a writer that share a mistake cannot
 * confirm each other. The fixture wipes the keys used here before and after each of its tests,
 * which lets value names be reused freely. Two rules recur in the checks: a refused read leaves
 * the caller's variable as it was, and a large binary value is split into a header and numbered
 * chunks.
 */
#include "core/zyxreg.h"

#include "core/memstreams.h"

#include "platform/testsupport/scratchdir.h"
#include "platform/unicode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

const std::u16string TestSub = u"Tarbenix Tests\\ZyxReg";
const std::u16string TestKey = MakerRegKey(TestSub);

// Builds the bytes of a registry string by hand, low byte first: "5" with a terminator becomes
// 0x35, 0, 0, 0. Leaving the terminator out lets a test plant a string that ends without one.
std::vector<uint8_t> Utf16Bytes(std::u16string_view s, bool Terminator) {
  std::vector<uint8_t> d;
  for (char16_t c : s) {
    d.push_back(uint8_t(c));
    d.push_back(uint8_t(c >> 8));
  }
  if (Terminator) d.insert(d.end(), {0, 0});
  return d;
}

// The caller makes sure that at + 3 lies inside d. The top byte is widened to unsigned before the
// shift, because shifting it as an int could reach the sign bit.
uint32_t Le32(const std::vector<uint8_t>& d, size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24;
}

struct ZyxRegFixture : testing::Test {
  // Cleaning before the test as well as after it removes what an aborted earlier run may have left
  // behind.
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    plat::KeyDeleteTree(KeyCurrentUser, TestKey);
    // This second tree is the registry mirror of "zyxregtest.ini", which the settings test fills.
    plat::KeyDeleteTree(KeyCurrentUser, MakerRegKey(u"zyxregtest"));
  }
  // A value of any type, written past the typed writers.
  static void Raw(std::u16string_view Name, uint32_t Type, const std::vector<uint8_t>& Data) {
    // An ASSERT that fails in here leaves Raw, not the calling test, so the caller goes on and
    // fails at its own checks.
    TRegKey k;
    ASSERT_TRUE(OpenOrCreateRegKey(KeyCurrentUser, TestKey, k));
    ASSERT_TRUE(plat::KeySetValue(k, Name, Type, Data.data(), Data.size()));
    CloseRegKey(k);
  }
  // A missing key and a missing value both give nullopt, so a check for absence also passes when
  // the key itself does not exist.
  static std::optional<plat::TRegValue> Stored(std::u16string_view Name) {
    TRegKey k;
    plat::TRegValue v;
    if (!OpenRegKey(KeyCurrentUser, TestKey, plat::TRegAccess::Read, k)) return std::nullopt;
    bool ok = plat::KeyQueryValue(k, Name, v);
    CloseRegKey(k);
    if (!ok) return std::nullopt;
    return v;
  }
};

} // namespace

TEST(ZyxRegPaths, CompanyKeyAndJoins) {
  EXPECT_EQ(MakerRegKey(), u"Software\\Zyxcorp (ZYX)");
  EXPECT_EQ(MakerRegKey(u"Common Settings"), u"Software\\Zyxcorp (ZYX)\\Common Settings");
  // One separator goes between the parts unless one side already brings it. If both bring one,
  // both stay: "a\" and "\b" join to a text with two backslashes. An empty side adds no separator
  // at all.
  struct Case {
    const char16_t *A, *B, *Joined;
  } cases[] = {{u"a", u"b", u"a\\b"}, {u"a\\", u"b", u"a\\b"}, {u"a", u"\\b", u"a\\b"},
               {u"", u"b", u"b"},     {u"a", u"", u"a"},       {u"a\\", u"\\b", u"a\\\\b"}};
  for (const auto& c : cases) EXPECT_EQ(JoinRegPath(c.A, c.B), c.Joined);
  // Folder and extension of the file are dropped, and the section becomes a subkey of the bare
  // file name.
  EXPECT_EQ(IniMirrorPath(u"QUORLE", u"C:\\Prog\\DIREDID32.INI"), u"DIREDID32\\QUORLE");
  EXPECT_EQ(IniMirrorPath(u"Common", u"params"), u"params\\Common");
}

TEST_F(ZyxRegFixture, KeysOpenOnlyWhatExists) {
  // Starting from 0 shows that a failed open overwrites the handle with InvalidRegKey instead of
  // leaving it alone.
  TRegKey k = 0;
  EXPECT_FALSE(OpenRegKey(KeyCurrentUser, u"", plat::TRegAccess::Read, k));
  EXPECT_EQ(k, plat::InvalidRegKey);
  EXPECT_FALSE(OpenRegKeyRW(KeyCurrentUser, TestKey, k));
  EXPECT_EQ(k, plat::InvalidRegKey);
  EXPECT_TRUE(CloseRegKey(k)); // -1 is ignored
  ASSERT_TRUE(OpenOrCreateRegKey(KeyCurrentUser, TestKey, k));
  EXPECT_FALSE(RegValueExists(k, u"x"));
  EXPECT_TRUE(CloseRegKey(k));
  // The same call failed above, before the key was created; the key outlives the handle that
  // created it.
  EXPECT_TRUE(OpenRegKeyRW(KeyCurrentUser, TestKey, k));
  CloseRegKey(k);
}

TEST_F(ZyxRegFixture, ReadIntTable) {
  struct Case {
    const char16_t* Name;
    uint32_t Type;
    std::vector<uint8_t> Data;
    bool Ok;
    // Compared only in rows with Ok set; the other rows expect the starting value or the default.
    int32_t Value;
  };
  // The number is taken as a 32-bit pattern, so four 0xFF bytes and the text "4294967295" both
  // read as -1. Big-endian 0, 0, 1, 2 is 1 * 256 + 2 = 258, while binary 1, 2 is low byte first
  // and gives 0x0201. Eight binary bytes pass if the value fits, as -1 does and 2^32 does not;
  // nine are refused even when all are zero. Text may have blanks around it but must be a decimal
  // number, and -2147483647 is the lowest value accepted here.
  const Case cases[] = {
      {u"DwordAllBits", plat::reg::Dword, {0xFF, 0xFF, 0xFF, 0xFF}, true, -1},
      {u"DwordSeven", plat::reg::Dword, {7, 0, 0, 0}, true, 7},
      {u"BigEndian", plat::reg::DwordBigEndian, {0, 0, 1, 2}, true, 258},
      {u"Binary2", plat::reg::Binary, {1, 2}, true, 0x0201},
      {u"Binary8AllBits", plat::reg::Binary, std::vector<uint8_t>(8, 0xFF), true, -1},
      {u"Binary8Big", plat::reg::Binary, {0, 0, 0, 0, 1, 0, 0, 0}, false, 0},
      {u"Binary9", plat::reg::Binary, std::vector<uint8_t>(9, 0), false, 0},
      {u"TextBlanks", plat::reg::Sz, Utf16Bytes(u" 42 ", true), true, 42},
      {u"TextMaxUnsigned", plat::reg::Sz, Utf16Bytes(u"4294967295", true), true, -1},
      {u"TextTooBig", plat::reg::Sz, Utf16Bytes(u"4294967296", true), false, 0},
      {u"TextMinInt", plat::reg::Sz, Utf16Bytes(u"-2147483648", true), false, 0},
      {u"TextAboveMin", plat::reg::Sz, Utf16Bytes(u"-2147483647", true), true, -2147483647},
      {u"TextWord", plat::reg::Sz, Utf16Bytes(u"12abc", true), false, 0},
      {u"TextHex", plat::reg::Sz, Utf16Bytes(u"$10", true), false, 0},
      {u"Expand", plat::reg::ExpandSz, Utf16Bytes(u"5", true), false, 0},
      {u"Multi", plat::reg::MultiSz, Utf16Bytes(u"5", true), false, 0},
  };
  for (const auto& c : cases) Raw(c.Name, c.Type, c.Data);
  for (const auto& c : cases) {
    // No row expects 12345 or the default 99, so a refused read cannot be mistaken for a
    // successful one.
    int32_t v = 12345;
    EXPECT_EQ(MakerRegReadInt(TestSub, c.Name, v), c.Ok) << plat::Utf16ToUtf8(c.Name);
    EXPECT_EQ(v, c.Ok ? c.Value : 12345); // refused values leave the variable
    EXPECT_EQ(MakerRegReadIntDef(TestSub, c.Name, 99), c.Ok ? c.Value : 99);
  }
  int32_t v = 5;
  EXPECT_FALSE(MakerRegReadInt(TestSub, u"Missing", v));
  EXPECT_EQ(v, 5);
  ASSERT_TRUE(MakerRegWriteInteger(TestSub, u"Written", -2));
  EXPECT_EQ(Stored(u"Written")->Type, plat::reg::Dword);
  // -2 is 0xFFFFFFFE, stored with its low byte first.
  EXPECT_EQ(Stored(u"Written")->Data, (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST_F(ZyxRegFixture, ReadBoolTable) {
  struct Case {
    const char16_t* Name;
    uint32_t Type;
    std::vector<uint8_t> Data;
    bool Ok;
    bool Value;
  };
  // Text is judged more loosely than numbers. Blanks and case do not matter, "2" counts as true,
  // and "$" starts a hexadecimal number, so "$0" is false. A Dword has to be 0, 1 or -1: the value
  // 2 is refused although the text "2" is accepted.
  const Case cases[] = {
      {u"Yes", plat::reg::Sz, Utf16Bytes(u"  yes  ", true), true, true},
      {u"Off", plat::reg::Sz, Utf16Bytes(u"OFF", true), true, false},
      {u"N", plat::reg::Sz, Utf16Bytes(u"n", true), true, false},
      {u"Two", plat::reg::Sz, Utf16Bytes(u"2", true), true, true},
      {u"HexZero", plat::reg::Sz, Utf16Bytes(u"$0", true), true, false},
      {u"HexAllBits", plat::reg::Sz, Utf16Bytes(u"$FFFFFFFF", true), true, true},
      {u"Maybe", plat::reg::Sz, Utf16Bytes(u"maybe", true), false, false},
      {u"Dword1", plat::reg::Dword, {1, 0, 0, 0}, true, true},
      {u"Dword0", plat::reg::Dword, {0, 0, 0, 0}, true, false},
      {u"DwordMinus1", plat::reg::Dword, {0xFF, 0xFF, 0xFF, 0xFF}, true, true},
      {u"Dword2", plat::reg::Dword, {2, 0, 0, 0}, false, false},
      {u"Binary1", plat::reg::Binary, {1}, true, true},
  };
  for (const auto& c : cases) Raw(c.Name, c.Type, c.Data);
  // Each row runs from both starting values. With false alone, a refused read that wrongly stored
  // false would go unnoticed.
  for (const auto& c : cases)
    for (bool start : {false, true}) {
      bool v = start;
      EXPECT_EQ(MakerRegReadBool(TestSub, c.Name, v), c.Ok);
      EXPECT_EQ(v, c.Ok ? c.Value : start);
    }
  EXPECT_TRUE(MakerRegReadBoolDef(TestSub, u"Missing", true));
  ASSERT_TRUE(MakerRegWriteBool(TestSub, u"Written", true));
  // A Boolean is written four bytes wide, as 1 and not as -1, though the reader accepts both.
  EXPECT_EQ(Stored(u"Written")->Data, (std::vector<uint8_t>{1, 0, 0, 0}));
}

TEST_F(ZyxRegFixture, StringsKeepEveryRealCharacter) {
  // The last character lies outside Latin-1, so it would be lost if the text passed through single
  // bytes on its way.
  ASSERT_TRUE(MakerRegWriteString(TestSub, u"Text", u"Gr\u00FC\u00DFe \u4E2D"));
  EXPECT_EQ(Stored(u"Text")->Type, plat::reg::Sz);
  // Seven characters and the terminator make 16 bytes; the writer has to store the terminator too.
  EXPECT_EQ(Stored(u"Text")->Data, Utf16Bytes(u"Gr\u00FC\u00DFe \u4E2D", true));
  EXPECT_EQ(MakerRegReadStringDef(TestSub, u"Text", u"-"), u"Gr\u00FC\u00DFe \u4E2D");

  // Registry strings need not end with a zero. The reader must then keep the last character and
  // not cut it off as a terminator.
  Raw(u"NoTerminator", plat::reg::Sz, Utf16Bytes(u"abc", false));
  Raw(u"Empty", plat::reg::Sz, {});
  Raw(u"Binary", plat::reg::Binary, {'a', 0, 0, 0});
  EXPECT_EQ(MakerRegReadStringDef(TestSub, u"NoTerminator", u"-"), u"abc");
  // One variable goes through all three refused reads, so a change made by any of them shows in
  // the last check.
  std::u16string s = u"kept";
  EXPECT_FALSE(MakerRegReadString(TestSub, u"Empty", s));
  EXPECT_FALSE(MakerRegReadString(TestSub, u"Binary", s));
  EXPECT_FALSE(MakerRegReadString(TestSub, u"Missing", s));
  EXPECT_EQ(s, u"kept");
}

TEST_F(ZyxRegFixture, ExpandableStringsAreExpanded) {
  const char* path = std::getenv("PATH");
  ASSERT_NE(path, nullptr);
  std::u16string expected;
  // Every byte becomes one UTF-16 unit, which is exact for a PATH of ASCII characters. The cast to
  // uint8_t keeps bytes above 127 from being sign-extended into wrong characters.
  for (const char* p = path; *p; ++p) expected += char16_t(uint8_t(*p));
  Raw(u"Short", plat::reg::ExpandSz, Utf16Bytes(u"%PATH%\\x", true));
  EXPECT_EQ(MakerRegReadStringDef(TestSub, u"Short", u"-"), expected + u"\\x");
  // Longer than the first expansion buffer of 2048 characters.
  std::u16string text, longExpected;
  // The loop measures the expanded text, not the stored one, which grows by just 7 characters a
  // turn. A PATH of 300 characters adds 301 each time and ends the loop after 7 turns at 2107.
  // Even an empty PATH gets there, as the semicolon adds one.
  while (longExpected.size() <= 2100) {
    text += u"%PATH%;";
    longExpected += expected + u";";
  }
  Raw(u"Long", plat::reg::ExpandSz, Utf16Bytes(text, true));
  EXPECT_EQ(MakerRegReadStringDef(TestSub, u"Long", u"-"), longExpected);
  // TEMP need not be set where the tests run, so its absence skips this part instead of failing
  // the test.
  if (const char* temp = std::getenv("TEMP")) {
    std::u16string folder;
    for (const char* p = temp; *p; ++p) folder += char16_t(uint8_t(*p));
    Raw(u"Temp", plat::reg::ExpandSz, Utf16Bytes(u"%TEMP%\\x", true));
    EXPECT_EQ(MakerRegReadStringDef(TestSub, u"Temp", u"-"), folder + u"\\x");
  }
  Raw(u"Unknown", plat::reg::ExpandSz, Utf16Bytes(u"%TBX_NOT_SET_ANYWHERE%", true));
  // A variable that is not set stays in the text as written, percent signs included.
  EXPECT_EQ(MakerRegReadStringDef(TestSub, u"Unknown", u"-"), u"%TBX_NOT_SET_ANYWHERE%");
}

TEST_F(ZyxRegFixture, PointsAndRectangles) {
  ASSERT_TRUE(MakerRegWritePoint(TestSub, u"P", TPoint{5, -6}));
  // Points and rectangles are stored as decimal text with one blank between the numbers.
  EXPECT_EQ(Stored(u"P")->Data, Utf16Bytes(u"5 -6", true));
  ASSERT_TRUE(MakerRegWriteRect(TestSub, u"R", TRect{1, 2, 300, -4}));
  EXPECT_EQ(Stored(u"R")->Data, Utf16Bytes(u"1 2 300 -4", true));
  TPoint p;
  TRect r;
  EXPECT_TRUE(MakerRegReadPoint(TestSub, u"P", p));
  EXPECT_EQ(p, (TPoint{5, -6}));
  EXPECT_TRUE(MakerRegReadRect(TestSub, u"R", r));
  EXPECT_EQ(r, (TRect{1, 2, 300, -4}));

  MakerRegWriteString(TestSub, u"Spaced", u"  3\t-4\r\n");
  // The reader is looser than the writer: leading blanks, a tab between the numbers and a line end
  // after them are all accepted.
  EXPECT_TRUE(MakerRegReadPoint(TestSub, u"Spaced", p));
  EXPECT_EQ(p, (TPoint{3, -4}));
  MakerRegWriteString(TestSub, u"Three", u"1 2 3");
  MakerRegWriteString(TestSub, u"Word", u"1 2 x 4");
  // Too few numbers and a word among the numbers both refuse the whole rectangle, so r still holds
  // the one read earlier.
  EXPECT_FALSE(MakerRegReadRect(TestSub, u"Three", r));
  EXPECT_FALSE(MakerRegReadRect(TestSub, u"Word", r));
  EXPECT_EQ(r, (TRect{1, 2, 300, -4}));
}

TEST_F(ZyxRegFixture, EnumerationsInTheirByteForm) {
  // The first byte counts the value bytes that follow, low byte first and without the leading
  // zeros of the number. 0x102 thus becomes 2, 2, 1 even with a Size of 4, and 0 is stored as the
  // single count byte 0.
  struct WriteCase {
    uint32_t Value;
    int Size;
    std::vector<uint8_t> Bytes;
  } writes[] = {{0, 4, {0}}, {1, 1, {1, 1}}, {0x102, 4, {2, 2, 1}}, {0x1234, 2, {2, 0x34, 0x12}}};
  for (const auto& w : writes) {
    ASSERT_TRUE(MakerRegWriteEnum(TestSub, u"E", w.Size, &w.Value));
    EXPECT_EQ(Stored(u"E")->Type, plat::reg::Binary);
    EXPECT_EQ(Stored(u"E")->Data, w.Bytes);
    // The reader fills just Size bytes, so the rest of back has to be zero for the comparison with
    // the full 32-bit value.
    uint32_t back = 0;
    ASSERT_TRUE(MakerRegReadEnum(TestSub, u"E", w.Size, &back));
    EXPECT_EQ(back, w.Value);
  }
  // The count byte must match the number of bytes after it: 2 followed by five bytes, 5 followed
  // by four and 2 followed by one are all refused, as is an empty value. A stored number may be
  // shorter than Size and is then filled up with zeros. If it is longer, extra zero bytes do no
  // harm, but 0x011234 does not fit into 2 bytes and reads as 0xFFFF.
  struct ReadCase {
    std::vector<uint8_t> Bytes;
    int Size;
    bool Ok;
    uint32_t Value;
  } reads[] = {{{3, 0x34, 0x12, 1}, 2, true, 0xFFFF},
               {{3, 0x34, 0x12, 0}, 2, true, 0x1234},
               {{1, 7}, 4, true, 7},
               {{1, 7}, 1, true, 7},
               {{2, 1, 1, 0, 0, 0}, 4, false, 0},
               {{5, 1, 1, 1, 1}, 4, false, 0},
               {{2, 1}, 4, false, 0},
               {{}, 4, false, 0}};
  for (const auto& c : reads) {
    Raw(u"R", plat::reg::Binary, c.Bytes);
    // The pattern makes it visible when the reader touches bytes beyond Size.
    uint32_t v = 0xABABABAB;
    EXPECT_EQ(MakerRegReadEnum(TestSub, u"R", c.Size, &v), c.Ok);
    // Size 4 needs its own constant, since shifting a 32-bit number by 32 is undefined. For Size 2
    // the mask is 0xFFFF, and a value of 0x1234 is expected to turn v into 0xABAB1234.
    uint32_t mask = c.Size == 4 ? 0xFFFFFFFFu : (1u << (8 * c.Size)) - 1;
    EXPECT_EQ(v, c.Ok ? (0xABABABABu & ~mask) | c.Value : 0xABABABABu);
  }
}

TEST_F(ZyxRegFixture, ChunkedValuesOf5000Bytes) {
  std::vector<uint8_t> data(5000);
  // i * 7 alone repeats every 256 bytes, which would make the first two chunks identical and hide
  // a mix-up. The second term shifts each run of 256: byte 0 is 0, byte 2048 is 8.
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + i / 256);
  ASSERT_TRUE(MakerRegWriteBinary(TestSub, u"Layout", data.data(), data.size()));

  auto hdr = Stored(u"Layout_hdr");
  ASSERT_TRUE(hdr);
  EXPECT_EQ(hdr->Type, plat::reg::Binary);
  // 20 bytes of fixed part and 16 for each of the three chunk entries.
  ASSERT_EQ(hdr->Data.size(), 68u);
  // The fixed part starts with its own length. Further on come the length of the whole value at
  // 12, the number of chunks at 16 and the length of one entry at 18.
  EXPECT_EQ(Le32(hdr->Data, 0), 20u);
  EXPECT_EQ(Le32(hdr->Data, 4), 1u);
  EXPECT_EQ(Le32(hdr->Data, 8), 0u);
  EXPECT_EQ(Le32(hdr->Data, 12), 5000u);
  EXPECT_EQ(hdr->Data[16] | hdr->Data[17] << 8, 3);
  EXPECT_EQ(hdr->Data[18] | hdr->Data[19] << 8, 16);
  // 5000 = 2048 + 2048 + 904; only the last chunk may be short.
  const uint32_t sizes[] = {2048, 2048, 904};
  for (int k = 0; k < 3; ++k) {
    // The entries start at 20, 36 and 52. Each holds an 8-byte name suffix filled up with zeros,
    // then the checksum at 8 and the chunk's length at 12.
    size_t e = 20 + 16 * k;
    std::vector<uint8_t> suffix(hdr->Data.begin() + e, hdr->Data.begin() + e + 8);
    std::vector<uint8_t> expectSuffix(8, 0);
    expectSuffix[0] = uint8_t('1' + k);
    EXPECT_EQ(suffix, expectSuffix);
    // The checksum: the wrap-around sum of the plain chunk's little-endian words.
    uint32_t sum = 0;
    // The first word here is made of the bytes 0, 7, 14 and 21 and gives 0x150E0700. The bound on
    // i + j would treat a last word cut short as if zeros followed it.
    for (size_t i = 0; i < sizes[k]; i += 4) {
      uint32_t w = 0;
      for (size_t j = 0; j < 4 && i + j < sizes[k]; ++j)
        w |= uint32_t(data[2048 * k + i + j]) << (8 * j);
      sum += w;
    }
    EXPECT_EQ(Le32(hdr->Data, e + 8), sum);
    EXPECT_EQ(Le32(hdr->Data, e + 12), sizes[k]);

    auto chunk = Stored(u"Layout" + std::u16string(1, char16_t(u'1' + k)));
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->Type, plat::reg::Binary);
    ASSERT_EQ(chunk->Data.size(), sizes[k]);
    // The key's bytes are used in turn, lowest first, counting from the start of each chunk: byte
    // 5 takes bits 8 to 15 of the key.
    for (size_t i = 0; i < sizes[k]; ++i) // stored scrambled with the fixed key
      ASSERT_EQ(chunk->Data[i], data[2048 * k + i] ^ uint8_t(RegChunkScrambleKey >> (8 * (i % 4))));
  }
  EXPECT_FALSE(Stored(u"Layout4"));
  // The value's own name stays free in the chunked form, which is how a reader can tell a plain
  // value from a chunked one.
  EXPECT_FALSE(Stored(u"Layout"));

  std::vector<uint8_t> back{9}; // reading appends
  ASSERT_TRUE(MakerRegReadBinary(TestSub, u"Layout", back));
  // The byte already in the vector stays in front of the 5000 that were read.
  ASSERT_EQ(back.size(), 5001u);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin() + 1));

  // One flipped byte of a stored chunk fails the read; a failed read leaves the vector as it
  // was, though the first chunk was fine.
  const std::vector<uint8_t> before{7, 8};
  auto chunk2 = *Stored(u"Layout2");
  chunk2.Data[100] ^= 0x10;
  // Raw writes without going through the chunk writer, so the header keeps the checksum of the
  // unchanged data.
  Raw(u"Layout2", plat::reg::Binary, chunk2.Data);
  back = before;
  EXPECT_FALSE(MakerRegReadBinary(TestSub, u"Layout", back));
  EXPECT_EQ(back, before);
  // So does a chunk of another size or type.
  chunk2.Data[100] ^= 0x10;
  // The second flip has restored the bytes, so the type is the one thing wrong now.
  Raw(u"Layout2", plat::reg::Sz, chunk2.Data);
  EXPECT_FALSE(MakerRegReadBinary(TestSub, u"Layout", back));
  EXPECT_EQ(back, before);
  chunk2.Data.pop_back();
  // One byte less, 2047, while the header still says 2048.
  Raw(u"Layout2", plat::reg::Binary, chunk2.Data);
  EXPECT_FALSE(MakerRegReadBinary(TestSub, u"Layout", back));
  EXPECT_EQ(back, before);
}

TEST_F(ZyxRegFixture, ChunkedValueEdges) {
  // An empty value is still a value: it gets a header with a chunk count of 0 and no chunks, and
  // reads back successfully. A missing one fails.
  ASSERT_TRUE(MakerRegWriteBinary(TestSub, u"Nothing", nullptr, 0));
  auto hdr = Stored(u"Nothing_hdr");
  ASSERT_TRUE(hdr);
  EXPECT_EQ(hdr->Data,
            (std::vector<uint8_t>{20, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0}));
  std::vector<uint8_t> back;
  EXPECT_TRUE(MakerRegReadBinary(TestSub, u"Nothing", back));
  EXPECT_TRUE(back.empty());
  EXPECT_FALSE(MakerRegReadBinary(TestSub, u"Missing", back));

  // More than 999 chunks is refused before anything is written.
  std::vector<uint8_t> huge(999 * 2048 + 1);
  // 999 full chunks hold 2045952 bytes; one byte more would need chunk 1000.
  EXPECT_FALSE(MakerRegWriteBinary(TestSub, u"Huge", huge.data(), huge.size()));
  EXPECT_FALSE(Stored(u"Huge_hdr"));
  EXPECT_FALSE(Stored(u"Huge1"));

  // A damaged header: of another size than its entries need.
  std::vector<uint8_t> data(3000, 0x5A);
  ASSERT_TRUE(MakerRegWriteBinary(TestSub, u"Bad", data.data(), data.size()));
  auto bad = *Stored(u"Bad_hdr");
  // 3000 bytes take two chunks, so the header has 20 + 2 * 16 = 52 bytes, and the extra one makes
  // it 53.
  bad.Data.push_back(0);
  Raw(u"Bad_hdr", plat::reg::Binary, bad.Data);
  EXPECT_FALSE(MakerRegReadBinary(TestSub, u"Bad", back));

  // A plain value of the same name wins over the chunks.
  ASSERT_TRUE(MakerRegWriteBinary(TestSub, u"Both", data.data(), data.size()));
  Raw(u"Both", plat::reg::Binary, {1, 2, 3});
  // Reads append, so the vector must be emptied for an exact comparison.
  back.clear();
  ASSERT_TRUE(MakerRegReadBinary(TestSub, u"Both", back));
  EXPECT_EQ(back, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(ZyxRegFixture, AFailedChunkedWriteLeavesNoChunksBehind) {
  // The chunk names fit the registry's longest value name; the header's does not.
  std::u16string name(16380, u'n');
  std::vector<uint8_t> data(5000, 1);
  // The registry allows 16383 characters in a value name. With a one-digit suffix the name has
  // 16381, with "_hdr" it has 16384.
  EXPECT_FALSE(MakerRegWriteBinary(TestSub, name, data.data(), data.size()));
  for (const char16_t* suffix : {u"1", u"2", u"3"}) EXPECT_FALSE(Stored(name + suffix));
  TRegKey k;
  ASSERT_TRUE(OpenRegKey(KeyCurrentUser, TestKey, plat::TRegAccess::Read, k));
  std::u16string n;
  plat::TRegValue v;
  // NoMore at index 0 means the key holds no value at all, which also covers names the loop above
  // does not ask for.
  EXPECT_EQ(plat::KeyEnumValue(k, 0, 32768, 65536, n, v), plat::TRegEnum::NoMore);
  CloseRegKey(k);
}

TEST_F(ZyxRegFixture, RewritingAShorterValueDropsTheOldChunks) {
  std::vector<uint8_t> data(5000, 3);
  ASSERT_TRUE(MakerRegWriteBinary(TestSub, u"V", data.data(), data.size()));
  ASSERT_TRUE(MakerRegWriteBinary(TestSub, u"V", data.data(), 100));
  EXPECT_TRUE(Stored(u"V1"));
  // The new header names one chunk, so a reader would never miss the others, but they would stay
  // in the key and turn up in enumerations.
  EXPECT_FALSE(Stored(u"V2"));
  EXPECT_FALSE(Stored(u"V3"));
  std::vector<uint8_t> back;
  ASSERT_TRUE(MakerRegReadBinary(TestSub, u"V", back));
  EXPECT_EQ(back.size(), 100u);
}

TEST_F(ZyxRegFixture, PlainBinaryValues) {
  std::vector<uint8_t> data(3000, 4);
  ASSERT_TRUE(MakerRegWriteBinary(TestSub, u"P", data.data(), data.size()));
  TRegKey dummy;
  ASSERT_TRUE(OpenOrCreateRegKey(KeyCurrentUser, TestKey, dummy));
  CloseRegKey(dummy);
  // The plain writer replaces the chunked form.
  ASSERT_TRUE(RegWritePlainBinary(KeyCurrentUser, TestKey, u"P", data.data(), 10));
  // The 3000 bytes had been stored as a header and two chunks, which must not remain beside the
  // plain value.
  EXPECT_FALSE(Stored(u"P_hdr"));
  EXPECT_FALSE(Stored(u"P1"));
  EXPECT_EQ(Stored(u"P")->Data.size(), 10u);

  Raw(u"Text", plat::reg::Sz, Utf16Bytes(u"ab", true));
  Raw(u"Dword", plat::reg::Dword, {1, 2, 3, 4});
  Raw(u"Multi", plat::reg::MultiSz, {0, 0});
  std::vector<uint8_t> back;
  EXPECT_TRUE(RegReadPlainBinary(KeyCurrentUser, TestKey, u"Text", back));
  // A string comes back as its raw bytes without the terminator: 4 of the 6 stored bytes.
  EXPECT_EQ(back, (std::vector<uint8_t>{'a', 0, 'b', 0}));
  back.clear();
  EXPECT_TRUE(RegReadPlainBinary(KeyCurrentUser, TestKey, u"Dword", back));
  EXPECT_EQ(back, (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_FALSE(RegReadPlainBinary(KeyCurrentUser, TestKey, u"Multi", back));
}

TEST_F(ZyxRegFixture, DeletingTakesTheChunksAlong) {
  std::vector<uint8_t> data(5000, 8);
  ASSERT_TRUE(MakerRegWriteBinary(TestSub, u"Layout", data.data(), data.size()));
  ASSERT_TRUE(MakerRegWriteString(TestSub, u"Other", u"stays"));
  // An older form: a damaged header and chunks named with an underscore.
  Raw(u"Old_hdr", plat::reg::Sz, Utf16Bytes(u"x", true));
  // Number 4 is left out on purpose. With a header that cannot be used, deletion has to count up
  // from 1 and stop at the first missing name.
  for (const char16_t* n : {u"Old_1", u"Old_2", u"Old_3", u"Old_5"}) Raw(n, plat::reg::Binary, {1});

  EXPECT_TRUE(MakerRegDeleteValue(TestSub, u"Layout"));
  for (const char16_t* n : {u"Layout_hdr", u"Layout1", u"Layout2", u"Layout3"})
    EXPECT_FALSE(Stored(n));
  EXPECT_TRUE(Stored(u"Other"));

  EXPECT_TRUE(MakerRegDeleteValue(TestSub, u"Old"));
  for (const char16_t* n : {u"Old_hdr", u"Old_1", u"Old_2", u"Old_3"}) EXPECT_FALSE(Stored(n));
  EXPECT_TRUE(Stored(u"Old_5")); // the run of older chunks ended at 4

  // The goal of a deletion is that the value is gone, so a missing value or a missing key counts
  // as success. An empty key path is refused.
  EXPECT_TRUE(MakerRegDeleteValue(TestSub, u"NeverThere"));
  EXPECT_TRUE(MakerRegDeleteValue(u"Tarbenix Tests\\No Such Key", u"x"));
  EXPECT_FALSE(RegDeleteValueInKey(KeyCurrentUser, u"", u"x"));
}

TEST_F(ZyxRegFixture, EnumerationReportsAChunkedValueUnderItsName) {
  std::vector<uint8_t> data(5000, 1);
  ASSERT_TRUE(MakerRegWriteString(TestSub, u"First", u"1"));
  ASSERT_TRUE(MakerRegWriteBinary(TestSub, u"Layout", data.data(), data.size()));
  ASSERT_TRUE(MakerRegWriteInt(TestSub, u"Last", 2));
  // The order of values is the registry's own: compare them sorted.
  std::map<std::u16string, uint32_t> seen;
  // Starts with a name so that the check below proves a walk that nobody stopped clears it.
  std::u16string found = u"x";
  EnumRegValues(
      KeyCurrentUser, TestKey,
      [&](const TRegValueRec& R) {
        seen[R.regName] = R.regValSz;
        return false;
      },
      4096, found);
  EXPECT_EQ(found, u"");
  // The header appears under the bare name with the header's own size, 68, not the 5000 bytes of
  // the value. The chunks are still reported separately. "1" with its terminator takes 4 bytes, as
  // does the integer.
  EXPECT_EQ(seen, (std::map<std::u16string, uint32_t>{{u"First", 4},
                                                      {u"Last", 4},
                                                      {u"Layout", 68},
                                                      {u"Layout1", 2048},
                                                      {u"Layout2", 2048},
                                                      {u"Layout3", 904}}));

  // The routine stops the walk; a value larger than the data buffer ends it too.
  EnumRegValues(
      KeyCurrentUser, TestKey, [](const TRegValueRec& R) { return R.regValSz == 68; }, 4096, found);
  // A routine returning true ends the walk, and the name of that record is handed back, here
  // without "_hdr".
  EXPECT_EQ(found, u"Layout");
  seen.clear();
  EnumRegValues(
      KeyCurrentUser, TestKey,
      [&](const TRegValueRec& R) {
        seen[R.regName] = R.regValSz;
        return false;
      },
      100, found);
  EXPECT_TRUE(seen.count(u"First"));
  for (const auto& [name, size] : seen) EXPECT_LE(size, 100u) << plat::Utf16ToUtf8(name);
  // Three values fit into 100 bytes: First, Last and the 68-byte header. Seeing fewer shows that
  // the walk ended at a chunk and did not step over it, which relies on a chunk coming before one
  // of the three in the registry's order.
  EXPECT_LT(seen.size(), 3u);
  EnumRegValues(
      KeyCurrentUser, TestKey + u"\\Missing", [](const TRegValueRec&) { return true; }, 10, found);
  // The routine would have accepted anything, but a missing key gives it nothing to look at.
  EXPECT_EQ(found, u"");
}

TEST_F(ZyxRegFixture, SettingsPreferTheRegistryMirror) {
  fs::path dir = plat::TestScratchDir("tbxregini");
  fs::create_directories(dir);
  fs::path file = dir / "zyxregtest.ini";
  // The two bytes before "ni" are the UTF-8 form of U+00EF, so the file has to be decoded and not
  // widened byte by byte.
  std::ofstream(file, std::ios::binary) << "[Sec]\r\nText=from \xC3\xAFni\r\nNum=5\r\n";
  const std::u16string f = file.u16string();
  const std::u16string mirror = u"zyxregtest\\Sec";

  EXPECT_EQ(ReadSettingStr(u"Sec", u"Text", u"def", true, f), u"from \u00EFni");
  // With false as the fourth argument the ini file is not consulted, and the default comes back
  // although the file has the value.
  EXPECT_EQ(ReadSettingStr(u"Sec", u"Text", u"def", false, f), u"def");
  EXPECT_EQ(ReadSettingStr(u"Sec", u"Missing", u"def", true, f), u"def");
  EXPECT_EQ(ReadSettingInt(u"Sec", u"Num", -1, true, f), 5);
  EXPECT_EQ(ReadSettingInt(u"Sec", u"Num", -1, false, f), -1);
  EXPECT_EQ(ReadSettingInt(u"Sec", u"Missing", -1, true, f), -1);

  ASSERT_TRUE(MakerRegWriteString(mirror, u"Text", u"from registry"));
  ASSERT_TRUE(MakerRegWriteInt(mirror, u"Num", 7));
  EXPECT_EQ(ReadSettingStr(u"Sec", u"Text", u"def", true, f), u"from registry");
  EXPECT_EQ(ReadSettingInt(u"Sec", u"Num", -1, true, f), 7);
  // The flag governs the file alone; the registry mirror is read either way.
  EXPECT_EQ(ReadSettingInt(u"Sec", u"Num", -1, false, f), 7);

  // Filled with "x" so that the terminator must come from the call. Of "from registry" 4
  // characters and the terminator fit into 5 places, and the result counts the characters without
  // the terminator.
  char16_t buf[5] = {u'x', u'x', u'x', u'x', u'x'};
  EXPECT_EQ(ReadSettingStr(u"Sec", u"Text", u"", true, f, 5, buf), 4);
  EXPECT_EQ(std::u16string(buf), u"from");
  EXPECT_EQ(ReadSettingStr(u"Sec", u"Text", u"", true, f, 0, buf), 0);
  EXPECT_EQ(ReadSettingStr(u"Sec", u"Text", u"", true, f, 5, nullptr), 0);
  fs::remove_all(dir);
}

TEST_F(ZyxRegFixture, BinaryValuesThroughStreams) {
  std::vector<uint8_t> data(3000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
  TFixedMemStream source(data.data(), int64_t(data.size()));
  // 2000 bytes remain from here on, which is why a request for 2001 is refused below.
  source.Seek(1000);

  // The plain writer takes from a memory stream without moving it.
  ASSERT_TRUE(RegWritePlainBinary(KeyCurrentUser, TestKey, u"Plain", 10, source));
  EXPECT_EQ(source.GetPos(), 1000);
  EXPECT_EQ(Stored(u"Plain")->Data, std::vector<uint8_t>(data.begin() + 1000, data.begin() + 1010));
  EXPECT_FALSE(RegWritePlainBinary(KeyCurrentUser, TestKey, u"Plain", 2001, source));

  // The chunked writer reads the rest of the stream.
  ASSERT_TRUE(MakerRegWriteBinary(TestSub, u"Chunked", source));
  EXPECT_EQ(source.GetPos(), 3000);
  EXPECT_EQ(Stored(u"Chunked_hdr")->Data.size(), 20u + 16u); // 2000 bytes: one chunk

  TMemStream target;
  // Two bytes written beforehand show that reading adds to the stream where it stands.
  target.Write("ab", 2);
  int32_t size = -1;
  ASSERT_TRUE(RegReadBinary(KeyCurrentUser, TestKey, u"Chunked", size, target));
  // The reported size is that of the value, 2000, not that of the stream, 2002.
  EXPECT_EQ(size, 2000);
  ASSERT_EQ(target.GetSize(), 2002);
  std::vector<uint8_t> back(2002);
  target.Seek(0);
  target.Read(back.data(), 2002);
  EXPECT_EQ(back[1], 'b');
  EXPECT_TRUE(std::equal(data.begin() + 1000, data.end(), back.begin() + 2));

  // A stream with an error status is refused.
  target.SetStatusValue(-1);
  EXPECT_FALSE(MakerRegReadBinary(TestSub, u"Chunked", target));
  EXPECT_FALSE(RegWritePlainBinary(KeyCurrentUser, TestKey, u"Plain", 1, target));
}
