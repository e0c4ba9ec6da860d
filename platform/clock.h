// The wall clock in local time, as the broken-down record of the Windows API.
#pragma once
#include <cstdint>

namespace plat {

// Field for field the system's SYSTEMTIME record.
struct TSystemTime {
  uint16_t Year = 0;
  uint16_t Month = 0;     // 1 .. 12
  uint16_t DayOfWeek = 0; // 0 = Sunday .. 6 = Saturday
  uint16_t Day = 0;       // 1 .. 31
  uint16_t Hour = 0;
  uint16_t Minute = 0;
  uint16_t Second = 0;
  uint16_t Milliseconds = 0;
};

// The current local date and time; false when the clock cannot be read.
bool ReadLocalTime(TSystemTime& T);

} // namespace plat
