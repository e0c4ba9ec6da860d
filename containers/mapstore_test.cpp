/*
 * Stores maps in memory streams and loads them back, checking the contents that return and, in
 * chosen cases, the stored bytes. Most tests go through RoundTrip, which can also hand out the
 * bytes written; the mask test walks the chunks by hand, and the damage test gives cut or false
 * input straight to LoadNewMap. Small subclasses give the object maps a value that can be stored.
 */
#include "containers/mapstore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/basestream.h"
#include "core/memstreams.h"
#include "core/streamtest.h"

namespace {

// Rewinds a written stream for reading.
template <class Map>
std::unique_ptr<Map> RoundTrip(Map& M, std::vector<uint8_t>* Written = nullptr) {
  // The stream lives only for this call, so a caller that wants the bytes gets a copy through
  // Written.
  TMemStream s;
  StoreMap(s, M);
  EXPECT_EQ(s.Status(), 0);
  if (Written) *Written = streamtest::Content(s);
  s.Seek(0);
  auto back = LoadNewMap<Map>(s);
  EXPECT_EQ(s.Status(), 0);
  // A load that left a trailing part unread could still return a plausible map; the position check
  // catches that.
  EXPECT_EQ(s.GetPos(), s.GetSize()) << "the whole form is read";
  return back;
}

// An object value with a stored form of its own.
struct TNum : TBaseObject {
  TBX_CLASS_NAME(TNum)
  explicit TNum(int32_t v) : V(v) {}
  int32_t V;
};

// GetItem must read just what PutItem wrote, here one integer, or the entries after it would be
// read from the wrong place. The cast in PutItem holds because these tests put nothing but TNum
// objects into the map.
struct TNumI2O : TI2ORBMap {
  TObject* GetItem(TBaseStream& S) override { return new TNum(S.ReadInteger()); }
  void PutItem(TBaseStream& S, TObject* O) override { S.WriteInteger(static_cast<TNum*>(O)->V); }
};
struct TNumS2O : TS2ORBMap {
  TObject* GetItem(TBaseStream& S) override { return new TNum(S.ReadInteger()); }
  void PutItem(TBaseStream& S, TObject* O) override { S.WriteInteger(static_cast<TNum*>(O)->V); }
};

const std::u16string Greek = u"\u03b1\u03b2\u03b3";
// None of its characters is above 127, so it needs a trailing part for its length alone.
const std::u16string Long(70000, u'x');

} // namespace

