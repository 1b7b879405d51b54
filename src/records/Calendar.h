// The one calendar of the program: the Gregorian calendar (run on before 1582 as it is), its
// dates and wall-clock times, the months, and the dates 01 to 39 of CURRFIL.
//
// CURRFIL's dates count from the 1st of a month by calendar days: date N of month M is the day
// N - 1 days after M's 1st, so in a 31-day month date 32 is the 1st of the next month, in a
// 30-day month date 31 is, and December runs on into January. Every subcommand reads and makes
// CURRFIL's dates through here, and so does the roll from one month to the next.
//
// Days are counted from 1970-01-01 (day 0), the count that instants use (a day is 86400
// seconds), so a date and an instant meet without a time zone.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace kdl {

// A month of a year: 2026-12. Months order as time does.
struct YearMonth {
  int year = 0;
  int month = 0;  // 1 to 12
  auto operator<=>(const YearMonth&) const = default;
};

// A day of the calendar. Dates order as time does.
struct CalendarDate {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to the month's length
  auto operator<=>(const CalendarDate&) const = default;
};

// A wall-clock time on a day, with no time zone (CURRFIL holds such times).
struct LocalDateTime {
  CalendarDate date;
  int hour = 0;    // 0 to 23
  int minute = 0;  // 0 to 59
  auto operator<=>(const LocalDateTime&) const = default;
};

bool IsLeapYear(int year);
// 28 to 31; month 1 to 12.
int DaysInMonth(int year, int month);
inline int DaysInMonth(YearMonth m) {
  return DaysInMonth(m.year, m.month);
}
// Whether the month is 1 to 12 and the day in it.
bool IsValidDate(const CalendarDate& date);

// The days from 1970-01-01 to a valid date (negative before it), and back.
long long DaysFromCivil(const CalendarDate& date);
CalendarDate CivilFromDays(long long days);
// The UTC date of an instant in seconds since 1970-01-01 00:00 UTC.
CalendarDate UtcDateOf(long long seconds);
// The minutes from 1970-01-01 00:00 to a wall-clock time: a number that orders as the time does.
long long MinuteNumber(const LocalDateTime& time);

// The day of the week, 0 Sunday to 6 Saturday.
int Weekday(const CalendarDate& date);
// The weekday of date 01 of the month as the schedule's setup form counts: 1 SUN ... 7 SAT.
int FirstWeekdayOf(YearMonth month);

// The months: the 1st of one, the month of a date, a month `count` months on (back when
// negative), and the months and days from the 1st of `from` to the 1st of `to` (negative when
// `to` comes first). From 2027-01 to 2027-02 is 1 month and 31 days.
inline CalendarDate FirstOf(YearMonth m) {
  return {m.year, m.month, 1};
}
inline YearMonth MonthOf(const CalendarDate& date) {
  return {date.year, date.month};
}
YearMonth AddMonths(YearMonth month, int count);
int MonthsBetween(YearMonth from, YearMonth to);
long long DaysBetween(YearMonth from, YearMonth to);

// The first and the last of CURRFIL's dates.
inline constexpr int FirstMonthDate = 1;
inline constexpr int LastMonthDate = 39;
// The calendar date of CURRFIL date `date` of the month (any number: date 0 is the last day of
// the month before).
CalendarDate DateOfMonth(YearMonth month, int date);
// The CURRFIL date that a day has in the month: 1 for its 1st, 32 for the 1st of the next one
// after a 31-day month; below 1 before the month, above 39 beyond what CURRFIL can hold.
long long MonthDateOf(YearMonth month, const CalendarDate& day);

// The last month that CURRFIL can be in: the dates 01 to 39 of 9999-11 end in 9999-12, those of
// a later month would run into a year of five digits.
inline constexpr YearMonth LastCurrfilMonth{9999, 11};

// "2026-12": four digits, a hyphen, two digits; a year from 1 to 9999 and a month from 1 to 12,
// else nullopt.
std::optional<YearMonth> ParseYearMonth(std::string_view text);
// "2026-12", "2026-12-01", and the mm-dd-yyyy of the screens and the printer, "12-01-2026"
// (always ten characters: a year beyond 9999 keeps its last four digits).
std::string FormatYearMonth(YearMonth month);
std::string FormatIsoDate(const CalendarDate& date);
std::string FormatMmDdYyyy(const CalendarDate& date);

}  // namespace kdl
