/*
 * Parses the numbers, months and dates of the command line and does the calendar arithmetic on
 * them. The parsers share Whole and answer nullopt for bad text, leaving the message to the
 * caller, while a bad SOURCE_DATE_EPOCH throws. Date sums go through sys_days, a plain count of
 * days, so month and year ends need no special case.
 */
#include "cli/ScheduleMonth.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace kdl::cli {

namespace {

using namespace std::chrono;

// Takes the whole text or nothing: "12x" stops before the end and a number too large for the type
// sets error, so both give nullopt.
template <class Number>
std::optional<Number> Whole(std::string_view text) {
  Number n{};
  // from_chars accepts a minus sign for signed types; refusing it here keeps negative numbers from
  // every caller.
  if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return n;
}

CalendarDate FromDays(sys_days days) {
  const year_month_day ymd{days};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

}  // namespace

std::optional<long long> SourceDateEpoch() {
  const char* text = std::getenv("SOURCE_DATE_EPOCH");
  // A variable set to nothing counts as not set.
  if (text == nullptr || *text == '\0') return std::nullopt;
  const std::optional<long long> seconds = Whole<long long>(text);
  // Beyond the year 9999 nothing can be written as a date of four digits.
  if (!seconds || *seconds > 253402300799LL) {
    throw std::invalid_argument("SOURCE_DATE_EPOCH is not a number of seconds: " +
                                std::string(text));
  }
  return seconds;
}

long long NowSeconds() {
  if (const auto epoch = SourceDateEpoch()) return *epoch;
  return static_cast<long long>(std::time(nullptr));
}

CalendarDate Today() {
  if (const auto epoch = SourceDateEpoch()) {
    // Whole UTC days: 86399 still gives 1970-01-01, 86400 gives 1970-01-02.
    return FromDays(floor<days>(sys_seconds{seconds{*epoch}}));
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string UtcStamp(long long secondsSinceEpoch) {
  const sys_seconds moment{seconds{secondsSinceEpoch}};
  // floor rounds down before 1970 too, so the time left over is never negative. 90061 seconds
  // leave 1:01:01 on the second day: 19700102T010101Z.
  const sys_days day = floor<days>(moment);
  const CalendarDate date = FromDays(day);
  const hh_mm_ss<seconds> time{moment - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", date.year, date.month, date.day,
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

std::optional<YearMonth> ParseMonth(std::string_view text) {
  // The fixed length makes the leading zero compulsory: "2026-1" is refused.
  if (text.size() != 7 || text[4] != '-') return std::nullopt;
  const auto y = Whole<int>(text.substr(0, 4));
  const auto m = Whole<int>(text.substr(5, 2));
  if (!y || !m || *y < 1 || *m < 1 || *m > 12) return std::nullopt;
  return YearMonth{*y, *m};
}

std::optional<int> ParseScheduleDate(std::string_view text) {
  // "0" and "00" both give 0, which is passed on as it is; "007" is too long.
  if (text.empty() || text.size() > 2) return std::nullopt;
  const auto d = Whole<int>(text);
  if (!d || *d > 39) return std::nullopt;
  return d;
}

std::optional<int> ParseMinutes(std::string_view text) {
  const auto n = Whole<int>(text);
  if (!n || *n > 7 * 24 * 60) return std::nullopt;
  return n;
}

CalendarDate DateOfMonth(YearMonth m, int date) {
  const sys_days first{year{m.year} / month{static_cast<unsigned>(m.month)} / day{1}};
  // Date 1 adds no days. Date 32 of December 2026 adds 31 to the 1st and gives January 1, 2027.
  return FromDays(first + days{date - 1});
}

int FirstWeekdayOf(YearMonth m) {
  const sys_days first{year{m.year} / month{static_cast<unsigned>(m.month)} / day{1}};
  // December 1, 2026 is a Tuesday: 2 here, 3 returned.
  return static_cast<int>(weekday{first}.c_encoding()) + 1;  // Sunday is 0
}

std::string HeadingDate(CalendarDate d) {
  char text[16];
  // The remainders bound each field's width, so the text fits the buffer.
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", d.month % 100, d.day % 100, d.year % 10000);
  return text;
}

}  // namespace kdl::cli
