/*
 * Checks the vector base and its sorting, largely through Int32 vectors. Results are compared as
 * whole item lists read back with Items, and failures by the exact message that VectorErrorOf
 * catches, class name included. Some tests look at the vector again after a refused call, to see
 * that its items stayed as they were.
 */
#include "containers/vectors.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "containers/numvector.h"
#include "containers/vectors_testutil.h"

namespace {

std::vector<int32_t> Items(const TInt32Vector& V) { return V.Values(); }

// An Int32 vector holding the given items.
struct IV : TInt32Vector {
  // IV declares no class name of its own, so its error messages name TInt32Vector.
  explicit IV(std::vector<int32_t> Values) { SetItems(Values); }
};

} // namespace

TEST(Vector, GrowthSteps) {
  struct Case {
    int32_t Limit, Delta, NewCount, Want;
  };
  // The step depends on the limit before growth, so the pairs 8 and 9, 64 and 65 sit on both sides
  // of a change of step.
  const Case cases[] = {
      {0, 0, 1, 5},       // 1 + 4
      {8, 0, 9, 13},      // 9 + 4
      {9, 0, 10, 26},     // 10 + 16
      {64, 0, 65, 81},    // 65 + 16
      {65, 0, 66, 82},    // 66 + 65 div 4
      {100, 0, 101, 126}, // 101 + 25
      {0, 10, 1, 11},     // a fixed step
      {20, 10, 50, 60},
  };
  for (const Case& c : cases) {
    TVector v(4, 0, c.Delta);
    v.SetLimit(c.Limit);
    ASSERT_EQ(v.Limit(), c.Limit);
    v.SetCount(c.NewCount);
    EXPECT_EQ(v.Limit(), c.Want) << c.Limit << " -> " << c.NewCount;
    EXPECT_EQ(v.Count(), c.NewCount);
  }
  TVector none(4, 0, 0);
  EXPECT_EQ(none.Limit(), 0); // nothing reserved for a limit of 0
}

TEST(Vector, CapacityErrors) {
  TInt32Vector v(5, 1);
  const int32_t limit = v.Limit();
  EXPECT_EQ(VectorErrorOf([&] { v.SetLimit(3); }), u"Class TInt32Vector: Wrong vector size (3).");
  EXPECT_EQ(v.Limit(), limit);
  EXPECT_EQ(Items(v), std::vector<int32_t>(5, 1));

  // 0x10000000 items of 4 bytes make 0x40000000 bytes, one more than MaxDataSize. SetCount refuses
  // too, since the items are too large even without spare room.
  EXPECT_EQ(VectorErrorOf([&] { v.SetLimit(0x10000000); }),
            u"Class TInt32Vector: Data too large (1073741824).");
  EXPECT_EQ(VectorErrorOf([&] { v.SetCount(0x10000000); }),
            u"Class TInt32Vector: Data too large (1073741824).");
  EXPECT_EQ(v.Count(), 5);

  TVector bytes(1, 0, 0);
  EXPECT_EQ(VectorErrorOf([&] { bytes.SetCount(-1); }), u"Class TVector: Wrong vector size (-1).");

  int32_t mem[3] = {1, 2, 3};
  TInt32Vector on(3, mem, 0, OnMemory);
  EXPECT_EQ(Items(on), (std::vector<int32_t>{1, 2, 3}));
  on.PutAt(1, 9);
  EXPECT_EQ(mem[1], 9);
  // The capacity is the caller's three items, so a fourth would need a reallocation, which is
  // refused.
  EXPECT_EQ(VectorErrorOf([&] { on.Insert(4); }), u"Class TInt32Vector: Data array is external.");
}

TEST(Vector, ShrunkItemsComeBackAsTheDefault) {
  IV v({1, 2, 3, 4, 5});
  v.SetCount(2);
  v.SetCount(5);
  EXPECT_EQ(Items(v), (std::vector<int32_t>{1, 2, 0, 0, 0}));
  // The 7 is also the value that reset slots take: item 2 is set to 1 and cut off, then comes back
  // as 7.
  TInt32Vector d(3, 7);
  d.PutAt(2, 1);
  d.SetCount(1);
  d.Grow(2);
  EXPECT_EQ(Items(d), (std::vector<int32_t>{7, 7, 7}));
}