TEST(MapStore, EmptyMapsWriteACountOfZeroWithFlagsZero) {
  // Nine bytes: 4 for the length, which counts itself, 1 for the flags and 4 for the count.
  const std::vector<uint8_t> empty = {9, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> w;
  TI2IRBMap a;
  RoundTrip(a, &w);
  EXPECT_EQ(w, empty);
  TS2SRBMap b;
  RoundTrip(b, &w);
  EXPECT_EQ(w, empty);
  TS2IRBMap c;
  RoundTrip(c, &w);
  EXPECT_EQ(w, empty);
}

TEST(MapStore, IntegerMapBytes) {
  TI2IRBMap m;
  // The larger key goes in first, so the bytes also prove the key order. The length 25 is 4 + 1 +
  // 4 for length, flags and count, plus 2 * 8 for two entries of two integers.
  m.SetValue(2, -1);
  m.SetValue(-5, 7);
  std::vector<uint8_t> w;
  auto back = RoundTrip(m, &w);
  // Length 25 (itself, the flags and the payload), flags 0, count 2, ascending keys.
  const std::vector<uint8_t> want = {25, 0, 0, 0, 0, 2, 0, 0, 0,    0xFB, 0xFF, 0xFF, 0xFF,
                                     7,  0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(w, want);
  EXPECT_EQ(back->GetValue(-5), 7);
  EXPECT_EQ(back->GetValue(2), -1);
}

TEST(MapStore, EveryKindRoundTripsWideAndLongTexts) {
  TI2SRBMap is;
  is.SetValue(1, u"plain");
  is.SetValue(2, Greek);
  is.SetValue(3, Long); // restored from the wide part
  auto is2 = RoundTrip(is);
  EXPECT_EQ(is2->GetValue(1), u"plain");
  EXPECT_EQ(is2->GetValue(2), Greek);
  EXPECT_EQ(is2->GetValue(3), Long);

  TS2IRBMap si;
  si.SetValue(u"ascii", 1);
  si.SetValue(Greek, 2);
  auto si2 = RoundTrip(si);
  // The count shows that the Greek key came back as one entry, with no second one left under its
  // narrow form.
  EXPECT_EQ(si2->Count(), 2);
  EXPECT_EQ(si2->GetValue(Greek), 2);
  EXPECT_EQ(si2->GetValue(u"ascii"), 1);

  TS2SRBMap ss;
  ss.SetValue(u"k", Long); // restored from the long part
  ss.SetValue(Greek, u"v");
  ss.SetValue(u"w", Greek);
  // Key and value are each both wide and too long, so the two reasons for a trailing part meet in
  // one entry.
  ss.SetValue(u"\u00e9" + Long, Greek + Long);
  auto ss2 = RoundTrip(ss);
  EXPECT_EQ(ss2->Count(), 4);
  EXPECT_EQ(ss2->GetValue(u"k"), Long);
  EXPECT_EQ(ss2->GetValue(Greek), u"v");
  EXPECT_EQ(ss2->GetValue(u"w"), Greek);
  EXPECT_EQ(ss2->GetValue(u"\u00e9" + Long), Greek + Long);

  TNumI2O io;
  io.SetValue(4, new TNum(40));
  io.SetValue(-4, new TNum(-40));
  auto io2 = RoundTrip(io);
  EXPECT_EQ(static_cast<TNum*>(io2->GetValue(-4))->V, -40);

  TNumS2O so;
  so.SetValue(Greek, new TNum(3));
  so.SetValue(u"b", new TNum(2));
  auto so2 = RoundTrip(so);
  ASSERT_EQ(so2->Count(), 2);
  ASSERT_NE(so2->GetValue(Greek), nullptr); // moved to its full key, not freed
  EXPECT_EQ(static_cast<TNum*>(so2->GetValue(Greek))->V, 3);
}

TEST(MapStore, WidePartOnlyWhenAKeyNeedsIt) {
  std::vector<uint8_t> w;
  TNumS2O ascii;
  ascii.SetValue(u"a", new TNum(1));
  RoundTrip(ascii, &w);
  // Byte 4 holds the flags, right after the 4-byte length.
  EXPECT_EQ(w[4], 0); // flags
  TNumS2O wide;
  wide.SetValue(u"\u03b1", new TNum(1));
  RoundTrip(wide, &w);
  EXPECT_EQ(w[4], 1);
}

TEST(MapStore, TextToTextWideMasks) {
  // One entry whose value alone is wide: flags 8, mask 2, only the value in the wide part.
  TS2SRBMap m;
  m.SetValue(u"k", u"\u00e9");
  std::vector<uint8_t> w;
  RoundTrip(m, &w);
  EXPECT_EQ(w[4], 8);
  // main list: count(4) + key "k" + value; the wide chunk follows; find its mask byte
  // after the nested chunk head (5 bytes), n (4) and index (4).
  TMemStream s;
  StoreMap(s, m);
  s.Seek(0);
  uint8_t flags = 0;
  // Each read moves the stream, so the calls must follow the stored order, even where the result
  // is of no interest.
  s.StartLoad(flags);
  s.ReadInteger();
  s.ReadStringA();
  s.ReadStringA();
  s.StartLoad();
  EXPECT_EQ(s.ReadInteger(), 1);
  EXPECT_EQ(s.ReadInteger(), 0);
  EXPECT_EQ(s.ReadByte(), 2);
  EXPECT_EQ(s.ReadStringW(), u"\u00e9");

  // The opposite case: only the key is wide. Together the two cases fix mask value 1 for the key
  // and 2 for the value.
  TS2SRBMap k;
  k.SetValue(u"\u00e9", u"v");
  TMemStream s2;
  StoreMap(s2, k);
  s2.Seek(0);
  s2.StartLoad(flags);
  s2.ReadInteger();
  s2.ReadStringA();
  s2.ReadStringA();
  s2.StartLoad();
  s2.ReadInteger();
  s2.ReadInteger();
  EXPECT_EQ(s2.ReadByte(), 1);
}

TEST(MapStore, LongTextKeysComeBackCut) {
  TS2IRBMap m;
  m.SetValue(Long, 1);
  auto back = RoundTrip(m);
  // 70000 characters go in and 65535 come back: in a text-to-integer map, length alone does not
  // bring the full key back.
  EXPECT_EQ(back->GetKeys().at(0), std::u16string(65535, u'x'));
}

TEST(MapStore, DamagedStreamsKeepWhatWasReadAndNeverCrash) {
  TS2SRBMap m;
  for (int i = 0; i < 20; ++i) m.SetValue(u"key" + std::u16string(1, char16_t(u'a' + i)), Greek);
  TMemStream full;
  StoreMap(full, m);
  std::vector<uint8_t> bytes = streamtest::Content(full);
  // The cuts fall inside the 4-byte length, right after the count (4 + 1 + 4 = 9), in the middle,
  // and one byte before the end.
  for (size_t cut : {size_t(3), size_t(9), bytes.size() / 2, bytes.size() - 1}) {
    TFixedMemStream s(bytes.data(), static_cast<int64_t>(cut));
    auto back = LoadNewMap<TS2SRBMap>(s);
    EXPECT_LE(back->Count(), 20) << cut;
  }
  // A huge stored count over little data stops at the first failed entry.
  std::vector<uint8_t> lying = {13, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0};
  // The count claims 2147483647 entries, but only four bytes follow it: a key without its value.
  // Hence at most one entry may appear.
  TFixedMemStream s(lying.data(), static_cast<int64_t>(lying.size()));
  auto back = LoadNewMap<TI2IRBMap>(s);
  EXPECT_LE(back->Count(), 1);
}
