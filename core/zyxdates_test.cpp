/*
 * Checks the date and time routines against tables of worked cases, against the calendar of the
 * standard library and against a clock the test sets itself. CalendarDayNum gives a count of days
 * that shares no arithmetic with the code under test, and FakeClock puts a Moment in place of the
 * local time. One test reads the machine's real clock.
 */
#include "core/zyxdates.h"

#include <chrono>

#include <gtest/gtest.h>

#include "core/clock.h"
#include "platform/unicode.h"

namespace {

namespace chr = std::chrono;

// Days since 1900-01-01 by the standard library's calendar.
int64_t CalendarDayNum(int Y, unsigned M, unsigned D) {
  // sys_days counts in whole days, so the difference of two is the day number itself. The date
  // must exist in the calendar: the conversion is not meant for a February 30.
  const auto ymd = chr::year{Y} / chr::month{M} / chr::day{D};
  return (chr::sys_days{ymd} - chr::sys_days{chr::year{1900} / 1 / 1}).count();
}

// Sets the local time for one test.
class FakeClock {
public:
  explicit FakeClock(plat::TSystemTime T, bool Works = true) { Clock.SetLocalTime(T, Works); }

private:
  TClockOverride Clock;
};

// DayOfWeek is not set here, so no test expects a particular weekday from a working clock.
plat::TSystemTime Moment(uint16_t Y, uint16_t Mo, uint16_t D, uint16_t H = 0, uint16_t Mi = 0,
                         uint16_t S = 0, uint16_t Ms = 0) {
  plat::TSystemTime t;
  t.Year = Y;
  t.Month = Mo;
  t.Day = D;
  t.Hour = H;
  t.Minute = Mi;
  t.Second = S;
  t.Milliseconds = Ms;
  return t;
}

} // namespace

TEST(Dates, EncodeDayNumAgreesWithTheCalendar) {
  // February 28 and March 1 of 1900 give 58 and 59, as 1900 has no leap day. Year 24 means 1924.
  // January 1, 2079 is refused although its number, 65379, would fit in 16 bits.
  struct Case {
    int D, M, Y;
    int Expected;
  } cases[] = {
      {1, 1, 1900, 0},       {28, 2, 1900, 58},      {1, 3, 1900, 59},     {29, 2, 2000, 36583},
      {1, 3, 2000, 36584},   {31, 12, 2078, 65378},  {5, 1, 24, 8769},     {1, 1, 2079, 0xFFFF},
      {29, 2, 1900, 0xFFFF}, {31, 12, 1899, 0xFFFF}, {0, 1, 2000, 0xFFFF}, {1, 13, 2000, 0xFFFF},
      {31, 4, 2000, 0xFFFF}, {29, 2, 2100, 0xFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.D << "." << c.M << "." << c.Y);
    EXPECT_EQ(EncodeDayNum(c.D, c.M, c.Y), c.Expected);
    // A refused date has no number to compare. The calendar knows no short years, so the century
    // is added for it here.
    if (c.Expected != 0xFFFF) {
      EXPECT_EQ(c.Expected, CalendarDayNum(c.Y < 100 ? c.Y + 1900 : c.Y, c.M, c.D));
    }
  }
}

TEST(Dates, DecodeDayNumRoundTripsTheWholeRange) {
  const chr::sys_days start{chr::year{1900} / 1 / 1};
  // Every valid day number is tried, 65379 of them; ASSERT stops at the first wrong one instead of
  // reporting the thousands that may follow.
  for (int n = 0; n <= MaxDayNum; ++n) {
    uint16_t d, m, y;
    DecodeDayNum(static_cast<TDayNum>(n), d, m, y);
    const chr::year_month_day cal{start + chr::days{n}};
    ASSERT_EQ(y, int(cal.year())) << n;
    ASSERT_EQ(m, unsigned(cal.month())) << n;
    ASSERT_EQ(d, unsigned(cal.day())) << n;
    ASSERT_EQ(EncodeDayNum(d, m, y), n);
  }
  // The fields start at 9, so a sum of 0 shows that all three were written.
  uint16_t d = 9, m = 9, y = 9;
  DecodeDayNum(NoDayNum, d, m, y);
  EXPECT_EQ(d + m + y, 0);
}

