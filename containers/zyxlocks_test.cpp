/*
 * Checks the lock registries, the lock file and the per-thread stores through their public calls.
 * Two fixtures bracket most tests with start-up and shut-down, and the store fixture also drives a
 * settable clock, so sweep timing is tested without waiting. A counter of live test objects shows
 * whether a store freed, kept or dropped what it was given. Threads are joined before their
 * results are compared, so plain pointers can carry answers out of them. The last group repeats
 * the store checks through a key that remembers its last answer, where a stale memory would
 * surface as a wrong or freed object.
 */
#include "containers/zyxlocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "core/strnum.h"
#include "platform/process.h"
#include "platform/testsupport/scopedset.h"

namespace {
struct LocksFixture : testing::Test {
  void SetUp() override { InitZyxLocks(); }
  void TearDown() override { DoneZyxLocks(); }
};

// Polls about once a millisecond and gives up after 5000 rounds. It returns normally on a timeout
// too, so the caller's own expectations must notice that the condition never came true.
void WaitUntil(const std::function<bool()>& cond) {
  for (int i = 0; i < 5000 && !cond(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
} // namespace

// The go flag holds the threads back until all eight have been started, so that they compete for
// the nil pointer together. The losers must still get the object the winner stored.
TEST_F(LocksFixture, EnterIfNilHasExactlyOneWinnerAmongEightThreads) {
  std::atomic<void*> var{nullptr};
  TZYXProtectPointerCriticalSection guard(&var);
  std::atomic<int> winners{0}, created{0};
  std::atomic<bool> go{false};
  static int object = 42;
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      while (!go.load()) std::this_thread::yield();
      int* got = GetGuardedSingleton<int>(var, &guard, [&] {
        ++winners;
        ++created;
        return static_cast<void*>(&object);
      });
      EXPECT_EQ(got, &object);
    });
  go = true;
  for (auto& t : threads) t.join();
  EXPECT_EQ(winners.load(), 1);
  EXPECT_EQ(created.load(), 1);
  EXPECT_FALSE(guard.EnterIfNil()); // set pointer: false without blocking
  EXPECT_THROW(TZYXProtectPointerCriticalSection(nullptr), EFail);
}

TEST_F(LocksFixture, NamedLockCountsEntriesAndIsKeptUnlessRemovalIsAsked) {
  EnterNamedLock(u"Inchi_dll_dll");
  EnterNamedLock(u"Inchi_dll_dll"); // re-entrant on one thread
  // With both flags false the look-up leaves the count alone, so it can be used to observe the two
  // entries.
  EXPECT_EQ(GetNamedLock(u"Inchi_dll_dll", false, false)->EnterCount(), 2);
  LeaveNamedLock(u"Inchi_dll_dll");
  LeaveNamedLock(u"Inchi_dll_dll");
  EXPECT_EQ(GetNamedLock(u"Inchi_dll_dll", false, false)->EnterCount(), 0);
  EXPECT_TRUE(IsNamedLockRegistered(u"Inchi_dll_dll")); // kept until shut-down

  EnterNamedLock(u"propsdll");
  // The count falls from 1 to 0 here, which is what lets the requested removal happen.
  LeaveNamedLock(u"propsdll", true);
  EXPECT_FALSE(IsNamedLockRegistered(u"propsdll"));
  EXPECT_FALSE(IsNamedLockRegistered(u"PROPSDLL")); // names compare with case
  EnterNamedLock(u"propsdll");                      // a fresh lock
  EXPECT_EQ(GetNamedLock(u"propsdll", false, false)->EnterCount(), 1);
  LeaveNamedLock(u"propsdll");
}

TEST_F(LocksFixture, NamedLockIsNotRemovedWhileAnotherThreadWaits) {
  EnterNamedLock(u"shared");
  std::atomic<bool> entered{false};
  std::thread waiter([&] {
    EnterNamedLock(u"shared");
    entered = true;
    LeaveNamedLock(u"shared");
  });
  // A waiter is counted before it blocks: 1 holder plus 1 waiter gives 2. Waiting for that number
  // ensures that the removal below is asked for while the other thread already depends on the
  // lock.
  WaitUntil([] { return GetNamedLock(u"shared", false, false)->EnterCount() == 2; });
  EXPECT_FALSE(entered.load());
  LeaveNamedLock(u"shared", true); // count 1: the waiter keeps it alive
  EXPECT_TRUE(IsNamedLockRegistered(u"shared"));
  waiter.join();
  EXPECT_TRUE(entered.load());
}

// Uses no fixture, because it needs the state without a global lock; a test that left the locks
// started would break its first assertion.
TEST(Locks, NothingHappensBeforeStartUpOrAfterShutDown) {
  ASSERT_EQ(GlobalLock(), nullptr);
  EnterNamedLock(u"x");
  LeaveNamedLock(u"x", true);
  EXPECT_EQ(GetNamedLock(u"x", true, false), nullptr);
}

TEST(FileLock, ReadersShareAndWritersExclude) {
  // Named per process: test runs of other checkouts share the lock folder.
  const std::u16string name = u"tbxtest-mrsw-" + IntStr(plat::ProcessId()) + u".tmp";
  // Two objects over one file name compete as two holders would, so one process is enough for the
  // test.
  TMRSWFileBased a(name), b(name);
  ASSERT_FALSE(a.FileName().empty());
  EXPECT_TRUE(a.BeginRead());
  EXPECT_FALSE(a.BeginRead()); // no re-entry on one object
  EXPECT_TRUE(b.BeginRead());  // read + read
  b.EndRead();
  EXPECT_FALSE(b.BeginWrite()); // read blocks write
  // Either End call drops whatever mode is held, since both go to the same Release.
  a.EndWrite();                 // releases the read lock
  EXPECT_FALSE(a.Holds());
  EXPECT_TRUE(b.BeginWrite());
  EXPECT_FALSE(a.BeginRead()); // write blocks read
  EXPECT_FALSE(a.BeginWrite());
  b.EndWrite();
  b.EndRead(); // without a lock: nothing
  EXPECT_TRUE(a.BeginWrite());
  a.EndWrite();
  // The file went with its last holder: a new holder creates it afresh.
  TMRSWFileBased c(name);
  EXPECT_TRUE(c.BeginWrite());
}

// ---- Per-thread stores ----

namespace {
// Counts its live instances, so a test can tell an object that was freed from one that was only
// dropped. The count is atomic because objects are also made on other threads.
struct TParams : TBaseObject {
  TBX_CLASS_NAME(TParams)
  static inline std::atomic<int> Alive{0};
  int Value = 0;
  TParams() { ++Alive; }
  ~TParams() override { --Alive; }
};

uint32_t fakeId = 0;
// A plain function, since the id source is a bare function pointer and cannot hold a capturing
// lambda.
uint32_t FakeId() { return fakeId; }

// The clock and id-source members outlive TearDown, so shut-down still runs under the overrides.
// Tick 1000 is the base from which the sweep tests count.
struct StoreFixture : LocksFixture {
  TClockOverride clock;
  plat::test::TScopedSet<TThreadIdSource> FIdSource{ThreadStoreIdSource};
  void SetUp() override {
    LocksFixture::SetUp();
    clock.SetTick(1000);
  }
  void TearDown() override {
    // Shut-down has to come before the count, or objects still owned by the stores would be
    // reported as left over.
    LocksFixture::TearDown();
    EXPECT_EQ(TParams::Alive.load(), 0) << "shut-down frees every stored object";
  }
};
} // namespace

TEST_F(StoreFixture, EachThreadSeesItsOwnObjectUnderOneKey) {
  EXPECT_EQ(GetThreadObject(u"moleculs.GlobalMolParams"), nullptr);
  auto* mine = GetThreadParams<TParams>(u"moleculs.GlobalMolParams");
  mine->Value = 1;
  TParams* theirs = nullptr;
  std::thread other([&] {
    theirs = GetThreadParams<TParams>(u"moleculs.GlobalMolParams");
    theirs->Value = 2;
    EXPECT_EQ(GetThreadObject(u"moleculs.GlobalMolParams"), theirs);
  });
  other.join();
  // The clock has not moved, so the ended thread's store is not yet due for a sweep and its object
  // still occupies its own address.
  EXPECT_NE(mine, theirs);
  EXPECT_EQ(GetThreadObject(u"moleculs.GlobalMolParams"), mine);
  EXPECT_EQ(mine->Value, 1);
  EXPECT_EQ(GetThreadObject(u"MOLECULS.GlobalMolParams"), nullptr); // keys keep their case
}

TEST_F(StoreFixture, ReplacingFreesTheOldObjectOnlyWhenAsked) {
  auto* a = new TParams;
  SetThreadObject(u"stereo.StereoOptions", a, true);
  SetThreadObject(u"stereo.StereoOptions", a, true); // the same object: nothing changes
  EXPECT_EQ(TParams::Alive.load(), 1);
  auto* b = new TParams;
  // With FreeOld false the ownership of a returns to the test, which is why it deletes a itself.
  // The count goes from 2 to 1 with that delete and stays at 1 when b is replaced by a new object.
  SetThreadObject(u"stereo.StereoOptions", b, false); // a is dropped, not freed
  EXPECT_EQ(TParams::Alive.load(), 2);
  delete a;
  SetThreadObject(u"stereo.StereoOptions", new TParams, true); // b is freed
  EXPECT_EQ(TParams::Alive.load(), 1);
}

TEST_F(StoreFixture, AnObjectFreedElsewhereReadsAsNil) {
  auto* a = new TParams;
  SetThreadObject(u"dbbrutto.expforms", a);
  // The store must notice this delete: it still owns the entry, and shut-down would otherwise free
  // the object a second time.
  delete a;
  EXPECT_EQ(GetThreadObject(u"dbbrutto.expforms"), nullptr);
}

TEST_F(StoreFixture, EndedThreadsAreSweptOnlyAfterMoreThanTenSeconds) {
  GetThreadObject(u"x.y"); // creates the map and this thread's store at tick 1000
  std::thread ended([] { SetThreadObject(u"stereo.GlobalStereoParams", new TParams); });
  ended.join();
  EXPECT_EQ(ThreadStoreCount(), 2);
  clock.SetTick(1000 + 10000); // exactly 10000 ms: no sweep
  GetThreadObject(u"x.y");
  EXPECT_EQ(ThreadStoreCount(), 2);
  EXPECT_EQ(TParams::Alive.load(), 1);
  // 11001 - 1000 = 10001 ms, the first value above the 10000 ms limit.
  clock.SetTick(1000 + 10001);
  GetThreadObject(u"x.y");
  EXPECT_EQ(ThreadStoreCount(), 1);
  EXPECT_EQ(TParams::Alive.load(), 0);
}

TEST_F(StoreFixture, TickWrapAroundDoesNotDelayTheSweep) {
  // The tick stands 101 ms before it wraps to 0, so 9901 after the wrap makes 101 + 9901 = 10002
  // ms in unsigned arithmetic. Comparing the raw tick values would instead see time run backwards.
  clock.SetTick(0xFFFFFFFFu - 100);
  GetThreadObject(u"x.y");
  std::thread ended([] { SetThreadObject(u"k.v", new TParams); });
  ended.join();
  clock.SetTick(9901); // 10002 ms later across the wrap
  GetThreadObject(u"x.y");
  EXPECT_EQ(ThreadStoreCount(), 1);
}

TEST_F(StoreFixture, AnEndedThreadsStoreIsNeverHandedToANewThreadWithItsId) {
  // Set before either thread starts, so both can read it without synchronisation. The clock stands
  // still between them, so the second thread cannot rely on 10000 ms having passed to be rid of
  // the first one's store.
  fakeId = 4242; // the system hands both threads the same id
  ThreadStoreIdSource = &FakeId;
  std::thread first([] { SetThreadObject(u"grport.ChessBoardThreadSafe", new TParams); });
  first.join();
  std::thread second([] { EXPECT_EQ(GetThreadObject(u"grport.ChessBoardThreadSafe"), nullptr); });
  second.join();
  EXPECT_EQ(TParams::Alive.load(), 0); // the ended thread's objects went with its store
}

namespace {
struct TReentrant : TBaseObject {
  TBX_CLASS_NAME(TReentrant)
  ~TReentrant() override { GetThreadObject(u"any.key"); } // a store call inside a sweep
};
} // namespace

// The sweep frees the ended thread's object, whose destructor calls the store again on the
// sweeping thread while the sweep is still under way. The test passes when that inner call returns
// and just this thread's store remains.
TEST_F(StoreFixture, ADestructorInsideASweepRunsNoNestedSweep) {
  GetThreadObject(u"x.y");
  std::thread ended([] { SetThreadObject(u"r.r", new TReentrant); });
  ended.join();
  clock.AdvanceTick(20000);
  GetThreadObject(u"x.y");
  EXPECT_EQ(ThreadStoreCount(), 1);
}

TEST(ThreadStores, AfterShutDownObjectsAreFreedAtOnce) {
  InitZyxLocks();
  DoneZyxLocks();
  auto* p = new TParams;
  SetThreadObject(u"late.object", p); // freed, not leaked
  EXPECT_EQ(TParams::Alive.load(), 0);
  EXPECT_EQ(GetThreadObject(u"late.object"), nullptr);
}

// ---- Keys made once ----

namespace {
// One key serves several tests and so lives through many start-ups and shut-downs; whatever it
// remembered in one test must not reach the next.
const TThreadObjectKey& ParamsKey() {
  static const TThreadObjectKey key(u"test.KeyedParams");
  return key;
}
} // namespace

TEST_F(StoreFixture, AKeyFollowsEveryChangeOfTheStore) {
  const TThreadObjectKey& key = ParamsKey();
  EXPECT_EQ(GetThreadObject(key), nullptr);
  TParams* first = GetThreadParams<TParams>(key);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetThreadObject(u"test.KeyedParams"), first);
  EXPECT_EQ(GetThreadParams<TParams>(key), first);
  EXPECT_EQ(GetThreadObject(key), first);

