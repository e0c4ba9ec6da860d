#include "containers/zyxlocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {
struct LocksFixture : testing::Test {
  void SetUp() override { InitZyxLocks(); }
  void TearDown() override { DoneZyxLocks(); }
};

void WaitUntil(const std::function<bool()>& cond) {
  for (int i = 0; i < 5000 && !cond(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
} // namespace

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
  EXPECT_EQ(GetNamedLock(u"Inchi_dll_dll", false, false)->EnterCount(), 2);
  LeaveNamedLock(u"Inchi_dll_dll");
  LeaveNamedLock(u"Inchi_dll_dll");
  EXPECT_EQ(GetNamedLock(u"Inchi_dll_dll", false, false)->EnterCount(), 0);
  EXPECT_TRUE(IsNamedLockRegistered(u"Inchi_dll_dll")); // kept until shut-down

  EnterNamedLock(u"propsdll");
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
  WaitUntil([] { return GetNamedLock(u"shared", false, false)->EnterCount() == 2; });
  EXPECT_FALSE(entered.load());
  LeaveNamedLock(u"shared", true); // count 1: the waiter keeps it alive
  EXPECT_TRUE(IsNamedLockRegistered(u"shared"));
  waiter.join();
  EXPECT_TRUE(entered.load());
}

TEST(Locks, NothingHappensBeforeStartUpOrAfterShutDown) {
  ASSERT_EQ(GlobalLock(), nullptr);
  EnterNamedLock(u"x");
  LeaveNamedLock(u"x", true);
  EXPECT_EQ(GetNamedLock(u"x", true, false), nullptr);
}

TEST(FileLock, ReadersShareAndWritersExclude) {
  TMRSWFileBased a(u"tbxtest-mrsw.tmp"), b(u"tbxtest-mrsw.tmp");
  ASSERT_FALSE(a.FileName().empty());
  EXPECT_TRUE(a.BeginRead());
  EXPECT_FALSE(a.BeginRead()); // no re-entry on one object
  EXPECT_TRUE(b.BeginRead());  // read + read
  b.EndRead();
  EXPECT_FALSE(b.BeginWrite()); // read blocks write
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
  TMRSWFileBased c(u"tbxtest-mrsw.tmp");
  EXPECT_TRUE(c.BeginWrite());
}