TEST(Dates, LeapYearsAndMonthLengths) {
  // 8000 meets the 4000-year exception, and 4 stands for 1904.
  struct Case {
    int Year;
    bool Leap;
  } years[] = {{1900, false}, {2000, true},  {2100, false}, {8000, false},
               {2024, true},  {2023, false}, {2400, true},  {4, true}};
  for (const auto& c : years) EXPECT_EQ(IsLeapYear(c.Year), c.Leap) << c.Year;

  EXPECT_EQ(DaysInMonth(2, 1900), 28);
  EXPECT_EQ(DaysInMonth(2, 2000), 29);
  EXPECT_EQ(DaysInMonth(1, 2001), 31);
  EXPECT_EQ(DaysInMonth(11, 2001), 30);
  EXPECT_EQ(DaysInMonth(0, 2001), 0);
  EXPECT_EQ(DaysInMonth(13, 2001), 0);
  EXPECT_EQ(MonthName(9), u"September");
  EXPECT_EQ(MonthName(0), u"");
  EXPECT_EQ(MonthName(13), u"");
}

TEST(Dates, DatePictures) {
  const TDayNum jan5 = EncodeDayNum(5, 1, 2024), sep30 = EncodeDayNum(30, 9, 1999);
  // One letter keeps only the last digit, so y gives the 4 of 2024. Five m's take digits, as names
  // go to runs of 3, 4 and 9 only. MMMM gives the whole of January with its last three letters in
  // lower case, and nine m's leave May uncut.
  struct Case {
    const char16_t* Picture;
    TDayNum Day;
    const char16_t* Expected;
  } cases[] = {
      {u"dd-Mmm-yyyy", jan5, u"05-Jan-2024"},
      {u"dd/mm/yy", jan5, u"05/01/24"},
      {u"DD/MM/YYYY", jan5, u" 5/ 1/2024"},
      {u"d.m.y", jan5, u"5.1.4"},
      {u"Dd.Mm", jan5, u" 5. 1"},
      {u"dddd", sep30, u"0030"},
      {u"mmmmm yyyyy", jan5, u"00001 02024"},
      {u"MMM", jan5, u"JAN"},
      {u"mmm", sep30, u"sep"},
      {u"Mmmm d", jan5, u"January 5"},
      {u"MMMM", jan5, u"JANUary"},
      {u"Mmmmmmmmm", sep30, u"September"},
      {u"Mmmmmmmmm", EncodeDayNum(1, 5, 2000), u"May"},
      {u"yyyy-mm-dd", MaxDayNum, u"2078-12-31"},
      {u"dd/mm/yyyy", NoDayNum, u"  /  /    "},
      {u"Dd-Mmm-YYyy", NoDayNum, u"  -   -    "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DayNumToStr(c.Picture, c.Day), c.Expected) << plat::Utf16ToUtf8(c.Expected);
}

TEST(Dates, TimePictures) {
  // Under a single h, 11:59 shows just the last digit of 11, hence "1 am". Midnight and noon both
  // read 12 and differ in a and p.
  struct Case {
    const char16_t* Picture;
    int32_t Secs;
    const char16_t* Expected;
  } cases[] = {
      {u"hh:mm:ss te", 13 * 3600 + 5 * 60 + 9, u"01:05:09 pm"},
      {u"hh:mm:ss te", 0, u"12:00:00 am"},
      {u"hh:mm te", 12 * 3600, u"12:00 pm"},
      {u"h te", 11 * 3600 + 59 * 60, u"1 am"},
      {u"hh:mm:ss", 23 * 3600 + 59 * 60 + 59, u"23:59:59"},
      {u"HH:MM:SS", 9 * 3600 + 7 * 60 + 5, u" 9: 7: 5"},
      {u"h:mm", 9 * 3600, u"9:00"},
      {u"hh:mm:ss", NoTime, u"  :  :  "},
      {u"HH:MM", NoTime, u"  :  "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SecondsToTimeStr(c.Picture, c.Secs), c.Expected) << plat::Utf16ToUtf8(c.Expected);
}

TEST(Dates, SecondsAndHMS) {
  EXPECT_EQ(HMSToSeconds(25, 0, 0), 3600);
  EXPECT_EQ(HMSToSeconds(23, 59, 59), 86399);
  EXPECT_EQ(HMSToSeconds(0, 0, 86400), 0);
  // Starting from 1 lets the NoTime case below it show real zeros only if SecondsToHMS writes
  // them, as the call between leaves 23, 59 and 59.
  uint8_t h = 1, m = 1, s = 1;
  SecondsToHMS(86399, h, m, s);
  EXPECT_EQ(h * 10000 + m * 100 + s, 235959);
  SecondsToHMS(NoTime, h, m, s);
  EXPECT_EQ(h + m + s, 0);
}

TEST(Dates, UnixSecondsAndTheirRange) {
  // 499 and 500 milliseconds lie on the two sides of the rounding point, before 1970 as after it.
  // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit in a 32-bit
  // int.
  struct Case {
    plat::TSystemTime T;
    int32_t Expected;
  } cases[] = {
      {Moment(1970, 1, 1), 0},
      {Moment(2001, 9, 9, 1, 46, 40), 1000000000},
      {Moment(2000, 1, 1), 946684800},
      {Moment(1970, 1, 1, 0, 0, 0, 499), 0},
      {Moment(1970, 1, 1, 0, 0, 0, 500), 1},
      {Moment(1969, 12, 31, 23, 59, 59), -1},
      {Moment(1969, 12, 31, 23, 59, 59, 400), -1},
      {Moment(2038, 1, 19, 3, 14, 7), 2147483647},
      {Moment(2038, 1, 19, 3, 14, 8), 2147483647},
      {Moment(2100, 1, 1), 2147483647},
      {Moment(1901, 12, 13, 20, 45, 52), -2147483647 - 1},
      {Moment(1800, 1, 1), -2147483647 - 1},
      {Moment(2001, 2, 29), 0},
      {Moment(2001, 13, 1), 0},
      {Moment(2001, 1, 1, 24), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DateTimeToUnixSeconds(c.T), c.Expected)
        << c.T.Year << "-" << c.T.Month << "-" << c.T.Day << " " << c.T.Hour << ":" << c.T.Minute
        << ":" << c.T.Second << "." << c.T.Milliseconds;
}

TEST(Dates, ReadingTheClock) {
  {
    // The 600 milliseconds tell the routines apart: NowSeconds drops them and gives 13:05:09,
    // NowUnixSeconds rounds up to 13:05:10, and NowDateTime keeps them in its fraction.
    FakeClock clock(Moment(2024, 1, 5, 13, 5, 9, 600));
    uint16_t y, m, d, dow, h, mi, s, ms;
    GetCurrentDate(y, m, d, dow);
    GetCurrentTime(h, mi, s, ms);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20240105);
    EXPECT_EQ(h * 10000 + mi * 100 + s, 130509);
    EXPECT_EQ(ms, 600);
    EXPECT_EQ(TodayDayNum(), EncodeDayNum(5, 1, 2024));
    EXPECT_EQ(TodayStr(u"dd-Mmm-yyyy"), u"05-Jan-2024");
    EXPECT_EQ(NowSeconds(), 13 * 3600 + 5 * 60 + 9);
    EXPECT_EQ(NowUnixSeconds(), 1704459910); // 2024-01-05 13:05:10 by the same clock
    // The serial date 45296 is 2024-01-05 in the run time's and spreadsheets' count.
    EXPECT_NEAR(NowDateTime(), 45296 + (13 * 3600 + 5 * 60 + 9.6) / 86400, 1e-9);
  }
  {
    FakeClock clock(Moment(2079, 1, 1));
    EXPECT_EQ(TodayDayNum(), NoDayNum);
  }
  {
    FakeClock broken(Moment(2024, 1, 5, 13), false);
    // Values of 1 show that a failed clock writes zeros and does not just leave the variables
    // alone.
    uint16_t y = 1, m = 1, d = 1, dow = 1, h = 1;
    GetCurrentDate(y, m, d, dow);
    EXPECT_EQ(y + m + d + dow, 0);
    GetCurrentTime(h, m, d, dow);
    EXPECT_EQ(h + m + d + dow, 0);
    EXPECT_EQ(NowDateTime(), 0);
  }
}

// This one depends on the machine: it fails where the clock is set to a year before 2024.
TEST(Dates, RealClockIsReadable) {
  uint16_t y, m, d, dow;
  GetCurrentDate(y, m, d, dow);
  EXPECT_GE(y, 2024);
  EXPECT_GE(m, 1);
  EXPECT_LE(dow, 6);
}
