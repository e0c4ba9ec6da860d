/*
 * Exercises the collection classes from outside, by comparing slot contents, return values, error
 * texts and logs with worked expectations. Small integers disguised as pointers serve where
 * identity and order matter, and real objects where freeing matters. Hidden effects become visible
 * through logs: an owned item writes its key when destroyed, a notifying collection records its
 * calls, and walk callbacks note what they visit. A bare number must not be freed, so tests that
 * store numbers use a non-owning class or have ownership off before the collection dies. The later
 * tests cover sorted collections, where keys decide the slot.
 */
#include "core/coll.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Items 1, 2, 3... as tagged pointers of a non-owning collection.
void* P(intptr_t V) { return reinterpret_cast<void*>(V); }
// Inverse of P: V(P(3)) is 3. The number 0 stands for a null item, which the tests of Pack and
// Assign rely on.
intptr_t V(void* P) { return reinterpret_cast<intptr_t>(P); }

// Copies the slots in index order straight from the item list, so a check of the contents does not
// depend on the walks under test.
std::vector<intptr_t> Values(const TColl& C) {
  std::vector<intptr_t> r;
  for (int32_t i = 0; i < C.Count(); ++i) r.push_back(V(C.ItemList()[i]));
  return r;
}

// Goes through Insert, so a notifying collection logs one call for each item; tests that care
// about later calls clear the log first.
void Fill(TColl& C, std::initializer_list<intptr_t> Items) {
  for (intptr_t v : Items) C.Insert(P(v));
}

// An owned item that records its destruction.
class TItem : public TBaseObject {
  TBX_CLASS_NAME(TItem)
public:
  // The log must outlive the item, because the destructor writes to it. Tests therefore declare
  // the vector before the collection that owns the items. Without a log the item dies silently.
  TItem(int AKey, std::vector<int>* ALog = nullptr) : Key(AKey), Log(ALog) {}
  ~TItem() override {
    if (Log) Log->push_back(Key);
  }
  int Key;
  std::vector<int>* Log;
};

// Records the notifications with the item in the slot at that moment.
class TNotifyColl : public TNotOwnerColl {
  TBX_COLL_CLASS(TNotifyColl)
public:
  using TNotOwnerColl::TNotOwnerColl;
  struct TCall {
    TCollNotifyCode Code;
    int32_t Index;
    // Kept as a number, so the entry still tells which item was there after the slot has changed
    // or the list has shrunk.
    intptr_t Item;
    // Memberwise equality lets EXPECT_EQ compare whole vectors of calls, and with them the order
    // of the calls.
    bool operator==(const TCall&) const = default;
  };
  std::vector<TCall> Calls;
  void Notify(TCollNotifyCode Code, int32_t Index) override {
    // Reading the slot here, and not later, is what proves the timing: a removal must arrive
    // before the item leaves and an insertion after it is stored. An index outside the list is
    // logged as -1 and not read.
    Calls.push_back({Code, Index, ValidIndex(Index) ? V(ItemList()[Index]) : -1});
  }
};
constexpr auto Ins = TCollNotifyCode::cncInsertItem;
constexpr auto Rem = TCollNotifyCode::cncRemoveItem;

// Turns an error into its text so that it can be compared. Only EColl is caught; another exception
// type passes through and fails the test. The text "(none)" means that F ended normally.
std::u16string ErrorOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const EColl& E) {
    return E.Message();
  }
  return u"(none)";
}

} // namespace

// The first five growths add Delta, or 64 when Delta is 0; from the sixth on the step is the
// larger of Delta and Count div 4. For {10, 0} that gives 330 + 82 = 412, for {4, 2} it gives 14 +
// 3 = 17. A negative limit starts as 0.
TEST(Coll, GrowthSequences) {
  struct Case {
    int32_t Limit, Delta;
    std::vector<int32_t> Want; // the capacity at creation and after each growth
  } cases[] = {
      {10, 0, {10, 74, 138, 202, 266, 330, 412}},
      {0, 100, {0, 100, 200, 300, 400, 500, 625}},
      {-5, 3, {0, 3, 6, 9, 12, 15, 18}},
      {4, 2, {4, 6, 8, 10, 12, 14, 17}},
  };
  for (const auto& c : cases) {
    TNotOwnerColl coll(c.Limit, c.Delta);
    std::vector<int32_t> got{coll.Limit()};
    while (got.size() < c.Want.size()) {
      while (coll.Count() < coll.Limit()) coll.Insert(P(1));
      // The collection is full here, so this one insertion forces exactly one growth. With a limit
      // of 0 the loop above inserts nothing and this line alone does the work.
      coll.Insert(P(1));
      got.push_back(coll.Limit());
    }
    EXPECT_EQ(got, c.Want) << c.Limit << "/" << c.Delta;
  }
}

