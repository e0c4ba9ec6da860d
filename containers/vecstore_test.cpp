/*
 * Pins the stored form of the vectors byte by byte, and checks that loading restores them and
 * refuses damaged data. Stored turns a vector into bytes, Loaded turns bytes back into a vector
 * and expects all of them to be read, and LoadError gives the error text for bytes that must fail.
 * The damage tests patch bytes by offset, so a change to the stored layout moves those offsets
 * too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "containers/boolvector.h"
#include "containers/numvector.h"
#include "containers/strlst.h"
#include "containers/vectors_testutil.h"
#include "core/memstreams.h"

namespace {

using Bytes = std::vector<uint8_t>;

template <class V>
Bytes Stored(const V& Vec) {
  TMemStream s;
  Vec.Store(s);
  EXPECT_TRUE(s.Valid());
  return Bytes(s.RawMemory(), s.RawMemory() + s.GetSize());
}

template <class V>
std::unique_ptr<V> Loaded(const Bytes& B) {
  TFixedMemStream s(B.data(), int64_t(B.size()));
  auto v = TVector::Load<V>(s);
  EXPECT_EQ(s.GetPos(), int64_t(B.size()));
  return v;
}

template <class V>
std::u16string LoadError(const Bytes& B) {
  return VectorErrorOf([&] { Loaded<V>(B); });
}

} // namespace

TEST(VectorStore, BytesOfADenseVector) {
  TInt32Vector v(0, 7);
  v.SetItems(std::vector<int32_t>{1, -2});
  ASSERT_EQ(v.Limit(), 6); // 2 + the growth step 4
  // A chunk's length counts itself and the flags: 4 + 2 + 2 + 12 + 8 = 28 for the first, 4 + 2 + 4
  // + 1 = 11 for the second.
  const Bytes want = {
      0x1C, 0, 0, 0, 0,    0,                // chunk: length 28, flags 0
      4,    0,                               // element size
      2,    0, 0, 0, 6,    0,    0,    0,    // count, limit
      0,    0, 0, 0,                         // delta
      1,    0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, // the items, little-endian
      0x0B, 0, 0, 0, 6,    0,                // chunk: length 11, flags = type code 6
      7,    0, 0, 0,                         // default
      0,                                     // dense
  };
  EXPECT_EQ(Stored(v), want);
  auto back = Loaded<TInt32Vector>(want);
  EXPECT_EQ(back->Values(), (std::vector<int32_t>{1, -2}));
  EXPECT_EQ(back->DefaultValue(), 7);
  EXPECT_EQ(back->Limit(), 6);
  back->SetCount(4); // the capacity past the count holds the default
  EXPECT_EQ(back->GetAt(3), 7);
}

TEST(VectorStore, BytesOfASparseVector) {
  TUInt16Vector v(5, 0, SparseForm);
  v.PutAt(3, 0x1234);
  ASSERT_EQ(v.Limit(), 9);
  // The positions are a chunk inside the second one, whose length covers them: 6 + 2 + 1 + 4 + 24
  // = 37. The first chunk counts the stored items (1), the second the logical ones (5).
  const Bytes want = {
      0x16, 0,    0, 0, 0, 0, 2, 0,             // chunk, element size 2
      1,    0,    0, 0, 9, 0, 0, 0, 0, 0, 0, 0, // one stored item, limit 9, delta 0
      0x34, 0x12,                               // the stored item
      0x25, 0,    0, 0, 5, 0,                   // chunk of 37 bytes, type code 5
      0,    0,    1, 5, 0, 0, 0,                // default 0, sparse, logical count 5
      0x18, 0,    0, 0, 0, 0, 4, 0,             // the positions: element size 4,
      1,    0,    0, 0, 9, 0, 0, 0, 0, 0, 0, 0, //   count 1, limit 9, delta 0,
      3,    0,    0, 0,                         //   position 3
  };
  EXPECT_EQ(Stored(v), want);
  auto back = Loaded<TUInt16Vector>(want);
  EXPECT_TRUE(back->Sparse());
  EXPECT_EQ(back->Count(), 5);
  EXPECT_EQ(back->NonDefaultCount(), 1);
  EXPECT_EQ(back->Values(), (std::vector<uint16_t>{0, 0, 0, 0x1234, 0}));
  EXPECT_TRUE(back->EqualTo(v));
}

TEST(VectorStore, RoundTrips) {
  for (bool sparse : {false, true}) {
    TInt32Vector a(0, -1, SparseForm);
    if (!sparse) a.SetSparse(false);
    a.SetItems(std::vector<int32_t>{-1, 5, -1, -1, 2147483647, -1});
    auto b = Loaded<TInt32Vector>(Stored(a));
    EXPECT_EQ(b->Sparse(), sparse);
    EXPECT_EQ(b->Values(), a.Values());
    EXPECT_EQ(b->DefaultValue(), -1);
    // Equal bytes also show that the limit and the delta survive, which the values alone would
    // not.
    EXPECT_EQ(Stored(*b), Stored(a));

    TUInt8Vector e(0, 9);
    e.SetSparse(sparse);
    auto eb = Loaded<TUInt8Vector>(Stored(e));
    EXPECT_EQ(eb->Count(), 0);
    EXPECT_EQ(eb->Sparse(), sparse);
    EXPECT_EQ(eb->DefaultValue(), 9);

    TBoolVector bv(0, true);
    bv.SetSparse(sparse);
    bv.SetItems({true, false, false, true, true, false, true, false, false, false, true});
    auto bb = Loaded<TBoolVector>(Stored(bv));
    EXPECT_EQ(bb->Sparse(), sparse);
    EXPECT_EQ(bb->DefaultValue(), true);
    EXPECT_EQ(bb->Values(), bv.Values());
    // Packed, 11 and 13 items both take two bytes, so this growth needs no new byte and item 12
    // lies in one that was loaded.
    bb->SetCount(13); // the default fills the growth
    EXPECT_TRUE(bb->GetAt(12));
  }
}

TEST(VectorStore, BytesOfABooleanVector) {
  TBoolVector v(10, true, SparseForm);
  v.PutAt(1, false);
  // Items fill a byte from its lowest bit, so clearing item 1 turns 0xFF into 0xFD. The count 2 is
  // in bytes; the second chunk holds the ten items' count.
  const Bytes packed = {0x16, 0, 0, 0, 0, 0, 1, 0, 2,    0,    0, 0,
                        6,    0, 0, 0, 0, 0, 0, 0, 0xFD, 0xFF, // the packed bytes as they lie
                        0x0C, 0, 0, 0, 1, 0, 1, 1, 10,   0,    0, 0}; // default, packed, count
  EXPECT_EQ(Stored(v), packed);
  TBoolVector b(2, false);
  b.PutAt(0, true);
  // Unpacked, the second chunk ends after the packed flag, so it is 8 bytes long and not 12.
  const Bytes bytes = {0x16, 0, 0, 0, 0, 0, 1, 0,    2, 0, 0, 0, 6, 0, 0,
                       0,    0, 0, 0, 0, 1, 0, 0x08, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(Stored(b), bytes);
}

TEST(VectorStore, DamagedOrForeignDataIsRefused) {
  TUInt16Vector w(2, 3);
  const Bytes words = Stored(w);
  // Another element type: the element size differs.
  EXPECT_EQ(LoadError<TUInt8Vector>(words), u"Class TUInt8Vector: Stream is corrupted.");
  EXPECT_EQ(LoadError<TInt32Vector>(words), u"Class TInt32Vector: Stream is corrupted.");
  // The same element size but another kind: the type code differs.
  TBoolVector flags(3, true);
  EXPECT_EQ(LoadError<TUInt8Vector>(Stored(flags)), u"Class TUInt8Vector: Wrong stream format.");
  EXPECT_EQ(LoadError<TBoolVector>(Stored(TUInt8Vector(3, 1))),
            u"Class TBoolVector: Wrong stream format.");

  Bytes lowLimit = words;
  lowLimit[12] = 1; // limit 1 below the count 2
  EXPECT_EQ(LoadError<TUInt16Vector>(lowLimit), u"Class TUInt16Vector: Stream is corrupted.");
  Bytes bigCount = words;
  // Count and limit both become 65535, so the limit check passes; the refusal comes from 131070
  // item bytes being more than the stream has left.
  bigCount[8] = 0xFF, bigCount[9] = 0xFF, bigCount[12] = 0xFF, bigCount[13] = 0xFF;
  EXPECT_EQ(LoadError<TUInt16Vector>(bigCount), u"Class TUInt16Vector: Stream is corrupted.");
  // The cuts fall in the first length, in the count, in the items and before the last byte of the
  // second chunk.
  for (size_t cut : {size_t(3), size_t(10), size_t(21), words.size() - 1}) {
    Bytes t(words.begin(), words.begin() + cut);
    EXPECT_EQ(LoadError<TUInt16Vector>(t), u"Class TUInt16Vector: Stream is corrupted.") << cut;
  }
  const Bytes bools = Stored(flags);
  EXPECT_EQ(LoadError<TBoolVector>(Bytes(bools.begin(), bools.end() - 1)),
            u"Class TBoolVector: Stream is corrupted.");

  TInt32Vector s(6, 0, SparseForm);
  s.PutAt(1, 4);
  s.PutAt(4, 5);
  Bytes sparse = Stored(s);
  Bytes disorder = sparse;
  // The positions end the form as four-byte numbers, so the last eight bytes hold 1 and 4, and
  // this changes the low byte of the first.
  disorder[sparse.size() - 8] = 5; // positions 5, 4
  EXPECT_EQ(LoadError<TInt32Vector>(disorder), u"Class TInt32Vector: Stream is corrupted.");
  Bytes beyond = sparse;
  // Positions 1 and 6 still rise, so it is their range and not their order that is wrong.
  beyond[sparse.size() - 4] = 6; // position 6 of 6
  EXPECT_EQ(LoadError<TInt32Vector>(beyond), u"Class TInt32Vector: Stream is corrupted.");

  TBoolVector p(9, false, SparseForm);
  Bytes bp = Stored(p);
  // 17 items would need (17 + 7) / 8 = 3 bytes, which does not match the two stored.
  bp[bp.size() - 4] = 17; // 17 items in 2 bytes
  EXPECT_EQ(LoadError<TBoolVector>(bp), u"Class TBoolVector: Stream is corrupted.");

  TMemStream m;
  TPointerVector pv;
  EXPECT_EQ(VectorErrorOf([&] { pv.Store(m); }),
            u"Class TPointerVector: Method is not applicable.");
  // The list inherits the refusal, which comes before anything is read from the stream.
  EXPECT_EQ(VectorErrorOf([&] { TStrLst().ReadFromStream(m); }),
            u"Class TStrLst: Method is not applicable.");
}
