/*
 * Runs the schedule code on a fresh Program and an off-screen TextScreen and turns what stops it
 * into an UnattendedEnd. Both entry points settle the dates first, then hand RunUnattended the
 * work to do: one produces the whole schedule on the caller's printer, the other reads and
 * composes into the caller's ViewingSchedule.
 */
#include "schedule/UnattendedSchedule.h"

#include <functional>
#include <utility>

#include "base/Program.h"
#include "base/ProgramEnd.h"
#include "platform/Platform.h"
#include "platform/pure/TextScreen.h"
#include "schedule/GenerateSchedule.h"
#include "schedule/ScheduleComposing.h"
#include "schedule/ScheduleReading.h"
#include "ui/Colors.h"

namespace kdl {

namespace {

// A printer for a run that prints nothing.
class NoPrinter : public Printer {
 protected:
  void OpenDevice() override {}
  // Reports the full length as written, so the output code does not take it for a short write.
  size_t WriteDevice(std::string_view bytes) override { return bytes.size(); }
};

UnattendedEnd RunUnattended(const ScheduleChoices& choices, Console& console, Clock& clock,
                            Printer& printer, Disk& disk,
                            const std::function<void(Program&, Platform&)>& work) {
  TextScreen screen;
  Platform io{screen, console, clock, printer, disk};
  Program program;
  program.firstWeekday = choices.firstWeekday;
  program.timeMode = choices.timeMode;
  program.scheduleStart = choices.start;
  program.scheduleEnd = choices.end;
  SetNormalColors(program, screen);
  UnattendedEnd end;
  try {
    work(program, io);
  } catch (ProgramEnd& stop) {
    end = {stop.status, std::move(stop.report)};
  } catch (const ReturnToMenu&) {
    end = {ExitFailure, "the schedule was abandoned"};
  }
  // Reached after a normal end and after either caught stop, so files that an interrupted run left
  // open are closed too.
  disk.CloseAll();
  return end;
}

}  // namespace

void ScheduleDateRules(ScheduleChoices& c) {
  // The zeros go first, because the swap compares the final values: 5 to 0 becomes 5 to 1, then 1
  // to 5.
  if (c.start == 0) c.start = 1;
  if (c.end == 0) c.end = 1;
  if (c.start > c.end) std::swap(c.start, c.end);
}

UnattendedEnd PrintScheduleUnattended(ScheduleChoices choices, Console& console, Clock& clock,
                                      Printer& printer, Disk& disk) {
  ScheduleDateRules(choices);
  return RunUnattended(choices, console, clock, printer, disk, [](Program& p, Platform& io) {
    ViewingSchedule schedule;
    schedule.output = OutputOption::HardCopyAndScreen;
    ProduceSchedule(p, io, schedule);
  });
}

UnattendedEnd ComposeScheduleUnattended(ScheduleChoices choices, Console& console, Clock& clock,
                                        Disk& disk, ViewingSchedule& schedule) {
  ScheduleDateRules(choices);
  NoPrinter printer;
  return RunUnattended(choices, console, clock, printer, disk, [&](Program& p, Platform& io) {
    // Results of an earlier call are dropped; after a stop the caller keeps whatever was read
    // until then.
    schedule = ViewingSchedule{};
    ReadScheduleFiles(p, io, schedule);
    ComposeShowings(p, io, schedule);
  });
}

}  // namespace kdl
