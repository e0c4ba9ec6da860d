/*
 * Checks the histories against the real registry of the maker's key, under an id of their own. The
 * fixture deletes that value before and after each test, so the tests do not see each other's
 * entries. Some tests go through AddToHistoryString, while others build record bytes, alter them
 * and store them raw to reach states that normal use does not produce.
 */
#include "gui/controls/zyx_input_hist.h"

#include <gtest/gtest.h>

#include "core/zyxreg.h"

namespace {

const std::u16string Id = u"TbxHistoryTest";

class InputHistory : public testing::Test {
protected:
  void SetUp() override { MakerRegDeleteValue(TZYXInputHistory::SubKey, Id); }
  void TearDown() override { MakerRegDeleteValue(TZYXInputHistory::SubKey, Id); }
  static std::vector<std::u16string> Stored() {
    TStringList l;
    TZYXInputHistory::LoadList(Id, l);
    return l.Items();
  }
  // Bypasses AddToHistoryString, so a test can store an empty entry or a damaged record.
  static void StoreRaw(const std::vector<uint8_t>& Bytes) {
    ASSERT_TRUE(MakerRegWriteBinary(TZYXInputHistory::SubKey, Id, Bytes.data(), Bytes.size()));
  }
};

TEST_F(InputHistory, RecordBytesAsLaidOut) {
  TStringList l;
  l.Add(u"ab");
  // Tag length 4, the tag, chunk length 0x0F = 15, a zero byte, then the byte-order mark and "ab"
  // with its line end.
  const std::vector<uint8_t> expected{0x04, 0x00, 'h', 'i', 's', 't', 0x0F, 0x00, 0x00, 0x00, 0x00,
                                      0xFF, 0xFE, 'a', 0x00, 'b', 0x00, 0x0D, 0x00, 0x0A, 0x00};
  EXPECT_EQ(TZYXInputHistory::RecordBytes(l), expected);
  TZYXInputHistory::AddToHistoryString(Id, u"ab");
  std::vector<uint8_t> stored;
  ASSERT_TRUE(MakerRegReadBinary(TZYXInputHistory::SubKey, Id, stored));
  EXPECT_EQ(stored, expected);
}

TEST_F(InputHistory, NewestFirstAtMostTen) {
  // The suffix is 'a' + i, so the eleven texts run from "entry b" to "entry l".
  for (int i = 1; i <= 11; ++i) TZYXInputHistory::AddToHistoryString(Id, u"entry " + std::u16string(1, u'a' + i));
  std::vector<std::u16string> s = Stored();
  ASSERT_EQ(s.size(), 10u);
  EXPECT_EQ(s.front(), u"entry l");
  EXPECT_EQ(s.back(), u"entry c"); // the oldest, "entry b", dropped
  EXPECT_EQ(TZYXInputHistory::LoadHistoryItem(Id), u"entry l");
}

TEST_F(InputHistory, ACaseVariantMovesToTheTop) {
  for (const char16_t* t : {u"Benzene", u"toluene", u"phenol", u"xylene"}) TZYXInputHistory::AddToHistoryString(Id, t);
  TZYXInputHistory::AddToHistoryString(Id, u"TOLUENE");
  EXPECT_EQ(Stored(), (std::vector<std::u16string>{u"TOLUENE", u"xylene", u"phenol", u"Benzene"}));
  // Untrimmed, but a blank text is no entry.
  TZYXInputHistory::AddToHistoryString(Id, u"  ");
  TZYXInputHistory::AddToHistoryString(Id, u" pad ");
  EXPECT_EQ(Stored().front(), u" pad ");
  EXPECT_EQ(Stored().size(), 5u);
}

TEST_F(InputHistory, AnEmptyIdDoesNothing) {
  TZYXInputHistory::AddToHistoryString(u"", u"text");
  TStringList l;
  l.Add(u"kept");
  TZYXInputHistory::LoadList(u"", l);
  TZYXInputHistory::LoadHistoryList(u"", l);
  EXPECT_EQ(l.Items(), std::vector<std::u16string>{u"kept"});
  EXPECT_EQ(TZYXInputHistory::LoadHistoryItem(u""), u"");
}

TEST_F(InputHistory, LoadHistoryListSkipsEmptyAndKnownEntries) {
  TStringList stored;
  stored.Assign(std::vector<std::u16string>{u"one", u"", u"Two", u"three"});
  StoreRaw(TZYXInputHistory::RecordBytes(stored));
  TStringList l;
  // Differs from the stored "Two" only in case, which is enough for that entry to be skipped.
  l.Add(u"two");
  TZYXInputHistory::LoadHistoryList(Id, l);
  EXPECT_EQ(l.Items(), (std::vector<std::u16string>{u"two", u"one", u"three"}));
}

TEST_F(InputHistory, DamagedRecordsLoadNothingAndAreOverwritten) {
  TStringList good;
  good.Add(u"ab");
  const std::vector<uint8_t> bytes = TZYXInputHistory::RecordBytes(good);
  struct Row {
    const char* Why;
    std::vector<uint8_t> Bytes;
  };
  std::vector<Row> rows;
  rows.push_back({"wrong tag", bytes});
  // Byte 5 is the last letter of the tag, after two length bytes and "his".
  rows.back().Bytes[5] = 'x';
  rows.push_back({"chunk longer than the record", bytes});
  rows.back().Bytes[6] = 0x40;
  rows.push_back({"chunk shorter than the record", bytes});
  // Byte 6 is the low byte of the chunk length; 14 is one less than the 15 bytes present.
  rows.back().Bytes[6] = 0x0E;
  rows.push_back({"odd UTF-16 byte count", bytes});
  rows.back().Bytes.push_back(0x41);
  // The length grows with the added byte, from 15 to 16, so the length check passes and the text
  // itself has to be refused.
  rows.back().Bytes[6] = 0x10;
  rows.push_back({"cut in the tag", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4)});
  // The tag claims 0x7FFF characters and has one.
  rows.push_back({"tag length beyond the record", {0xFF, 0x7F, 'h'}});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Why);
    StoreRaw(r.Bytes);
    TStringList l;
    l.Add(u"untouched");
    TZYXInputHistory::LoadList(Id, l);
    EXPECT_EQ(l.Items(), std::vector<std::u16string>{u"untouched"});
    TZYXInputHistory::AddToHistoryString(Id, u"new");
    EXPECT_EQ(Stored(), std::vector<std::u16string>{u"new"});
  }
}

} // namespace
