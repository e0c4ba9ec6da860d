/*
 * Counts monotonic milliseconds in 32 bits, so it wraps about every 49.7 days.
 */
#include <time.h>

#include "platform/tick.h"

namespace plat {

uint32_t TickCount32() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

} // namespace plat
