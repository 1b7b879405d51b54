#include "cli/ImportXmltv.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Tables.h"
#include "cli/ChannelMap.h"
#include "cli/ImportSettings.h"
#include "cli/ImportSink.h"
#include "cli/ListingChannels.h"
#include "cli/MonthRoll.h"
#include "cli/MonthRules.h"
#include "cli/ReadProgress.h"
#include "cli/ShowingMerge.h"
#include "cli/TitleMatcher.h"
#include "cli/WantedFilter.h"
#include "cli/WantedReport.h"
#include "cli/WantedTitles.h"
#include "cli/XmltvReader.h"
#include "platform/Unattended.h"
#include "platform/files/DirectoryLock.h"
#include "platform/files/Disk.h"
#include "platform/files/InputFile.h"
#include "platform/files/LibXml2.h"
#include "platform/files/WholeTitleFile.h"
#include "platform/printer/StreamPrinter.h"
#include "platform/pure/Cp437.h"
#include "platform/time/Clock.h"
#include "platform/time/LocalZone.h"
#include "records/Calendar.h"
#include "records/ShowtimeSyntax.h"
#include "records/TitleKey.h"
#include "records/TitleText.h"

namespace kdl::cli {
namespace {

constexpr std::string_view CurrentFile = "CURRFIL";
constexpr std::string_view LibraryFile = "LIBFIL";
constexpr const char* DefaultMapFile = "CHANNELS";

// The channels of a listing, for --list-channels.
class ChannelListSink : public XmltvSink {
 public:
  void Channel(const XmltvChannel& c) override { channels.Channel(c); }
  void Programme(const XmltvProgramme& p) override { (void)channels.Programme(p.channel); }
  ListingChannels channels;
};

// The listing's name as messages give it.
std::string ListingName(const ImportSettings& s) {
  return s.file == "-" ? "(standard input)" : s.file;
}

std::string OutOfMemory(const ImportSettings& s) {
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
std::string UnpackAdvice(const ImportSettings& s, std::string_view tool, std::string_view command) {
  const std::string unpack = std::string(tool) + " -dc";
  const std::string way =
      s.file == "-" ? "... | " + unpack + " | KDL " + std::string(command) + " -"
                    : unpack + " " + ShellWord(s.file) + " | KDL " + std::string(command) + " -";
  return ListingName(s) + " is compressed with " + std::string(tool) +
         ", which is not read here: unpack it into the import, as in  " + way;
}

// A listing that cannot be read or is not XMLTV ends the run with status 1 (nothing written).
void ReadListing(const ImportSettings& s, XmltvSink& sink, Streams& io, std::string_view command) {
  FailingAs<XmltvError, InputFailure, LibraryMissing>(ExitFailed, [&] {
    InputFile input(s.file);
    if (!input.UnreadCompression().empty()) {
      throw CommandFailure(ExitFailed, UnpackAdvice(s, input.UnreadCompression(), command));
    }
    {
      ReadProgress progress(io, input, command);
      ReadXmltv(input, sink, progress.Callback());
      char rest[4096];  // the reader may stop at the listing's end; the file must end well too
      while (input.Read(rest, sizeof rest) > 0) {
      }
    }
    if (input.TrailingBytes()) {
      io.err << "KDL " << command << ": warning: " << input.Name()
             << ": what follows the compressed data was ignored\n";
    }
  });
}

std::string Shown(const std::string& channel) {
  return Cp437ToUtf8(channel);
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

// The distinct channels of CURRFIL, as the schedule's summary counts them: a title's tokens up
// to its first bad one (tokens without a channel are not counted).
size_t ChannelsInUse(const std::vector<TitleRecord>& records) {
  std::set<std::string, std::less<>> channels;
  for (const TitleRecord& r : records) {
    const std::vector<ListedShowtime> list = SplitShowtimeList(r.data);
    for (size_t i = 0, counted = CountedShowtimes(list); i < counted; ++i) {
      if (list[i].token.size() > 6) channels.emplace(ShowtimeChannel(list[i].token));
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

// Takes the directory's lock for a write of CURRFIL; the refusal when another KDL holds it, or
// KDL.LCK cannot be the lock. Where no lock file may be made (a directory this user may not
// write) the import goes on without it, as the full-screen program does.
std::optional<CommandFailure> TryLock(DirectoryLock& lock) {
  switch (lock.Take()) {
    case DirectoryLock::Outcome::Busy:
    case DirectoryLock::Outcome::Unusable:
      return CommandFailure(ExitLocked, lock.Message() + " Nothing was written.");
    case DirectoryLock::Outcome::Taken:
    case DirectoryLock::Outcome::Unavailable:
      break;
  }
  return std::nullopt;
}

void TakeLock(DirectoryLock& lock) {
  if (std::optional<CommandFailure> refused = TryLock(lock)) throw *refused;
}

// The steps of an import, in the order Run takes them.

// The month whose 1st is date 01 (MonthRules.h), before the listing is read: MONTH's while it
// has not ended, else the current month or a later --month, to which CURRFIL is rolled first.
// MONTH is judged as a reader judges it, the lock not being held yet; it is judged again once
// it is (ReadCurrent).
YearMonth ImportMonth(Disk& disk, const ImportSettings& s, YearMonth today) {
  const CurrfilMonth file = ReadMonthOrStop(disk.Files(), false, "; nothing was written");
  // Only whether CURRFIL holds showings counts here.
  const std::vector<TitleRecord> current = FailingAs<DiskFailure>(
      ExitFailed, [&] { return ReadTitleFile(disk, CurrentFile, LineLength::Cut); });
  return PlanImportMonth(file, HoldsShowings(current), s.month, today).month;
}

// The zone the listing's times are turned into.
LocalZone ListingZone(const ImportSettings& s) {
  if (s.tz) {
    std::optional<LocalZone> zone = LocalZone::Named(*s.tz);
    if (!zone) throw UsageError("--tz " + *s.tz + ": the system knows no such time zone");
    return *zone;
  }
  if (!LocalZone::EnvironmentZoneIsKnown()) {
    throw UsageError("TZ names a time zone that the system does not know; give --tz ZONE");
  }
  return LocalZone();
}

// CHANNELS (or --map-file), read a line at a time, then the --map options over it.
ChannelMap ReadChannelMap(const ImportSettings& s) {
  ChannelMap map;
  FailingAs<InputFailure, ChannelMapError>(ExitFailed, [&] {
    const std::string file = s.mapFile.value_or(DefaultMapFile);
    if (!s.mapFile && !FileExists(file)) return;
    InputFile input(file);
    map.AddFile(input);
  });
  for (const std::string& m : s.maps) map.AddOption(m);
  return map;
}

// --list-channels: the listing's channels, and nothing written.
void ListChannelsOf(const ImportSettings& s, const ChannelMap& map, Streams& io,
                    std::string_view command) {
  ChannelListSink list;
  ReadListing(s, list, io, command);
  ListChannels(list.channels, map, io);
}

// Fails early when another KDL holds the directory; the lock itself is taken for the write.
void ProbeLock() {
  DirectoryLock probe;
  TakeLock(probe);
}

// LIBFIL: only its titles are used, cut as the schedule reads them; its notes may be long.
std::vector<TitleRecord> ReadLibrary(Disk& disk, const ImportSettings& s, bool rules, Streams& io,
                                     std::string_view command) {
  std::vector<TitleRecord> library = FailingAs<DiskFailure>(
      ExitFailed, [&] { return ReadTitleFile(disk, LibraryFile, LineLength::Cut); });
  if (library.empty() && s.titles.empty() && !rules && !s.listRules) {
    io.err << "KDL " << command << ": note: LIBFIL holds no titles and no --title was given, so "
           << "no programme is imported\n";
  }
  return library;
}

// CURRFIL whole, with its bytes: the records that get no showings are written back as they
// stand.
TitleFileContent ReadCurrentContent(Disk& disk) {
  return FailingAs<DiskFailure>(ExitFailed,
                                [&] { return ReadTitleFileContent(disk, CurrentFile); });
}

// CURRFIL whole for the write, read once the lock is held, which first settles a MONTH.new
// (`settle`); and the month plan made again, for the month the listing was read in.
TitleFileContent ReadCurrent(Disk& disk, bool settle, YearMonth month, YearMonth today,
                             MonthPlan& plan) {
  const CurrfilMonth file = ReadMonthOrStop(disk.Files(), settle, "; nothing was written");
  TitleFileContent current = ReadCurrentContent(disk);
  plan = PlanImportMonth(file, HoldsShowings(current.records), month, today);
  return current;
}

// CURRFIL rolled on to the plan's month, when the plan says so; the records it keeps as they
// were (their showtimes fail the check) are named on standard error.
std::optional<RollResult> RollCurrent(const std::vector<TitleRecord>& current,
                                      const MonthPlan& plan, Streams& io,
                                      std::string_view command) {
  if (!plan.rollFrom) return std::nullopt;
  RollResult roll =
      RollShowings(current, static_cast<int>(DaysBetween(*plan.rollFrom, plan.month)));
  for (const std::string& line : RollWarnings(current, roll)) {
    io.err << "KDL " << command << ": " << line << '\n';
  }
  return roll;
}

// --list-rules: each rule as it was read, and with a listing, how many programmes it takes,
// counted on CURRFIL as the import would merge into it (rolled on first when it is due; no lock
// is held, so nothing is settled or said of the roll).
int ListRules(const ImportSettings& s, const ChannelMap& map, WantedTitles& wanted,
              WantedFilter& filter, ImportSink& sink, Disk& disk, YearMonth month, YearMonth today,
              Streams& io, std::string_view command) {
  if (!s.file.empty()) {
    ReadListing(s, sink, io, command);
    sink.Finish(map);
    MonthPlan plan;
    std::vector<TitleRecord> current = ReadCurrent(disk, false, month, today, plan).records;
    if (plan.rollFrom) {
      current =
          RollShowings(current, static_cast<int>(DaysBetween(*plan.rollFrom, plan.month))).records;
    }
    filter.Limit(current, std::move(sink.showings), RuleWeekday(FirstOf(month)));
  }
  ListWantedRules(io.out, s.wantedFile, wanted, s.file.empty() ? nullptr : &filter.Takes());
  return ExitDone;
}

// What becomes of CURRFIL, decided before the report is written: a refusal or a failure (told
// after the report), or the report's last line when there is nothing to write; an empty `last`
// with no failure means CURRFIL is to be written.
struct WritePlan {
  std::optional<CommandFailure> failure;
  std::string last;
};

WritePlan PlanWrite(const ImportSettings& s, std::optional<CommandFailure> refused,
                    size_t recordsBefore, const MergeResult& merged, const MonthPlan& month,
                    bool rolled, std::string_view command) {
  WritePlan plan;
  if (refused) {
    const std::string why = refused->what();
    plan.last = "Nothing written: " + why.substr(0, why.find(" Nothing was written."));
    plan.failure = std::move(refused);
  } else if (merged.records.size() > static_cast<size_t>(TitleCapacity)) {
    plan.failure.emplace(ExitTooManyRecords,
                         "CURRFIL would hold " + std::to_string(merged.records.size()) +
                             " records (" + std::to_string(recordsBefore) + " and " +
                             std::to_string(merged.newRecords) + " new ones), more than the " +
                             std::to_string(TitleCapacity) +
                             " it may hold; nothing was written\nKDL " + std::string(command) +
                             ": " + MostShownHint(merged.records));
    plan.last = "Nothing written: CURRFIL would hold more than " + std::to_string(TitleCapacity) +
                " records.";
  } else if (s.dryRun) {
    plan.last = "Nothing written (--dry-run).";
  } else if (merged.changedRecords + merged.newRecords == 0 && !rolled && !month.writeMonth) {
    plan.last = "Nothing to write: CURRFIL is as it was.";
  }
  return plan;
}

// The report up to its last line: the counts, the records to write, the weekday of date 01.
// It is written and flushed before CURRFIL is: a report that cannot be written leaves CURRFIL
// as it was.
void Report(Streams& io, const ImportSettings& s, const ImportCounts& c, const MergeResult& merged,
            long byRule, const MonthPlan& month, const std::optional<RollResult>& roll,
            bool toWrite) {
  std::string report;
  if (month.hadNoMonth) report += NoMonthReport(month.month) + "\n";
  if (roll) report += RollReport(*month.rollFrom, month.month, *roll, toWrite) + "\n";
  Line(report, "Programmes read", c.read);
  Line(report, "Programmes matched", c.matched);
  Line(report, "Showings added", merged.added);
  Line(report, "Already present", merged.alreadyPresent);
  Line(report, "Duplicates in the listing", merged.givenAgain);
  Line(report, "Left out by date", c.byDate);
  Line(report, "Left out by channel", c.byChannel);
  Line(report, "Left out by a bad time", c.byTime);
  if (byRule >= 0) Line(report, "Left out by a rule", byRule);  // -1: no rules
  if (s.newOnly) Line(report, "Left out as shown before", c.shownBefore);
  if (c.notKept > 0) Line(report, "Texts not kept", c.notKept, " (too long, or too many)");
  Line(report, "Records to write", merged.changedRecords + merged.newRecords,
       " (" + std::to_string(merged.changedRecords) + " changed, " +
           std::to_string(merged.newRecords) + " new)");
  report += FirstDateReport(month.month) + "\n";
  const std::string unwritten = WriteToStream(io.out, report, "standard output").failure;
  if (!unwritten.empty()) throw CommandFailure(ExitFailed, unwritten);
}

// CURRFIL replaced by the merged records, with MONTH when the month plan writes it (after
// CURRFIL.BAK when it was rolled), or MONTH alone; the report's last line. A CURRFIL with other
// names (hard links) is replaced all the same, with a warning that they keep the old contents.
std::string WriteCurrent(Disk& disk, const TitleFileContent& current, const MergeResult& merged,
                         const MonthPlan& month, bool rolled, WritePlan& plan, Streams& io,
                         std::string_view command) {
  const bool rewrite = merged.changedRecords + merged.newRecords > 0 || rolled;
  try {
    if (month.writeMonth) {
      const MonthWritten done =
          WriteCurrfilAndMonth(disk, current, rewrite ? &merged.records : nullptr, rolled, month);
      if (done.otherNames > 0) {
        io.err << "KDL " << command
               << ": warning: " << OtherNamesWarning(CurrentFile, done.otherNames) << '\n';
      }
      if (!done.pending.empty()) io.err << "KDL " << command << ": " << done.pending << '\n';
      return rewrite ? "CURRFIL written." : "MONTH written; CURRFIL is as it was.";
    }
    if (const unsigned long others =
            ReplaceTitleFileKeeping(disk, CurrentFile, current, merged.records)) {
      io.err << "KDL " << command << ": warning: " << OtherNamesWarning(CurrentFile, others)
             << '\n';
    }
    return "CURRFIL written.";
  } catch (const DiskFailure& e) {
    plan.failure.emplace(ExitFailed, std::string(e.what()) +
                                         (month.writeMonth ? "; CURRFIL and MONTH are as they were"
                                                           : "; CURRFIL is as it was"));
    return "Nothing written: " + std::string(e.what()) + ".";
  }
}

// The first bad times, on standard error after the report.
void TellBadTimes(Streams& io, std::string_view command, const ImportSettings& s,
                  const ImportSink& sink) {
  for (const BadTime& b : sink.badTimes) {
    io.err << "KDL " << command << ": " << ListingName(s) << ':' << b.line << ": bad time \""
           << b.start << "\" (channel " << b.channel << ", \"" << b.title << "\")\n";
  }
  const long more = sink.counts.byTime - static_cast<long>(sink.badTimes.size());
  if (more > 0) io.err << "KDL " << command << ": and " << more << " more bad times\n";
}

// A note when CURRFIL uses more channels than the schedule's summary shows.
void NoteChannels(Streams& io, std::string_view command, const std::vector<TitleRecord>& records,
                  bool nothingWritten) {
  const size_t channels = ChannelsInUse(records);
  if (channels > 10) {
    io.err << "KDL " << command << ": note: CURRFIL " << (nothingWritten ? "would use " : "uses ")
           << channels << " channels; the schedule's channel summary shows the first 10\n";
  }
}

// The report's last line. When it cannot be written after CURRFIL was, the status says that
// CURRFIL was written all the same.
void ReportLast(Streams& io, std::string_view command, const std::string& last, bool written,
                std::optional<CommandFailure>& failure) {
  const std::string unwritten = WriteToStream(io.out, last + "\n", "standard output").failure;
  if (unwritten.empty()) return;
  if (failure) {
    io.err << "KDL " << command << ": " << unwritten << '\n';
  } else if (written) {
    failure.emplace(ExitWrittenUnreported, unwritten + "; CURRFIL was written");
  } else {
    failure.emplace(ExitFailed, unwritten);
  }
}

int Run(const ImportSettings& s, const Subcommand& self, Streams& io, FileSystem& files) {
  const std::string_view command = self.name;
  // The current month, in TZ: read before --tz replaces it. A --month makes it needless (the
  // plan takes the --month then), so a run given one needs no clock.
  const YearMonth today = s.month ? *s.month : CurrentMonth();
  const LocalZone zone = ListingZone(s);
  const ChannelMap map = ReadChannelMap(s);
  if (s.listChannels) {
    ListChannelsOf(s, map, io, command);
    return ExitDone;
  }
  std::vector<WantedRule> rules = ReadWantedFile(s.wantedFile);
  if (!s.dryRun && !s.listRules) ProbeLock();

  Disk disk(files);
  const YearMonth month = ImportMonth(disk, s, today);
  TitleMatcher matcher(ReadLibrary(disk, s, !rules.empty(), io, command), s.titles);
  WantedTitles wanted(std::move(rules), matcher);
  WantedFilter filter(wanted.Rules());
  ImportSink sink(matcher, wanted, filter, zone, month, s.newOnly);
  if (s.listRules) {
    return ListRules(s, map, wanted, filter, sink, disk, month, today, io, command);
  }
  ReadListing(s, sink, io, command);
  sink.Finish(map);

  // The listing has been read: the report is given from here on, also when the lock is refused.
  DirectoryLock lock;
  std::optional<CommandFailure> refused;
  if (!s.dryRun) refused = TryLock(lock);
  MonthPlan monthPlan;
  const TitleFileContent current =
      ReadCurrent(disk, !s.dryRun && !refused, month, today, monthPlan);
  const std::optional<RollResult> roll = RollCurrent(current.records, monthPlan, io, command);
  std::optional<TitleFileContent> rolled;
  if (roll) rolled = RolledContent(current, *roll);
  const TitleFileContent& base = rolled ? *rolled : current;  // what the listing is merged into
  // The first= of the rules count on what CURRFIL holds.
  sink.showings = filter.Limit(base.records, std::move(sink.showings), RuleWeekday(FirstOf(month)));
  const MergeResult merged = MergeShowings(base.records, sink.showings);
  WritePlan plan = PlanWrite(s, std::move(refused), current.records.size(), merged, monthPlan,
                             roll.has_value(), command);
  const bool write = plan.last.empty() && !plan.failure;
  Report(io, s, sink.counts, merged, wanted.Rules().empty() ? -1 : filter.LeftOut(), monthPlan,
         roll, write);
  if (write) {
    plan.last = WriteCurrent(disk, base, merged, monthPlan, roll.has_value(), plan, io, command);
  }
  const bool written = write && !plan.failure;
  ReportLast(io, command, plan.last, written, plan.failure);
  TellBadTimes(io, command, s, sink);
  // CURRFIL that would be too large stands as it was: no note on it.
  if (!plan.failure || plan.failure->status != ExitTooManyRecords) {
    NoteChannels(io, command, merged.records, !written);
  }
  if (plan.failure) throw *plan.failure;
  return ExitDone;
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
  const ImportSettings settings = ReadSettings(args);
  return ExitStatusOf(self, io, [&] {
    // A report that cannot be written (a pipe closed early, the file-size limit) is a failure
    // said in words, as every other.
    IgnoreWriteSignals();
    try {
      return Run(settings, self, io, files);
    } catch (const std::bad_alloc&) {
      throw CommandFailure(ExitFailed, OutOfMemory(settings));
    }
  });
}

}  // namespace kdl::cli
