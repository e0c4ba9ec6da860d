/*
 * Checks the dictionaries' key order, the ownership of pointer values, debug output, copies into
 * lists and the stored byte form. Lifetimes are followed through one static counter, which the
 * ownership test resets before use. The storage tests write into memory streams and compare exact
 * bytes, or feed hand-made arrays to the reader. A stored integer dictionary is a little-endian
 * int32 length that counts itself, a version word, an int32 count and then the items.
 */
#include "containers/dics.h"

#include "containers/zyxsets.h"
#include "core/memstreams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps Alive equal to the number of objects not yet destroyed, also when one is deleted through a
// TObject pointer.
class TCountedItem : public TBaseObject {
public:
  TCountedItem() { ++Alive; }
  ~TCountedItem() override { --Alive; }
  static inline int Alive = 0;
};

template <class Dic>
std::vector<typename Dic::TKey> Upward(const Dic& D) {
  std::vector<typename Dic::TKey> keys;
  D.UpwardTraversal([&](const typename Dic::TItem& I) { keys.push_back(I.Key); });
  return keys;
}

} // namespace

TEST(Dics, KeyOrdersOfTheInstances) {
  TSimpleStrIntDic s;
  for (const char16_t* k : {u"b", u"B", u"a", u"A", u"ab"}) s.Add(k, 0);
  // Plain code-unit order with no case folding: A is 0x41, B 0x42, a 0x61 and b 0x62, and a prefix
  // comes before the longer key, so a precedes ab.
  EXPECT_EQ(Upward(s), (std::vector<std::u16string>{u"A", u"B", u"a", u"ab", u"b"}));
  EXPECT_EQ(SimpleStrKeyCompare(u"a", u"a"), 0);
  EXPECT_EQ(SimpleStrKeyCompare(u"\uFFFF", u"a"), 1);
  EXPECT_EQ(SimpleStrKeyCompare(u"", u"a"), -1);

  TIntIntDic i;
  for (int32_t k : {-5, 3, 0}) i.Add(k, 0);
  EXPECT_EQ(Upward(i), (std::vector<int32_t>{-5, 0, 3}));

  TPtrUIntPtrUIntDic p;
  // Taken as a signed 32-bit number this key would be -1 and come before 1; unsigned comparison
  // puts it last.
  p.Add(uintptr_t(0xFFFFFFFFu), 0);
  p.Add(1, 0);
  EXPECT_EQ(Upward(p), (std::vector<uintptr_t>{1, uintptr_t(0xFFFFFFFFu)}));
}

TEST(Dics, PointerValuesAreFreedOnlyOnRequest) {
  TCountedItem::Alive = 0;
  {
    TSimpleStrPtrDic d;
    d.Add(u"a", new TCountedItem);
    d.Add(u"b", new TCountedItem);
    d.Add(u"nil", nullptr);
    EXPECT_TRUE(d.FreeAndDeleteIfExists(u"a"));
    EXPECT_FALSE(d.FreeAndDeleteIfExists(u"a"));
    EXPECT_EQ(TCountedItem::Alive, 1);
    EXPECT_THROW(d.FreeAndDelete(u"a"), EDicError);
    // A nil value is legal: the key exists, so the entry goes without an exception.
    d.FreeAndDelete(u"nil");
    // The pointer has to be fetched before Delete, which drops the entry but leaves the object to
    // the caller.
    TObject* b = d.Data(u"b");
    d.Delete(u"b"); // not freed
    EXPECT_EQ(TCountedItem::Alive, 1);
    delete b;
    TIntPtrDic n;
    n.Add(1, new TCountedItem);
    n.Add(2, new TCountedItem);
    // Takes Alive from 2 back to 0; the check after the block shows that neither Clear nor the
    // destructor frees the items again.
    n.FreeItems();
    EXPECT_EQ(TCountedItem::Alive, 0);
    n.Clear();
  }
  EXPECT_EQ(TCountedItem::Alive, 0);
}

