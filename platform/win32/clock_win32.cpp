/*
 * Copies the Windows local time field by field into the portable struct; GetLocalTime reports no
 * failure, hence the constant true.
 */
#include <windows.h>

#include "platform/clock.h"

namespace plat {

bool ReadLocalTime(TSystemTime& T) {
  SYSTEMTIME st;
  ::GetLocalTime(&st);
  T.Year = st.wYear;
  T.Month = st.wMonth;
  T.DayOfWeek = st.wDayOfWeek;
  T.Day = st.wDay;
  T.Hour = st.wHour;
  T.Minute = st.wMinute;
  T.Second = st.wSecond;
  T.Milliseconds = st.wMilliseconds;
  return true;
}

} // namespace plat
