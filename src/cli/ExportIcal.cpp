#include "cli/ExportIcal.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unordered_set>
#include <utility>

#include "cli/ScheduleOptions.h"
#include "platform/Cp437.h"
#include "platform/Disk.h"
#include "platform/ReplaceFile.h"
#include "platform/StreamPrinter.h"
#include "platform/Unattended.h"
#include "records/ShowtimeSyntax.h"
#include "schedule/LibraryData.h"
#include "schedule/ScheduleOutput.h"
#include "schedule/ScheduleReading.h"
#include "schedule/UnattendedSchedule.h"

namespace kdl::cli {

const Subcommand ExportIcalSubcommand = {
    "export-ical",
    "[--month YYYY-MM] [--from DD] [--to DD] [--24h] [--duration MIN] [--alarm MIN] [-o FILE]",
    "write the schedule's showings as an iCalendar file",
    "Writes the showings of the viewing schedule of CURRFIL and LIBFIL (in the\n"
    "current directory) as an iCalendar file (RFC 5545): one event a showing, at its\n"
    "local time, with the channel as its location and the title's library notes,\n"
    "their scene times as clock times, as its description.\n"
    "\n"
    "  --month YYYY-MM   the month whose 1st is date 01 (default: the current\n"
    "                    month); dates count on by days into the next month\n"
    "  --from DD         the first date, 00 (counts as 01) to 39 (default 01)\n"
    "  --to DD           the last date, 00 (counts as 01) to 39 (default 39)\n"
    "  --24h             scene times in military (24-hour) time (default: civilian)\n"
    "  --duration MIN    give every showing a length of MIN minutes (default: none)\n"
    "  --alarm MIN       a reminder MIN minutes before each showing\n"
    "  -o, --output FILE write FILE instead of standard output; a file is replaced\n"
    "                    whole, never left half written; a pipe or a device (such as\n"
    "                    /dev/stdout) is written straight\n"
    "  --help            show this help and exit\n"
    "\n"
    "A first date after the last changes places with it. Every showing is written,\n"
    "however many a date has; the page-break title \"-\" is not a showing. A title\n"
    "whose showtimes fail the check is left out with a warning on standard error.\n"
    "DTSTAMP is the time now, or SOURCE_DATE_EPOCH when it is set.\n"
    "\n"
    "Exit status: 0 done, 1 CURRFIL could not be read or the output not written,\n"
    "2 a wrong command line, 3 CURRFIL holds more than 200 titles.\n",
    RunExportIcal,
};

namespace {

// FNV-1a, 64 bits: a fixed hash, the same in every build.
std::uint64_t Fnv1a(std::string_view text) {
  std::uint64_t h = 14695981039346656037ULL;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

bool Plain(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int MinutesOption(const char* option, const std::string& value) {
  const std::optional<int> minutes = ParseMinutes(value);
  if (!minutes) {
    throw UsageError(std::string(option) + " takes a number of minutes from 0 to 10080, not '" +
                     value + "'");
  }
  return *minutes;
}

// The UID of a showing whose title hashes to `titleHash` (see ShowingUid).
std::string UidOf(YearMonth month, std::uint64_t titleHash, std::string_view token) {
  static constexpr char Hex[] = "0123456789abcdef";
  static constexpr char HexUpper[] = "0123456789ABCDEF";
  std::string uid;
  uid.reserve(64);
  for (int scale = 1000; scale > 0; scale /= 10)
    uid += static_cast<char>('0' + month.year / scale % 10);
  uid += static_cast<char>('0' + month.month / 10);
  uid += static_cast<char>('0' + month.month % 10);
  uid += '-';
  // The token as it is where it is plain, so two channels at one time differ visibly.
  for (unsigned char c : token) {
    if (Plain(c)) {
      uid += static_cast<char>(c);
    } else {
      uid += '%';
      uid += HexUpper[c >> 4];
      uid += HexUpper[c & 15];
    }
  }
  uid += '-';
  for (int shift = 60; shift >= 0; shift -= 4) uid += Hex[(titleHash >> shift) & 15];
  uid += "@kdl.teleminder";
  return uid;
}

// A title and a token, for the showings already made into events.
struct ShowingHash {
  size_t operator()(const std::pair<std::string_view, std::string_view>& s) const {
    const std::hash<std::string_view> h;
    return h(s.first) * 31 + h(s.second);
  }
};

// The start as one number that orders as the start does.
long long StartKey(const LocalDateTime& t) {
  return ((((static_cast<long long>(t.year) * 13 + t.month) * 32 + t.day) * 24 + t.hour) * 60) +
         t.minute;
}

}  // namespace

std::string ShowingUid(YearMonth month, std::string_view title, std::string_view token) {
  return UidOf(month, Fnv1a(title), token);
}

std::vector<CalendarEvent> ScheduleEvents(const ViewingSchedule& schedule, YearMonth month,
                                          int from, int to, int timeMode) {
  std::vector<CalendarEvent> events;
  size_t slots = 0;
  for (const ScheduleTitle& title : schedule.titles) slots += title.slots.size();
  events.reserve(slots);
  std::unordered_set<std::pair<std::string_view, std::string_view>, ShowingHash> seen;
  seen.reserve(slots);
  std::string converted;
  for (const ScheduleTitle& title : schedule.titles) {
    if (title.title == PageBreakTitle) continue;  // a printer page break, not a showing
    const std::string* notes = schedule.library.DataFor(title.title);
    const std::uint64_t titleHash = Fnv1a(title.title);
    const std::string summary = Cp437ToUtf8(title.title);
    // The notes are taken apart once; each showing puts its times between the pieces.
    LibraryScenes scenes;
    size_t sceneTextLength = 0;
    if (notes != nullptr) {
      scenes = SplitLibraryText(*notes, timeMode);
      for (std::string& piece : scenes.pieces) {
        piece = Cp437ToUtf8(piece);
        sceneTextLength += piece.size();
      }
      sceneTextLength += 5 * scenes.offsets.size();
    }
    for (const std::string& token : title.slots) {
      const int key = ShowtimeKey(token);
      const int date = key / 10000;
      if (date < from || date > to) continue;
      if (!seen.emplace(title.title, token).second) continue;
      const int hhmm = key % 10000;
      const CalendarDate day = DateOfMonth(month, date);
      CalendarEvent& e = events.emplace_back();
      e.uid = UidOf(month, titleHash, token);
      e.start = {day.year, day.month, day.day, hhmm / 100, hhmm % 100};
      e.summary = summary;
      const std::string_view channel = ShowtimeChannel(token);
      if (!channel.empty()) {
        e.location = "Channel ";
        AppendCp437AsUtf8(e.location, channel);
      }
      if (notes != nullptr && scenes.exact) {
        e.description.reserve(sceneTextLength);
        e.description += scenes.pieces[0];
        for (size_t i = 0; i < scenes.offsets.size(); ++i) {
          AppendSceneTime(e.description, hhmm, scenes.offsets[i], timeMode);
          e.description += scenes.pieces[i + 1];
        }
      } else if (notes != nullptr) {
        converted = ConvertLibraryText(*notes, hhmm, timeMode, nullptr);
        AppendCp437AsUtf8(e.description, TrimBlanks(converted));
      }
    }
  }
  // In time order, and by UID at one time. The events are sorted by number and moved once.
  std::vector<std::pair<long long, size_t>> order;
  order.reserve(events.size());
  for (size_t i = 0; i < events.size(); ++i) order.emplace_back(StartKey(events[i].start), i);
  std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : events[a.second].uid < events[b.second].uid;
  });
  std::vector<CalendarEvent> sorted;
  sorted.reserve(events.size());
  for (const auto& [start, i] : order) sorted.push_back(std::move(events[i]));
  return sorted;
}

int RunExportIcal(std::span<char*> args, const Subcommand& self, Streams& io) {
  const std::string name = "KDL " + std::string(self.name) + ": ";
  ScheduleRange range;
  range.to = 39;
  CalendarSettings settings;
  std::string output = "-";
  std::vector<OptionReader::Option> optionList = RangeOptions;
  optionList.push_back({"duration", true, OptDuration});
  optionList.push_back({"alarm", true, OptAlarm});
  optionList.push_back({"output", true, 'o'});
  OptionReader options(args, optionList, "o:");
  for (int id; (id = options.Next()) != -1;) {
    if (TakeRangeOption(id, options.Value(), range)) continue;
    if (id == OptDuration) settings.durationMinutes = MinutesOption("--duration", options.Value());
    if (id == OptAlarm) settings.alarmMinutes = MinutesOption("--alarm", options.Value());
    if (id == 'o') output = options.Value();
  }
  RefuseOperands(options);
  if (output.empty()) throw UsageError("-o takes a file name");
  CalendarDate today;
  try {
    today = Today();
    settings.stamp = UtcStamp(NowSeconds());
  } catch (const std::invalid_argument& wrong) {
    throw UsageError(wrong.what());
  }

  IgnoreBrokenPipe();
  const YearMonth month = MonthOf(range, today);
  ScheduleChoices choices{FirstWeekdayOf(month), range.timeMode, range.from, range.to};
  ScheduleDateRules(choices);
  UnattendedConsole console(io.err, name);
  UnattendedClock clock(HeadingDate(today));
  Disk disk;
  ViewingSchedule schedule;
  const UnattendedEnd end = ComposeScheduleUnattended(choices, console, clock, disk, schedule);
  if (end.status != ExitDone) {
    io.err << name << end.report << '\n';
    return end.status;
  }
  const std::string calendar = WriteCalendar(
      ScheduleEvents(schedule, month, choices.start, choices.end, range.timeMode), settings);
  try {
    if (output == "-") {
      const std::string failure = WriteToStream(io.out, calendar, "standard output");
      if (!failure.empty()) throw ReplaceFailure(failure);
    } else {
      ReplaceFileContents(output, calendar);
    }
  } catch (const ReplaceFailure& failure) {
    io.err << name << failure.what() << '\n';
    return ExitFailed;
  }
  return ExitDone;
}

}  // namespace kdl::cli
