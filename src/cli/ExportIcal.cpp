#include "cli/ExportIcal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/MonthRules.h"
#include "cli/ScheduleOptions.h"
#include "platform/Unattended.h"
#include "platform/files/Disk.h"
#include "platform/files/ReplaceFile.h"
#include "platform/printer/StreamPrinter.h"
#include "platform/pure/Cp437.h"
#include "platform/time/Clock.h"
#include "records/ShowtimeSyntax.h"
#include "records/TitleText.h"
#include "schedule/LibraryData.h"
#include "schedule/ScheduleOutput.h"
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
    "  --month YYYY-MM   the month whose 1st is date 01 (default: CURRFIL's month,\n"
    "                    in MONTH, else the current month); dates count on by days\n"
    "                    into the next month; with a MONTH it must be MONTH's\n"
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
    "DTSTAMP is the time now, or SOURCE_DATE_EPOCH when it is set. A showing's UID\n"
    "is made of its day, its title and its time, so it stays when CURRFIL is rolled\n"
    "on to the next month. When MONTH's month has ended, a note says so (KDL roll\n"
    "moves CURRFIL on).\n"
    "\n"
    "Exit status: 0 done, 1 CURRFIL or MONTH could not be read or the output not\n"
    "written, 2 a wrong command line or a --month other than MONTH's, 3 CURRFIL\n"
    "holds more than 200 titles, 141 (SIGPIPE) standard output's reader stopped\n"
    "reading (KDL export-ical | head).\n",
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

// The UID of a showing whose title hashes to `titleHash` (see ShowingUid), held by the event
// itself. Its characters are letters, digits and "%-@.", none of which a text value escapes.
class EventUid {
 public:
  EventUid(YearMonth month, std::uint64_t titleHash, std::string_view token) {
    static constexpr char Hex[] = "0123456789abcdef";
    static constexpr char HexUpper[] = "0123456789ABCDEF";
    // The schedule's showings are valid tokens, of 6 to 8 characters.
    if (token.size() > LongestToken) throw std::logic_error("a showtime token of 9 characters");
    // The showing's own day: the month it falls in and its day there, so that date 32 of
    // January has the UID of date 01 of February, which it becomes when CURRFIL is rolled on.
    const int date = ShowtimeKey(token) / 10000;
    CalendarDate day{month.year, month.month, date};
    if (date > DaysInMonth(month)) day = DateOfMonth(month, date);
    char* to = text_.data();
    for (int i = 3, year = day.year; i >= 0; --i, year /= 10) {
      to[i] = static_cast<char>('0' + year % 10);
    }
    to[4] = static_cast<char>('0' + day.month / 10);
    to[5] = static_cast<char>('0' + day.month % 10);
    to[6] = '-';
    to += 7;
    // The token as it is where it is plain, so two channels at one time differ visibly; its
    // date is the day in the showing's month.
    for (unsigned char c : ShowtimeChannel(token)) {
      if (Plain(c)) {
        *to++ = static_cast<char>(c);
      } else {
        *to++ = '%';
        *to++ = HexUpper[c >> 4];
        *to++ = HexUpper[c & 15];
      }
    }
    *to++ = static_cast<char>('0' + day.day / 10);
    *to++ = static_cast<char>('0' + day.day % 10);
    const std::string_view hhmm = ShowtimeDdhhmm(token).substr(2);
    to = std::copy(hhmm.begin(), hhmm.end(), to);
    *to++ = '-';
    for (int shift = 60; shift >= 0; shift -= 4) *to++ = Hex[(titleHash >> shift) & 15];
    to = std::copy(Domain.begin(), Domain.end(), to);
    size_ = static_cast<unsigned char>(to - text_.data());
  }
  std::string_view Text() const { return {text_.data(), size_}; }

 private:
  static constexpr size_t LongestToken = 8;
  static constexpr std::string_view Domain = "@kdl.teleminder";
  // YYYYMM-, the token (each character at most %XX), -, 16 hex digits, the domain.
  std::array<char, 7 + 3 * LongestToken + 1 + 16 + Domain.size()> text_;
  unsigned char size_ = 0;
};

// What the events of one CURRFIL record share, made once for all its showings.
struct EventTitle {
  std::string_view title;
  const std::string* notes = nullptr;  // its library data, if any
  std::string summary;                 // the SUMMARY line, folded
  std::string alarm;                   // the VALARM, when one is asked for
  LibraryScenes scenes;                // the notes taken apart, the pieces escaped UTF-8
  size_t scenesSize = 0;               // the most the notes take with their times
};

// One showing, to be written as an event.
struct EventShowing {
  long long start = 0;  // MinuteNumber of `when`
  LocalDateTime when;
  EventUid uid;
  const EventTitle* title = nullptr;
  std::string_view token;
  int hhmm = 0;
};

