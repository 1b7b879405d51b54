// What the schedule subcommands read besides the calendar (records/Calendar.h): "today" and
// the values of their options. "Today" is the local date, or the UTC date of SOURCE_DATE_EPOCH
// when that is set, so a run can be repeated byte for byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "records/Calendar.h"

namespace kdl::cli {

// The seconds of SOURCE_DATE_EPOCH: nullopt when it is not set; throws std::invalid_argument
// when it is set to anything but a number of seconds.
std::optional<long long> SourceDateEpoch();
// Now, in seconds since the epoch: SOURCE_DATE_EPOCH when set, else the system's time.
long long NowSeconds();
// Today's date as above.
CalendarDate Today();
// The UTC time of a moment, as iCalendar writes it: 20261222T093000Z.
std::string UtcStamp(long long seconds);

// A schedule date of one or two digits, 00 to 39.
std::optional<int> ParseScheduleDate(std::string_view text);
// A whole number of minutes, 0 to 10080 (a week).
std::optional<int> ParseMinutes(std::string_view text);

}  // namespace kdl::cli