  // Each step changes the store behind the key's back, and the loop then compares the key's answer
  // with what the step says is stored.
  struct Step {
    const char* Name;
    std::function<TObject*()> Change; // gives what the store holds afterwards
  };
  // The object now in the store. The loop updates it after each step, so that the step that frees
  // it elsewhere deletes the current one.
  TParams* kept = nullptr;
  const Step steps[] = {
      {"replaced",
       [&]() -> TObject* {
         kept = new TParams;
         SetThreadObject(u"test.KeyedParams", kept);
         return kept;
       }},
      {"freed elsewhere",
       [&]() -> TObject* {
         delete kept;
         return nullptr;
       }},
      {"stored again",
       [&]() -> TObject* {
         kept = new TParams;
         SetThreadObject(u"test.KeyedParams", kept);
         return kept;
       }},
      {"changed through the map",
       [&]() -> TObject* {
         TZYXCriticalSection* lock = GlobalLock();
         lock->Enter();
         // The map may be fetched only under the global lock, and fetching it makes the keys
         // forget, so the removal is seen although no store function made it.
         GetThreadStorage()->FreeKey(u"test.KeyedParams");
         lock->Leave();
         return nullptr;
       }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.Name);
    TObject* now = s.Change();
    EXPECT_EQ(GetThreadObject(key), now);
    // The typed getter makes an object where none is (the address sanitizer trips on a
    // freed one).
    TParams* p = GetThreadParams<TParams>(key);
    ASSERT_NE(p, nullptr);
    if (now) {
      EXPECT_EQ(p, now);
    }
    p->Value = 7;
    // The look-up by name bypasses the key's memory and confirms that both routes lead to the same
    // object.
    EXPECT_EQ(GetThreadObject(u"test.KeyedParams"), p);
    kept = p;
  }
}