TEST(Dics, DebugLines) {
  TSimpleStrIntDic d;
  d.Add(u"b", 2);
  d.Add(u"a", -1);
  testing::internal::CaptureStdout();
  d.DebugWrite();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "a -1\nb 2\n");

  TSimpleStrPtrDic p;
  // An invented address that no object occupies, so the output may use only the pointer's value,
  // here padded to eight hex digits.
  p.Add(u"x", reinterpret_cast<TObject*>(uintptr_t(0xAB12)));
  testing::internal::CaptureStdout();
  p.DebugWrite();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "x 0000AB12\n");
}

TEST(Dics, CopiesIntoLists) {
  TSimpleStrIntDic si;
  si.Add(u"b", 2);
  si.Add(u"a", -1);
  TStrLst keys;
  keys.SetItems({u"old1", u"old2", u"old3"});
  si.CopyToStrLst(keys);
  ASSERT_EQ(keys.Count(), 2);
  EXPECT_EQ(keys[0], u"a");
  EXPECT_EQ(keys[1], u"b");
  TInt32Vector ints;
  si.CopyToStrLstWithData(keys, ints);
  ASSERT_EQ(ints.Count(), 2);
  EXPECT_EQ(ints.GetAt(0), -1);
  EXPECT_EQ(ints.GetAt(1), 2);

  TSimpleStrStrDic ss;
  ss.Add(u"y", u"2");
  ss.Add(u"x", u"1");
  TStrLst values;
  ss.CopyToStrLstWithData(keys, values);
  EXPECT_EQ(keys[0], u"x");
  EXPECT_EQ(values[1], u"2");

  TSimpleStrPtrDic sp;
  TObject marker;
  sp.Add(u"m", &marker);
  TPointerVector ptrs;
  sp.CopyToDataVector(ptrs);
  ASSERT_EQ(ptrs.Count(), 1);
  EXPECT_EQ(ptrs[0], &marker);

  TSimpleStrIntDic empty;
  empty.CopyToStrLst(keys);
  EXPECT_EQ(keys.Count(), 0);
}

// ---- Stored forms ----

namespace {

// The bytes written so far.
TDynUInt8Array DicBytes(TMemStream& S) {
  return TDynUInt8Array(S.RawMemory(), S.RawMemory() + S.GetSize());
}

TDynUInt8Array Stored(TRBTree<int32_t, int32_t, TSignedKeyCmp>& D) {
  TMemStream s(0);
  D.WriteToStream(s);
  EXPECT_TRUE(s.Valid());
  return DicBytes(s);
}

} // namespace

