/*
 * Converts dates to day counts and back, and builds the weekday, UTC date and CURRFIL date
 * arithmetic on those counts. DaysFromCivil and CivilFromDays undo each other, so their shift of
 * 719468 days and their March-based years must stay in step. Only IsValidDate and ParseYearMonth
 * check what they are given; the rest rely on valid fields.
 */
#include "records/Calendar.h"

#include <cstdio>

namespace kdl {

namespace {

// Division that rounds towards minus infinity, for the days before 1970.
long long FloorDiv(long long a, long long b) {
  // Plain division rounds towards zero, so an inexact quotient of mixed signs is lowered by one:
  // -1 / 86400 gives -1, the day before 1970.
  return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

}  // namespace

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValidDate(const CalendarDate& d) {
  // The month must be tested first, since DaysInMonth uses it as a table index.
  return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= DaysInMonth(d.year, d.month);
}

// Days and dates are counted in eras of 400 years (146097 days, the calendar's whole cycle),
// each beginning on 1 March, so that the leap day is the last day of its year.
long long DaysFromCivil(const CalendarDate& d) {
  const long long y = d.month <= 2 ? d.year - 1LL : d.year;
  const long long era = FloorDiv(y, 400);
  const long long yearOfEra = y - era * 400;  // 0 to 399
  // With March as month 0, this gives the days before each month: April (1) gives 155 / 5 = 31,
  // January (10) gives 1532 / 5 = 306.
  const long long dayOfYear = (153 * (d.month + (d.month > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;  // 719468: from 0000-03-01 to 1970-01-01
}

CalendarDate CivilFromDays(long long days) {
  days += 719468;
  const long long era = FloorDiv(days, 146097);
  const long long dayOfEra = days - era * 146097;  // 0 to 146096
  // Takes out the leap days before dividing by 365: day 1460, a 29 February, becomes 1459 and
  // stays in year 3, not 4.
  const long long yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long monthFromMarch = (5 * dayOfYear + 2) / 153;  // 0 March to 11 February
  const int day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  const int month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  // January and February close a year that began the March before, so they add one.
  const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
  return {year, month, day};
}

CalendarDate UtcDateOf(long long seconds) {
  return CivilFromDays(FloorDiv(seconds, 86400));
}

long long MinuteNumber(const LocalDateTime& t) {
  return DaysFromCivil(t.date) * 1440 + t.hour * 60 + t.minute;
}

int Weekday(const CalendarDate& date) {
  // 1970-01-01 was a Thursday.
  const long long days = DaysFromCivil(date);
  // The remainder is negative before 1970, hence the + 7: day -1 gives 10 % 7 = 3, a Wednesday.
  return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

int FirstWeekdayOf(YearMonth month) {
  return Weekday(FirstOf(month)) + 1;
}

YearMonth AddMonths(YearMonth m, int count) {
  // Months are counted from 0 so that years carry: 2026-12 plus 1 is 24324, which is 2027
  // remainder 0, January.
  const long long index = m.year * 12LL + (m.month - 1) + count;
  return {static_cast<int>(FloorDiv(index, 12)),
          static_cast<int>(index - FloorDiv(index, 12) * 12) + 1};
}

int MonthsBetween(YearMonth from, YearMonth to) {
  return (to.year - from.year) * 12 + (to.month - from.month);
}

long long DaysBetween(YearMonth from, YearMonth to) {
  return DaysFromCivil(FirstOf(to)) - DaysFromCivil(FirstOf(from));
}

CalendarDate DateOfMonth(YearMonth month, int date) {
  return CivilFromDays(DaysFromCivil(FirstOf(month)) + date - 1);
}

long long MonthDateOf(YearMonth month, const CalendarDate& day) {
  return DaysFromCivil(day) - DaysFromCivil(FirstOf(month)) + 1;
}

std::optional<YearMonth> ParseYearMonth(std::string_view text) {
  // The fixed length also keeps the fields too short to overflow.
  if (text.size() != 7 || text[4] != '-') return std::nullopt;
  int fields[2] = {0, 0};
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == 4) continue;
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    int& field = fields[i < 4 ? 0 : 1];
    field = field * 10 + (text[i] - '0');
  }
  if (fields[0] < 1 || fields[1] < 1 || fields[1] > 12) return std::nullopt;
  return YearMonth{fields[0], fields[1]};
}

std::string FormatYearMonth(YearMonth m) {
  char text[16];
  // The remainders bound the width, so the text fits its buffer.
  std::snprintf(text, sizeof text, "%04d-%02d", m.year % 10000, m.month % 100);
  return text;
}

std::string FormatIsoDate(const CalendarDate& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year % 10000, d.month % 100, d.day % 100);
  return text;
}

std::string FormatMmDdYyyy(const CalendarDate& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", d.month % 100, d.day % 100, d.year % 10000);
  return text;
}

}  // namespace kdl
