/*
 * Checks an ordered set of 32-bit integers through its public calls: inserting and deleting,
 * walking in several orders, combining two sets, and stepping with a position that the caller
 * holds. The tests build sets with SetOf and drain iterators with Values, then compare whole
 * vectors, so that order and missing or doubled values show up together.
 */
#include "containers/zyxsets.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::vector<int32_t> Values(const TIRBTree::TIntIterator& It) {
  std::vector<int32_t> v;
  for (int32_t x : It) v.push_back(x);
  return v;
}

std::unique_ptr<TIRBTree> SetOf(std::initializer_list<int32_t> Values) {
  auto s = std::make_unique<TIRBTree>();
  s->AddArray(Values);
  return s;
}

using V = std::vector<int32_t>;

} // namespace

TEST(IRBTree, MembershipAndWalkOrders) {
  TIRBTree s;
  EXPECT_TRUE(s.Insert(5));
  EXPECT_FALSE(s.Insert(5));
  EXPECT_EQ(s.Count(), 1);
  s.Clear();
  s.AddArray({3, 1, 2});
  EXPECT_EQ(s.GetAsDynArray(), (V{1, 2, 3}));
  V pre, up, down;
  s.ForEach([&](int32_t v) { pre.push_back(v); });
  s.ForEachUpward([&](int32_t v) { up.push_back(v); });
  s.ForEachDownward([&](int32_t v) { down.push_back(v); });
  // A red-black tree of three values has the middle one at its root, so the root-first walk gives
  // 2, 1, 3.
  EXPECT_EQ(pre, (V{2, 1, 3}));
  EXPECT_EQ(up, (V{1, 2, 3}));
  EXPECT_EQ(down, (V{3, 2, 1}));
  // 0 is the answer when nothing matches, so it looks the same as a stored 0.
  EXPECT_EQ(s.FirstThat([](int32_t v) { return v > 10; }), 0);
  s.Insert(4);
  EXPECT_EQ(s.LastThat([](int32_t v) { return v % 2 == 1; }), 3);
  EXPECT_EQ(s.FirstThat([](int32_t v) { return v % 2 == 0; }), 2);
  EXPECT_EQ(Values(s.GetReverseIter()), (V{4, 3, 2, 1}));
  try {
    s.Delete(7);
    FAIL();
  } catch (const ERBTreeError& e) {
    EXPECT_EQ(e.Message(), u"TRBTree.DeleteNode: invalid node");
  }
  EXPECT_EQ(s.Count(), 4);
}

TEST(IRBTree, SetAlgebra) {
  auto a = SetOf({1, 2, 3});
  auto b = SetOf({2, 9});
  a->Subtract(b.get());
  EXPECT_EQ(a->GetAsDynArray(), (V{1, 3}));
  auto c = SetOf({1});
  auto d = SetOf({1, 4});
  c->Append(d.get());
  EXPECT_EQ(c->GetAsDynArray(), (V{1, 4}));
  // The walk brings 4 and 1, which are both there already, so the count stays at 2.
  c->Append(d->GetReverseIter());
  EXPECT_EQ(c->Count(), 2);

  struct Case {
    std::initializer_list<int32_t> x, y;
    bool equal, any;
  };
  // Two empty sets are equal yet share no value, and sharing just the 1 is enough for HasAny but
  // not for Equal.
  for (const Case& k : {Case{{1, 2}, {2, 1}, true, true}, Case{{1, 2}, {1, 3}, false, true},
                        Case{{}, {}, true, false}, Case{{1, 2}, {3, 4}, false, false},
                        Case{{1, 2}, {1, 2, 3}, false, true}}) {
    auto x = SetOf(k.x), y = SetOf(k.y);
    EXPECT_EQ(x->Equal(y.get()), k.equal);
    EXPECT_EQ(x->HasAny(y.get()), k.any);
  }
  EXPECT_FALSE(a->HasAny(nullptr));
  TIRBTree empty;
  EXPECT_TRUE(a->HasAll(empty.GetIter()));
  EXPECT_FALSE(a->HasAll(SetOf({1, 2})->GetIter()));
  EXPECT_TRUE(SetOf({1, 2, 3})->HasAll(SetOf({3, 1})->GetIter()));
  // An iterator that holds nothing must be accepted. The next call has the set as both source and
  // target.
  a->Subtract(TIRBTree::TIntIterator());
  a->Subtract(a.get());
  EXPECT_TRUE(a->IsEmpty());
}

TEST(IRBTree, StepWalksRestartAfterTheEnd) {
  auto s = SetOf({4, 8});
  TMapPosition pos = nullptr;
  int32_t v = 0;
  EXPECT_TRUE(s->GetNextItem(pos, v));
  EXPECT_EQ(v, 4);
  EXPECT_EQ(s->OpenPositions(), 1);
  EXPECT_TRUE(s->GetNextItem(pos, v));
  EXPECT_EQ(v, 8);
  EXPECT_FALSE(s->GetNextItem(pos, v));
  // The call that answers false also closes the position and sets it to null, so the same variable
  // starts again at 4.
  EXPECT_EQ(pos, nullptr);
  EXPECT_EQ(s->OpenPositions(), 0);
  EXPECT_TRUE(s->GetNextItem(pos, v));
  EXPECT_EQ(v, 4);
  s->CloseIterator(pos);
  EXPECT_EQ(pos, nullptr);
  s->CloseIterator(pos);

  // Downward, and two walks at once.
  TMapPosition p1 = nullptr, p2 = nullptr;
  int32_t a = 0, b = 0;
  EXPECT_TRUE(s->GetPrevItem(p1, a));
  EXPECT_TRUE(s->GetFirstItem(p2, b));
  EXPECT_EQ(a, 8);
  EXPECT_EQ(b, 4);
  EXPECT_EQ(s->OpenPositions(), 2);
  EXPECT_TRUE(s->GetPrevItem(p1, a));
  EXPECT_EQ(a, 4);
  EXPECT_FALSE(s->GetPrevItem(p1, a));
  EXPECT_EQ(s->OpenPositions(), 1); // p2 stays open until the set goes

  TIRBTree empty;
  // A copy of a position of the other set serves as a non-null value that the failed call must
  // leave alone.
  TMapPosition untouched = p2;
  EXPECT_FALSE(empty.GetFirstItem(untouched, v));
  EXPECT_EQ(untouched, p2);
  EXPECT_EQ(empty.OpenPositions(), 0);

  // The iterator restarts too once it answered false.
  auto it = s->GetIter();
  EXPECT_EQ(Values(it), (V{4, 8}));
  EXPECT_EQ(Values(it), (V{4, 8}));
}

TEST(IRBTree, IteratorsOutliveTheirSet) {
  auto s = SetOf({1, 2, 3});
  auto up = s->GetIter();
  auto down = s->GetReverseIter();
  int32_t v;
  EXPECT_TRUE(up->Next(v));
  EXPECT_TRUE(down->Next(v));
  EXPECT_EQ(v, 3);
  EXPECT_EQ(s->OpenPositions(), 2);
  // Both iterators are in mid-walk when the set goes. From then on they must answer false, and
  // freeing them must not need the set.
  s.reset();
  EXPECT_FALSE(up->Next(v));
  EXPECT_FALSE(down->Next(v));
  up.reset();
  down.reset();
}
