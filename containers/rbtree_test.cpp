/*
 * Exercises the red-black tree through TIntIntDic, an integer dictionary built on it.
 * TInspectedDic derives from that dictionary to reach its root and nodes, so tests can compare the
 * exact tree shape and verify colours, parent links, black heights and the item count after
 * changes. Random operations run beside a std::map that acts as the reference for results and
 * order. The remaining tests pin what callers can see: stable value addresses, exact error
 * messages, iterator ends, nearest-key lookups and assignment.
 */
#include "containers/rbtree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "containers/dics.h"

namespace {

// An integer dictionary that shows its shape and checks its own invariants.
class TInspectedDic : public TIntIntDic {
public:
  // Pre-order keys with R or B after each.
  std::string Shape() const {
    std::string s;
    Walk(root, s);
    return s;
  }
  // The black height; fails the test on any broken invariant.
  int Check() const {
    // In an empty tree root is TNIL, so these tests are skipped, the count stays 0 and the
    // returned height is 1.
    if (root != TNIL) {
      EXPECT_EQ(root->color, nodeColor::BLACK);
      EXPECT_EQ(root->parent, nullptr);
    }
    int count = 0;
    int h = CheckNode(root, nullptr, count);
    EXPECT_EQ(count, FCount);
    return h;
  }

private:
  void Walk(PNode n, std::string& s) const {
    if (n == TNIL) return;
    // The string is shared by the whole recursion, so a separator goes before each node except the
    // first.
    if (!s.empty()) s += ' ';
    s += std::to_string(n->data.Key) + (n->color == nodeColor::RED ? "R" : "B");
    Walk(n->left, s);
    Walk(n->right, s);
  }
  int CheckNode(PNode n, PNode parent, int& count) const {
    // The nil sentinel counts as one black level, so a lone black root yields 2.
    if (n == TNIL) return 1;
    ++count;
    EXPECT_EQ(n->parent, parent);
    // This compares a node with its direct children; order across whole subtrees is covered where
    // an upward traversal is compared with sorted keys.
    if (n->left != TNIL) {
      EXPECT_LT(n->left->data.Key, n->data.Key);
    }
    if (n->right != TNIL) {
      EXPECT_GT(n->right->data.Key, n->data.Key);
    }
    if (n->color == nodeColor::RED) {
      // A child may be TNIL here, so the sentinel must be a real node coloured black.
      EXPECT_EQ(n->left->color, nodeColor::BLACK);
      EXPECT_EQ(n->right->color, nodeColor::BLACK);
    }
    int l = CheckNode(n->left, n, count);
    int r = CheckNode(n->right, n, count);
    EXPECT_EQ(l, r) << "black heights differ below " << n->data.Key;
    return l + (n->color == nodeColor::BLACK ? 1 : 0);
  }
};

// Order 0 lists a parent before its children, 1 ascends and 2 descends; another value gives an
// empty vector.
std::vector<int32_t> Keys(const TIntIntDic& D, int Order) {
  std::vector<int32_t> v;
  auto add = [&](const TIntIntDic::TItem& I) { v.push_back(I.Key); };
  if (Order == 0) D.Traversal(add);
  if (Order == 1) D.UpwardTraversal(add);
  if (Order == 2) D.DownwardTraversal(add);
  return v;
}

template <class F>
std::u16string MessageOf(F&& Call) {
  try {
    Call();
  } catch (const Exception& e) {
    return e.Message();
  }
  // This text matches no expected message, so a call that raises nothing fails the comparison.
  return u"(nothing raised)";
}

} // namespace

TEST(RBTree, ShapeAfterAscendingInsertsAndDeletingFour) {
  TInspectedDic d;
  for (int k = 1; k <= 7; ++k) EXPECT_TRUE(d.Add(k, k * 10));
  EXPECT_EQ(d.Shape(), "2B 1B 4R 3B 6B 5R 7R");
  d.Check();
  // 4 has two children, so its successor 5 moves up. As 5 was a red leaf, no path loses a black
  // node and the rest of the tree stays put.
  d.Delete(4);
  // The node of 5 takes the place of 4 with its colour.
  EXPECT_EQ(d.Shape(), "2B 1B 5R 3B 6B 7R");
  d.Check();
  EXPECT_EQ(d.Count(), 6);
}

