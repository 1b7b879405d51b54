// The month a schedule's dates belong to, as the schedule subcommands read it: date 01 is the
// 1st of the month and the dates count on by calendar days, so in a 31-day month date 32 is the
// 1st of the next month, in a 30-day month date 31 is, and December runs on into January.
// "Today" is the local date, or the UTC date of SOURCE_DATE_EPOCH when that is set, so a run
// can be repeated byte for byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/ICalendar.h"

namespace kdl::cli {

struct YearMonth {
  int year = 0;
  int month = 0;  // 1 to 12
};

struct CalendarDate {
  int year = 0, month = 0, day = 0;
};

// The seconds of SOURCE_DATE_EPOCH: nullopt when it is not set; throws std::invalid_argument
// when it is set to anything but a number of seconds.
std::optional<long long> SourceDateEpoch();
// Now, in seconds since the epoch: SOURCE_DATE_EPOCH when set, else the system's time.
long long NowSeconds();
// Today's date as above.
CalendarDate Today();
// The UTC time of a moment, as iCalendar writes it: 20261222T093000Z.
std::string UtcStamp(long long seconds);

// "2026-12": nullopt for anything else (a month outside 1 to 12, a year outside 1 to 9999).
std::optional<YearMonth> ParseMonth(std::string_view text);
// A schedule date of one or two digits, 00 to 39.
std::optional<int> ParseScheduleDate(std::string_view text);
// A whole number of minutes, 0 to 10080 (a week).
std::optional<int> ParseMinutes(std::string_view text);

// The calendar date of schedule date `date` (1 to 39) of the month.
CalendarDate DateOfMonth(YearMonth month, int date);
// The weekday of date 01, as the setup form counts it: 1 SUN ... 7 SAT.
int FirstWeekdayOf(YearMonth month);
// mm-dd-yyyy, as the schedule's heading shows a date.
std::string HeadingDate(CalendarDate date);

}  // namespace kdl::cli
