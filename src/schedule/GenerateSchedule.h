// "Generate TV schedule": the VIEWING SCHEDULE of CURRFIL between two dates, from the setup
// form through reading and matching the library, composing, the output date by date with the
// library data under each showing, to the channel summaries.
#pragma once

#include "base/Program.h"
#include "platform/Platform.h"
#include "schedule/ViewingSchedule.h"

namespace kdl {

// Returns to the menu when the schedule is done or the user leaves the setup form; Esc at a
// prompt or a pause of the schedule abandons it (ReturnToMenu). The active file is not changed.
void GenerateSchedule(Program& program, Platform& io);

// Everything after the setup form, on its choices (the program's weekday, time mode and dates,
// the schedule's output option): reading, composing, the dates, the channel summaries.
void ProduceSchedule(Program& program, Platform& io, ViewingSchedule& schedule);

}  // namespace kdl
