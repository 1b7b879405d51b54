#include "cli/ImportXmltv.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Tables.h"
#include "cli/ChannelMap.h"
#include "cli/ImportSink.h"
#include "cli/ListingChannels.h"
#include "cli/ScheduleMonth.h"
#include "cli/ShowingMerge.h"
#include "cli/TitleMatcher.h"
#include "cli/XmltvReader.h"
#include "cli/XmltvTime.h"
#include "platform/files/DirectoryLock.h"
#include "platform/files/Disk.h"
#include "platform/files/InputFile.h"
#include "platform/files/LibXml2.h"
#include "platform/files/WholeTitleFile.h"
#include "platform/printer/StreamPrinter.h"
#include "platform/pure/Cp437.h"
#include "platform/time/LocalZone.h"
#include "records/ShowtimeSyntax.h"
#include "records/TitleKey.h"

namespace kdl::cli {
namespace {

constexpr std::string_view CurrentFile = "CURRFIL";
constexpr std::string_view LibraryFile = "LIBFIL";
constexpr const char* DefaultMapFile = "CHANNELS";

enum OptionId {
  OptTitle = 256,
  OptNewOnly,
  OptMonth,
  OptTz,
  OptMap,
  OptMapFile,
  OptListChannels,
  OptDryRun,
};

constexpr OptionReader::Option Options[] = {
    {"title", true, OptTitle},
    {"new-only", false, OptNewOnly},
    {"month", true, OptMonth},
    {"tz", true, OptTz},
    {"map", true, OptMap},
    {"map-file", true, OptMapFile},
    {"list-channels", false, OptListChannels},
    {"dry-run", false, OptDryRun},
};

struct Settings {
  std::vector<std::string> titles;
  bool newOnly = false;
  std::optional<YearMonth> month;
  std::optional<std::string> tz;
  std::vector<std::string> maps;
  std::optional<std::string> mapFile;
  bool listChannels = false;
  bool dryRun = false;
  std::string file;
};

// The listing's times are turned into dates from 1900 on.
YearMonth ListingMonth(const std::string& text) {
  const std::optional<YearMonth> month = ParseMonth(text);
  if (month && month->year >= 1900) return *month;
  throw UsageError("--month wants YYYY-MM, such as 2026-12, not '" + text + "'");
}

Settings ReadSettings(std::span<char*> args) {
  Settings s;
  OptionReader reader(args, Options);
  for (int id; (id = reader.Next()) != -1;) {
    switch (id) {
      case OptTitle:
        (void)WantedTitle(reader.Value());  // a title it can store, or a wrong command line
        s.titles.push_back(reader.Value());
        break;
      case OptNewOnly:
        s.newOnly = true;
        break;
      case OptMonth:
        s.month = ListingMonth(reader.Value());
        break;
      case OptTz:
        s.tz = reader.Value();
        break;
      case OptMap:
        s.maps.push_back(reader.Value());
        break;
      case OptMapFile:
        s.mapFile = reader.Value();
        break;
      case OptListChannels:
        s.listChannels = true;
        break;
      case OptDryRun:
        s.dryRun = true;
        break;
      default:
        break;
    }
  }
  const std::vector<std::string> operands = reader.Operands();
  if (operands.empty()) throw UsageError("the XMLTV FILE is missing (- for standard input)");
  if (operands.size() > 1) throw UsageError("one FILE only, not '" + operands[1] + "' as well");
  s.file = operands[0];
  return s;
}

// The channels of a listing, for --list-channels.
class ChannelListSink : public XmltvSink {
 public:
  void Channel(const XmltvChannel& c) override { channels.Channel(c); }
  void Programme(const XmltvProgramme& p) override { (void)channels.Programme(p.channel); }
  ListingChannels channels;
};

// A progress line on standard error while a large file is read, when it is a terminal.
class Progress {
 public:
  Progress(Streams& io, InputFile& input, std::string_view command)
      : io_(io), input_(input), command_(command), on_(StandardErrorIsTerminal()) {}
  ~Progress() {
    if (shown_) io_.err << '\r' << std::string(width_, ' ') << '\r' << std::flush;
  }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  std::function<void()> Callback() {
    if (!on_) return {};
    return [this] { Show(); };
  }