TEST(DicStore, BytesOfIntegerDictionaries) {
  TIntIntDic d;
  EXPECT_EQ(Stored(d), (TDynUInt8Array{0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  d.Add(1, 2);
  // Length 0x12 is 18: 4 for itself, 2 for the version, 4 for the count and 8 for one key and
  // value.
  EXPECT_EQ(Stored(d), (TDynUInt8Array{0x12, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}));

  TIntStrDic s;
  s.Add(7, u"ab");
  TMemStream m(0);
  s.WriteToStream(m);
  TDynUInt8Array bytes = DicBytes(m);
  ASSERT_GE(bytes.size(), 14u);
  // Skips the length and version, 6 bytes, then checks the count 1 and the key 7; the form of the
  // text itself is left open.
  EXPECT_EQ(TDynUInt8Array(bytes.begin() + 6, bytes.begin() + 14),
            (TDynUInt8Array{1, 0, 0, 0, 7, 0, 0, 0}));
  m.Seek(0);
  TIntStrDic back;
  back.Add(99, u"gone");
  back.ReadFromStream(m);
  EXPECT_EQ(back.Count(), 1);
  EXPECT_EQ(back.Data(7), u"ab");
  EXPECT_EQ(m.GetPos(), static_cast<int64_t>(bytes.size()));
}

TEST(DicStore, RoundTripsOfTextKeysAndOfTheIntegerTree) {
  TSimpleStrStrDic ss;
  ss.Add(u"b", u"x");
  ss.Add(u"a", u"");
  TSimpleStrIntDic si;
  si.Add(u"k", -3);
  TIntRBTree t;
  for (int32_t v : {5, -1, 9}) t.Add(v);
  // Three stored forms lie back to back, so each reader has to stop exactly where the next begins,
  // and the reads must follow the order of the writes.
  TMemStream m(0);
  ss.WriteToStream(m);
  si.WriteToStream(m);
  t.WriteToStream(m);
  m.Seek(0);
  TSimpleStrStrDic ss2;
  TSimpleStrIntDic si2;
  TIntRBTree t2;
  ss2.ReadFromStream(m);
  si2.ReadFromStream(m);
  t2.ReadFromStream(m);
  EXPECT_TRUE(m.Valid());
  EXPECT_EQ(ss2.Data(u"b"), u"x");
  EXPECT_TRUE(ss2.Find(u"a"));
  EXPECT_EQ(si2.Data(u"k"), -3);
  EXPECT_EQ(t2.Count(), 3);
  EXPECT_EQ(t2.Min(), -1);
  // Each integer of the key-only tree is four bytes.
  TMemStream one(0);
  TIntRBTree single;
  single.Add(0x01020304);
  single.WriteToStream(one);
  EXPECT_EQ(DicBytes(one), (TDynUInt8Array{0x0E, 0, 0, 0, 0, 0, 1, 0, 0, 0, 4, 3, 2, 1}));
}

TEST(DicStore, DamagedAndForeignStoredForms) {
  // A version word other than 0: refused, the tree empty, the chunk closed.
  TDynUInt8Array v1{0x12, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0xEE};
  // The stated length is 18 and the array has 19 bytes; position 18 after the refusal shows that
  // the rest of the chunk was skipped and the byte 0xEE left unread.
  TFixedMemStream m1(v1.data(), static_cast<int64_t>(v1.size()));
  TIntIntDic d;
  d.Add(5, 5);
  try {
    d.ReadFromStream(m1);
    FAIL();
  } catch (const ERBTreeError& e) {
    EXPECT_EQ(e.Message(), u"Wrong stream format.");
  }
  EXPECT_TRUE(d.IsEmpty());
  EXPECT_EQ(m1.OpenChunkCount(), 0u);
  EXPECT_EQ(m1.GetPos(), 18);

  // The same key twice keeps the first.
  TDynUInt8Array twice{0x1A, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0,
                       0,    2, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0};
  TFixedMemStream m2(twice.data(), static_cast<int64_t>(twice.size()));
  d.ReadFromStream(m2);
  EXPECT_EQ(d.Count(), 1);
  EXPECT_EQ(d.Data(1), 2);

  // A count far beyond the data ends at the failed read instead of looping on.
  TDynUInt8Array huge{0x12, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 2, 0, 0, 0};
  TFixedMemStream m3(huge.data(), static_cast<int64_t>(huge.size()));
  d.ReadFromStream(m3);
  EXPECT_EQ(d.Count(), 1);
  EXPECT_EQ(d.Data(1), 2);

  // Pointer dictionaries have no item form.
  TIntPtrDic p;
  TMemStream m4(0);
  // Empty works because no item has to be written; the first entry makes the same call throw.
  p.WriteToStream(m4);
  EXPECT_EQ(DicBytes(m4), (TDynUInt8Array{0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  p.Add(1, nullptr);
  try {
    p.WriteToStream(m4);
    FAIL();
  } catch (const EAbstract& e) {
    EXPECT_EQ(e.Message(), u"TIntPtrDic: call abstract method TIntPtrDic.WriteItem");
  }
  TSimpleStrPtrDic sp;
  sp.Add(u"a", nullptr);
  EXPECT_THROW(sp.WriteToStream(m4), EAbstract);
}