TEST(Vector, MoveExchangeAndDeleteRanges) {
  struct Case {
    int32_t From, To, N;
    std::vector<int32_t> Want;
  };
  // In {0, 2, 3} the two runs share item 2, so just items 0 and 1 are reset; in {2, 0, 3} it is
  // items 3 and 4. The last two cases change nothing.
  const Case moves[] = {
      {0, 2, 3, {0, 0, 1, 2, 3}}, {2, 0, 3, {3, 4, 5, 0, 0}}, {0, 1, 2, {0, 1, 2, 4, 5}},
      {3, 0, 2, {4, 5, 3, 0, 0}}, {1, 1, 2, {1, 2, 3, 4, 5}}, {0, 3, 0, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : moves) {
    IV v({1, 2, 3, 4, 5});
    v.MoveRange(c.From, c.To, c.N);
    EXPECT_EQ(Items(v), c.Want) << c.From << "," << c.To << "," << c.N;
  }

  IV x({1, 2, 3, 4, 5});
  x.ExchangeRange(0, 3, 2);
  EXPECT_EQ(Items(x), (std::vector<int32_t>{4, 5, 3, 1, 2}));

  IV d({1, 2, 3, 4, 5});
  d.DeleteRange(1, 0);
  d.DeleteRange(1, -2);
  EXPECT_EQ(d.Count(), 5);
  d.DeleteRange(1, 2);
  EXPECT_EQ(Items(d), (std::vector<int32_t>{1, 4, 5}));
  d.AtDelete(0);
  EXPECT_EQ(Items(d), (std::vector<int32_t>{4, 5}));
  d.SetCount(4); // the freed slots hold the default again
  EXPECT_EQ(Items(d), (std::vector<int32_t>{4, 5, 0, 0}));

  IV src({7, 8, 9});
  IV dst({1});
  // Index 1 equals the count of dst, which is allowed: two items are copied and the count grows to
  // 3.
  dst.CopyRange(1, src, 1, 2);
  EXPECT_EQ(Items(dst), (std::vector<int32_t>{1, 8, 9}));
  dst.CopyRange(0, src, 2, 1); // an empty source range
  EXPECT_EQ(dst.Count(), 3);
}

TEST(Vector, IndicesOutsideTheItemsAreRefused) {
  IV v({1, 2, 3});
  // The number in the message is the last index asked for, or a negative start. ExchangeRange(0,
  // 2, 2) passes for its first run and fails for the second, which ends at 2 + 2 - 1 = 3.
  const struct {
    std::function<void()> F;
    const char16_t* Want;
  } cases[] = {
      {[&] { v.AtDelete(3); }, u"Class TInt32Vector: Range check error (3)."},
      {[&] { v.DeleteRange(2, 2); }, u"Class TInt32Vector: Range check error (3)."},
      {[&] { v.MoveRange(-1, 0, 1); }, u"Class TInt32Vector: Range check error (-1)."},
      {[&] { v.ExchangeRange(0, 2, 2); }, u"Class TInt32Vector: Range check error (3)."},
      {[&] { v.GetAt(3); }, u"Class TInt32Vector: Range check error (3)."},
      {[&] { v.PutAt(-1, 0); }, u"Class TInt32Vector: Range check error (-1)."},
      {[&] { v.AtInsert(4, 0); }, u"Class TInt32Vector: Range check error (4)."},
  };
  for (const auto& c : cases) EXPECT_EQ(VectorErrorOf(c.F), c.Want);
  EXPECT_EQ(Items(v), (std::vector<int32_t>{1, 2, 3}));
}

TEST(Vector, AssignEqualAndSize) {
  TVector a(2, 0, 0), b(2, 0, 0), c(4, 0, 0);
  a.SetCount(3);
  static_cast<uint16_t*>(a.Memory())[1] = 0xABCD;
  b.Assign(a);
  EXPECT_EQ(b.Count(), 3);
  EXPECT_EQ(b.Limit(), 3); // exactly the source's count
  EXPECT_TRUE(b.EqualTo(a));
  static_cast<uint16_t*>(b.Memory())[2] = 1;
  EXPECT_FALSE(b.EqualTo(a));
  EXPECT_EQ(VectorErrorOf([&] { c.Assign(a); }), u"Class TVector: Assign error.");
  EXPECT_FALSE(c.EqualTo(a));
  // The size counts elements, not capacity: SetCount(3) from empty reserved 7 slots, yet 3 are
  // counted.
  EXPECT_EQ(a.SizeInBytes(), 2 * 3 + 19);
  a.Pack();
  EXPECT_EQ(a.Limit(), 3);
  a.DeleteAll();
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.Limit(), 3);
}

TEST(SortableVector, SortsCarryCompanionsAndInvert) {
  TInt32Vector empty;
  empty.Sort();
  IV one({4});
  one.SortDesc();
  EXPECT_EQ(Items(one), std::vector<int32_t>{4});

  IV keys({3, 1, 2, 5, 4});
  IV pay({30, 10, 20, 50, 40});
  TUInt8Vector small;
  small.SetItems(std::vector<uint8_t>{3, 1, 2, 5, 4});
  // The same exchanges run in keys, pay and small, whatever their element width; the null entry is
  // skipped.
  keys.SortWithArray({&pay, nullptr, &small});
  EXPECT_EQ(Items(keys), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(Items(pay), (std::vector<int32_t>{10, 20, 30, 40, 50}));
  EXPECT_EQ(small.Values(), (std::vector<uint8_t>{1, 2, 3, 4, 5}));

  keys.SortDescWith(&pay);
  EXPECT_EQ(Items(keys), (std::vector<int32_t>{5, 4, 3, 2, 1}));
  EXPECT_EQ(Items(pay), (std::vector<int32_t>{50, 40, 30, 20, 10}));
  keys.SortWith(nullptr);
  EXPECT_EQ(Items(keys), (std::vector<int32_t>{1, 2, 3, 4, 5}));

  IV part({9, 3, 7, 1, 0});
  // Both bounds are included. The 9 and the 0 lie outside and stay, though the 0 is the smallest
  // item.
  part.SortRange(1, 3);
  EXPECT_EQ(Items(part), (std::vector<int32_t>{9, 1, 3, 7, 0}));

  IV inv({1, 2, 3, 4, 5});
  inv.Invert();
  EXPECT_EQ(Items(inv), (std::vector<int32_t>{5, 4, 3, 2, 1}));
}

TEST(SortableVector, HelpersOfIndexVectorsAreAbstractElsewhere) {
  TIndexVector v(0);
  // Both helpers are expected to end in the raising bodies of TSortableVector.
  EXPECT_THROW(v.ExpandHelper(0), EAbstract);
  EXPECT_THROW(v.SortHelper(0, 1), EAbstract);
}
