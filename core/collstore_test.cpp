/*
 * Stores collections into memory streams, compares the exact bytes, then rewinds and loads them
 * again. Small number collections replace the item methods with plain int32 reads and writes, so
 * no registered classes are needed and the layout can be counted by hand. The tests cover the
 * short old header, the new form with its zero marker and nested chunks, and the choice between
 * them. The last ones feed in damaged headers and counts, to check which error appears and that
 * little memory is taken.
 */
#include <gtest/gtest.h>

#include "core/basestream.h"
#include "core/coll.h"
#include "core/memstreams.h"
#include "core/streamtest.h"

namespace {

using namespace streamtest;

struct TNum : TBaseObject {
  explicit TNum(int32_t AV) : V(AV) {}
  int32_t V;
};

// Items stored as one int32 each; Partial reads only the first byte of an item.
class TNumColl : public TCollOf<TNum> {
public:
  using TCollOf<TNum>::TCollOf;
  void PutItem(TBaseStream& S, void* Item) override { S.WriteInt32(FromItem(Item)->V); }
  void* GetItem(TBaseStream& S) override {
    // A partial read leaves three bytes of the item behind. That works only with framed items,
    // where the end of the chunk moves the stream to the next item.
    return ToItem(new TNum(Partial ? S.ReadByte() : S.ReadInt32()));
  }
  bool Partial = false;
};

// Writes extension data after its items.
class TNumCollExtra : public TNumColl {
public:
  using TNumColl::TNumColl;
  // Adds a bit of its own beside 1, 2 and 4, which the base class uses.
  void AddStoreFlags(uint8_t& Flags) override { Flags |= 8; }
  void StoreExtra(TBaseStream& S, uint8_t Flags) override { S.WriteInt32(0x0E0E0E0E); }
};

template <class C = TNumColl>
std::unique_ptr<C> NumbersColl(int32_t N, int32_t Limit = 10, int32_t Delta = 10) {
  auto c = std::make_unique<C>(Limit, Delta);
  // Values run from 1 to N, so the item at index i holds i + 1.
  for (int32_t i = 0; i < N; ++i) c->Insert(new TNum(i + 1));
  return c;
}

TEST(CollStore, EmptyOldForm) {
  TColl c(10, 10);
  TMemStream s;
  c.Store(s);
  EXPECT_EQ(Content(s), (Bytes{0x00, 0x00, 0x0A, 0x00, 0x0A, 0x00}));
  s.Seek(0);
  auto back = TColl::Load(s);
  EXPECT_EQ(back->Count(), 0);
  EXPECT_EQ(back->Limit(), 10);
  EXPECT_EQ(back->Delta(), 10);
  EXPECT_TRUE(back->StoreOldFormat());
}

TEST(CollStore, OldFormWithItemsAndCappedNumbers) {
  auto c = NumbersColl(2, 20000, 30000);
  TMemStream s;
  c->Store(s);
  // 16380 is 0x3FFC, stored low byte first as FC 3F. Both 20000 and 30000 are cut to it, which is
  // why the loaded limit and delta differ from the originals.
  EXPECT_EQ(Content(s), (Bytes{2, 0, 0xFC, 0x3F, 0xFC, 0x3F, 1, 0, 0, 0, 2, 0, 0, 0}));
  s.Seek(0);
  auto back = TColl::Load<TNumColl>(s);
  EXPECT_EQ(back->Count(), 2);
  EXPECT_EQ(back->Limit(), 16380);
  EXPECT_EQ(back->Delta(), 16380);
  EXPECT_EQ(back->At(1)->V, 2);
  EXPECT_FALSE(back->ExtendedGetPut());
  EXPECT_TRUE(back->ExceptOnError());
}

TEST(CollStore, NewFormLayout) {
  auto c = NumbersColl(1, 4, 3);
  c->SetExceptOnError(false);
  TMemStream s;
  c->StoreColl(s, true);
  EXPECT_FALSE(c->StoreOldFormat());
  // A chunk length counts itself and the flags byte. The item takes 4 + 1 + 4 = 9 bytes, the outer
  // chunk 4 + 1 + 12 + 9 = 26, which is 0x1A. ExceptOnError is off, so bit 1 is missing from the
  // flags.
  EXPECT_EQ(Content(s), (Bytes{0,    0, 0, 0, 0,    0, // marker
                               0x1A, 0, 0, 0, 0x06,    // chunk: length, flags 2 | 4
                               1,    0, 0, 0, 4,    0, 0, 0, 3, 0, 0, 0, // count, limit, delta
                               0x09, 0, 0, 0, 0x00, 1, 0, 0, 0}));       // the item's chunk
  s.Seek(0);
  auto back = TColl::Load<TNumColl>(s);
  EXPECT_EQ(back->Count(), 1);
  EXPECT_EQ(back->Limit(), 4);
  EXPECT_EQ(back->Delta(), 3);
  EXPECT_FALSE(back->ExceptOnError());
  EXPECT_TRUE(back->ExtendedGetPut());
  EXPECT_TRUE(back->ShouldFreeItem());
  EXPECT_FALSE(back->StoreOldFormat());
  EXPECT_TRUE(s.EOf());
}

TEST(CollStore, UnframedNewFormAndOwnership) {
  auto c = NumbersColl(2);
  c->SetExtendedGetPut(false);
  c->SetShouldFreeItem(false); // bit 1 off: a loaded collection owns its items all the same
  TMemStream s;
  c->StoreColl(s, true);
  Bytes b = Content(s);
  // The flags byte follows the six marker bytes and the four length bytes, so its index is 10.
  EXPECT_EQ(b[10], 0x01);
  // Marker, then 4 + 1 + 12 bytes of chunk header and numbers, then two unframed items of four
  // bytes.
  EXPECT_EQ(b.size(), 6u + 17u + 8u);
  s.Seek(0);
  auto back = TColl::Load<TNumColl>(s);
  EXPECT_TRUE(back->ShouldFreeItem());
  EXPECT_EQ(back->At(0)->V, 1);
  // Ownership returns to c, so that its destructor frees the two numbers.
  c->SetShouldFreeItem(true);
}

TEST(CollStore, SwitchToTheNewFormAbove16380Items) {
  // The last count that fits the old form and the first that does not. Storing in the new form
  // also clears the collection's old-format setting, so later stores keep to the new form.
  for (int32_t n : {16380, 16381}) {
    auto c = NumbersColl(n);
    TMemStream s;
    c->Store(s);
    Bytes head = Content(s);
    head.resize(6);
    bool newForm = head == Bytes(6, 0);
    EXPECT_EQ(newForm, n > 16380) << n;
    EXPECT_EQ(c->StoreOldFormat(), n <= 16380) << n;
    s.Seek(0);
    auto back = TColl::Load<TNumColl>(s);
    EXPECT_EQ(back->Count(), n);
    EXPECT_EQ(back->At(n - 1)->V, n);
  }
}

TEST(CollStore, SixZeroBytesAreNeverAnOldForm) {
  TColl c(0, 0);
  TMemStream s;
  // Count, limit and delta are all 0, so an old header would look just like the marker. The new
  // form is used although the collection asks for the old one.
  c.Store(s);
  EXPECT_EQ(Content(s).size(), 6u + 17u);
  s.Seek(0);
  auto back = TColl::Load(s);
  EXPECT_EQ(back->Count(), 0);
  EXPECT_EQ(s.Status(), 0);
  EXPECT_TRUE(s.EOf());
}

TEST(CollStore, ReadersSkipWhatTheyDoNotRead) {
  auto c = NumbersColl<TNumCollExtra>(3);
  TMemStream s;
  c->StoreColl(s, true);
  // A byte behind the collection. Reading it back correctly proves that the loader stopped exactly
  // at the end of the chunk.
  s.WriteByte(0x77);
  Bytes b = Content(s);
  EXPECT_EQ(b[10], 0x0F);
  s.Seek(0);
  auto back = std::make_unique<TNumColl>(0, 10);
  back->Partial = true; // reads one byte of each four-byte item
  back->LoadColl(s);
  EXPECT_EQ(back->Count(), 3);
  // The low byte comes first, so one byte is enough to restore a value as small as 3.
  EXPECT_EQ(back->At(2)->V, 3);
  EXPECT_EQ(s.ReadByte(), 0x77); // the extension data was skipped
}

TEST(CollStore, SortedCollectionStoresItsDuplicatesFlag) {
  TSortedColl c(10, 10);
  c.SetDuplicates(true);
  TMemStream s;
  c.Store(s);
  EXPECT_EQ(Content(s), (Bytes{0, 0, 10, 0, 10, 0, 1}));
  s.Seek(0);
  EXPECT_TRUE(TSortedColl::Load(s)->Duplicates());
  s.Seek(0);
  // Without the flag the reader leaves the last byte in the stream and sets Duplicates to false.
  EXPECT_FALSE(TSortedColl::LoadExt(s, false)->Duplicates());
}

TEST(CollStore, RefusedHeaders) {
  struct {
    const char* Name;
    Bytes In;
  } cases[] = {
      {"count above limit", {5, 0, 2, 0, 1, 0}},
      {"negative delta", {0, 0, 2, 0, 0xFF, 0xFF}},
      {"negative count", {0xFF, 0xFF, 2, 0, 1, 0}},
  };
  for (const auto& c : cases) {
    auto s = StreamOf(c.In);
    auto coll = std::make_unique<TNumColl>(0, 10);
    try {
      // The old form switches ExceptOnError on before the header is checked, so the collection's
      // own error is raised. The bytes FF FF read as -1.
      coll->LoadColl(*s);
      ADD_FAILURE() << c.Name;
    } catch (const EColl& e) {
      EXPECT_EQ(e.Message(), u"TColl: cannot load from stream") << c.Name;
    }
    EXPECT_EQ(coll->Count(), 0);
    EXPECT_EQ(coll->Delta(), 10);
  }
  // New form without ExceptOnError: the stream's error -18, which always raises.
  TMemStream s;
  s.WriteZeroes(6);
  // Flags of 0 turn ExceptOnError off, so the collection's error returns quietly and the stream
  // reports the failure. The header is refused because count 3 exceeds limit 2.
  s.StartStore(0);
  s.WriteInt32(3);
  s.WriteInt32(2);
  s.WriteInt32(10);
  s.EndStore();
  s.Seek(0);
  auto coll = std::make_unique<TNumColl>(0, 10);
  try {
    coll->LoadColl(s);
    FAIL();
  } catch (const EBaseStream& e) {
    EXPECT_EQ(e.Message(), u"TMemStream: Cannot load collection");
  }
  EXPECT_EQ(s.Status(), -18);
  // The loader leaves the chunk before it reports the error, so the exception does not leave it
  // open.
  EXPECT_EQ(s.OpenChunkCount(), 0u);
}

TEST(CollStore, DamagedCountsAllocateNothing) {
  // Counts and limits far beyond the bytes present, and truncated item lists.
  struct {
    const char* Name;
    Bytes In;
  } cases[] = {
      {"old form, count 16000", {0x80, 0x3E, 0x80, 0x3E, 10, 0, 1, 0, 0, 0}},
      {"new form, huge count", {0,    0,    0,    0,    0,    0,    23,   0,  0, 0, 0, 0xFF,
                                0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x7F, 10, 0, 0, 0}},
      {"new form, huge limit",
       {0, 0, 0, 0, 0, 0, 23, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 10, 0, 0, 0}},
      {"truncated header", {0, 0, 0, 0, 0, 0, 23, 0}},
      {"truncated items", {3, 0, 3, 0, 1, 0, 1, 0, 0, 0, 2, 0}},
  };
  for (const auto& c : cases) {
    auto s = StreamOf(c.In);
    auto coll = std::make_unique<TNumColl>(0, 10);
    try {
      // Whether an exception comes is left open; the checks below hold either way. Count 16000
      // with four bytes left is refused before any slot is allocated, since each item needs at
      // least one byte.
      coll->LoadColl(*s);
    } catch (const EZYXException&) {
      // the system's own report of a damaged collection
    }
    EXPECT_NE(s->Status(), 0) << c.Name;
    // At most 16380 slots are reserved beyond the stored count, and the largest count that passes
    // the header check here is 3.
    EXPECT_LE(coll->Limit(), 16380 + 3) << c.Name;
    EXPECT_LE(coll->Count(), 3) << c.Name;
  }
}

TEST(CollStore, DefaultItemsGoThroughTheObjectRegistry) {
  // The registry is empty: only missing objects can be stored.
  TColl c(2, 2);
  c.Insert(nullptr);
  TMemStream s;
  c.Store(s);
  // The missing object takes two zero bytes after the six of the header.
  EXPECT_EQ(Content(s), (Bytes{1, 0, 2, 0, 2, 0, 0, 0}));
  s.Seek(0);
  auto back = TColl::Load(s);
  EXPECT_EQ(back->Count(), 1);
  EXPECT_EQ(back->At(0), nullptr);
  TBaseObject obj;
  EXPECT_EQ(c.CopyItem(nullptr), nullptr);
  // CopyItem writes the item to a memory stream and reads it back, so an object whose class is not
  // registered gives null instead of a copy.
  EXPECT_EQ(c.CopyItem(&obj), nullptr);
}

} // namespace
