/*
 * Exercises the ordered maps through their public operations: key order, text form, object
 * ownership, step walks, iterators and copies. Tests that store counted objects run under the
 * MapTest fixture, which compares constructions with destructions through one shared counter; the
 * tests under plain TEST create no such objects. An object map frees what it holds unless
 * SetShouldFreeItem(false) was called, so the expected counts depend on which map owns an object
 * at that moment.
 */
#include "containers/rbmaps.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// An object that counts the living instances of its kind.
class TCounted : public TBaseObject {
  TBX_CLASS_NAME(TCounted)
public:
  explicit TCounted(int AId = 0) : Id(AId) { ++Alive; }
  ~TCounted() override { --Alive; }
  int Id;
  // Shared by all tests in the process, so SetUp resets it; otherwise a leak in one test would
  // also fail the ones after it.
  static inline int Alive = 0;
};

class MapTest : public testing::Test {
protected:
  void SetUp() override { TCounted::Alive = 0; }
  // Runs after the test body has returned, so maps and objects local to the body are already
  // destroyed and the count must be back at 0.
  void TearDown() override { EXPECT_EQ(TCounted::Alive, 0) << "objects leaked or freed twice"; }
};

using VI = std::vector<int32_t>;
using VS = std::vector<std::u16string>;

} // namespace