// The DESCRIPTION of a showing: the title's notes with their scene times as clock times, the
// whole text in either time form.
void AppendDescription(std::string& line, const EventTitle& t, int hhmm, int timeMode) {
  // The pieces are escaped already; the times are digits and colons, which need no escape.
  // Written in place, into room for the longest times.
  const size_t from = line.size();
  line.resize(from + t.scenesSize);
  char* to = line.data() + from;
  to = std::copy(t.scenes.pieces[0].begin(), t.scenes.pieces[0].end(), to);
  for (size_t i = 0; i < t.scenes.offsets.size(); ++i) {
    to += PutSceneTime(to, hhmm, t.scenes.offsets[i], timeMode);
    const std::string& piece = t.scenes.pieces[i + 1];
    to = std::copy(piece.begin(), piece.end(), to);
  }
  line.resize(static_cast<size_t>(to - line.data()));
}

// What every event shares: DTSTAMP, DURATION and the alarm's TRIGGER, as folded lines.
struct EventLines {
  std::string stamp, duration, alarmTrigger;
};

EventLines SharedLines(const CalendarSettings& settings, ContentLine& line) {
  EventLines shared;
  line.Add(shared.stamp, "DTSTAMP", settings.stamp);
  if (settings.durationMinutes >= 0) {
    line.Add(shared.duration, "DURATION", "PT" + std::to_string(settings.durationMinutes) + "M");
  }
  if (settings.alarmMinutes >= 0) {
    line.Add(shared.alarmTrigger, "TRIGGER", "-PT" + std::to_string(settings.alarmMinutes) + "M");
  }
  return shared;
}

// What the events of a title share: its SUMMARY, its VALARM, its notes taken apart.
void MakeEventTitle(EventTitle& t, const ScheduleTitle& title, const ViewingSchedule& schedule,
                    const CalendarSettings& settings, const EventLines& shared, ContentLine& line) {
  t.title = title.title;
  const std::string summary = Cp437ToUtf8(title.title);
  line.Add(t.summary, "SUMMARY", summary, true);
  if (settings.alarmMinutes >= 0) {
    t.alarm = "BEGIN:VALARM\r\nACTION:DISPLAY\r\n";
    line.Add(t.alarm, "DESCRIPTION", summary, true);
    t.alarm += shared.alarmTrigger;
    t.alarm += "END:VALARM\r\n";
  }
  t.notes = schedule.library.DataFor(title.title);
  if (t.notes != nullptr) {
    t.scenes = SplitLibraryText(*t.notes);
    for (std::string& piece : t.scenes.pieces) {
      piece = EscapeText(Cp437ToUtf8(piece));
      t.scenesSize += piece.size();
    }
    t.scenesSize += SceneTimeRoom * t.scenes.offsets.size();
  }
}

// The showings of dates `from` to `to`, each with its UID, and what their titles share (a
// title is made once, at its first showing in the range; `titles` is reserved so that the
// showings may point into it).
void CollectShowings(const ViewingSchedule& schedule, YearMonth month, int from, int to,
                     const CalendarSettings& settings, const EventLines& shared, ContentLine& line,
                     std::vector<EventTitle>& titles, std::vector<EventShowing>& showings) {
  titles.reserve(schedule.titles.size());
  size_t slots = 0;
  for (const ScheduleTitle& title : schedule.titles) slots += title.slots.size();
  showings.reserve(slots);
  const long long firstDay = DaysFromCivil(FirstOf(month));
  for (const ScheduleTitle& title : schedule.titles) {
    if (title.title == PageBreakTitle) continue;  // a printer page break, not a showing
    const std::uint64_t titleHash = Fnv1a(title.title);
    const EventTitle* eventTitle = nullptr;
    for (const std::string& token : title.slots) {
      const int key = ShowtimeKey(token);
      const int date = key / 10000;
      if (date < from || date > to) continue;
      if (eventTitle == nullptr) {
        MakeEventTitle(titles.emplace_back(), title, schedule, settings, shared, line);
        eventTitle = &titles.back();
      }
      const int hhmm = key % 10000;
      const LocalDateTime when{CivilFromDays(firstDay + date - 1), hhmm / 100, hhmm % 100};
      showings.push_back(
          {MinuteNumber(when), when, EventUid(month, titleHash, token), eventTitle, token, hhmm});
    }
  }
}

// The events in time order, and by UID at one time, so the order of the records does not
// matter. The same token twice for one title (in one record or two) gives the same UID: one
// event.
std::vector<const EventShowing*> InCalendarOrder(const std::vector<EventShowing>& showings) {
  std::vector<const EventShowing*> order;
  order.reserve(showings.size());
  for (const EventShowing& e : showings) order.push_back(&e);
  std::sort(order.begin(), order.end(), [](const EventShowing* a, const EventShowing* b) {
    if (a->start != b->start) return a->start < b->start;
    if (const int c = a->uid.Text().compare(b->uid.Text()); c != 0) return c < 0;
    return a->title->title < b->title->title;
  });
  const auto sameShowing = [](const EventShowing* a, const EventShowing* b) {
    return a->token == b->token && a->title->title == b->title->title;
  };
  order.erase(std::unique(order.begin(), order.end(), sameShowing), order.end());
  return order;
}