TEST(Coll, LimitSettingRestartsGrowthAndNeverDropsItems) {
  TNotOwnerColl coll(10, 0);
  for (int i = 0; i < 75; ++i) coll.Insert(P(1)); // two growths: 74, 138
  EXPECT_EQ(coll.GrowCount(), 2);
  // Accepting 5 would cut off 70 of the 75 items, so the call leaves the capacity as it was.
  coll.SetLimit(5); // below Count
  EXPECT_EQ(coll.Limit(), 138);
  coll.ExpandLimit(100); // never shrinks
  EXPECT_EQ(coll.Limit(), 138);
  coll.ExpandLimit(200);
  EXPECT_EQ(coll.GrowCount(), 2);
  // Exactly the number of items held, so it is accepted. It also clears the growth count, which
  // the explicit expansion to 200 had left at 2.
  coll.SetLimit(75);
  EXPECT_EQ(coll.Limit(), 75);
  EXPECT_EQ(coll.GrowCount(), 0);
  coll.ExpandLimitBy(0);
  EXPECT_EQ(coll.Limit(), 75);
  coll.ExpandLimitBy(5);
  EXPECT_EQ(coll.Limit(), 80);
  EXPECT_EQ(coll.Count(), 75);
}

TEST(Coll, GrowthStepOfZeroIsAnOverflow) {
  // After five growths the step is the larger of Delta and Count div 4, which is 0 for a
  // negative Delta and fewer than four items.
  TNotOwnerColl coll(0, -5);
  // A negative Delta also grows by 64 in the first five steps: 5 * 64 = 320 items fill the
  // capacity exactly and leave the growth count at 5.
  for (int i = 0; i < 320; ++i) coll.Insert(P(1));
  EXPECT_EQ(coll.Limit(), 320);
  EXPECT_EQ(coll.GrowCount(), 5);
  coll.DeleteAll();
  TNotOwnerColl empty(0, 0);
  coll.AssignPointers(&empty); // trims the capacity to 0, the growth count stays
  EXPECT_EQ(coll.Limit(), 0);
  // The sixth step is the larger of -5 and 0 div 4, which is 0. The capacity cannot rise above 0,
  // so there is no slot for the item.
  EXPECT_EQ(ErrorOf([&] { coll.Insert(P(1)); }), u"TNotOwnerColl: collection overflow (0)");
  coll.SetExceptOnError(false);
  // With exceptions off the same overflow shows only in the result, so a caller has to check for
  // -1.
  EXPECT_EQ(coll.Insert(P(1)), -1);
  EXPECT_FALSE(coll.AtPut(0, P(1)));
  EXPECT_EQ(coll.Count(), 0);
}