 private:
  void Show() {
    const long long done = input_.Consumed();
    std::string text;
    if (input_.Size() > 0) {
      const long long percent = std::min(100LL, done * 100 / input_.Size());
      if (percent == last_) return;
      last_ = percent;
      text = std::to_string(percent) + "%";
    } else {
      const long long mib = done >> 20;
      if (mib == last_) return;
      last_ = mib;
      text = std::to_string(mib) + " MiB";
    }
    const std::string line =
        "KDL " + std::string(command_) + ": reading " + input_.Name() + ": " + text;
    width_ = std::max(width_, line.size());
    io_.err << '\r' << line << std::flush;
    shown_ = true;
  }

  Streams& io_;
  InputFile& input_;
  std::string_view command_;
  bool on_;
  bool shown_ = false;
  long long last_ = -1;
  size_t width_ = 0;
};

// A failure that ends the run with a status and a message (nothing has been written).
struct Stop {
  int status;
  std::string message;
};

std::string Shown(const std::string& channel) {
  return Cp437ToUtf8(channel);
}

// The listing's name as messages give it.
std::string ListingName(const Settings& s) {
  return s.file == "-" ? "(standard input)" : s.file;
}

std::string OutOfMemory(const Settings& s) {
  return ListingName(s) + ": out of memory while it was read; nothing was written";
}

// A file name as it may be typed into a shell.
std::string ShellWord(const std::string& name) {
  const bool plain = !name.empty() && name.find_first_not_of(
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789._/+-=:,@%") == std::string::npos;
  if (plain && name[0] != '-') return name;
  std::string quoted = name[0] == '-' ? "'./" : "'";
  for (char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A listing compressed in a way that is not unpacked here: what it is, and how to unpack it on
// the way into the import.
std::string UnpackAdvice(const Settings& s, std::string_view tool, std::string_view command) {
  const std::string unpack = std::string(tool) + " -dc";
  const std::string way =
      s.file == "-" ? "... | " + unpack + " | KDL " + std::string(command) + " -"
                    : unpack + " " + ShellWord(s.file) + " | KDL " + std::string(command) + " -";
  return ListingName(s) + " is compressed with " + std::string(tool) +
         ", which is not read here: unpack it into the import, as in  " + way;
}

void ReadListing(const Settings& s, XmltvSink& sink, Streams& io, std::string_view command) {
  try {
    InputFile input(s.file);
    if (!input.UnreadCompression().empty()) {
      throw Stop{ExitFailed, UnpackAdvice(s, input.UnreadCompression(), command)};
    }
    {
      Progress progress(io, input, command);
      ReadXmltv(input, sink, progress.Callback());
      char rest[4096];  // the reader may stop at the listing's end; the file must end well too
      while (input.Read(rest, sizeof rest) > 0) {
      }
    }
    if (input.TrailingBytes()) {
      io.err << "KDL " << command << ": warning: " << input.Name()
             << ": what follows the compressed data was ignored\n";
    }
  } catch (const XmltvError& e) {
    throw Stop{ExitFailed, e.what()};
  } catch (const InputFailure& e) {
    throw Stop{ExitFailed, e.what()};
  } catch (const LibraryMissing& e) {
    throw Stop{ExitFailed, e.what()};
  } catch (const std::bad_alloc&) {
    throw Stop{ExitFailed, OutOfMemory(s)};
  }
}

// A map file, read a line at a time.
void ReadMapFile(ChannelMap& map, const std::string& file) {
  try {
    InputFile input(file);
    map.AddFile(input);
  } catch (const InputFailure& e) {
    throw Stop{ExitFailed, e.what()};
  } catch (const ChannelMapError& e) {
    throw Stop{ExitFailed, e.what()};
  }
}

void ListChannels(const ListingChannels& list, const ChannelMap& map, Streams& io) {
  const std::vector<std::optional<std::string>> channels = list.Resolve(map);
  std::vector<std::string> ids;
  size_t width = 10;
  for (const auto& e : list.Entries()) {
    ids.push_back(ShownText(e.id));
    width = std::max(width, ids.back().size());
  }
  io.out << "CHANNEL ID" << std::string(width - 10 + 2, ' ') << "MAP   PROGRAMMES  DISPLAY NAMES\n";
  for (size_t i = 0; i < list.Entries().size(); ++i) {
    const ListingChannels::Entry& e = list.Entries()[i];
    const std::optional<std::string>& channel = channels[i];
    std::string mapped = !channel ? "-" : channel->empty() ? "\"\"" : Shown(*channel);
    std::string names;
    for (const std::string& n : e.names) names += (names.empty() ? "" : " | ") + ShownText(n);
    char count[16];
    std::snprintf(count, sizeof count, "%10ld", e.programmes);
    io.out << ids[i] << std::string(width - ids[i].size() + 2, ' ') << mapped
           << std::string(mapped.size() < 4 ? 4 - DecodeUtf8(mapped).size() : 0, ' ') << "  "
           << count << "  " << names << '\n';
  }
  io.out << list.Entries().size()
         << " channels; \"-\" is not imported, \"\" is imported without a "
            "channel.\n";
  if (list.NotKept() > 0) {
    io.out << list.NotKept() << " display names not shown: over " << MaxKeptText
           << " bytes, or past the " << MaxKeptTexts << "th of a channel.\n";
  }
}

// The distinct channels of CURRFIL's valid tokens, as the schedule's summary counts them
// (tokens without a channel are not counted).
size_t ChannelsInUse(const std::vector<TitleRecord>& records) {
  std::set<std::string, std::less<>> channels;
  for (const TitleRecord& r : records) {
    for (const ListedShowtime& t : SplitShowtimeList(r.data)) {
      if (t.token.size() > 6 && ShowtimeIsValid(t.token)) {
        channels.emplace(ShowtimeChannel(t.token));
      }
    }
  }
  return channels.size();
}

void Line(std::string& report, std::string_view label, long value, std::string_view rest = "") {
  char number[16];
  std::snprintf(number, sizeof number, "%8ld", value);
  report += std::string(label) + ':' + std::string(26 - label.size(), ' ') + number +
            std::string(rest) + '\n';
}

// Takes the directory's lock for a write of CURRFIL; the refusal when another KDL holds it or
// KDL.LCK cannot be the lock. Where no lock file may be made (a directory this user may not
// write) the import goes on without it, as the full-screen program does.
std::optional<Stop> TryLock(DirectoryLock& lock) {
  switch (lock.Take()) {
    case DirectoryLock::Outcome::Busy:
    case DirectoryLock::Outcome::Unusable:
      return Stop{ExitLocked, lock.Message() + " Nothing was written."};
    case DirectoryLock::Outcome::Taken:
    case DirectoryLock::Outcome::Unavailable:
      break;
  }
  return std::nullopt;
}

void TakeLock(DirectoryLock& lock) {
  if (std::optional<Stop> refused = TryLock(lock)) throw *refused;
}

// The report up to the line that says what was written: the counts, the records, the weekday.
std::string ReportBody(const ImportCounts& c, const MergeResult& merged, bool newOnly,
                       YearMonth month) {
  std::string report;
  Line(report, "Programmes read", c.read);
  Line(report, "Programmes matched", c.matched);
  Line(report, "Showings added", merged.added);
  Line(report, "Already present", merged.alreadyPresent);
  Line(report, "Duplicates in the listing", merged.givenAgain);
  Line(report, "Left out by date", c.byDate);
  Line(report, "Left out by channel", c.byChannel);
  Line(report, "Left out by a bad time", c.byTime);
  if (newOnly) Line(report, "Left out as shown before", c.shownBefore);
  if (c.notKept > 0) Line(report, "Texts not kept", c.notKept, " (too long, or too many)");
  Line(report, "Records to write", merged.changedRecords + merged.newRecords,
       " (" + std::to_string(merged.changedRecords) + " changed, " +
           std::to_string(merged.newRecords) + " new)");
  const int weekday = FirstWeekdayOf(month);
  char first[11];
  std::snprintf(first, sizeof first, "%04d-%02d-01", month.year, month.month);
  report += "Date 01 is " + std::string(first) + ", a " +
            std::string(DayNames[static_cast<size_t>(weekday)]) + ": choose " +
            std::string(WeekdayAbbreviations[static_cast<size_t>(weekday)]) +
            " on the schedule's setup screen.\n";
  return report;
}

// The first bad times, on standard error after the report.
void TellBadTimes(const ImportSink& sink, const Settings& s, Streams& io,
                  std::string_view command) {
  for (const BadTime& b : sink.badTimes) {
    io.err << "KDL " << command << ": " << ListingName(s) << ':' << b.line << ": bad time \""
           << b.start << "\" (channel " << b.channel << ", \"" << b.title << "\")\n";
  }
  const long more = sink.counts.byTime - static_cast<long>(sink.badTimes.size());
  if (more > 0) io.err << "KDL " << command << ": and " << more << " more bad times\n";
}

// The end of a run that read the whole listing: CURRFIL is read under the lock and the new
// showings merged; the report is written and flushed before CURRFIL is replaced (a report that
// cannot be written leaves CURRFIL as it was), and its last line says what became of CURRFIL.
int Finish(const Settings& s, const Subcommand& self, Streams& io, Disk& disk, ImportSink& sink,
           YearMonth month) {
  const std::string command(self.name);
  DirectoryLock lock;
  std::optional<Stop> failure;
  if (!s.dryRun) failure = TryLock(lock);
  TitleFileContent current;
  try {
    // Whole, with their bytes: the records that get no showings are written back as they stand.
    current = ReadTitleFileContent(disk, CurrentFile);
  } catch (const DiskFailure& e) {
    throw Stop{ExitFailed, e.what()};
  }
  const MergeResult merged = MergeShowings(current.records, sink.showings);
  const int written = merged.changedRecords + merged.newRecords;
  std::string last;  // the report's last line: what became of CURRFIL
  if (failure) {
    last = "Nothing written: " + failure->message.substr(0, failure->message.find(" Nothing"));
  } else if (merged.records.size() > static_cast<size_t>(TitleCapacity)) {
    failure = Stop{ExitTooManyRecords,
                   "CURRFIL would hold " + std::to_string(merged.records.size()) + " records (" +
                       std::to_string(current.records.size()) + " and " +
                       std::to_string(merged.newRecords) + " new ones), more than the " +
                       std::to_string(TitleCapacity) + " it may hold; nothing was written"};
    last = "Nothing written: CURRFIL would hold more than " + std::to_string(TitleCapacity) +
           " records.";
  } else if (s.dryRun) {
    last = "Nothing written (--dry-run).";
  } else if (written == 0) {
    last = "Nothing to write: CURRFIL is as it was.";
  }

  const std::string unwritten =
      WriteToStream(io.out, ReportBody(sink.counts, merged, s.newOnly, month), "standard output");
  if (!unwritten.empty()) throw Stop{ExitFailed, unwritten};
  const bool commit = last.empty();
  if (commit) {
    try {
      ReplaceTitleFileKeeping(disk, CurrentFile, current, merged.records);
      last = "CURRFIL written.";
    } catch (const DiskFailure& e) {
      failure = Stop{ExitFailed, std::string(e.what()) + "; CURRFIL is as it was"};
      last = "Nothing written: " + std::string(e.what()) + ".";
    }
  }
  const std::string lastUnwritten = WriteToStream(io.out, last + "\n", "standard output");
  TellBadTimes(sink, s, io, command);
  const size_t channels = ChannelsInUse(merged.records);
  if (channels > 10) {
    io.err << "KDL " << command << ": note: CURRFIL "
           << (commit && !failure ? "uses " : "would use ") << channels
           << " channels; the schedule's channel summary shows the first 10\n";
  }
  if (failure) {
    if (!lastUnwritten.empty()) io.err << "KDL " << command << ": " << lastUnwritten << '\n';
    throw *failure;
  }
  if (!lastUnwritten.empty()) {
    // CURRFIL is written: the status must not say that nothing was.
    if (commit) throw Stop{ExitWrittenUnreported, lastUnwritten + "; CURRFIL was written"};
    throw Stop{ExitFailed, lastUnwritten};
  }
  return ExitDone;
}

int Run(const Settings& s, const Subcommand& self, Streams& io, FileSystem& files) {
  const std::string command(self.name);
  // The time zone and the month.
  std::optional<LocalZone> zone;
  if (s.tz) {
    zone = LocalZone::Named(*s.tz);
    if (!zone) throw UsageError("--tz " + *s.tz + ": the system knows no such time zone");
  } else {
    if (!LocalZone::EnvironmentZoneIsKnown()) {
      throw UsageError("TZ names a time zone that the system does not know; give --tz ZONE");
    }
    zone.emplace();
  }
  YearMonth month = s.month.value_or(YearMonth{});
  if (!s.month) {
    const kdl::LocalDateTime now = zone->At(NowUtcSeconds());
    month = {now.year, now.month};
  }
  const long long firstOfMonth = DaysFromCivil(month.year, month.month, 1);

  // The channel map.
  ChannelMap map;
  const std::string mapFile = s.mapFile.value_or(DefaultMapFile);
  if (s.mapFile || FileExists(mapFile)) ReadMapFile(map, mapFile);
  for (const std::string& m : s.maps) map.AddOption(m);

  if (s.listChannels) {
    ChannelListSink list;
    ReadListing(s, list, io, command);
    ListChannels(list.channels, map, io);
    return ExitDone;
  }

  // Fail early when another KDL holds the directory; the lock itself is taken for the write.
  if (!s.dryRun) {
    DirectoryLock probe;
    TakeLock(probe);
  }

  Disk disk(files);
  std::vector<TitleRecord> library;
  try {
    // Only its titles are used, cut as the schedule reads them; its notes may be long.
    library = ReadTitleFile(disk, LibraryFile, LineLength::Cut);
  } catch (const DiskFailure& e) {
    throw Stop{ExitFailed, e.what()};
  }
  if (library.empty() && s.titles.empty()) {
    io.err << "KDL " << command << ": note: LIBFIL holds no titles and no --title was given, so "
           << "no programme is imported\n";
  }
  TitleMatcher matcher(library, s.titles);
  ImportSink sink(matcher, *zone, firstOfMonth, s.newOnly);
  ReadListing(s, sink, io, command);
  sink.Finish(map);
  return Finish(s, self, io, disk, sink, month);
}

}  // namespace

const Subcommand ImportXmltvSubcommand = {
    "import-xmltv", "[OPTION]... FILE",
    "add library titles' showings from an XMLTV listing to CURRFIL", ImportXmltvHelp,
    ImportXmltvMain};

int ImportXmltvMain(std::span<char*> args, const Subcommand& self, Streams& io) {
  return ImportXmltvOn(RealFileSystem(), args, self, io);
}

int ImportXmltvOn(FileSystem& files, std::span<char*> args, const Subcommand& self, Streams& io) {
  const Settings settings = ReadSettings(args);
  try {
    try {
      return Run(settings, self, io, files);
    } catch (const std::bad_alloc&) {
      throw Stop{ExitFailed, OutOfMemory(settings)};
    }
  } catch (const Stop& stop) {
    io.out.flush();
    io.err << "KDL " << self.name << ": " << stop.message << '\n';
    return stop.status;
  }
}

}  // namespace kdl::cli