TEST(RBMaps, WalkOrdersOfAnIntegerMap) {
  TI2IRBMap m;
  for (int k = 1; k <= 7; ++k) m.Insert(k, k * 10);
  VI pre;
  m.ForEach([&](const int32_t& k, const int32_t&) { pre.push_back(k); });
  // Ascending inserts force rotations: after 3 the root moves from 1 to 2, after 5 the node 4
  // rises above 3 and 5, after 7 the node 6 rises above 5 and 7. The list therefore pins the
  // balanced shape, not only the visiting order.
  EXPECT_EQ(pre, (VI{2, 1, 4, 3, 6, 5, 7}));
  auto always = [](const int32_t&, const int32_t&) { return true; };
  EXPECT_EQ(m.FirstThat(always), 1);
  EXPECT_EQ(m.LastThat(always), 7);
  // The largest value is 70, so nothing passes and the answer is the default key. A stored key 0
  // would give the same answer; FindFirst tells the two apart by its result.
  EXPECT_EQ(m.FirstThat([](const int32_t&, const int32_t& v) { return v > 100; }), 0);
  EXPECT_EQ(m.GetKeys(), (VI{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(m.GetMinKey(), 1);
  EXPECT_EQ(m.GetMaxKey(), 7);

  VI keys, values;
  for (int32_t k : m.GetKeysIter()) keys.push_back(k);
  for (int32_t v : m.GetValuesIter()) values.push_back(v);
  EXPECT_EQ(keys, m.GetKeys());
  EXPECT_EQ(values, (VI{10, 20, 30, 40, 50, 60, 70}));
  int pairs = 0;
  for (auto [k, v] : m.GetIter()) {
    EXPECT_EQ(v, k * 10);
    ++pairs;
  }
  EXPECT_EQ(pairs, 7);
}

TEST(RBMaps, KeyOrders) {
  TS2IRBMap s;
  for (const char16_t* k : {u"b", u"B", u"a", u"A", u"ab", u"\u00E9", u"\uFF21", u"z"})
    s.Insert(k, 1);
  // The expected order follows the character codes: capitals before small letters, a prefix before
  // the longer text, and the accented and full-width letters after z.
  EXPECT_EQ(s.GetKeys(), (VS{u"A", u"B", u"a", u"ab", u"b", u"z", u"\u00E9", u"\uFF21"}));

  TI2IRBMap i;
  for (int32_t k : {3, -5, 0, -1}) i.Insert(k, 0);
  EXPECT_EQ(i.GetKeys(), (VI{-5, -1, 0, 3}));

  TPtrUI2PtrUIRBMap p;
  p.Insert(~uintptr_t(0), 1);
  p.Insert(1, 2);
  p.Insert(uintptr_t(0xFFFFFFFFu), 3);
  std::vector<uintptr_t> want{1, uintptr_t(0xFFFFFFFFu), ~uintptr_t(0)};
  if (sizeof(uintptr_t) == 4) want.pop_back(); // the all-ones key is the same there
  EXPECT_EQ(p.GetKeys(), want);
  // Holds only under unsigned comparison; compared as signed numbers the all-ones key would be -1
  // and sort before 1.
  EXPECT_EQ(p.GetMaxKey(), ~uintptr_t(0));
}

TEST(RBMaps, EmptyMaps) {
  TS2ORBMap o;
  TMapPosition pos = nullptr;
  std::u16string k = u"junk";
  TObject* v = nullptr;
  // An empty map still clears the text output, so the junk key must vanish, and it registers no
  // position that would need closing.
  EXPECT_FALSE(o.GetFirstItem(pos, k, v));
  EXPECT_EQ(pos, nullptr);
  EXPECT_EQ(k, u"");
  EXPECT_EQ(o.OpenPositions(), 0);
  EXPECT_TRUE(o.GetKeys().empty());
  EXPECT_EQ(o.GetMaxKey(), u"");
  EXPECT_EQ(o.FirstThat([](const std::u16string&, TObject* const&) { return true; }), u"");
  EXPECT_FALSE(o.DeleteEachThat([](const std::u16string&, TObject* const&) { return true; }));
  EXPECT_TRUE(TS2ORBMap::IsEmpty(&o));
  // IsEmpty is static and takes the map as an argument, so a null map can be asked without calling
  // a member on it.
  EXPECT_TRUE(TS2ORBMap::IsEmpty(nullptr));
  TS2IRBMap s;
  EXPECT_EQ(s.ToString(), u"");
  EXPECT_EQ(s.GetValue(u"x"), 0);
  EXPECT_FALSE(s.FreeKey(u"x"));
}

TEST(RBMaps, TextFormsOfTextToIntegerMaps) {
  TS2IRBMap s;
  s.Insert(u"b", 2);
  s.Insert(u"a", -1);
  EXPECT_EQ(s.ToString(), u"a,-1\r\nb,2\r\n");
  EXPECT_EQ(s.Dictionary().ToString(u"="), u"a=-1\r\nb=2\r\n");
  TSimpleStrIntDic d;
  EXPECT_EQ(d.ToString(u"="), u"");
}

TEST_F(MapTest, OwnershipOfObjects) {
  TS2ORBMap m;
  auto* a = new TCounted(1);
  m.SetValue(u"a", a);
  // SetValue must compare before it frees; deleting first would leave the slot holding a pointer
  // to a destroyed object.
  m.SetValue(u"a", a); // the object the key holds already: nothing happens
  EXPECT_EQ(TCounted::Alive, 1);
  EXPECT_EQ(m.GetValue(u"a"), a);
  m.SetValue(u"a", new TCounted(2)); // replaces and frees the old one
  EXPECT_EQ(TCounted::Alive, 1);

  m.SetValue(u"b", new TCounted(3));
  TObject* back = nullptr;
  // DeleteKey answers only true or false, so the pointer has to be fetched before the entry goes;
  // from then on the caller must delete the object.
  EXPECT_TRUE(m.Search(u"b", back));
  EXPECT_TRUE(m.DeleteKey(u"b")); // handed back alive
  EXPECT_FALSE(m.DeleteKey(u"b"));
  EXPECT_EQ(TCounted::Alive, 2);
  delete back;
  EXPECT_TRUE(m.FreeKey(u"a"));
  EXPECT_FALSE(m.FreeKey(u"a"));
  EXPECT_EQ(TCounted::Alive, 0);

  // A map that does not own leaves replaced objects alive.
  TS2ORBMap shared;
  shared.SetShouldFreeItem(false);
  TCounted keep(7);
  shared.SetValue(u"k", &keep);
  // An owning map would run delete on the replaced object here, which is fatal for one that lives
  // on the stack.
  shared.SetValue(u"k", nullptr);
  shared.SetValue(u"k", &keep);
  // Without ownership FreeKey falls back to DeleteKey: the entry is removed and the object is left
  // alone.
  EXPECT_TRUE(shared.FreeKey(u"k"));
  EXPECT_EQ(keep.Id, 7);

  m.SetValue(u"x", new TCounted);
  m.SetValue(u"y", new TCounted);
  m.Clear();
  EXPECT_EQ(TCounted::Alive, 1); // only `keep`
}

TEST_F(MapTest, AutoNilItemWhenAnObjectIsFreedElsewhere) {
  TS2ORBMap m;
  auto* a = new TCounted(1);
  auto* b = new TCounted(2);
  m.SetValue(u"a", a);
  m.SetAutoNilItem(true); // watches what is there already
  m.SetValue(u"b", b);
  // The notification empties the value but keeps the entry, so the key is still found afterwards.
  delete a;
  EXPECT_TRUE(m.ContainsKey(u"a"));
  EXPECT_EQ(m.GetValue(u"a"), nullptr);
  EXPECT_EQ(m.GetValue(u"b"), b);
  // Freeing through the map itself works with notification on.
  EXPECT_TRUE(m.FreeKey(u"b"));
  m.SetValue(u"c", new TCounted(3));
  // Deleting object 3 makes the watching map set this same slot to nil in the middle of SetValue;
  // the new pointer is written only after that, so object 4 survives and is the one counted below.
  m.SetValue(u"c", new TCounted(4));
  EXPECT_EQ(TCounted::Alive, 1);

  // Turned off, the map no longer hears of the object.
  auto* d = new TCounted(5);
  m.SetValue(u"d", d);
  m.SetAutoNilItem(false);
  EXPECT_TRUE(m.DeleteKey(u"d"));
  delete d;

  // A platform component is watched through the map's proxy.
  auto* comp = new TComponent;
  m.SetAutoNilItem(true);
  m.SetValue(u"comp", comp);
  delete comp;
  EXPECT_EQ(m.GetValue(u"comp"), nullptr);

  // A watched object that outlives the map.
  TCounted survivor(6);
  {
    TS2ORBMap w;
    w.SetShouldFreeItem(false);
    w.SetAutoNilItem(true);
    // The survivor is destroyed after w, so a watch that w left behind would call into a map that
    // no longer exists.
    w.SetValue(u"s", &survivor);
  }
  EXPECT_EQ(survivor.Id, 6);
}

TEST_F(MapTest, DeleteEachThatSeesTheWholeMapAndFreesWhatPasses) {
  TI2ORBMap m;
  for (int k = 1; k <= 10; ++k) m.Insert(k, new TCounted(k));
  VI seen;
  // Keys are collected during the walk and freed only after it, since the tree must not change
  // while it is being walked. The test therefore sees all ten entries, and then 3, 6 and 9 go,
  // leaving seven objects.
  EXPECT_TRUE(m.DeleteEachThat([&](const int32_t& k, TObject* const& v) {
    seen.push_back(k);
    return static_cast<TCounted*>(v)->Id % 3 == 0;
  }));
  EXPECT_EQ(seen, (VI{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(m.GetKeys(), (VI{1, 2, 4, 5, 7, 8, 10}));
  EXPECT_EQ(TCounted::Alive, 7);
  // The answer tells whether any entry passed the test, not whether the map holds entries.
  EXPECT_FALSE(m.DeleteEachThat([](const int32_t&, TObject* const&) { return false; }));
  EXPECT_TRUE(m.DeleteEachThat([](const int32_t&, TObject* const&) { return true; }));
  EXPECT_EQ(m.Count(), 0);
  EXPECT_EQ(TCounted::Alive, 0);
}

TEST_F(MapTest, SharedObjectsPackAndEquality) {
  TI2ORBMap a;
  a.Insert(1, new TCounted(1));
  a.Insert(2, nullptr);
  a.Insert(3, new TCounted(3));
  auto b = TI2ORBMap::CreateCopy(a);
  // The copy holds the same pointers, so with both maps owning, the destructors would free objects
  // 1 and 3 twice.
  b->SetShouldFreeItem(false); // the objects stay a's
  auto sameId = [](TObject* x, TObject* y) {
    return static_cast<TCounted*>(x)->Id == static_cast<TCounted*>(y)->Id;
  };
  // The callback dereferences both arguments, so the nil pair under key 2 must be matched without
  // calling it.
  EXPECT_TRUE(a.EqualTo(b.get(), sameId));
  EXPECT_FALSE(a.EqualTo(nullptr, sameId));
  b->Pack();
  EXPECT_EQ(b->GetKeys(), (VI{1, 3}));
  EXPECT_FALSE(a.EqualTo(b.get(), sameId));
  // Brings the count back to 3, so the next comparison can no longer fail on the count and has to
  // reach the nil value of a against an object in b.
  b->Insert(2, a.GetValue(1));
  EXPECT_FALSE(a.EqualTo(b.get(), sameId)); // a nil value matches only a nil value
  // Key 4 is absent and must simply be skipped; the two objects stay alive because b does not own
  // them.
  b->DeleteKeys({1, 2, 3, 4});
  EXPECT_EQ(b->Count(), 0);
  EXPECT_EQ(TCounted::Alive, 2);
  TI2ORBMap all;
  all.Insert(5, nullptr);
  all.Pack();
  EXPECT_EQ(all.Count(), 0);
}

TEST_F(MapTest, StepWalksAndOpenPositions) {
  TS2SRBMap m;
  m.Insert(u"b", u"2");
  m.Insert(u"a", u"1");
  TMapPosition pos = nullptr;
  std::u16string k, v;
  VS seen;
  for (bool ok = m.GetFirstItem(pos, k, v); ok; ok = m.GetNextItem(pos, k, v))
    seen.push_back(k + u"=" + v);
  EXPECT_EQ(seen, (VS{u"a=1", u"b=2"}));
  // The step that finds no further entry closes the position itself, so a walk run to its end
  // needs no CloseIterator.
  EXPECT_EQ(pos, nullptr);
  EXPECT_EQ(k, u"");
  EXPECT_EQ(m.OpenPositions(), 0);

  // Stopped early: open until closed or until the map goes.
  EXPECT_TRUE(m.GetFirstItem(pos, k, v));
  EXPECT_EQ(m.OpenPositions(), 1);
  TMapPosition other = nullptr;
  EXPECT_TRUE(m.GetFirstItem(other, k, v));
  m.CloseIterator(pos);
  EXPECT_EQ(pos, nullptr);
  EXPECT_EQ(m.OpenPositions(), 1);
  // Entries other than the one under the cursor may change meanwhile.
  m.Insert(u"c", u"3");
  // The other cursor stands on a. Deleting b, which has two children, relinks the node of c into
  // its place without moving any item, so the cursor stays valid and its next step reaches c.
  m.FreeKey(u"b");
  EXPECT_TRUE(m.GetNextItem(other, k, v));
  EXPECT_EQ(k, u"c");
}

TEST_F(MapTest, IteratorsOutliveTheirMap) {
  auto m = std::make_unique<TS2ORBMap>();
  m->Insert(u"a", new TCounted(1));
  m->Insert(u"b", new TCounted(2));
  auto keys = m->GetKeysIter();
  auto values = m->GetValuesIter();
  auto pairs = m->GetIter();
  std::u16string k;
  TObject* v = nullptr;
  EXPECT_TRUE(keys->Next(k));
  EXPECT_TRUE(pairs->Next(k, v));
  // A position is opened by the first Next, not when the iterator is made; values has not been
  // stepped yet, so only two are open.
  EXPECT_EQ(m->OpenPositions(), 2);
  // The dying map notifies its iterators, which drop their map pointer; later Next calls answer
  // false, and their destructors no longer try to give a position back.
  m.reset();
  EXPECT_EQ(TCounted::Alive, 0);
  EXPECT_FALSE(keys->Next(k));
  EXPECT_FALSE(values->Next(v));
  EXPECT_FALSE(pairs->Next(k, v));
  keys.reset();
  values.reset();
  pairs.reset();

  // Released first, an iterator gives its position back.
  TI2IRBMap i;
  i.Insert(1, 1);
  {
    auto it = i.GetIter();
    int32_t a, b;
    EXPECT_TRUE(it->Next(a, b));
    EXPECT_EQ(i.OpenPositions(), 1);
  }
  EXPECT_EQ(i.OpenPositions(), 0);
}

TEST(RBMaps, PlainKindsCopyLocateAndCompare) {
  TI2IRBMap a;
  a.AddKeys({5, 6, 7}, 1);
  int32_t* slot = a.Locate(8, true, 42);
  EXPECT_EQ(*slot, 42);
  // The default value applies only to a key being added, so the 0 is ignored and the slot keeps
  // 42.
  EXPECT_EQ(a.Locate(8, true, 0), slot);
  EXPECT_EQ(a.Locate(9, false, 0), nullptr);
  auto b = TI2IRBMap::CreateCopy(a);
  EXPECT_TRUE(a.EqualTo(b.get()));
  *b->Locate(5, false, 0) = 2;
  EXPECT_FALSE(a.EqualTo(b.get()));
  // The node is worked out from the address of its value slot, so only an address that Locate
  // answered for this same map may be passed.
  b->DeleteLocated(b->Locate(5, false, 0));
  b->Insert(5, 1);
  // The entry for 5 was deleted and inserted again, so the tree shapes may differ; equality looks
  // at keys and values only.
  EXPECT_TRUE(b->EqualTo(&a));
  // Assigning clears the target first, so without the check for the same tree this call would lose
  // all four entries.
  a.Assign(a);
  EXPECT_EQ(a.Count(), 4);

  TS2SRBMap s;
  s.Insert(u"k", u"v");
  TS2SRBMap t;
  t.Insert(u"old", u"x");
  t.Assign(s);
  EXPECT_EQ(t.GetKeys(), (VS{u"k"}));
  EXPECT_EQ(t.GetValue(u"k"), u"v");
  EXPECT_EQ(t.GetValue(u"missing"), u"");
  TI2SRBMap is;
  is.Insert(1, u"one");
  std::vector<std::u16string> vals;
  for (const std::u16string& v : is.GetValuesIter()) vals.push_back(v);
  EXPECT_EQ(vals, (VS{u"one"}));
}

namespace {

// A map whose values store their number: the copy goes through that stored form.
class TCountedMap : public TI2ORBMap {
public:
  TObject* GetItem(TBaseStream& S) override {
    int32_t id = S.ReadInt32();
    return id < 0 ? nullptr : new TCounted(id);
  }
  void PutItem(TBaseStream& S, TObject* AItem) override {
    // Nil is stored as -1 and any negative number is read back as nil, so ids in this map must not
    // be negative.
    S.WriteInt32(AItem ? static_cast<TCounted*>(AItem)->Id : -1);
  }
};

} // namespace

TEST_F(MapTest, CopyFromMakesNewObjectsThroughTheirStoredForm) {
  TCountedMap src;
  src.Insert(1, new TCounted(10));
  src.Insert(2, new TCounted(20));
  src.Insert(3, nullptr);
  TCountedMap dst;
  dst.Insert(9, new TCounted(90));
  dst.CopyFrom(&src);
  EXPECT_EQ(dst.GetKeys(), (VI{1, 2, 3}));
  // Object 90 was freed when its entry was replaced; two originals and two copies remain, and the
  // nil entry adds none.
  EXPECT_EQ(TCounted::Alive, 4);
  EXPECT_NE(dst.GetValue(1), src.GetValue(1));
  EXPECT_EQ(static_cast<TCounted*>(dst.GetValue(2))->Id, 20);
  EXPECT_EQ(dst.GetValue(3), nullptr);
  EXPECT_EQ(src.Count(), 3);
  dst.CopyFrom(nullptr);
  EXPECT_EQ(dst.Count(), 3);

  // The plain stored form knows no object types: such a copy has no object.
  TI2ORBMap plain;
  TCounted c(5);
  EXPECT_EQ(plain.CopyItem(&c), nullptr);
  EXPECT_EQ(plain.CopyItem(nullptr), nullptr);
}
