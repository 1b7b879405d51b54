// A small iCalendar (RFC 5545) writer, enough for a viewing schedule: one VCALENDAR of VEVENTs
// with floating local start times (CURRFIL holds wall-clock times, so no time zone is needed),
// an optional duration and alarm. Every content line ends with CR LF and is folded before 76
// octets without splitting a UTF-8 sequence; text values are escaped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kdl::cli {

// A wall-clock time with no zone.
struct LocalDateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  auto operator<=>(const LocalDateTime&) const = default;
};

// One showing; the texts are UTF-8.
struct CalendarEvent {
  std::string uid;
  LocalDateTime start;
  std::string summary;
  std::string location;     // none when empty
  std::string description;  // none when empty
};

struct CalendarSettings {
  std::string stamp;         // DTSTAMP, UTC: 20261222T093000Z
  int durationMinutes = -1;  // DURATION when 0 or more
  int alarmMinutes = -1;     // a VALARM that many minutes before the start when 0 or more
};

// A TEXT value: backslash, semicolon and comma escaped with a backslash, a line end as \n.
std::string EscapeText(std::string_view text);

// One content line, folded: no physical line longer than 75 octets, each continuation begins
// with a blank, a UTF-8 sequence is never split; every line ends with CR LF.
std::string FoldContentLine(std::string_view line);

// 20261222T193000
std::string FloatingDateTime(const LocalDateTime& t);

// The whole calendar, events in the order given.
std::string WriteCalendar(const std::vector<CalendarEvent>& events,
                          const CalendarSettings& settings);

}  // namespace kdl::cli
