#include "schedule/GenerateSchedule.h"

#include <vector>

#include "schedule/ChannelSummaries.h"
#include "schedule/ScheduleComposing.h"
#include "schedule/ScheduleOutput.h"
#include "schedule/ScheduleReading.h"
#include "schedule/ScheduleSetup.h"
#include "schedule/ViewingSchedule.h"

namespace kdl {

void GenerateSchedule(Program& program, Platform& io) {
  ViewingSchedule schedule;
  const PrintJob job(io.printer);  // closes the printer however the schedule ends
  if (!ScheduleSetupScreen(program, io, schedule)) return;
  ProduceSchedule(program, io, schedule);
}

void ProduceSchedule(Program& program, Platform& io, ViewingSchedule& schedule) {
  ReadScheduleFiles(program, io, schedule);
  ComposeShowings(program, io, schedule);
  // Each date is collected, ordered and written before the next one is collected.
  for (int date = program.scheduleStart; date <= program.scheduleEnd; ++date) {
    std::vector<DayShowing> day = CollectDayShowings(program, io, schedule, date);
    if (day.empty()) continue;  // nothing at all for a date without showings
    OrderDayShowings(day);
    WriteScheduleDate(program, io, schedule, date, day);
  }
  EndOfSchedule(program, io, schedule);
  ChannelSummaries(program, io, schedule);
}

}  // namespace kdl
