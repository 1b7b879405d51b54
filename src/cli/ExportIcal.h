// `KDL export-ical`: the showings of the viewing schedule as an iCalendar file, one event a
// showing, with the title's library notes (their scene times as clock times) as its
// description.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "cli/CommandLine.h"
#include "cli/ICalendar.h"
#include "records/Calendar.h"
#include "schedule/ViewingSchedule.h"

namespace kdl::cli {

// Its row of the subcommand table.
extern const Subcommand ExportIcalSubcommand;

// The calendar of a composed schedule for dates `from` to `to` of the month: one event for
// every showing of every title but the page-break title "-", without the schedule's limit of
// showings a day, in time order (equal times by UID, so the order of the records does not
// matter); the same token twice for one title is one event. Texts are turned from code page
// 437 into UTF-8. The text is handed to `write` in pieces of about 64 KB, in order.
void WriteScheduleCalendar(const ViewingSchedule& schedule, YearMonth month, int from, int to,
                           int timeMode, const CalendarSettings& settings,
                           const std::function<void(std::string_view)>& write);

// The UID of a showing: the same for the same month, title and token on every run.
std::string ShowingUid(YearMonth month, std::string_view title, std::string_view token);

// Exit status: 0 done (warnings alone leave it 0), 1 CURRFIL unreadable or the output not
// written (no half file left behind), 2 a wrong command line, 3 more than 200 titles in
// CURRFIL. Reads CURRFIL and LIBFIL of the current directory and takes no lock.
int RunExportIcal(std::span<char*> args, const Subcommand& self, Streams& io);

}  // namespace kdl::cli
