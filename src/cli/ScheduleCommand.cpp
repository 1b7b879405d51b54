/*
 * Prints the schedule with nobody at the screen: standard error stands in for the console, a fixed
 * date for the clock and standard output for the printer. The options and today's date are settled
 * first; then the month is chosen, the schedule printed and the output flushed. The checks after
 * that go in a fixed order: a reader that has gone, a failed run, a month changed meanwhile. No
 * lock is held, which is why that last check exists.
 */
#include "cli/ScheduleCommand.h"

#include <string>

#include "cli/MonthRules.h"
#include "cli/ScheduleOptions.h"
#include "platform/Unattended.h"
#include "platform/files/Disk.h"
#include "platform/printer/StreamPrinter.h"
#include "platform/time/Clock.h"
#include "schedule/UnattendedSchedule.h"

namespace kdl::cli {

const Subcommand ScheduleSubcommand = {
    "schedule",
    "[--month YYYY-MM] [--from DD] [--to DD] [--24h]",
    "write the viewing schedule to standard output, as printed",
    "Writes the VIEWING SCHEDULE of CURRFIL and LIBFIL (in the current directory)\n"
    "to standard output, byte for byte as the printer file PRN receives it when\n"
    "hard copy is chosen on the setup form (UTF-8, form feeds between pages).\n"
    "\n"
    "  --month YYYY-MM  the month whose 1st is date 01 (default: CURRFIL's month, in\n"
    "                   MONTH, else the current month); it gives the weekday of\n"
    "                   date 01; with a MONTH it must be MONTH's\n"
    "  --from DD        the first date, 00 (counts as 01) to 39 (default 01)\n"
    "  --to DD          the last date, 00 (counts as 01) to 39 (default 32)\n"
    "  --24h            military (24-hour) time (default: civilian, 12-hour)\n"
    "  --help           show this help and exit\n"
    "\n"
    "A first date after the last changes places with it.\n"
    "The heading's date is today's, or the UTC date of SOURCE_DATE_EPOCH when it is\n"
    "set. Where the screen would stop and ask, a line on standard error says what\n"
    "was done: a title with bad showtimes and the showings of a date beyond the 25th\n"
    "are left out, a LIBFIL that cannot be read leaves the notes out, and a record\n"
    "of it that cannot be read those from that record on. When MONTH's month has\n"
    "ended, a note says so (KDL roll moves CURRFIL on).\n"
    "\n"
    "Exit status: 0 done, 1 CURRFIL or MONTH could not be read or the output not\n"
    "written, 2 a wrong command line or a --month other than MONTH's, 3 CURRFIL\n"
    "holds more than 200 titles, 141 (SIGPIPE) standard output's reader stopped\n"
    "reading (KDL schedule | head).\n",
    RunScheduleCommand,
};

int RunScheduleCommand(std::span<char*> args, const Subcommand& self, Streams& io) {
  const std::string name = "KDL " + std::string(self.name) + ": ";
  ScheduleRange range;
  OptionReader options(args, RangeOptions);
  // Each id in RangeOptions has its own case in TakeRangeOption, so the bool it returns need not
  // be looked at.
  for (int id; (id = options.Next()) != -1;) TakeRangeOption(id, options.Value(), range);
  RefuseOperands(options);
  // The date is taken once, so the default month and the date in the heading agree even if
  // midnight passes during the run.
  const CalendarDate today = SubcommandToday();

  return ExitStatusOf(self, io, [&] {
    // Has to come before any output: a closed pipe should show up as a failed write, which
    // ReaderGone can report, and not end the process by a signal.
    IgnoreWriteSignals();
    Disk disk;
    const CurrfilMonth file = ReadMonthOrStop(disk.Files(), false);
    const ReadingMonth reading = MonthToReadIn(file, range.month, MonthOf(today));
    if (!reading.note.empty()) io.err << name << reading.note << '\n';
    const ScheduleChoices choices{FirstWeekdayOf(reading.month), range.timeMode, range.from,
                                  range.to};
    UnattendedConsole console(io.err, name);
    UnattendedClock clock(FormatMmDdYyyy(today));
    StreamPrinter printer(io.out);
    UnattendedEnd end = PrintScheduleUnattended(choices, console, clock, printer, disk);
    // Output may still be waiting in a buffer, so a full disk can show only at the flush. Such a
    // failure is put into end, and FailUnlessDone reports it like any other.
    if (end.status == ExitDone) {
      try {
        printer.Flush();
      } catch (const PrinterFailure& failure) {
        end = {ExitFailed, failure.what()};
      }
    }
    // A reader that has gone (`| head`) took what it wanted: the run ends as cat would.
    if (printer.ReaderGone()) throw CommandFailure(ExitReaderGone, "");
    // Comes after the check for a gone reader, since a closed pipe may also have left a failed
    // status in end, and would then be reported as an error.
    FailUnlessDone(end);
    // A roll between the reading of MONTH and that of CURRFIL would pair January's weekdays with
    // dates already lowered for February. The pages are out by now, so the message and the exit
    // status are what tell the user.
    if (MonthMovedMeanwhile(disk.Files(), file)) {
      throw CommandFailure(ExitFailed,
                           "CURRFIL was moved on to another month while it was read, so this "
                           "schedule may show its dates in the wrong month: run KDL schedule "
                           "again");
    }
    return ExitDone;
  });
}

}  // namespace kdl::cli
