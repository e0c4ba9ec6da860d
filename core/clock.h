// The clocks the system reads, in one place so that a test can set them: the local wall
// time of the date routines, the millisecond tick of intervals and serials, and the instant
// that stamps records. Each reads the real clock unless a TClockOverride gives a reading.
#pragma once
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/clock.h"

namespace Clock {
using TInstant = std::chrono::system_clock::time_point;
// The local date and time; false when the clock cannot be read.
bool LocalTime(plat::TSystemTime& T);
// Milliseconds since an arbitrary start, wrapping at 32 bits.
uint32_t Tick();
// The current instant.
TInstant Now();
} // namespace Clock

// For tests: while it lives, the clocks it was given a reading for answer that reading and
// the others run on. Overrides nest: the innermost that has a reading answers. Readings are
// set from the test's thread; other threads may read the clocks meanwhile.
class TClockOverride {
public:
  TClockOverride();
  ~TClockOverride();
  TClockOverride(const TClockOverride&) = delete;
  TClockOverride& operator=(const TClockOverride&) = delete;

  // Works false: the local time cannot be read.
  void SetLocalTime(const plat::TSystemTime& T, bool Works = true);
  void SetTick(uint32_t Ms);
  // Moves the set tick on, wrapping as the real one does (from the running tick when unset).
  void AdvanceTick(uint32_t Ms);
  void SetNow(Clock::TInstant At);

private:
  friend bool Clock::LocalTime(plat::TSystemTime& T);
  friend uint32_t Clock::Tick();
  friend Clock::TInstant Clock::Now();

  struct TLocalReading {
    plat::TSystemTime Time;
    bool Works = true;
  };
  // The reading of the innermost override that has one.
  template <class T>
  static std::optional<T> Reading(std::optional<T> TClockOverride::*Field);
  mutable std::mutex FLock;
  std::optional<TLocalReading> FLocalTime;
  std::optional<uint32_t> FTick;
  std::optional<Clock::TInstant> FNow;
  TClockOverride* FOuter = nullptr;
};