TEST_F(StoreFixture, AKeyGivesEachThreadItsOwnObject) {
  const TThreadObjectKey& key = ParamsKey();
  TParams* mine = GetThreadParams<TParams>(key);
  TParams* theirs = nullptr;
  std::thread other([&] {
    theirs = GetThreadParams<TParams>(key);
    EXPECT_EQ(GetThreadParams<TParams>(key), theirs);
  });
  other.join();
  EXPECT_NE(mine, theirs);
  EXPECT_EQ(GetThreadParams<TParams>(key), mine);
  // The ended thread's store is swept by the next call that takes the lock (a remembered
  // look-up takes none); this thread's object stays.
  clock.AdvanceTick(10001);
  // Answered from memory without the lock, so the ended thread's store survives this call even
  // though its time is up.
  EXPECT_EQ(GetThreadParams<TParams>(key), mine);
  GetThreadObject(u"x.y");
  EXPECT_EQ(ThreadStoreCount(), 1);
  // The sweep changed the stores, which voids the memory; the key looks its object up afresh and
  // must find the same one.
  EXPECT_EQ(GetThreadParams<TParams>(key), mine);
  EXPECT_EQ(TParams::Alive.load(), 1);
}

TEST_F(StoreFixture, AKeyGivesNothingAfterShutDownAndAFreshObjectAfterStartUp) {
  const TThreadObjectKey& key = ParamsKey();
  TParams* before = GetThreadParams<TParams>(key);
  before->Value = 5;
  DoneZyxLocks();
  EXPECT_EQ(GetThreadObject(key), nullptr);
  // The getter creates an object, the store frees it at once because it is shut down, and the
  // look-up that follows finds nil, so the caller gets nil and not a freed object.
  EXPECT_EQ(GetThreadParams<TParams>(key), nullptr);
  InitZyxLocks();
  TParams* after = GetThreadParams<TParams>(key);
  ASSERT_NE(after, nullptr);
  // Value tells a fresh object from the old one, which held 5. Addresses would prove nothing,
  // since the allocator may reuse the old one.
  EXPECT_EQ(after->Value, 0);
}

