// The viewing schedule itself: its header, then for every date with showings a day heading and
// one line per showing (time, channel, title) in 12-hour or 24-hour form, each followed by its
// title's library data. Always on the screen, which pauses every screenful when it is the only
// output; with hard copy every line also goes to the printer. The title "-" shows nothing but
// starts a new printer page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Program.h"
#include "platform/Platform.h"
#include "schedule/ViewingSchedule.h"

namespace kdl {

inline constexpr std::string_view PageBreakTitle = "-";

// A 24-hour HHMM on the 12-hour clock: 0000 is 12:00 "m " (midnight), 1200 is 12:00 "n " (noon).
struct CivilianClock {
  int hour = 0;
  int minute = 0;
  std::string_view suffix;
};
CivilianClock CivilianTime(int hhmm);

// The channel right-aligned in three columns.
std::string ChannelField(std::string_view channel);
// The line of one showing; its title starts at column 14 (civilian) or 12 (military).
std::string ShowingLine(std::string_view token, std::string_view title, int timeMode);
// The printed heading of a date: "              -- 5   SUNDAY --".
std::string PrinterDayHeading(int date, std::string_view weekday);

// Written when the first showing of the schedule is collected: the title block with the date,
// then the column headings of the time form. Sets the screen line count to 5.
void WriteScheduleHeader(Program& program, Platform& io, ViewingSchedule& schedule);

// One date: its heading and its showings in the order given, each with its library data.
void WriteScheduleDate(Program& program, Platform& io, ViewingSchedule& schedule, int date,
                       const std::vector<DayShowing>& day);

// After the last date, on the screen alone: "Schedule completed." and, when there are channels
// to summarize, a wait for a key.
void EndOfSchedule(Program& program, Platform& io, ViewingSchedule& schedule);

// The screen pause: Esc abandons the schedule, any other key starts a new count.
void SchedulePause(Program& program, Platform& io, ViewingSchedule& schedule);

}  // namespace kdl
