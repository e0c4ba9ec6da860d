// Compact dates and times of day for files and dialogs: a date is a 16-bit day number
// counted from 1900-01-01, a time of day the seconds since midnight; both are written as
// text through pictures of letters (dd-Mmm-yyyy, hh:mm:ss te).
//
// A year below 100 given to any routine here means 1900 + that year.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

using TDayNum = uint16_t;

inline constexpr TDayNum NoDayNum = 0xFFFF;   // no date, or an invalid one
inline constexpr TDayNum MaxDayNum = 65378;   // 2078-12-31
inline constexpr int32_t NoTime = 2147483647; // no time of day

// Today by the clock, DayOfWeek 0 for Sunday; all 0 when the clock cannot be read.
void GetCurrentDate(uint16_t& Year, uint16_t& Month, uint16_t& Day, uint16_t& DayOfWeek);
// Now by the clock; all 0 when the clock cannot be read.
void GetCurrentTime(uint16_t& Hour, uint16_t& Minute, uint16_t& Second, uint16_t& Millisecond);

// The English name of Month 1 .. 12, else empty.
std::u16string MonthName(int32_t Month);
bool IsLeapYear(int32_t Year);
// 0 for a month outside 1 .. 12.
int32_t DaysInMonth(int32_t Month, int32_t Year);
bool IsValidDayNumDate(int32_t Day, int32_t Month, int32_t Year);
// NoDayNum when the date is not valid.
TDayNum EncodeDayNum(int32_t Day, int32_t Month, int32_t Year);
// NoDayNum gives 0, 0, 0.
void DecodeDayNum(TDayNum DayNum, uint16_t& Day, uint16_t& Month, uint16_t& Year);
// NoDayNum after 2078.
TDayNum TodayDayNum();

// Picture filling. The first run of Letter (either case) takes the digits of Value from
// the right, padded on the left with 0 under lower-case letters and blanks under upper-case
// ones; a run of 3, 4 or 9 month letters takes the month's name instead.
void FillPictureRun(std::u16string& Picture, char16_t Letter, int32_t Value);
// The month name cut to the run's length (whole for a run of 4), its first letters cased
// as the run's letters.
std::u16string MonthNameCased(int32_t Month, std::u16string_view Run);
// Every occurrence of Letter, in either case, becomes C.
void ReplacePictureLetter(std::u16string& Picture, char16_t Letter, char16_t C);
std::u16string FormatDMY(std::u16string_view Picture, int32_t Day, int32_t Month, int32_t Year);
// NoDayNum blanks every d, m and y.
std::u16string DayNumToStr(std::u16string_view Picture, TDayNum DayNum);
std::u16string TodayStr(std::u16string_view Picture);

// NoTime gives 0, 0, 0.
void SecondsToHMS(int32_t Secs, uint8_t& H, uint8_t& M, uint8_t& S);
int32_t HMSToSeconds(int32_t H, int32_t M, int32_t S);
int32_t NowSeconds();
// Runs of h, m and s take the hour, minutes and seconds; with a lower-case t the hour is
// on a 12-hour clock, t becomes a or p and the first e becomes m. NoTime blanks h, m, s.
std::u16string SecondsToTimeStr(std::u16string_view Picture, int32_t Secs);

// Seconds since 1970-01-01 00:00 of the same (local) clock, rounded to the nearest second.
// The result keeps the 32-bit signed type of the stored forms, so it ends at
// 2038-01-19 03:14:07 (and begins at 1901-12-13 20:45:52): later and earlier moments give
// those limits. A record that is no valid date and time gives 0.
int32_t DateTimeToUnixSeconds(const plat::TSystemTime& LocalTime);
int32_t NowUnixSeconds();

// The current local moment as days since 1899-12-30 with the time of day as the fraction,
// to the millisecond; 0 when the clock cannot be read.
double NowDateTime();
double SystemTimeToDateTime(const plat::TSystemTime& T);