// One VEVENT.
void AppendEvent(std::string& text, const EventShowing& e, const EventLines& shared, int timeMode,
                 ContentLine& line) {
  const EventTitle& t = *e.title;
  text += "BEGIN:VEVENT\r\n";
  line.Add(text, "UID", e.uid.Text());
  text += shared.stamp;
  AppendFloating(line.Start("DTSTART"), e.when);
  line.FoldOnto(text);
  text += shared.duration;
  text += t.summary;
  if (const std::string_view channel = ShowtimeChannel(e.token); !channel.empty()) {
    std::string& location = line.Start("LOCATION");
    location += "Channel ";
    AppendEscaped(location, Cp437ToUtf8(channel));
    line.FoldOnto(text);
  }
  if (t.notes != nullptr) {
    AppendDescription(line.Start("DESCRIPTION"), t, e.hhmm, timeMode);
    if (line.HasValue()) line.FoldOnto(text);
  }
  text += t.alarm;
  text += "END:VEVENT\r\n";
}

}  // namespace

std::string ShowingUid(YearMonth month, std::string_view title, std::string_view token) {
  return std::string(EventUid(month, Fnv1a(title), token).Text());
}

void WriteScheduleCalendar(const ViewingSchedule& schedule, YearMonth month, int from, int to,
                           int timeMode, const CalendarSettings& settings,
                           const std::function<void(std::string_view)>& write) {
  ContentLine line;
  const EventLines shared = SharedLines(settings, line);
  std::vector<EventTitle> titles;
  std::vector<EventShowing> showings;
  CollectShowings(schedule, month, from, to, settings, shared, line, titles, showings);

  // The text goes out a piece at a time, so that a large calendar is never held whole.
  constexpr size_t Piece = 64 * 1024;
  std::string text;
  text.reserve(2 * Piece);
  AppendCalendarStart(text);
  for (const EventShowing* e : InCalendarOrder(showings)) {
    AppendEvent(text, *e, shared, timeMode, line);
    if (text.size() >= Piece) {
      write(text);
      text.clear();
    }
  }
  AppendCalendarEnd(text);
  write(text);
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
  const CalendarDate today = SubcommandToday();
  settings.stamp = UtcStamp(SubcommandNow());

  return ExitStatusOf(self, io, [&] {
    IgnoreWriteSignals();
    UnattendedConsole console(io.err, name);
    UnattendedClock clock(FormatMmDdYyyy(today));
    Disk disk;
    ViewingSchedule schedule;
    YearMonth month;
    ScheduleChoices choices;
    // A roll committed while CURRFIL is read would have its dates taken in the wrong month: the
    // month is read again once CURRFIL has been, and CURRFIL again when the month has moved.
    for (int attempt = 1;; ++attempt) {
      const CurrfilMonth file = ReadMonthOrStop(disk.Files(), false);
      const ReadingMonth reading = MonthToReadIn(file, range.month, MonthOf(today));
      if (attempt == 1 && !reading.note.empty()) io.err << name << reading.note << '\n';
      month = reading.month;
      choices = {FirstWeekdayOf(month), range.timeMode, range.from, range.to};
      ScheduleDateRules(choices);
      FailUnlessDone(ComposeScheduleUnattended(choices, console, clock, disk, schedule));
      if (!MonthMovedMeanwhile(disk.Files(), file)) break;
      if (attempt == 3) {
        throw CommandFailure(ExitFailed,
                             "CURRFIL kept moving on to other months while it was read: run "
                             "KDL export-ical again; nothing was written");
      }
    }
    FailingAs<ReplaceFailure>(ExitFailed, [&] {
      std::optional<FileReplacement> file;
      if (output != "-") file.emplace(RealFileSystem(), output, Replacing::OutputFile);
      WriteScheduleCalendar(
          schedule, month, choices.start, choices.end, range.timeMode, settings,
          [&](std::string_view piece) {
            if (file) {
              try {
                file->Write(piece);
              } catch (const ReplaceFailure& failure) {
                // A pipe written straight whose reader has gone: as on standard output.
                if (file->Straight() && failure.error == EPIPE) {
                  throw CommandFailure(ExitReaderGone, "");
                }
                throw;
              }
            } else if (StreamWrite written = WriteToStream(io.out, piece, "standard output");
                       !written.failure.empty()) {
              // A reader that has gone (`| head`) took what it wanted: ends as cat would.
              if (written.readerGone) throw CommandFailure(ExitReaderGone, "");
              throw ReplaceFailure(written.failure, 0);
            }
          });
      if (file) {
        file->Commit();
        if (file->OtherNames() > 0) {
          io.err << name << "warning: " << OtherNamesWarning(output, file->OtherNames()) << '\n';
        }
      }
    });
    return ExitDone;
  });
}

}  // namespace kdl::cli
