// The setup form of a viewing schedule: the weekday of date 1, the clock format, screen or
// printer output and the range of dates. Every change takes effect at once; the weekday, the
// clock format and the dates stay for the rest of the run, also when the user leaves with Esc.
#pragma once

#include "base/Program.h"
#include "platform/Platform.h"
#include "schedule/ViewingSchedule.h"

namespace kdl {

// Shows the form and handles its keys. True when the user starts the schedule (Return on the
// last line; the screen is then clear), false after Esc on the last line. The schedule's output
// option starts at screen only and its channel table empty.
bool ScheduleSetupScreen(Program& program, Platform& io, ViewingSchedule& schedule);

}  // namespace kdl
