#include "cli/ScheduleCommand.h"

#include <string>

#include "base/ProgramEnd.h"
#include "cli/ScheduleOptions.h"
#include "platform/DiskFiles.h"
#include "platform/StreamPrinter.h"
#include "platform/Unattended.h"
#include "schedule/UnattendedSchedule.h"

namespace kdl::cli {

const std::string_view ScheduleHelp =
    "Usage: KDL schedule [OPTION]...\n"
    "Write the VIEWING SCHEDULE of CURRFIL and LIBFIL (in the current directory) to\n"
    "standard output, as the printer receives it with hard copy chosen on the setup form.\n"
    "\n"
    "  --month YYYY-MM  the month whose 1st is date 01 (default: the current month);\n"
    "                   it gives the weekday of date 01\n"
    "  --from DD        the first date, 01 to 39 (default 01)\n"
    "  --to DD          the last date, 01 to 39 (default 32)\n"
    "  --24h            military (24-hour) time (default: civilian, 12-hour)\n"
    "  --help           show this help and exit\n"
    "\n"
    "A date 00 counts as 01, and a first date after the last changes places with it.\n"
    "The heading's date is today's, or the UTC date of SOURCE_DATE_EPOCH when it is set.\n"
    "Where the screen would ask, a line on standard error says what the schedule did:\n"
    "a title with bad showtimes or a 26th showing of a date is left out, and a missing\n"
    "LIBFIL leaves the notes out.\n"
    "\n"
    "Exit status: 0 done, 1 CURRFIL could not be read or the output not written,\n"
    "2 a wrong command line, 3 CURRFIL holds more than 200 titles.\n";

namespace {

constexpr std::string_view Usage =
    "usage: KDL schedule [--month YYYY-MM] [--from DD] [--to DD] [--24h]";

}  // namespace

int RunScheduleCommand(std::span<char*> args, std::ostream& out, std::ostream& err) {
  const std::string name = "KDL schedule: ";
  ScheduleRange range;
  CalendarDate today;
  try {
    const std::vector<option> options = {
        {"month", required_argument, nullptr, OptMonth},
        {"from", required_argument, nullptr, OptFrom},
        {"to", required_argument, nullptr, OptTo},
        {"24h", no_argument, nullptr, Opt24h},
    };
    const bool help = ReadOptions(args, options, "", [&](int id, const char* value) {
      if (!TakeRangeOption(id, value, range)) throw BadCommandLine("unknown option");
    });
    if (help) {
      out << ScheduleHelp;
      return ExitQuit;
    }
    today = Today();
  } catch (const std::exception& wrong) {
    err << name << wrong.what() << " (" << Usage << ")\n";
    return StatusUsage;
  }

  IgnoreBrokenPipe();
  const YearMonth month = MonthOf(range, today);
  ScheduleChoices choices{FirstWeekdayOf(month), range.timeMode, range.from, range.to};
  UnattendedConsole console(err, name);
  UnattendedClock clock(HeadingDate(today));
  StreamPrinter printer(out);
  DiskFiles disk;
  UnattendedEnd end = PrintScheduleUnattended(choices, console, clock, printer, disk);
  if (end.status == ExitQuit) {
    try {
      printer.Flush();
    } catch (const PrinterFailure& failure) {
      end = {ExitFailure, failure.what()};
    }
  }
  if (end.status != ExitQuit) err << name << end.report << '\n';
  return end.status;
}

}  // namespace kdl::cli
