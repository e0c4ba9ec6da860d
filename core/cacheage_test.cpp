/*
 * Checks the ageing policies through their answers and record order, then the handler collection
 * beneath them. Use counts make ages exact without a clock, while the access-time test sets the
 * local time by hand. Most keys are bare numbers, so collections holding them directly must be
 * kept from freeing them as objects. Counted objects show who frees what.
 */
#include "core/cacheage.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "core/memstreams.h"
#include "core/zyxdates.h"

namespace {

void* Key(uintptr_t V) { return reinterpret_cast<void*>(V); }

// Sets the local time of the access-time policy.
class TAgeClock {
public:
  void Set(uint16_t Second, uint16_t Ms) {
    // The day of the week, 5 for Friday, stands between the month and the day, so this is 13:05 on
    // 5 January.
    Clock.SetLocalTime(plat::TSystemTime{2024, 1, 5, 5, 13, 5, Second, Ms});
  }

private:
  TClockOverride Clock;
};

// An object that counts its destruction.
class TCounted : public TBaseObject {
public:
  // Holds a reference, so the counter has to outlive the object.
  explicit TCounted(int& Dead) : FDead(Dead) {}
  ~TCounted() override { ++FDead; }

private:
  int& FDead;
};

// Lists the keys in stored order, so a comparison with the result checks the sorting too.
std::vector<uintptr_t> Keys(const TAccessTimeAge& Policy) {
  std::vector<uintptr_t> keys;
  for (int32_t i = 0; i < Policy.Records().Count(); ++i)
    keys.push_back(
        reinterpret_cast<uintptr_t>(Policy.Records().KeyOf(Policy.Records().ItemList()[i])));
  return keys;
}

} // namespace

TEST(CacheAge, EmptyPoliciesAnswerNull) {
  TAccessTimeAge byTime;
  TUseCountAge byCount(4, 4);
  EXPECT_EQ(byTime.Old(), nullptr);
  EXPECT_EQ(byTime.Young(), nullptr);
  EXPECT_EQ(byCount.Old(), nullptr);
  EXPECT_EQ(byCount.Young(), nullptr);
}

TEST(CacheAge, UseCountPicksTheLeastAndMostUsed) {
  TUseCountAge age;
  const auto a = Key(0x40), b = Key(0x10);
  age.Use(a);
  age.Use(a);
  // Now 0x40 has two uses and 0x10 one. Once 0x10 is deleted, the single record left is both
  // oldest and youngest.
  age.Use(b);
  EXPECT_EQ(age.Old(), b);
  EXPECT_EQ(age.Young(), a);
  age.Delete(b);
  EXPECT_EQ(age.Old(), a);
  EXPECT_EQ(age.Young(), a);
  EXPECT_EQ(Keys(age), std::vector<uintptr_t>{0x40});
}

TEST(CacheAge, TiesGoToTheLowestUnsignedKey) {
  TUseCountAge age;
  age.Use(Key(7));
  age.Use(Key(3));
  EXPECT_EQ(age.Old(), Key(3));
  EXPECT_EQ(age.Young(), Key(3));

  // Keys are unsigned: one with the top bit set sorts last.
  TUseCountAge high;
  // Compared as signed numbers this key would be -1 and come before 1.
  high.Use(Key(UINTPTR_MAX));
  high.Use(Key(1));
  EXPECT_EQ(Keys(high), (std::vector<uintptr_t>{1, UINTPTR_MAX}));
  EXPECT_EQ(high.Old(), Key(1));
  EXPECT_EQ(high.Young(), Key(1));
}

TEST(CacheAge, DeleteOfUnknownKeysAndFreshStarts) {
  TUseCountAge age;
  age.Delete(Key(5)); // never used: nothing happens
  EXPECT_EQ(age.Records().Count(), 0);
  for (int i = 0; i < 3; ++i) age.Use(Key(5));
  age.Use(Key(6));
  age.Use(Key(6));
  age.Delete(Key(5));
  age.Delete(Key(5));
  // Had the three earlier uses survived the deletion, key 5 would now stand at four and be the
  // youngest instead of the oldest.
  age.Use(Key(5)); // starts afresh with one use
  EXPECT_EQ(age.Old(), Key(5));
  EXPECT_EQ(age.Young(), Key(6));
}

TEST(CacheAge, KeyZeroIsAKey) {
  TUseCountAge age;
  age.Use(Key(9));
  age.Use(Key(9));
  age.Use(Key(0));
  EXPECT_EQ(Keys(age), (std::vector<uintptr_t>{0, 9}));
  EXPECT_EQ(age.Old(), nullptr); // the key 0, not "no key"
  EXPECT_EQ(age.Young(), Key(9));
}

TEST(CacheAge, AccessTimeAgesByTheClock) {
  TAgeClock clock;
  TAccessTimeAge age;
  clock.Set(1, 250);
  age.Use(Key(30));
  // Keys 20 and 30 now share one stamp, and 20 wins both ways because the scan meets it first.
  age.Use(Key(20)); // the same millisecond: equal ages
  EXPECT_EQ(age.Old(), Key(20));
  EXPECT_EQ(age.Young(), Key(20));

  clock.Set(1, 251);
  // Key 10 is scanned first but is the newest, so the search for the oldest has to move on to 20.
  age.Use(Key(10));
  EXPECT_EQ(age.Old(), Key(20));
  EXPECT_EQ(age.Young(), Key(10));

  clock.Set(2, 0);
  // A new stamp replaces the old one, which leaves 30 with the earliest time. The order of the
  // records does not change, as they are sorted by key.
  age.Use(Key(20));
  EXPECT_EQ(age.Old(), Key(30));
  EXPECT_EQ(age.Young(), Key(20));
  EXPECT_EQ(Keys(age), (std::vector<uintptr_t>{10, 20, 30}));
  // The stamp is the local moment as a day count: 2024-01-05 is day 45296.
  const auto* newest =
      static_cast<const TAgeCacheItem*>(static_cast<TObject*>(age.Records().ItemList()[1]));
  // Index 1 is key 20, stamped at 13:05:02, which is 47102 seconds into the day. The tolerance of
  // 1e-9 days is below a tenth of a millisecond.
  EXPECT_NEAR(newest->Age, 45296 + (13 * 3600 + 5 * 60 + 2) / 86400.0, 1e-9);
}

