/*
 * Turns calendar dates into 16-bit day numbers and clock times into seconds of the day, and writes
 * both as text by filling pictures of letters. The date arithmetic runs through DaysFromCivil and
 * its inverse, which count days from 1970; day numbers are that count shifted by Day1900. What
 * asks for the present moment goes through ReadClock, which leaves a zeroed record when the clock
 * fails, and month 0 then fails the validity checks. Text is made by copying the picture and
 * overwriting its runs, in an order that keeps letters already written from being taken for
 * picture letters.
 */
#include "core/zyxdates.h"

#include <array>
#include <limits>

#include "core/clock.h"
#include "core/zyxstr.h"

namespace {

constexpr std::array<std::u16string_view, 12> MonthNames = {
    u"January", u"February", u"March",     u"April",   u"May",      u"June",
    u"July",    u"August",   u"September", u"October", u"November", u"December"};

constexpr char16_t DateSeparator = u'/';
constexpr char16_t TimeSeparator = u':';
constexpr char16_t AmLetter = u'a', PmLetter = u'p';

int32_t FullYear(int32_t Year) { return Year < 100 ? Year + 1900 : Year; }

bool ReadClock(plat::TSystemTime& T) {
  if (Clock::LocalTime(T)) return true;
  T = plat::TSystemTime{};
  return false;
}

// Days from 1970-01-01 to the given Gregorian date (proleptic, any year).
int64_t DaysFromCivil(int64_t Y, int64_t M, int64_t D) {
  // Years are counted from March, so a leap day ends its year and needs no case of its own; an era
  // is 400 years, 146097 days. For 1970-01-01, Y becomes 1969, era 4, yoe 369, doy 306 and doe
  // 135080, and 584388 + 135080 - 719468 is 0.
  Y -= M <= 2;
  // Taking 399 off a negative Y makes the division round down, which keeps yoe in 0 .. 399.
  const int64_t era = (Y >= 0 ? Y : Y - 399) / 400;
  const int64_t yoe = Y - era * 400;
  const int64_t doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil.
void CivilFromDays(int64_t Z, int64_t& Y, int64_t& M, int64_t& D) {
  Z += 719468;
  const int64_t era = (Z >= 0 ? Z : Z - 146096) / 146097;
  const int64_t doe = Z - era * 146097;
  // The leap days are taken out before the division by 365, or the last day of a leap year would
  // fall into the next. Day 0 has doe 135080: yoe is (135080 - 92 + 3) / 365 = 369, doy 306, mp
  // 10, hence January 1, 1970.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  D = doy - (153 * mp + 2) / 5 + 1;
  M = mp < 10 ? mp + 3 : mp - 9;
  Y = yoe + era * 400 + (M <= 2);
}

const int64_t Day1900 = DaysFromCivil(1900, 1, 1);

char16_t ToLower(char16_t C) { return IsAsciiUpper(C) ? char16_t(C + 32) : C; }
char16_t ToUpper(char16_t C) { return IsAsciiLower(C) ? char16_t(C - 32) : C; }

// The first run of Letter in either case: its start, or npos, and its length.
size_t FindRun(std::u16string_view Picture, char16_t Letter, size_t& Len) {
  const char16_t lo = ToLower(Letter);
  size_t start = std::u16string_view::npos;
  for (size_t i = 0; i < Picture.size(); ++i)
    if (ToLower(Picture[i]) == lo) {
      start = i;
      break;
    }
  Len = 0;
  if (start != std::u16string_view::npos)
    while (start + Len < Picture.size() && ToLower(Picture[start + Len]) == lo) ++Len;
  return start;
}

void FillRun(std::u16string& Picture, char16_t Letter, int32_t Value, bool MonthNames) {
  size_t len;
  const size_t start = FindRun(Picture, Letter, len);
  if (start == std::u16string::npos) return;
  // Runs of other lengths, such as mm, take digits. A name may be longer or shorter than its run,
  // so only here can the picture change its length.
  if (MonthNames && ToLower(Letter) == u'm' && (len == 3 || len == 4 || len == 9)) {
    Picture.replace(start, len,
                    MonthNameCased(Value, std::u16string_view(Picture).substr(start, len)));
    return;
  }
  const std::string digits = std::to_string(Value);
  for (size_t k = 0; k < len; ++k) { // k counts from the right end of the run
    char16_t& c = Picture[start + len - 1 - k];
    if (k < digits.size())
      c = char16_t(digits[digits.size() - 1 - k]);
    else
      c = IsAsciiUpper(c) ? u' ' : u'0';
  }
}

void ReplaceChar(std::u16string& S, char16_t From, char16_t To) {
  for (auto& c : S)
    if (c == From) c = To;
}

} // namespace

void GetCurrentDate(uint16_t& Year, uint16_t& Month, uint16_t& Day, uint16_t& DayOfWeek) {
  plat::TSystemTime t;
  ReadClock(t);
  Year = t.Year;
  Month = t.Month;
  Day = t.Day;
  DayOfWeek = t.DayOfWeek;
}

void GetCurrentTime(uint16_t& Hour, uint16_t& Minute, uint16_t& Second, uint16_t& Millisecond) {
  plat::TSystemTime t;
  ReadClock(t);
  Hour = t.Hour;
  Minute = t.Minute;
  Second = t.Second;
  Millisecond = t.Milliseconds;
}

std::u16string MonthName(int32_t Month) {
  if (Month < 1 || Month > 12) return {};
  return std::u16string(MonthNames[Month - 1]);
}

// The 4000-year exception goes beyond the Gregorian rule that DaysFromCivil follows: 8000 is no
// leap year here. Day numbers end in 2078 and never meet it.
bool IsLeapYear(int32_t Year) {
  Year = FullYear(Year);
  if (Year == 2000) return true;
  return Year % 4 == 0 && Year % 4000 != 0 && (Year % 100 != 0 || Year % 400 == 0);
}

int32_t DaysInMonth(int32_t Month, int32_t Year) {
  switch (Month) {
  case 1:
  case 3:
  case 5:
  case 7:
  case 8:
  case 10:
  case 12:
    return 31;
  case 4:
  case 6:
  case 9:
  case 11:
    return 30;
  case 2:
    return IsLeapYear(Year) ? 29 : 28;
  default:
    return 0;
  }
}

// 2078 is the last whole year whose day numbers fit in 16 bits below NoDayNum.
bool IsValidDayNumDate(int32_t Day, int32_t Month, int32_t Year) {
  Year = FullYear(Year);
  return Year >= 1900 && Year <= 2078 && Month >= 1 && Month <= 12 && Day >= 1 &&
         Day <= DaysInMonth(Month, Year);
}

TDayNum EncodeDayNum(int32_t Day, int32_t Month, int32_t Year) {
  Year = FullYear(Year);
  if (!IsValidDayNumDate(Day, Month, Year)) return NoDayNum;
  return static_cast<TDayNum>(DaysFromCivil(Year, Month, Day) - Day1900);
}

// Numbers between MaxDayNum and NoDayNum are decoded too: 65379 gives 2079-01-01, which
// EncodeDayNum does not take back.
void DecodeDayNum(TDayNum DayNum, uint16_t& Day, uint16_t& Month, uint16_t& Year) {
  if (DayNum == NoDayNum) {
    Day = Month = Year = 0;
    return;
  }
  int64_t y, m, d;
  CivilFromDays(Day1900 + DayNum, y, m, d);
  Day = static_cast<uint16_t>(d);
  Month = static_cast<uint16_t>(m);
  Year = static_cast<uint16_t>(y);
}

TDayNum TodayDayNum() {
  uint16_t y, m, d, dow;
  GetCurrentDate(y, m, d, dow);
  return EncodeDayNum(d, m, y);
}

std::u16string MonthNameCased(int32_t Month, std::u16string_view Run) {
  std::u16string name = MonthName(Month);
  // Letters past the end of a run of 4 keep the case of the name table, so January under MMMM
  // becomes JANUary. An invalid Month gives an empty name, which takes the run out of the picture.
  if (Run.size() != 4 && Run.size() < name.size()) name.resize(Run.size());
  for (size_t i = 0; i < name.size() && i < Run.size(); ++i)
    name[i] = IsAsciiUpper(Run[i]) ? ToUpper(name[i]) : ToLower(name[i]);
  return name;
}

void FillPictureRun(std::u16string& Picture, char16_t Letter, int32_t Value) {
  FillRun(Picture, Letter, Value, true);
}

void ReplacePictureLetter(std::u16string& Picture, char16_t Letter, char16_t C) {
  const char16_t lo = ToLower(Letter);
  for (auto& c : Picture)
    if (ToLower(c) == lo) c = C;
}

// With the month filled first, the y of "May" in "dd-Mmm-yyyy" would take a digit of the year.
std::u16string FormatDMY(std::u16string_view Picture, int32_t Day, int32_t Month, int32_t Year) {
  std::u16string s(Picture);
  // The month name comes last: its letters must not be taken for day or year runs.
  FillPictureRun(s, u'd', Day);
  FillPictureRun(s, u'y', Year);
  FillPictureRun(s, u'm', Month);
  ReplaceChar(s, u'/', DateSeparator);
  return s;
}

std::u16string DayNumToStr(std::u16string_view Picture, TDayNum DayNum) {
  if (DayNum != NoDayNum) {
    uint16_t d, m, y;
    DecodeDayNum(DayNum, d, m, y);
    return FormatDMY(Picture, d, m, y);
  }
  std::u16string s(Picture);
  for (char16_t letter : {u'd', u'm', u'y'}) ReplacePictureLetter(s, letter, u' ');
  ReplaceChar(s, u'/', DateSeparator);
  return s;
}

std::u16string TodayStr(std::u16string_view Picture) { return DayNumToStr(Picture, TodayDayNum()); }

void SecondsToHMS(int32_t Secs, uint8_t& H, uint8_t& M, uint8_t& S) {
  if (Secs == NoTime) {
    H = M = S = 0;
    return;
  }
  const int32_t rest = Secs % 3600;
  H = static_cast<uint8_t>(Secs / 3600);
  M = static_cast<uint8_t>(rest / 60);
  S = static_cast<uint8_t>(rest % 60);
}

// Hours wrap before the sum and the whole day after it: 25:00:00 gives 3600, and 86400 seconds
// give 0.
int32_t HMSToSeconds(int32_t H, int32_t M, int32_t S) {
  return ((H % 24) * 3600 + M * 60 + S) % 86400;
}

int32_t NowSeconds() {
  uint16_t h, m, s, ms;
  GetCurrentTime(h, m, s, ms);
  return HMSToSeconds(h, m, s);
}

std::u16string SecondsToTimeStr(std::u16string_view Picture, int32_t Secs) {
  std::u16string s(Picture);
  uint8_t h, m, sec;
  SecondsToHMS(Secs, h, m, sec);
  int32_t hour = h;
  size_t amPmEnd = std::u16string::npos;
  if (const size_t t = s.find(u't'); t != std::u16string::npos) {
    s[t] = hour < 12 ? AmLetter : PmLetter;
    // Midnight and noon both leave 0 and read 12; a or p was chosen from the 24-hour value above.
    hour %= 12;
    if (hour == 0) hour = 12;
    // Only the place of e is noted here. An m written now would be taken for the minutes in "te
    // hh:mm", or blanked under NoTime. The index stays good because FillRun without month names
    // keeps the length.
    amPmEnd = s.find(u'e');
  }
  if (Secs == NoTime) {
    for (char16_t letter : {u'h', u'm', u's'}) ReplacePictureLetter(s, letter, u' ');
  } else {
    // Month names have no place in a time: every m run takes digits.
    FillRun(s, u'h', hour, false);
    FillRun(s, u'm', m, false);
    FillRun(s, u's', sec, false);
  }
  ReplaceChar(s, u':', TimeSeparator);
  if (amPmEnd != std::u16string::npos) s[amPmEnd] = u'm';
  return s;
}

namespace {

// Year is handed in apart from T because the callers have already added the century to it.
bool IsValidSystemTime(const plat::TSystemTime& T, int32_t Year) {
  return T.Month >= 1 && T.Month <= 12 && T.Day >= 1 && T.Day <= DaysInMonth(T.Month, Year) &&
         T.Hour < 24 && T.Minute < 60 && T.Second < 60 && T.Milliseconds < 1000;
}

int64_t MillisecondsOfDay(const plat::TSystemTime& T) {
  return ((int64_t(T.Hour) * 60 + T.Minute) * 60 + T.Second) * 1000 + T.Milliseconds;
}

} // namespace

int32_t DateTimeToUnixSeconds(const plat::TSystemTime& LocalTime) {
  const int32_t year = FullYear(LocalTime.Year);
  if (!IsValidSystemTime(LocalTime, year)) return 0;
  const int64_t ms =
      DaysFromCivil(year, LocalTime.Month, LocalTime.Day) * 86400000 + MillisecondsOfDay(LocalTime);
  // Nearest second, halves upward; floor division keeps that true before 1970.
  int64_t secs = (ms + 500) / 1000;
  // Division truncates toward zero, so a negative remainder means one second too many. At
  // 1969-12-31 23:59:59.400 ms is -600: -100 / 1000 gives 0, the remainder is -100, and the result
  // becomes -1.
  if ((ms + 500) % 1000 < 0) --secs;
  if (secs > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (secs < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(secs);
}

int32_t NowUnixSeconds() {
  plat::TSystemTime t;
  if (!ReadClock(t)) return 0;
  return DateTimeToUnixSeconds(t);
}

// An invalid record gives 0, the same value as midnight of 1899-12-30. One day before that, at
// 06:00, the result is -1 - 0.25 = -1.25.
double SystemTimeToDateTime(const plat::TSystemTime& T) {
  const int32_t year = FullYear(T.Year);
  if (!IsValidSystemTime(T, year)) return 0;
  const double days = double(DaysFromCivil(year, T.Month, T.Day) - DaysFromCivil(1899, 12, 30));
  const double frac = double(MillisecondsOfDay(T)) / 86400000.0;
  // Before the epoch the time of day still counts away from it, as the run time's
  // date-time values do.
  return days >= 0 ? days + frac : days - frac;
}

double NowDateTime() {
  plat::TSystemTime t;
  if (!ReadClock(t)) return 0;
  return SystemTimeToDateTime(t);
}