// Each operation is refused, so one empty collection serves all the cases. Both ChangeIndex cases
// report 4, whichever argument holds it.
TEST(Coll, ErrorMessages) {
  TColl coll;
  struct Case {
    std::function<void()> Op;
    const char16_t* Want;
  } cases[] = {
      {[&] { coll.At(-1); }, u"TColl: index out of range (-1)"},
      {[&] { coll.KeyAt(0); }, u"TColl: index out of range (0)"},
      {[&] { coll.AtInsert(1, nullptr); }, u"TColl: index out of range (1)"},
      {[&] { coll.AtDelete(0); }, u"TColl: index out of range (0)"},
      {[&] { coll.AtFree(3); }, u"TColl: index out of range (3)"},
      {[&] { coll.AtPut(2, nullptr); }, u"TColl: index out of range (2)"},
      {[&] { coll.AtReplace(-2, nullptr); }, u"TColl: index out of range (-2)"},
      {[&] { coll.Exchange(0, 1); }, u"TColl: index out of range (0)"},
      {[&] { coll.ChangeIndex(4, 0); }, u"TColl: index out of range (4)"},
      {[&] { coll.ChangeIndex(0, 4); }, u"TColl: index out of range (4)"},
      {[&] { coll.DeleteRange(-1, -1); }, u"TColl: index out of range (-1)"},
      {[&] { coll.FreeRange(0, 0); }, u"TColl: index out of range (0)"},
      {[&] { coll.Pop(); }, u"TColl: unknown error (error=-7, data=0)"},
      {[&] { coll.PopAndFree(); }, u"TColl: unknown error (error=-7, data=0)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.Op), c.Want);
  // The text begins with the class of the object itself, not with the base class that makes the
  // check.
  TSortedCollWithPStringKey sorted;
  EXPECT_EQ(ErrorOf([&] { sorted.At(5); }), u"TSortedCollWithPStringKey: index out of range (5)");
}

TEST(Coll, WithoutExceptionsErrorsEndQuietlyButPopStillRaises) {
  TNotOwnerColl coll;
  coll.SetExceptOnError(false);
  Fill(coll, {1, 2});
  EXPECT_EQ(coll.At(-1), nullptr);
  EXPECT_EQ(coll.KeyAt(2), nullptr);
  // With two items, index 2 would still append; index 3 would leave a gap and is refused.
  coll.AtInsert(3, P(9));
  coll.AtDelete(2);
  coll.Exchange(0, 5);
  // A range that reaches past the last item is refused as a whole: the valid item in slot 1 stays
  // too.
  coll.DeleteRange(1, 2);
  EXPECT_FALSE(coll.AtPut(5, P(9)));
  EXPECT_EQ(Values(coll), (std::vector<intptr_t>{1, 2}));
  coll.DeleteAll();
  // A held item may itself be null, so a null result could not tell an empty collection from a
  // stored null. Pop raises whatever the setting.
  EXPECT_EQ(ErrorOf([&] { coll.Pop(); }), u"TNotOwnerColl: unknown error (error=-7, data=0)");
  EXPECT_EQ(ErrorOf([&] { coll.PopAndFree(); }),
            u"TNotOwnerColl: unknown error (error=-7, data=0)");
}

TEST(Coll, PopIsTheEndOfAStack) {
  TNotOwnerColl coll;
  coll.Push(P(1));
  coll.Push(P(2));
  EXPECT_EQ(coll.GetTop(), P(2));
  EXPECT_EQ(coll.Pop(), P(2));
  EXPECT_EQ(coll.Pop(), P(1));
  EXPECT_THROW(coll.Pop(), EColl);
}

TEST(Coll, OwnershipFreesExactlyWhereDocumented) {
  std::vector<int> log;
  // The collection holds void pointers and takes them back as TObject pointers. The cast makes the
  // stored address that of the TObject part, which need not equal the address of the TItem.
  auto item = [&](int k) { return static_cast<TObject*>(new TItem(k, &log)); };
  {
    TColl coll;
    for (int k = 1; k <= 8; ++k) coll.Insert(item(k));
    // AtDelete only takes the item out of the list, so the test keeps this pointer and deletes
    // item 1 itself at the end of the block.
    auto* kept = coll.At(0);
    coll.AtDelete(0); // never frees
    coll.AtFree(0);   // frees 2
    EXPECT_EQ(log, (std::vector<int>{2}));
    void* stranger = item(99);
    coll.Free(stranger); // not held, freed all the same
    EXPECT_EQ(log, (std::vector<int>{2, 99}));
    // The list is 3 to 8 at this point. It becomes 30, 4, 5, 6, 7, 8, then 30, 6, 7, 8 after the
    // range is freed, then 30, 6, 7 after the pop.
    coll.AtReplace(0, item(30)); // frees 3
    coll.FreeRange(1, 2);        // frees 4 and 5
    coll.PopAndFree();           // frees 8
    // Reports an index past the end by returning false, where AtFree would raise an error.
    EXPECT_FALSE(coll.AtFreeSafe(7));
    EXPECT_EQ(log, (std::vector<int>{2, 99, 3, 4, 5, 8}));
    EXPECT_EQ(coll.Count(), 3);               // 30, 6, 7
    delete static_cast<TObject*>(coll.Pop()); // 7: the caller's now
    delete static_cast<TObject*>(kept);
    // Drops the entries 7 and 1 written by the two deletes above, so that the log shows the
    // destructor's work alone.
    log.clear();
    coll.Insert(item(40));
  } // the destructor frees the rest, last to first
  EXPECT_EQ(log, (std::vector<int>{40, 6, 30}));
}

TEST(Coll, NotOwnerNeverFrees) {
  std::vector<int> log;
  // These items live on the stack, so a collection that deleted them would corrupt memory; the log
  // would show the destructor call.
  TItem a(1, &log), b(2, &log);
  {
    TNotOwnerColl coll;
    // Ownership is switched on deliberately: the class must leave its items alone whatever the
    // flag says.
    coll.SetShouldFreeItem(true);
    coll.Insert(&a);
    coll.Insert(&b);
    coll.AtFree(0);
    coll.AtReplace(0, nullptr);
  }
  EXPECT_TRUE(log.empty());
}

TEST(Coll, AtReplaceWithTheItemInItsSlotKeepsIt) {
  std::vector<int> log;
  TColl coll;
  auto* it = static_cast<TObject*>(new TItem(1, &log));
  coll.Insert(it);
  // The old and the new item are the same pointer. Freeing the old one without comparing them
  // first would leave a dead object in the slot.
  coll.AtReplace(0, it);
  coll.SetFirst(it);
  coll.SetLast(it);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(static_cast<TItem*>(coll.At(0))->Key, 1); // still alive (ASan would tell)
  // Now the pointers differ, so the item that was in the slot is freed.
  coll.SetLast(new TItem(2, &log));
  EXPECT_EQ(log, (std::vector<int>{1}));
}

TEST(Coll, NotificationsComeWithTheItemInPlace) {
  TNotifyColl coll;
  Fill(coll, {1, 2, 3});
  coll.AtInsert(1, P(4));
  coll.AtDelete(0);
  // Replacing sends two calls, the removal while 4 is still in the slot and the insertion once 5
  // is there. With the same item it sends none and returns false, although no error occurred.
  EXPECT_TRUE(coll.AtPut(0, P(5)));
  EXPECT_FALSE(coll.AtPut(0, P(5))); // the same item: nothing
  coll.AtReplace(2, P(6));
  using C = TNotifyColl::TCall;
  EXPECT_EQ(coll.Calls, (std::vector<C>{{Ins, 0, 1},
                                        {Ins, 1, 2},
                                        {Ins, 2, 3},
                                        {Ins, 1, 4},
                                        {Rem, 0, 1},
                                        {Rem, 0, 4},
                                        {Ins, 0, 5},
                                        {Rem, 2, 3},
                                        {Ins, 2, 6}}));
  coll.Calls.clear();
  coll.Exchange(0, 1);
  coll.ChangeIndex(0, 2);
  // A difference works as a comparison only while it fits into int32_t, as it does with these
  // small numbers; real addresses could be cut off and change sign.
  coll.SortCollNested([](void* a, void* b) { return int32_t(V(a) - V(b)); });
  EXPECT_TRUE(coll.Calls.empty());
  coll.DeleteAll();
  // The exchange and the move left 5, 6, 2, and the sort made that 2, 5, 6. DeleteAll goes from
  // the last slot down, so each reported index is still valid when it is sent.
  EXPECT_EQ(coll.Calls, (std::vector<C>{{Rem, 2, 6}, {Rem, 1, 5}, {Rem, 0, 2}}));
  coll.Calls.clear();
  coll.SetDontNotify(true);
  coll.Insert(P(1));
  coll.FreeAll();
  EXPECT_TRUE(coll.Calls.empty());
}

TEST(Coll, PackAndDeleteEachThatNotifyEachRemoval) {
  using C = TNotifyColl::TCall;
  TNotifyColl coll;
  Fill(coll, {1, 0, 2, 0, 0, 3});
  coll.Calls.clear();
  // Slot 1 is dropped first, which moves 2 into its place. The two nulls that were in slots 3 and
  // 4 then come up one after the other at position 2, so that index is reported twice.
  coll.Pack();
  EXPECT_EQ(Values(coll), (std::vector<intptr_t>{1, 2, 3}));
  // Each dropped slot at its place as the pass sees it.
  EXPECT_EQ(coll.Calls, (std::vector<C>{{Rem, 1, 0}, {Rem, 2, 0}, {Rem, 2, 0}}));

  coll.Calls.clear();
  coll.Insert(nullptr);
  coll.Calls.clear();
  EXPECT_FALSE(coll.DeleteEachThat([](void* p) { return V(p) == 7; }));
  EXPECT_EQ(coll.Count(), 4); // the null stays when nothing matched
  // One match is enough to start the compaction, which takes the null out as well: 1, 2, 3, null
  // becomes 1, 3, with a call for the 2 alone.
  EXPECT_TRUE(coll.DeleteEachThat([](void* p) { return V(p) == 2; }));
  EXPECT_EQ(Values(coll), (std::vector<intptr_t>{1, 3}));
  EXPECT_EQ(coll.Calls, (std::vector<C>{{Rem, 1, 2}})); // the compaction sends nothing
}

TEST(Coll, DeleteEachThatFreesWhatItRemoves) {
  std::vector<int> log;
  TCollOf<TItem> coll;
  for (int k = 1; k <= 5; ++k) coll.Insert(new TItem(k, &log));
  // An owning collection frees the matches in list order, so 2 is logged before 4.
  EXPECT_TRUE(coll.DeleteEachThat([](TItem* it) { return it->Key % 2 == 0; }));
  EXPECT_EQ(log, (std::vector<int>{2, 4}));
  std::vector<int> keys;
  for (TItem* it : coll) keys.push_back(it->Key);
  EXPECT_EQ(keys, (std::vector<int>{1, 3, 5}));
}

// The rule for all cases: a safe walk keeps its place by item and not by number. Removing or
// inserting before the position shifts the position along, a removed item that was still to come
// is not visited, and an item added ahead of the walk is.
TEST(Coll, SafeWalksSurviveChangesMadeByTheirCallbacks) {
  using Act = std::function<void(TColl&, intptr_t)>;
  // Builds an action that deletes the item with value v. The value is captured by copy because the
  // action runs long after this call has returned.
  auto remove = [](intptr_t v) { return [v](TColl& c, intptr_t) { c.Delete(P(v)); }; };
  struct Case {
    const char* Name;
    bool Reverse;
    std::initializer_list<intptr_t> Items;
    // The item at whose visit the action runs. The values in a case are distinct, so the action
    // runs once.
    intptr_t When;
    Act Action;
    std::vector<intptr_t> Visited;
  } cases[] = {
      {"remove current", false, {1, 2, 3, 4}, 2, remove(2), {1, 2, 3, 4}},
      {"remove earlier", false, {1, 2, 3, 4}, 3, remove(1), {1, 2, 3, 4}},
      {"remove next", false, {1, 2, 3, 4}, 2, remove(3), {1, 2, 4}},
      {"append", false, {1, 2, 3}, 1, [](TColl& c, intptr_t) { c.Insert(P(9)); }, {1, 2, 3, 9}},
      {"insert at 0",
       false,
       {1, 2, 3},
       2,
       [](TColl& c, intptr_t) { c.AtInsert(0, P(9)); },
       {1, 2, 3}},
      {"range over next",
       false,
       {1, 2, 3, 4, 5},
       2,
       [](TColl& c, intptr_t) { c.DeleteRange(1, 3); },
       {1, 2, 5}},
      {"delete all", false, {1, 2, 3}, 2, [](TColl& c, intptr_t) { c.DeleteAll(); }, {1, 2}},
      {"pack",
       false,
       {1, 2, 3, 4},
       1,
       [](TColl& c, intptr_t) {
         // Empties the slot of item 3 without moving anything; Pack then closes the gap while the
         // walk stands on slot 0, and 4 must still follow 2.
         c.AtPut(2, nullptr);
         c.Pack();
       },
       {1, 2, 4}},
      {"reverse insert at 0",
       true,
       {1, 2, 3},
       3,
       [](TColl& c, intptr_t) { c.AtInsert(0, P(9)); },
       {3, 2, 1, 9}},
      {"reverse remove current", true, {1, 2, 3, 4}, 3, remove(3), {4, 3, 2, 1}},
      {"reverse remove next", true, {1, 2, 3, 4}, 3, remove(2), {4, 3, 1}},
      {"reverse append", true, {1, 2, 3}, 3, [](TColl& c, intptr_t) { c.Insert(P(9)); }, {3, 2, 1}},
  };
  for (const auto& c : cases) {
    TNotOwnerColl coll;
    Fill(coll, c.Items);
    std::vector<intptr_t> visited;
    auto step = [&](void* item) {
      visited.push_back(V(item));
      if (V(item) == c.When) c.Action(coll, V(item));
      // Never a match, so LastThatSafe goes through the whole list and ends with null.
      return false;
    };
    if (c.Reverse)
      EXPECT_EQ(coll.LastThatSafe(step), nullptr);
    else
      coll.ForEachSafe([&](void* item) { step(item); });
    EXPECT_EQ(visited, c.Visited) << c.Name;
  }
}

TEST(Coll, SafeWalksNestAndEndOnExceptions) {
  TNotOwnerColl coll;
  Fill(coll, {1, 2, 3, 4, 5});
  std::vector<intptr_t> outer;
  void* found = coll.FirstThatSafe([&](void* item) {
    outer.push_back(V(item));
    if (V(item) == 2) {
      // An inner walk that removes 1 and 3 and then fails; its node must be gone when the
      // outer walk goes on.
      try {
        // Both walks are active on the same list, so each deletion here has to move the position
        // of the outer walk too. Deleting 1 shifts it down by one, and deleting 3, its next item,
        // makes it go on with 4.
        coll.ForEachSafe([&](void* inner) {
          if (V(inner) == 1 || V(inner) == 3) coll.Delete(inner);
          if (V(inner) == 4) throw EAbort(u"stop");
        });
      } catch (const EAbort&) {
      }
      // Lands before the outer position, so 7 is in the list at the end but is not visited.
      coll.AtInsert(0, P(7));
    }
    return V(item) == 5;
  });
  EXPECT_EQ(found, P(5));
  EXPECT_EQ(outer, (std::vector<intptr_t>{1, 2, 4, 5}));
  EXPECT_EQ(Values(coll), (std::vector<intptr_t>{7, 2, 4, 5}));
  // The items handled before an exception stay handled.
  EXPECT_THROW(coll.ForEachSafe([&](void* item) {
    // Deletes 7, then 2, and fails while handling 2. The deletion comes before the throw, so 2 is
    // gone and 4 and 5 remain.
    coll.Delete(item);
    if (V(item) == 2) throw EAbort(u"stop");
  }),
               EAbort);
  EXPECT_EQ(Values(coll), (std::vector<intptr_t>{4, 5}));
  coll.Insert(P(8)); // no stale node left to adjust
  std::vector<intptr_t> all;
  coll.ForEachSafe([&](void* item) { all.push_back(V(item)); });
  EXPECT_EQ(all, (std::vector<intptr_t>{4, 5, 8}));
}

TEST(Coll, PlainWalks) {
  TNotOwnerColl coll;
  Fill(coll, {1, 2, 3, 4});
  EXPECT_EQ(coll.FirstThat([](void* p) { return V(p) > 1; }), P(2));
  // Searches from the end: 4 fails the test and 3 is the first match.
  EXPECT_EQ(coll.LastThat([](void* p) { return V(p) < 4; }), P(3));
  EXPECT_EQ(coll.FirstThat([](void* p) { return V(p) > 9; }), nullptr);
  std::vector<intptr_t> seen;
  coll.ForEach([&](void* p) { seen.push_back(V(p)); });
  EXPECT_EQ(seen, (std::vector<intptr_t>{1, 2, 3, 4}));
}

TEST(Coll, OrderOperations) {
  TNotOwnerColl coll;
  Fill(coll, {1, 2, 3, 4, 5});
  // The second index is the place the item has after the move: 5 goes from slot 4 to slot 1, and
  // 2, 3 and 4 move up by one.
  coll.ChangeIndex(4, 1);
  EXPECT_EQ(Values(coll), (std::vector<intptr_t>{1, 5, 2, 3, 4}));
  // Moving towards the end shifts the items between down by one, and 1 ends in slot 3.
  coll.ChangeIndex(0, 3);
  EXPECT_EQ(Values(coll), (std::vector<intptr_t>{5, 2, 3, 1, 4}));
  coll.Exchange(0, 4);
  EXPECT_EQ(Values(coll), (std::vector<intptr_t>{4, 2, 3, 1, 5}));
  auto asc = [](void* a, void* b) { return int32_t(V(a) - V(b)); };
  coll.SortCollNested(asc, 1, 3); // only the middle
  EXPECT_EQ(Values(coll), (std::vector<intptr_t>{4, 1, 2, 3, 5}));
  TObject data;
  coll.SortColl(
      [&](TColl* c, void* a, void* b, TObject* d) {
        EXPECT_EQ(c, &coll);
        EXPECT_EQ(d, &data);
        return int32_t(V(b) - V(a));
      },
      &data, -3, 99); // bad bounds mean the whole collection
  EXPECT_EQ(Values(coll), (std::vector<intptr_t>{5, 4, 3, 2, 1}));
}

TEST(Coll, AssignCopiesOnlyFromItsOwnClassWithoutACopyFunction) {
  TNotOwnerColl source;
  Fill(source, {1, 0, 3});
  TNotifyColl target; // a descendant of the source's class
  target.Insert(P(9));
  // Refused before anything changes: the 9 stays. Without a copy function the classes must be the
  // same, and a descendant does not count.
  EXPECT_FALSE(target.Assign(&source));
  EXPECT_EQ(Values(target), (std::vector<intptr_t>{9}));
  EXPECT_FALSE(target.Assign(nullptr, [](void* p) { return p; }));
  // With a copy function the classes may differ. The previous content of the target is replaced,
  // not extended.
  EXPECT_TRUE(target.Assign(&source, [](void* p) { return P(V(p) * 10); }));
  EXPECT_EQ(Values(target), (std::vector<intptr_t>{10, 0, 30})); // a null item stays null
  // The flag is on, yet no number is ever freed, because a non-owning collection ignores it.
  EXPECT_TRUE(target.ShouldFreeItem());
  // Assigning a collection to itself succeeds and must not clear the list before reading from it.
  EXPECT_TRUE(target.Assign(&target));
  EXPECT_EQ(Values(target), (std::vector<intptr_t>{10, 0, 30}));

  TNotifyColl other;
  Fill(other, {5});
  EXPECT_TRUE(source.Assign(&other, [](void* p) { return p; }));
  EXPECT_EQ(Values(source), (std::vector<intptr_t>{5}));

  std::vector<int> log;
  TCollOf<TItem> owner;
  owner.Insert(new TItem(1, &log));
  // The function makes a new item with the key raised by one, so the result 2 proves that the
  // function ran. Each collection then owns and frees its own item. FromItem and ToItem convert
  // between the typed and the stored pointer.
  auto copy = TColl::CreateCopy<TCollOf<TItem>>(&owner, [](void* p) {
    return TCollOf<TItem>::ToItem(new TItem(TCollOf<TItem>::FromItem(p)->Key + 1));
  });
  EXPECT_EQ(copy->Count(), 1);
  EXPECT_EQ(copy->At(0)->Key, 2);
  // A null source still yields a collection, an empty one with the default limit.
  EXPECT_EQ(TColl::CreateCopy(nullptr)->Limit(), 10);
}

TEST(Coll, AssignPointersSharesAndGivesUpOwnership) {
  TColl target;
  // Ownership is given up even when there is nothing to take over.
  target.AssignPointers(nullptr);
  EXPECT_FALSE(target.ShouldFreeItem());
  EXPECT_EQ(target.Count(), 0);
  TNotOwnerColl source;
  Fill(source, {1, 2});
  TNotifyColl notified(20, 5);
  notified.Insert(P(7));
  notified.AssignPointers(&source);
  EXPECT_EQ(Values(notified), (std::vector<intptr_t>{7, 1, 2}));
  EXPECT_EQ(notified.Limit(), 3); // trimmed: 20 exceeds 3 by more than Delta
  using C = TNotifyColl::TCall;
  EXPECT_EQ(notified.Calls, (std::vector<C>{{Ins, 0, 7}, {Ins, 1, 1}, {Ins, 2, 2}}));
  // Appends the three items held at the start once more. A loop that read the growing count again
  // on each pass would not end.
  notified.AssignPointers(&notified);
  EXPECT_EQ(Values(notified), (std::vector<intptr_t>{7, 1, 2, 7, 1, 2}));
}

TEST(Coll, AssignUniquePointers) {
  TNotOwnerColl coll, from;
  Fill(coll, {1, 2});
  Fill(from, {2, 3, 3, 1, 4});
  // Each candidate is compared with the target as it grows, so the second 3 finds the first and is
  // left out too.
  coll.AssignUniquePointers(&from);
  EXPECT_EQ(Values(coll), (std::vector<intptr_t>{1, 2, 3, 4}));
  coll.AssignUniquePointers(nullptr);
  EXPECT_EQ(coll.Count(), 4);
}

TEST(Coll, LookupAndEquality) {
  TNotOwnerColl a, b;
  TNotifyColl c;
  Fill(a, {1, 2, 2});
  Fill(b, {1, 2, 2});
  Fill(c, {1, 2, 2});
  EXPECT_EQ(a.GetStreamTypeID(), 50);
  EXPECT_TRUE(a.IsEqualTo(&a));
  EXPECT_TRUE(a.IsEqualTo(&b));
  EXPECT_FALSE(a.IsEqualTo(nullptr));
  EXPECT_FALSE(a.IsEqualTo(&c)); // another class
  b.Insert(P(3));
  EXPECT_FALSE(a.IsEqualTo(&b));
  EXPECT_EQ(a.IndexOf(P(2)), 1);
  EXPECT_EQ(a.IndexOf(P(5)), -1);
  EXPECT_TRUE(TColl::HasItem(&a, P(2)));
  EXPECT_FALSE(TColl::HasItem(nullptr, P(2)));
  EXPECT_EQ(TColl::GetCount(nullptr), 0);
  EXPECT_TRUE(TColl::IsEmpty(nullptr));
  EXPECT_EQ(a.InsertIfNotNull(nullptr), -1);
  EXPECT_EQ(a.InsertIfUnique(P(1)), -1);
  EXPECT_EQ(a.InsertIfUnique(P(4)), 3);
  void* item;
  // Four items are held, so index 4 is one past the end. The output is set to null on failure,
  // which is why item may start without a value.
  EXPECT_FALSE(a.TryAt(4, item));
  EXPECT_EQ(item, nullptr);
  EXPECT_TRUE(a.TryAt(3, item));
  EXPECT_EQ(item, P(4));
  // Takes out the items that the other list names: 1 and both copies of 2 go, and 4 stays.
  a.DeletePointers(&c);
  EXPECT_EQ(Values(a), (std::vector<intptr_t>{4}));
}

namespace {

// Items keyed by their number, compared by the default comparison of keys as numbers.
class TKeyedColl : public TCollOf<TItem, TSortedColl> {
  TBX_COLL_CLASS(TKeyedColl)
public:
  using TCollOf::TCollOf;
  // The key is the number itself in pointer form, so a search for key 2 passes P(2) and not an
  // item. It is read from the item at each call, so changing Key in a held item can break the
  // order until Sort is called.
  void* KeyOf(void* Item) const override { return P(FromItem(Item)->Key); }
};

std::vector<TItem*> Items(TKeyedColl& C) { return {C.begin(), C.end()}; }

} // namespace

TEST(SortedColl, EqualKeysWithoutDuplicatesAreRefused) {
  std::vector<int> log;
  TKeyedColl coll;
  for (int k : {5, 1, 3}) EXPECT_GE(coll.Insert(new TItem(k, &log)), 0);
  TItem twin(3, &log);
  // The twin is on the stack, so it must stay out of the list: the collection would delete it at
  // its end. A refusal leaves the item with the caller.
  EXPECT_EQ(coll.Insert(&twin), -1);
  EXPECT_EQ(coll.Count(), 3);
  EXPECT_TRUE(log.empty());
  // Here the refused item is freed by the call, so the caller has nothing left to delete.
  EXPECT_EQ(coll.InsertOrFree(new TItem(3, &log)), -1);
  EXPECT_EQ(log, (std::vector<int>{3}));
  std::vector<int> keys;
  for (TItem* it : coll) keys.push_back(it->Key);
  EXPECT_EQ(keys, (std::vector<int>{1, 3, 5}));
}

TEST(SortedColl, DuplicatesGoBeforeTheirEqualsAndAreFoundByPointer) {
  TKeyedColl coll;
  coll.SetDuplicates(true);
  auto* a = new TItem(2);
  auto* b = new TItem(2);
  auto* c = new TItem(2);
  coll.Insert(new TItem(1));
  coll.Insert(a);
  coll.Insert(new TItem(3));
  // An item goes to the front of the run with its key: 1, a, 3 becomes 1, b, a, 3, and c then
  // takes slot 1 before b.
  EXPECT_EQ(coll.Insert(b), 1);
  EXPECT_EQ(coll.Insert(c), 1);
  EXPECT_EQ(Items(coll)[1], c);
  EXPECT_EQ(Items(coll)[2], b);
  EXPECT_EQ(Items(coll)[3], a);
  EXPECT_EQ(coll.IndexOf(a), 3);
  EXPECT_EQ(coll.IndexOf(b), 2);
  TItem stranger(2);
  // An equal key is not enough: the run with key 2 is looked through for this very pointer.
  EXPECT_EQ(coll.IndexOf(&stranger), -1);
  int32_t i;
  EXPECT_TRUE(coll.Search(P(2), i));
  EXPECT_EQ(i, 1); // the first of the run
  EXPECT_TRUE(coll.SearchLast(P(2), i));
  EXPECT_EQ(i, 3);
  std::vector<TItem*> run;
  coll.ForEachKey(P(2), [&](void* p) { run.push_back(TKeyedColl::FromItem(p)); });
  EXPECT_EQ(run, (std::vector<TItem*>{c, b, a}));
  // Goes backwards within the run c, b, a. It rejects a and returns b.
  EXPECT_EQ(coll.LastThatKey(P(2), [&](void* p) { return p != TKeyedColl::ToItem(a); }),
            TKeyedColl::ToItem(b));
  EXPECT_EQ(coll.FirstThatKey(P(2), [](void*) { return true; }), TKeyedColl::ToItem(c));
  EXPECT_EQ(coll.FirstThatKey(P(7), [](void*) { return true; }), nullptr);
  EXPECT_EQ(coll.LastThatKey(P(7), [](void*) { return true; }), nullptr);
}

TEST(SortedColl, SearchPositions) {
  TKeyedColl coll;
  // A wrong start value, to show that a failed search also sets the index.
  int32_t i = -5;
  EXPECT_FALSE(coll.Search(P(4), i));
  EXPECT_EQ(i, 0);
  for (int k : {10, 20, 30, 40}) coll.Insert(new TItem(k));
  struct Case {
    intptr_t Key;
    bool Found;
    int32_t Index;
  } cases[] = {{5, false, 0}, {10, true, 0}, {25, false, 2}, {40, true, 3}, {50, false, 4}};
  // On a miss the index is where the key would be inserted: 25 belongs before 30 in slot 2, and 50
  // gives 4, which equals Count and is no valid item index.
  for (const auto& c : cases) {
    EXPECT_EQ(coll.Search(P(c.Key), i), c.Found) << c.Key;
    EXPECT_EQ(i, c.Index) << c.Key;
  }
  EXPECT_EQ(coll.SearchKey(P(30)), TKeyedColl::ToItem(Items(coll)[2]));
  EXPECT_EQ(coll.SearchKey(P(31)), nullptr);
  // Within a part of the items, and a range reaching outside them.
  EXPECT_FALSE(coll.SearchInRange(2, 3, P(10), i));
  // A miss gives a place within the range searched, so key 10 yields the range's start and not
  // slot 0.
  EXPECT_EQ(i, 2);
  // The bounds are cut to the items that exist, here slots 0 to 3.
  EXPECT_TRUE(coll.SearchInRange(-4, 99, P(40), i));
  EXPECT_EQ(i, 3);
}

TEST(SortedColl, ChangedKeysDeleteSortAndCompare) {
  TKeyedColl coll;
  for (int k : {1, 2, 3}) coll.Insert(new TItem(k));
  TItem* two = Items(coll)[1];
  two->Key = 9; // out of order now
  EXPECT_TRUE(coll.Delete(TKeyedColl::ToItem(two)));
  // Delete takes the item out of the list without freeing it.
  delete two;
  coll.Insert(new TItem(2));
  Items(coll)[0]->Key = 7;
  coll.Sort();
  std::vector<int> keys;
  for (TItem* it : coll) keys.push_back(it->Key);
  EXPECT_EQ(keys, (std::vector<int>{2, 3, 7}));
  // The items still stand in the old order after this call. Sort has to follow before a search by
  // key can be relied on.
  coll.SetOnCompare([](void* a, void* b) { return int32_t(V(b) - V(a)); });
  coll.Sort();
  EXPECT_EQ(Items(coll)[0]->Key, 7);
  EXPECT_EQ(coll.Compare(P(1), P(2)), 1);
  TSortedColl plain;
  EXPECT_EQ(plain.Compare(P(1), P(2)), -1);
  EXPECT_EQ(plain.Compare(P(2), P(2)), 0);
}

TEST(SortedColl, AssignTakesDuplicatesAndAssignPointersChecksClass) {
  TSortedColl source, target;
  // The items are bare numbers that must not be freed, so ownership goes off before the first
  // insertion.
  source.SetShouldFreeItem(false);
  source.SetDuplicates(true);
  source.Insert(P(2));
  source.Insert(P(1));
  EXPECT_TRUE(target.Assign(&source, [](void* p) { return p; }));
  // Ownership has to be off before target is destroyed, since it holds bare numbers too.
  target.SetShouldFreeItem(false);
  EXPECT_TRUE(target.Duplicates());
  EXPECT_EQ(Values(target), (std::vector<intptr_t>{1, 2}));

  TSortedColl shared;
  TSortedCollWithPStringKey otherClass;
  shared.AssignPointers(&otherClass); // another class: refused, ownership kept
  EXPECT_TRUE(shared.ShouldFreeItem());
  shared.AssignPointers(&source);
  EXPECT_EQ(Values(shared), (std::vector<intptr_t>{1, 2}));
  EXPECT_FALSE(shared.ShouldFreeItem());
  shared.AssignPointers(&source); // not empty any more
  EXPECT_EQ(shared.Count(), 2);
  // The second argument lifts the demand for an empty target. The two items are added to the two
  // already there, equal keys included.
  shared.AssignPointers(&source, false);
  EXPECT_EQ(shared.Count(), 4);
}

TEST(SortedColl, PStringKeysAreOrdinalWithNullKeysLast) {
  TCollOf<std::u16string, TSortedCollWithPStringKey> coll;
  coll.SetDuplicates(true);
  // Each string is allocated for the collection, which owns it from here on.
  for (auto s : {u"b", u"", u"a", u"B", u"ab", u""}) coll.Insert(NewStrPtr(s));
  std::vector<std::u16string> got;
  for (std::u16string* s : coll) got.push_back(s ? *s : u"(null)");
  // Code unit order puts capital B (0x42) before a (0x61), and a prefix such as a before ab.
  EXPECT_EQ(got, (std::vector<std::u16string>{u"B", u"a", u"ab", u"b", u"(null)", u"(null)"}));
  std::u16string key = u"ab";
  int32_t i;
  // The key is a local string whose address is not in the list, so the match comes from the
  // characters and not from the pointer.
  EXPECT_TRUE(coll.Search(&key, i));
  EXPECT_EQ(i, 2);
  EXPECT_TRUE(coll.Search(nullptr, i));
  // Two null keys stand in slots 4 and 5, and the search gives the first of them.
  EXPECT_EQ(i, 4);
}
