/*
 * Answers a clock query from the innermost live override that holds such a reading, and otherwise
 * from the platform or system clock. Overrides form a chain from the innermost outwards through
 * FOuter; construction puts one on top and destruction uncovers the one below. The head of the
 * chain is atomic and FLock guards the readings of one override, so that other threads can read
 * them while the test sets them.
 */
#include "core/clock.h"

#include <atomic>

#include "platform/tick.h"

namespace {
// The innermost live override; each leads to the one it covers.
std::atomic<TClockOverride*> innermost{nullptr};
} // namespace

template <class T>
std::optional<T> TClockOverride::Reading(std::optional<T> TClockOverride::*Field) {
  for (TClockOverride* o = innermost.load(std::memory_order_acquire); o; o = o->FOuter) {
    std::lock_guard<std::mutex> g(o->FLock);
    if (o->*Field) return o->*Field;
  }
  return std::nullopt;
}

bool Clock::LocalTime(plat::TSystemTime& T) {
  if (auto r = TClockOverride::Reading(&TClockOverride::FLocalTime)) {
    T = r->Time;
    return r->Works;
  }
  return plat::ReadLocalTime(T);
}

uint32_t Clock::Tick() {
  if (auto r = TClockOverride::Reading(&TClockOverride::FTick)) return *r;
  return plat::TickCount32();
}

Clock::TInstant Clock::Now() {
  if (auto r = TClockOverride::Reading(&TClockOverride::FNow)) return *r;
  return std::chrono::system_clock::now();
}

TClockOverride::TClockOverride() : FOuter(innermost.load(std::memory_order_acquire)) {
  innermost.store(this, std::memory_order_release);
}

TClockOverride::~TClockOverride() {
  // Overrides end in the reverse order of their start.
  innermost.store(FOuter, std::memory_order_release);
}

void TClockOverride::SetLocalTime(const plat::TSystemTime& T, bool Works) {
  std::lock_guard<std::mutex> g(FLock);
  FLocalTime = TLocalReading{T, Works};
}

void TClockOverride::SetTick(uint32_t Ms) {
  std::lock_guard<std::mutex> g(FLock);
  FTick = Ms;
}

void TClockOverride::AdvanceTick(uint32_t Ms) {
  uint32_t running = Clock::Tick(); // read before the lock: the readers take it too
  std::lock_guard<std::mutex> g(FLock);
  // Without an own tick it starts from what Clock::Tick answered, which may come from an outer
  // override: 7 moved by 3 gives 10 here.
  FTick = (FTick ? *FTick : running) + Ms;
}

void TClockOverride::SetNow(Clock::TInstant At) {
  std::lock_guard<std::mutex> g(FLock);
  FNow = At;
}