TEST(RBTree, InvariantsHoldThroughRandomInsertsAndDeletes) {
  TInspectedDic d;
  std::map<int32_t, int32_t> peer;
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int32_t> key(-300, 300);
  for (int i = 0; i < 1000; ++i) {
    int32_t k = key(rng);
    if (rng() % 3 == 0) {
      EXPECT_EQ(d.DeleteIfExists(k), peer.erase(k) == 1);
    } else {
      // Add reports whether the key was new, so the map must be asked before the next line stores
      // the key there.
      EXPECT_EQ(d.Add(k, i), peer.count(k) == 0);
      peer[k] = i;
    }
    if (i % 50 == 0) d.Check();
  }
  d.Check();
  std::vector<int32_t> want;
  for (auto& [k, v] : peer) {
    want.push_back(k);
    EXPECT_EQ(d.Data(k), v);
  }
  EXPECT_EQ(Keys(d, 1), want);
  // Ascending inserts of 1..1000 stay balanced too.
  TInspectedDic up;
  for (int k = 1; k <= 1000; ++k) up.Add(k, 0);
  // With the nil level counted, height h needs at least 2^(h-1)-1 nodes. 1000 nodes therefore
  // allow at most 10, one below this limit.
  EXPECT_LE(up.Check(), 11);
}

TEST(RBTree, ValueAddressesSurviveOtherDeletions) {
  TIntIntDic d;
  std::vector<int32_t*> slots;
  for (int k = 0; k < 200; ++k) {
    bool isNew;
    int32_t* p = d.FindOrAdd(k, isNew);
    EXPECT_TRUE(isNew);
    *p = k * 3;
    slots.push_back(p);
  }
  // Many of these keys sit in nodes with two children, so deletion has to relink nodes; copying a
  // neighbour's item into place would break the saved addresses.
  for (int k = 0; k < 200; k += 2) d.Delete(k);
  for (int k = 1; k < 200; k += 2) {
    EXPECT_EQ(*slots[k], k * 3);
    EXPECT_EQ(d.PData(k), slots[k]);
  }
  // Deleting through a slot removes exactly that entry.
  d.DeleteFoundData(slots[101]);
  EXPECT_FALSE(d.Find(101));
  EXPECT_EQ(*slots[103], 309);
  // A null slot is accepted and removes nothing: 100 odd keys less 101 leave 99.
  d.DeleteFoundData(nullptr);
  EXPECT_EQ(d.Count(), 99);
}

TEST(RBTree, ExactMessages) {
  TIntIntDic d;
  EXPECT_EQ(MessageOf([&] {
              d.Delete(TIntIntDic::TItem{5, 0});
            }),
            u"TRBTree.DeleteNode: invalid node");
  EXPECT_EQ(MessageOf([&] { d.Delete(5); }), u"Key not found.");
  EXPECT_EQ(MessageOf([&] { d.Data(5); }), u"Key not found.");
  EXPECT_EQ(MessageOf([&] { d.ChangeItem({5, 0}, {6, 0}); }), u"TRBTree.DeleteNode: invalid node");
  EXPECT_TRUE(d.IsEmpty());

  TRBTreeIterator<TIntIntDic> empty(&d);
  EXPECT_TRUE(empty.BOF());
  EXPECT_TRUE(empty.EOF_());
  EXPECT_EQ(MessageOf([&] { empty.Next(); }), u"EOF reached");
  EXPECT_EQ(MessageOf([&] { empty.Data(); }), u"No current value.");

  d.Add(1, 10);
  d.Add(2, 20);
  TRBTreeIterator<TIntIntDic> it(&d);
  EXPECT_EQ(it.Data().Key, 1);
  EXPECT_TRUE(it.Next());
  // Failing to advance returns false once and keeps the last item current; only a further Next
  // raises.
  EXPECT_FALSE(it.Next());
  EXPECT_EQ(it.Data().Key, 2); // still the last item
  EXPECT_EQ(MessageOf([&] { it.Next(); }), u"EOF reached");
  EXPECT_TRUE(it.Prior());
  EXPECT_EQ(it.Data().Key, 1);
  EXPECT_FALSE(it.Prior());
  EXPECT_EQ(MessageOf([&] { it.Prior(); }), u"BOF reached");
  EXPECT_TRUE(it.Find(2));
  EXPECT_FALSE(it.BOF());
  // A failed search leaves the iterator where it was, on 2.
  EXPECT_FALSE(it.Find(3));
  EXPECT_EQ(it.Data().Key, 2);
  EXPECT_THROW(d.Delete(9), EDicError);
  EXPECT_THROW(d.Delete(TIntIntDic::TItem{9, 0}), ERBTreeError);
}

