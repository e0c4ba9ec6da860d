#include <time.h>

#include "platform/clock.h"

namespace plat {

bool ReadLocalTime(TSystemTime& T) {
  timespec ts{};
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return false;
  tm lt{};
  if (!localtime_r(&ts.tv_sec, &lt)) return false;
  T.Year = static_cast<uint16_t>(lt.tm_year + 1900);
  T.Month = static_cast<uint16_t>(lt.tm_mon + 1);
  T.DayOfWeek = static_cast<uint16_t>(lt.tm_wday);
  T.Day = static_cast<uint16_t>(lt.tm_mday);
  T.Hour = static_cast<uint16_t>(lt.tm_hour);
  T.Minute = static_cast<uint16_t>(lt.tm_min);
  // A leap second is shown as the last second of its minute, as Windows does.
  T.Second = static_cast<uint16_t>(lt.tm_sec > 59 ? 59 : lt.tm_sec);
  T.Milliseconds = static_cast<uint16_t>(ts.tv_nsec / 1000000);
  return true;
}

} // namespace plat