TEST(CacheAge, DestroyingAPolicyFreesItsRecordsNotItsKeys) {
  int dead = 0;
  {
    TCounted k1(dead), k2(dead);
    {
      auto age = std::make_unique<TUseCountAge>();
      age->Use(&k1);
      age->Use(&k2);
      // One record goes by Delete and the other with the policy, so both ways of freeing are shown
      // to leave the keys alone.
      age->Delete(&k1);
    }
    EXPECT_EQ(dead, 0);
  }
  EXPECT_EQ(dead, 2);
}

TEST(CacheAge, EventsSortedCollNotifiesOnlyWithAHandler) {
  TEventsSortedColl coll;
  // The items are numbers, not objects, and must not be destroyed with the collection.
  coll.SetShouldFreeItem(false);
  EXPECT_TRUE(coll.DontNotify());
  std::vector<std::pair<TCollNotifyCode, int32_t>> seen;
  coll.Insert(Key(5));
  coll.SetOnNotify([&](TCollNotifyCode Code, int32_t Index) { seen.emplace_back(Code, Index); });
  EXPECT_FALSE(coll.DontNotify());
  // Key 2 sorts before 5 and lands at index 0, so the AtDelete(1) that follows removes the 5.
  coll.Insert(Key(2));
  coll.AtDelete(1);
  using enum TCollNotifyCode;
  EXPECT_EQ(seen, (decltype(seen){{cncInsertItem, 0}, {cncRemoveItem, 1}}));
  coll.SetOnNotify(nullptr);
  EXPECT_TRUE(coll.DontNotify());
  coll.Insert(Key(9));
  EXPECT_EQ(seen.size(), 2u);
}

TEST(CacheAge, EventsSortedCollRunsItsHandlers) {
  int dead = 0;
  {
    TEventsSortedColl coll(2, 2);
    // Descending order by a replaced comparison.
    coll.SetOnCompare([](void* A, void* B) { return ComparePointers(B, A); });
    std::vector<void*> freed;
    auto* c1 = new TCounted(dead);
    auto* c2 = new TCounted(dead);
    // Stored as TObject*, which the casts further down rely on when they turn an item back into a
    // TCounted.
    coll.Insert(static_cast<TObject*>(c1));
    coll.Insert(static_cast<TObject*>(c2));
    EXPECT_EQ(ComparePointers(coll.ItemList()[0], coll.ItemList()[1]), 1);

    // An unassigned handler brings the default back: unsigned ascending keys.
    coll.SetOnCompare(nullptr);
    // Replacing the comparison does not move items already stored; until this call they stay in
    // descending order.
    coll.Sort();
    EXPECT_EQ(ComparePointers(coll.ItemList()[0], coll.ItemList()[1]), -1);

    // This handler only notes the item, so the object stays alive and the test has to delete it
    // itself.
    coll.SetOnFreeItem([&](void* Item) { freed.push_back(Item); });
    coll.AtFree(0);
    EXPECT_EQ(freed.size(), 1u);
    EXPECT_EQ(dead, 0);
    delete static_cast<TCounted*>(static_cast<TObject*>(freed[0]));
    EXPECT_EQ(dead, 1);
    // Needed before the block ends: freed is declared after coll and dies first, so the recording
    // handler would otherwise run on a destroyed vector.
    coll.SetOnFreeItem(nullptr); // the default frees the rest as objects
  }
  EXPECT_EQ(dead, 2);
}

TEST(CacheAge, EventsSortedCollStoresThroughItsHandlers) {
  const auto keep = [](void*) {};
  TEventsSortedColl a(4, 8);
  a.SetOnFreeItem(keep);
  a.SetOnPutItem([](TBaseStream& S, void* Item) {
    S.WriteInt32(static_cast<int32_t>(reinterpret_cast<uintptr_t>(Item)));
  });
  a.Insert(Key(7));
  // Inserted second but stored first, since the items are written in key order.
  a.Insert(Key(3));
  TMemStream m;
  a.Store(m);
  // The old form: count, limit and delta in 16 bits, the items, then the duplicates byte.
  ASSERT_EQ(m.GetSize(), 15);
  TDynUInt8Array bytes = m.ByteArray();
  bytes.resize(15);
  // Three 2-byte numbers, two 4-byte items and one byte make 6 + 8 + 1 = 15.
  EXPECT_EQ(bytes, (TDynUInt8Array{2, 0, 4, 0, 8, 0, 3, 0, 0, 0, 7, 0, 0, 0, 0}));

  m.Seek(0);
  TEventsSortedColl b;
  b.SetOnFreeItem(keep);
  // Going through uint32_t keeps a value with its top bit set from being sign-extended into a
  // 64-bit key.
  b.SetOnGetItem([](TBaseStream& S) { return Key(uint32_t(S.ReadInt32())); });
  // The handler that reads items must be set before this call, as the default would read them as
  // TColl does.
  b.LoadSortedColl(m, true);
  ASSERT_EQ(b.Count(), 2);
  EXPECT_EQ(b.ItemList()[0], Key(3));
  EXPECT_EQ(b.ItemList()[1], Key(7));
}
