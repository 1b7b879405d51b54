// A small iCalendar (RFC 5545) writer, enough for a viewing schedule: one VCALENDAR of VEVENTs
// with floating local start times (CURRFIL holds wall-clock times, so no time zone is needed),
// an optional duration and alarm. Every content line ends with CR LF and is folded before 76
// octets without splitting a UTF-8 sequence; text values are escaped. The text is appended to
// one string, a line at a time, so that a calendar of many events is made without a copy of
// each.
#pragma once

#include <string>
#include <string_view>

#include "records/Calendar.h"

namespace kdl::cli {

struct CalendarSettings {
  std::string stamp;         // DTSTAMP, UTC: 20261222T093000Z
  int durationMinutes = -1;  // DURATION when 0 or more
  int alarmMinutes = -1;     // a VALARM that many minutes before the start when 0 or more
};

// A TEXT value: backslash, semicolon and comma escaped with a backslash, a line end as \n.
std::string EscapeText(std::string_view text);
void AppendEscaped(std::string& out, std::string_view text);

// One content line, folded: no physical line longer than 75 octets, each continuation begins
// with a blank, a UTF-8 sequence is never split; every line ends with CR LF.
std::string FoldContentLine(std::string_view line);
void AppendContentLine(std::string& out, std::string_view line);

// The UTC time of an instant (seconds since 1970-01-01 00:00 UTC), as DTSTAMP holds it:
// 20261222T093000Z.
std::string UtcStamp(long long seconds);

// 20261222T193000
void AppendFloating(std::string& out, const LocalDateTime& t);

// The content lines that begin and end the calendar.
void AppendCalendarStart(std::string& out);
void AppendCalendarEnd(std::string& out);

// One content line made in a buffer kept from line to line: the name and its colon, then the
// value appended (escaped where it is text), then folded onto the calendar.
class ContentLine {
 public:
  std::string& Start(std::string_view name) {
    line_.assign(name);
    line_ += ':';
    valueFrom_ = line_.size();
    return line_;
  }
  // Whether a value was appended since Start.
  bool HasValue() const { return line_.size() > valueFrom_; }
  void FoldOnto(std::string& out) const { AppendContentLine(out, line_); }
  // A whole line: Start, the value (escaped when `text`), FoldOnto.
  void Add(std::string& out, std::string_view name, std::string_view value, bool text = false);

 private:
  std::string line_;
  size_t valueFrom_ = 0;
};

}  // namespace kdl::cli
