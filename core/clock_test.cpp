#include "core/clock.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;

const plat::TSystemTime Friday{2024, 1, 5, 5, 13, 5, 9, 600};

// Without an instant set, the clock answers the system's: between two readings of it taken
// before and after (an order, never a span of time, which a busy machine stretches).
void ExpectSystemNow() {
  const auto before = std::chrono::system_clock::now();
  const auto now = Clock::Now();
  const auto after = std::chrono::system_clock::now();
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}

bool SameTime(const plat::TSystemTime& A, const plat::TSystemTime& B) {
  return A.Year == B.Year && A.Month == B.Month && A.DayOfWeek == B.DayOfWeek && A.Day == B.Day &&
         A.Hour == B.Hour && A.Minute == B.Minute && A.Second == B.Second &&
         A.Milliseconds == B.Milliseconds;
}

TEST(Clock, RealClocksRunWithoutAnOverride) {
  plat::TSystemTime t;
  ASSERT_TRUE(Clock::LocalTime(t));
  EXPECT_GE(t.Year, 2024);
  ExpectSystemNow();
}

TEST(Clock, AnOverrideAnswersWhatItWasGivenAndTheRestRunsOn) {
  TClockOverride clock;
  clock.SetLocalTime(Friday);
  clock.SetTick(1000);
  plat::TSystemTime t;
  ASSERT_TRUE(Clock::LocalTime(t));
  EXPECT_TRUE(SameTime(t, Friday));
  EXPECT_EQ(Clock::Tick(), 1000u);
  // No instant set: it runs.
  ExpectSystemNow();
  const auto then = std::chrono::system_clock::time_point{} + 1000h;
  clock.SetNow(then);
  EXPECT_EQ(Clock::Now(), then);

  clock.SetLocalTime(Friday, false);
  EXPECT_FALSE(Clock::LocalTime(t));

  // The tick wraps at 32 bits as the real one does.
  clock.SetTick(0xFFFFFFFFu - 5);
  clock.AdvanceTick(10);
  EXPECT_EQ(Clock::Tick(), 4u);

  // Other threads read the same clock.
  uint32_t seen = 0;
  std::thread([&] { seen = Clock::Tick(); }).join();
  EXPECT_EQ(seen, 4u);
}

TEST(Clock, OverridesNest) {
  TClockOverride outer;
  outer.SetTick(7);
  outer.SetLocalTime(Friday);
  {
    TClockOverride inner;
    inner.SetTick(70);
    EXPECT_EQ(Clock::Tick(), 70u);
    plat::TSystemTime t;
    ASSERT_TRUE(Clock::LocalTime(t));
    EXPECT_TRUE(SameTime(t, Friday)) << "the outer reading where the inner has none";
  }
  EXPECT_EQ(Clock::Tick(), 7u);
}

} // namespace
