/*
 * Checks lookups, insertion points, bulk shifts and the lazy sorting of the index vectors, mostly
 * on the entries 2, 5 and 7. The last test pairs an index with a source vector and follows how
 * sorting and gaps carry over to it.
 */
#include "containers/indexvector.h"

#include <gtest/gtest.h>

#include <vector>

#include "containers/numvector.h"

namespace {

// Reads through GetAt, which sorts a disordered vector, so calling this also clears the NotSorted
// mark.
std::vector<int32_t> Entries(TIndexVector& V) {
  std::vector<int32_t> r;
  for (int32_t i = 0; i < V.Count(); ++i) r.push_back(V.GetAt(i));
  return r;
}

void Fill(TIndexVector& V, std::vector<int32_t> Values) {
  for (int32_t x : Values) V.Add(x);
}

} // namespace

TEST(IndexVector, LookupsAndInsertionPoints) {
  TIndexVector v(0);
  Fill(v, {7, 2, 5});
  EXPECT_EQ(Entries(v), (std::vector<int32_t>{2, 5, 7}));
  struct Case {
    int32_t Value;
    bool Found;
    int32_t Index, LessThan;
  };
  // For an absent value the index is where it would go: 6 lies between 5 and 7, hence 2, and 8
  // goes past the end at 3.
  const Case cases[] = {{5, true, 1, 1}, {6, false, 2, 2}, {1, false, 0, 0},
                        {2, true, 0, 0}, {7, true, 2, 2},  {8, false, 3, 3}};
  for (const Case& c : cases) {
    int32_t i = -9;
    EXPECT_EQ(v.FindValue(c.Value, i), c.Found) << c.Value;
    EXPECT_EQ(i, c.Index) << c.Value;
    EXPECT_EQ(v.IndexOfLastLessThen(c.Value), c.LessThan) << c.Value;
    EXPECT_EQ(v.IndexOf(c.Value), c.Found ? c.Index : -1) << c.Value;
  }
}

TEST(IndexVector, Shifts) {
  struct Case {
    bool Decrease;
    int32_t Value, Result;
    std::vector<int32_t> Want;
  };
  const Case cases[] = {
      {true, 5, 1, {2, 5, 6}},
      {true, 4, -1, {2, 4, 6}},
      {false, 5, 1, {2, 6, 8}},
      {false, 8, 3, {2, 5, 7}},
  };
  for (const Case& c : cases) {
    TIndexVector v(0);
    Fill(v, {2, 5, 7});
    EXPECT_EQ(c.Decrease ? v.DecreaseGreater(c.Value) : v.IncreaseGreaterEqual(c.Value), c.Result);
    EXPECT_EQ(Entries(v), c.Want);
  }
}

TEST(IndexVector, AddFindOrAddAndDisorder) {
  TIndexVector v(0);
  Fill(v, {2, 5, 7});
  try {
    v.Add(5);
    FAIL();
  } catch (const EVectorError& e) {
    EXPECT_EQ(e.Message(), u"Class TIndexVector: Duplicate values not allowed.");
  }
  EXPECT_EQ(v.FindOrAdd(6), 2);
  EXPECT_EQ(v.FindOrAdd(6), 2);
  EXPECT_EQ(Entries(v), (std::vector<int32_t>{2, 5, 6, 7}));

  TIndexVector u(0);
  Fill(u, {2, 5, 7});
  u.PutAt(0, 9);
  EXPECT_TRUE(u.NotSorted());
  // GetAt sorts {9, 5, 7} before it reads, so index 0 yields 5 and not the 9 just written there.
  EXPECT_EQ(u.GetAt(0), 5);
  EXPECT_EQ(Entries(u), (std::vector<int32_t>{5, 7, 9}));
  EXPECT_FALSE(u.NotSorted());
  u.PutAt(1, 8); // still between its neighbours
  EXPECT_FALSE(u.NotSorted());
  u.SetCount(4); // a new entry is out of order until sorted
  EXPECT_TRUE(u.NotSorted());
}

TEST(IndexVector, SourceFollowsSortsAndGaps) {
  TInt32Vector src;
  src.SetItems(std::vector<int32_t>{100, 200, 300}); // stands for (a, b, c)
  TSVIndexVector idx(3, &src);
  idx.SetCount(3);
  // Writes do not sort, so the entries 7, 2, 5 still pair with 100, 200, 300; the later sort moves
  // the pairs together to 2/200, 5/300 and 7/100.
  idx.PutAt(0, 7);
  idx.PutAt(1, 2);
  idx.PutAt(2, 5);
  EXPECT_EQ(idx.IndexOf(5), 1); // the lookup sorts both
  EXPECT_EQ(Entries(idx), (std::vector<int32_t>{2, 5, 7}));
  EXPECT_EQ(src.Values(), (std::vector<int32_t>{200, 300, 100}));

  EXPECT_EQ(idx.FindOrAdd(3), 1); // opens the matching gap in the source
  EXPECT_EQ(src.Count(), 4);
  // Index 1 is the new gap, whose content is not checked; 300 has moved from 1 to 2.
  EXPECT_EQ(src.GetAt(0), 200);
  EXPECT_EQ(src.GetAt(2), 300);

  idx.InsertWithoutReallocate(9);
  EXPECT_EQ(idx.Count(), 5);
  EXPECT_EQ(src.Count(), 4);
}