TEST(RBTree, AddKeepsOrReplacesAndChangeItemKeepsOtherItems) {
  TIntIntDic d;
  EXPECT_TRUE(d.Add(TIntIntDic::TItem{1, 10}));
  EXPECT_FALSE(d.Add(TIntIntDic::TItem{1, 11})); // the tree keeps the old item
  EXPECT_EQ(d.Data(1), 10);
  EXPECT_FALSE(d.Add(1, 12)); // the dictionary stores the new value
  EXPECT_EQ(d.Data(1), 12);

  d.Add(2, 20);
  // A new key held by another item: nothing changes.
  EXPECT_FALSE(d.ChangeItem({1, 12}, {2, 99}));
  EXPECT_EQ(d.Data(1), 12);
  EXPECT_EQ(d.Data(2), 20);
  // The old item is found by key alone: its value 0 differs from the stored 12.
  EXPECT_TRUE(d.ChangeItem({1, 0}, {3, 30}));
  EXPECT_FALSE(d.Find(1));
  EXPECT_EQ(d.Data(3), 30);
  EXPECT_TRUE(d.ChangeItem({3, 0}, {3, 31})); // the same key: the item is replaced
  EXPECT_EQ(d.Data(3), 31);
}

TEST(RBTree, NearestKeysAndWalks) {
  TIntIntDic d;
  for (int k : {10, 20, 30}) d.Add(k, k + 1);
  struct Case {
    int32_t probe;
    bool le;
    int32_t leKey;
    bool ge;
    int32_t geKey;
  };
  for (const Case& c : {Case{25, true, 20, true, 30}, Case{20, true, 20, true, 20},
                        Case{5, false, -1, true, 10}, Case{35, true, 30, false, -1}}) {
    // The -1 marks show that a failed lookup leaves the outputs untouched.
    int32_t k = -1, v = -1;
    EXPECT_EQ(d.FindLessEqual(c.probe, k, v), c.le) << c.probe;
    EXPECT_EQ(k, c.leKey);
    if (c.le) {
      EXPECT_EQ(v, k + 1);
    }
    k = -1;
    EXPECT_EQ(d.FindGreaterEqual(c.probe, k, v), c.ge) << c.probe;
    EXPECT_EQ(k, c.geKey);
  }

  TIntIntDic w;
  for (int k : {2, 1, 3}) w.Add(k, 0);
  EXPECT_EQ(Keys(w, 0), (std::vector<int32_t>{2, 1, 3}));
  EXPECT_EQ(Keys(w, 1), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(Keys(w, 2), (std::vector<int32_t>{3, 2, 1}));
  EXPECT_EQ(w.Min().Key, 1);
  EXPECT_EQ(w.Max().Key, 3);

  TIntIntDic n;
  for (int k = 1; k <= 9; ++k) n.Add(k, 0);
  auto even = [](const TIntIntDic::TItem& I) { return I.Key % 2 == 0; };
  TIntIntDic::TItem found{-1, -1};
  EXPECT_TRUE(n.FirstThat(even, found));
  EXPECT_EQ(found.Key, 2);
  EXPECT_TRUE(n.LastThat(even, found));
  EXPECT_EQ(found.Key, 8);
  // A null predicate matches nothing, and neither failed search overwrites found, which still
  // holds 8.
  EXPECT_FALSE(n.FirstThat(nullptr, found));
  EXPECT_FALSE(n.LastThat([](const TIntIntDic::TItem&) { return false; }, found));
  EXPECT_EQ(found.Key, 8);
}

TEST(RBTree, AssignCopiesShapeAndSelfAssignKeepsItems) {
  TInspectedDic a;
  for (int k = 1; k <= 7; ++k) a.Add(k, k);
  TInspectedDic b;
  b.Add(100, 0);
  b.Assign(&a);
  EXPECT_EQ(b.Shape(), a.Shape());
  EXPECT_EQ(b.Count(), 7);
  b.Check();
  // Deleting from the copy must not reach the source, which proves that the two trees share no
  // nodes.
  b.Delete(4);
  b.Check();
  EXPECT_TRUE(a.Find(4));
  a.Assign(&a);
  EXPECT_EQ(a.Count(), 7);
  a.Assign(nullptr);
  EXPECT_TRUE(a.IsEmpty());
}