TEST_F(StoreFixture, AKeyAsksForOneTypeAndAnotherObjectUnderItsNameIsReplaced) {
  struct TOther : TBaseObject {
    TBX_CLASS_NAME(TOther)
  };
  const TThreadObjectKey& key = ParamsKey();
  auto* other = new TOther;
  SetThreadObject(u"test.KeyedParams", other);
  EXPECT_EQ(GetThreadObject(key), other);
  // The look-up above remembered the object for any type. This call asks with the type TParams, so
  // that memory must not answer; the cast of the stored object then fails and a new TParams
  // replaces it.
  TParams* p = GetThreadParams<TParams>(key); // not the other object taken as a TParams
  ASSERT_NE(p, nullptr);
  // The new object is created before the old one is freed, so the two addresses cannot coincide.
  EXPECT_NE(static_cast<TObject*>(p), static_cast<TObject*>(other));
  EXPECT_EQ(GetThreadObject(key), p);
}

// Keys beyond the available slots remember nothing and go to the store on each call; the results
// must be the same with or without a slot.
TEST_F(StoreFixture, MoreKeysThanTheThreadRemembersStillFindTheirObjects) {
  std::vector<std::unique_ptr<TThreadObjectKey>> keys;
  std::vector<std::u16string> names;
  for (int i = 0; i < 40; ++i)
    names.push_back(u"test.many" +
                    std::u16string{char16_t(u'0' + i / 10), char16_t(u'0' + i % 10)});
  // A key keeps only a view of its name, so the keys are made after the list of names is complete;
  // a growing vector could move the characters they point to.
  for (const std::u16string& n : names) keys.push_back(std::make_unique<TThreadObjectKey>(n));
  std::vector<TParams*> objects;
  for (auto& k : keys) objects.push_back(GetThreadParams<TParams>(*k));
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(GetThreadParams<TParams>(*keys[i]), objects[i]);
    EXPECT_EQ(GetThreadObject(names[i]), objects[i]);
  }
  // 40 names gave 40 objects, so no repeated look-up created a second one.
  EXPECT_EQ(TParams::Alive.load(), 40);
}
