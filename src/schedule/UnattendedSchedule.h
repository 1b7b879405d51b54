// The viewing schedule without anyone at the screen, for the command line. It runs the same
// reading, composing and output as "Generate TV schedule" with hard copy, on an off-screen
// screen, so what the printer receives is byte for byte what the full-screen schedule prints on
// the same files and choices. The prompts are answered by the console (an unattended one hands
// their texts on and answers for the user); the timed pauses pass as fast as the clock allows.
#pragma once

#include <string>

#include "platform/files/Disk.h"
#include "platform/printer/Printer.h"
#include "platform/pure/Console.h"
#include "platform/time/Clock.h"
#include "schedule/ViewingSchedule.h"

namespace kdl {

// The choices of the setup form.
struct ScheduleChoices {
  int firstWeekday = 4;  // 1 SUN ... 7 SAT: the weekday of date 01
  int timeMode = TimeCivilian;
  int start = 1;  // 0 to 39, put under the form's rules by ScheduleDateRules
  int end = 32;
};

// The setup form's rules for a range of dates: 00 is 01, and a start after the end changes
// places with it.
void ScheduleDateRules(ScheduleChoices& choices);

// How an unattended run ended: the status of the program end that stopped it (ExitFailure when
// a file or the printer failed, ExitCapacity for an overfull CURRFIL), 0 when it went through.
struct UnattendedEnd {
  int status = 0;
  std::string report;  // what stopped it, for standard error
};

// The whole schedule to the printer, from the title block to the channel summaries.
UnattendedEnd PrintScheduleUnattended(ScheduleChoices choices, Console& console, Clock& clock,
                                      Printer& printer, Disk& disk);

// Only the reading and the composing: the titles with their checked showtimes (a title with a
// syntax error has none), the library matches and the channel table. Nothing is printed.
UnattendedEnd ComposeScheduleUnattended(ScheduleChoices choices, Console& console, Clock& clock,
                                        Disk& disk, ViewingSchedule& schedule);

}  // namespace kdl
