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
#include "cli/ReadProgress.h"
#include "cli/ShowingMerge.h"
#include "cli/XmltvReader.h"
#include "cli/XmltvTime.h"
#include "platform/files/DirectoryLock.h"
#include "platform/files/Disk.h"
#include "platform/files/InputFile.h"
#include "platform/files/LibXml2.h"
#include "platform/files/WholeTitleFile.h"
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
  const std::optional<YearMonth> month = ParseYearMonth(text);
  if (month && month->year >= 1900) return *month;
  throw UsageError("--month wants YYYY-MM, such as 2026-12, not '" + text + "'");
}

Settings ReadSettings(std::span<char*> args) {
  Settings s;
  OptionReader reader(args, Options);
  for (int id; (id = reader.Next()) != -1;) {
    switch (id) {
      case OptTitle:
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

std::u32string FromCp437(std::string_view text) {
  std::u32string out;
  for (char c : text) out += Cp437ToUnicode[static_cast<unsigned char>(c)];
  return out;
}

// A listing's title as a CURRFIL title: white space as single blanks, a to z upper-cased,
// code page 437 ("?" for what it lacks), at most 72 characters.
std::string StoredTitle(std::string_view utf8) {
  std::string out;
  bool blank = false;
  for (char32_t c : DecodeUtf8(utf8)) {
    if (c == U' ' || c == U'\t' || c == U'\n' || c == U'\r') {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    c = UpperCaseLetter(c);
    std::optional<unsigned char> code = c < 32 ? std::nullopt : UnicodeToCp437(c);
    out += code ? static_cast<char>(*code) : '?';
  }
  if (out.size() > static_cast<size_t>(MaxTitleLength)) out.resize(MaxTitleLength);
  return out;
}

// Which title a programme is stored under, if it is wanted.
class TitleMatcher {
 public:
  TitleMatcher(const std::vector<TitleRecord>& library, const std::vector<std::string>& titles) {
    for (const TitleRecord& r : library) {
      const std::u32string title = FromCp437(r.title);
      exactLibrary_.try_emplace(ExactTitleKey(title), r.title);
      looseLibrary_.try_emplace(LooseTitleKey(title), r.title);
    }
    for (const std::string& t : titles) {
      const std::u32string title = DecodeUtf8(t);
      exactWanted_.insert(ExactTitleKey(title));
      looseWanted_.insert(LooseTitleKey(title));
    }
  }

  // The CURRFIL title for a programme with these titles; nullopt when it is not wanted.
  // Listings repeat their titles all the time: the answers for recent ones are kept.
  const std::optional<std::string>& Match(const std::vector<std::string>& titles) {
    std::string key;
    for (const std::string& t : titles) key += t, key += '\0';
    if (cache_.size() > 100000) cache_.clear();
    auto [at, added] = cache_.try_emplace(std::move(key));
    if (added) at->second = Lookup(titles);
    return at->second;
  }

 private:
  std::optional<std::string> Lookup(const std::vector<std::string>& titles) const {
    std::vector<std::u32string> exact;
    for (const std::string& t : titles) {
      exact.push_back(ExactTitleKey(DecodeUtf8(t)));
      if (auto at = exactLibrary_.find(exact.back()); at != exactLibrary_.end()) return at->second;
    }
    if (exactLibrary_.empty() && exactWanted_.empty()) return std::nullopt;
    std::vector<std::u32string> loose;
    for (const std::u32string& key : exact) {
      loose.push_back(LooseTitleKey(key));
      if (auto at = looseLibrary_.find(loose.back()); at != looseLibrary_.end()) return at->second;
    }
    for (size_t i = 0; i < titles.size(); ++i) {
      if (exactWanted_.count(exact[i])) return StoredTitle(titles[i]);
    }
    for (size_t i = 0; i < titles.size(); ++i) {
      if (looseWanted_.count(loose[i])) return StoredTitle(titles[i]);
    }
    return std::nullopt;
  }

  std::map<std::u32string, std::string> exactLibrary_, looseLibrary_;
  std::set<std::u32string> exactWanted_, looseWanted_;
  std::unordered_map<std::string, std::optional<std::string>> cache_;
};

struct Counts {
  long read = 0, matched = 0, byDate = 0, byChannel = 0, byTime = 0, shownBefore = 0;
};

// Collects the wanted showings of a listing.
class ImportSink : public XmltvSink {
 public:
  ImportSink(const Settings& s, TitleMatcher& matcher, const ChannelMap& map, const LocalZone& zone,
             YearMonth month)
      : settings_(s), matcher_(matcher), map_(map), zone_(zone), month_(month) {}

  void Channel(const XmltvChannel& c) override { names_.try_emplace(c.id, c.displayNames); }

  void Programme(const XmltvProgramme& p) override {
    ++counts.read;
    const std::optional<std::string>& title = matcher_.Match(p.titles);
    if (!title) return;
    ++counts.matched;
    if (settings_.newOnly && p.previouslyShown) {
      ++counts.shownBefore;
      return;
    }
    std::optional<std::string> channel = ChannelOf(p.channel);
    if (!channel) {
      ++counts.byChannel;
      return;
    }
    std::optional<long long> start = ParseXmltvTime(p.start);
    if (!start) {
      ++counts.byTime;
      return;
    }
    const LocalDateTime local = zone_.At(*start);
    const long long date = MonthDateOf(month_, local.date);
    if (date < FirstMonthDate || date > LastMonthDate) {
      ++counts.byDate;
      return;
    }
    char ddhhmm[7];
    std::snprintf(ddhhmm, sizeof ddhhmm, "%02d%02d%02d", static_cast<int>(date), local.hour,
                  local.minute);
    showings.push_back({*title, *channel + ddhhmm, *start / 60});
  }

  Counts counts;
  std::vector<NewShowing> showings;

 private:
  std::optional<std::string> ChannelOf(const std::string& id) {
    if (id.empty()) return std::nullopt;
    auto [at, added] = resolved_.try_emplace(id);
    if (added) {
      auto names = names_.find(id);
      at->second =
          map_.Resolve(id, names == names_.end() ? std::vector<std::string>{} : names->second);
    }
    return at->second;
  }

  const Settings& settings_;
  TitleMatcher& matcher_;
  const ChannelMap& map_;
  const LocalZone& zone_;
  YearMonth month_;
  std::unordered_map<std::string, std::vector<std::string>> names_;
  std::unordered_map<std::string, std::optional<std::string>> resolved_;
};

// The channels of a listing, for --list-channels.
class ChannelListSink : public XmltvSink {
 public:
  void Channel(const XmltvChannel& c) override {
    Entry& e = Find(c.id);
    e.names.insert(e.names.end(), c.displayNames.begin(), c.displayNames.end());
  }
  void Programme(const XmltvProgramme& p) override { ++Find(p.channel).programmes; }

  struct Entry {
    std::string id;
    std::vector<std::string> names;
    long programmes = 0;
  };
  std::vector<Entry> entries;

 private:
  Entry& Find(const std::string& id) {
    auto [at, added] = index_.try_emplace(id, entries.size());
    if (added) entries.push_back({id, {}, 0});
    return entries[at->second];
  }
  std::unordered_map<std::string, size_t> index_;
};

// A listing that cannot be read or is not XMLTV ends the run with status 1 (nothing written).
void ReadListing(const Settings& s, XmltvSink& sink, Streams& io, std::string_view command) {
  FailingAs<XmltvError, InputFailure, LibraryMissing>(ExitFailed, [&] {
    InputFile input(s.file);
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

void ListChannels(const ChannelListSink& list, const ChannelMap& map, Streams& io) {
  size_t width = 10;
  for (const auto& e : list.entries) width = std::max(width, e.id.size());
  io.out << "CHANNEL ID" << std::string(width - 10 + 2, ' ') << "MAP   PROGRAMMES  DISPLAY NAMES\n";
  for (const auto& e : list.entries) {
    std::optional<std::string> channel = map.Resolve(e.id, e.names);
    std::string mapped = !channel ? "-" : channel->empty() ? "\"\"" : Shown(*channel);
    std::string names;
    for (const std::string& n : e.names) names += (names.empty() ? "" : " | ") + n;
    char count[16];
    std::snprintf(count, sizeof count, "%10ld", e.programmes);
    io.out << e.id << std::string(width - e.id.size() + 2, ' ') << mapped
           << std::string(mapped.size() < 4 ? 4 - DecodeUtf8(mapped).size() : 0, ' ') << "  "
           << count << "  " << names << '\n';
  }
  io.out << list.entries.size()
         << " channels; \"-\" is not imported, \"\" is imported without a "
            "channel.\n";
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

void Line(Streams& io, std::string_view label, long value, std::string_view rest = "") {
  char number[16];
  std::snprintf(number, sizeof number, "%8ld", value);
  io.out << label << ':' << std::string(26 - label.size(), ' ') << number << rest << '\n';
}

// Takes the directory's lock for a write of CURRFIL, or stops: another KDL holds it, or KDL.LCK
// cannot be the lock. Where no lock file may be made (a directory this user may not write) the
// import goes on without it, as the full-screen program does.
void TakeLock(DirectoryLock& lock) {
  switch (lock.Take()) {
    case DirectoryLock::Outcome::Busy:
    case DirectoryLock::Outcome::Unusable:
      throw CommandFailure(ExitLocked, lock.Message() + " Nothing was written.");
    case DirectoryLock::Outcome::Taken:
    case DirectoryLock::Outcome::Unavailable:
      break;
  }
}

// The steps of an import, in the order Run takes them.

// The month whose 1st is date 01: today's, as every subcommand takes it (in TZ: read before
// --tz replaces it), unless one is given.
YearMonth ImportMonth(const Settings& s) {
  return s.month ? *s.month : MonthOf(SubcommandToday());
}

// The zone the listing's times are turned into.
LocalZone ListingZone(const Settings& s) {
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

// CHANNELS (or --map-file), then the --map options over it.
ChannelMap ReadChannelMap(const Settings& s) {
  ChannelMap map;
  FailingAs<InputFailure, ChannelMapError>(ExitFailed, [&] {
    const std::string file = s.mapFile.value_or(DefaultMapFile);
    if (s.mapFile || FileExists(file)) map.AddFile(ReadWholeFile(file), file);
  });
  for (const std::string& m : s.maps) map.AddOption(m);
  return map;
}

// --list-channels: the listing's channels, and nothing written.
void ListChannelsOf(const Settings& s, const ChannelMap& map, Streams& io,
                    std::string_view command) {
  ChannelListSink list;
  ReadListing(s, list, io, command);
  ListChannels(list, map, io);
}

// Fails early when another KDL holds the directory; the lock itself is taken for the write.
void ProbeLock() {
  DirectoryLock probe;
  TakeLock(probe);
}

// LIBFIL: only its titles are used, cut as the schedule reads them; its notes may be long.
std::vector<TitleRecord> ReadLibrary(Disk& disk, const Settings& s, Streams& io,
                                     std::string_view command) {
  std::vector<TitleRecord> library = FailingAs<DiskFailure>(
      ExitFailed, [&] { return ReadTitleFile(disk, LibraryFile, LineLength::Cut); });
  if (library.empty() && s.titles.empty()) {
    io.err << "KDL " << command << ": note: LIBFIL holds no titles and no --title was given, so "
           << "no programme is imported\n";
  }
  return library;
}

// CURRFIL whole: the records that get no showings are written back as they stand.
std::vector<TitleRecord> ReadCurrent(Disk& disk) {
  return FailingAs<DiskFailure>(
      ExitFailed, [&] { return ReadTitleFile(disk, CurrentFile, LineLength::Whole); });
}

// What the write left. A failure is told after the report, which says what happened.
struct WriteOutcome {
  bool nothingWritten = true;
  bool tooMany = false;
  std::optional<CommandFailure> failure;
};

// CURRFIL replaced by the merged records, when there is something to write and room for it; a
// CURRFIL with other names (hard links) is replaced all the same, with a warning that they keep
// the old contents.
WriteOutcome WriteCurrent(Disk& disk, const Settings& s, size_t recordsBefore,
                          const MergeResult& merged, Streams& io, std::string_view command) {
  WriteOutcome w;
  w.tooMany = merged.records.size() > static_cast<size_t>(TitleCapacity);
  if (w.tooMany) {
    w.failure.emplace(ExitTooManyRecords,
                      "CURRFIL would hold " + std::to_string(merged.records.size()) + " records (" +
                          std::to_string(recordsBefore) + " and " +
                          std::to_string(merged.newRecords) + " new ones), more than the " +
                          std::to_string(TitleCapacity) + " it may hold; nothing was written");
  } else if (!s.dryRun && merged.changedRecords + merged.newRecords > 0) {
    try {
      if (const unsigned long others = ReplaceTitleFile(disk, CurrentFile, merged.records)) {
        io.err << "KDL " << command << ": warning: " << OtherNamesWarning(CurrentFile, others)
               << '\n';
      }
    } catch (const DiskFailure& e) {
      w.failure.emplace(ExitFailed, std::string(e.what()) + "; CURRFIL is as it was");
    }
  }
  w.nothingWritten = s.dryRun || w.failure;
  return w;
}

// The report on standard output.
void Report(Streams& io, const Settings& s, const Counts& c, const MergeResult& merged,
            YearMonth month, bool nothingWritten) {
  Line(io, "Programmes read", c.read);
  Line(io, "Programmes matched", c.matched);
  Line(io, "Showings added", merged.added);
  Line(io, "Already present", merged.alreadyPresent);
  Line(io, "Duplicates in the listing", merged.givenAgain);
  Line(io, "Left out by date", c.byDate);
  Line(io, "Left out by channel", c.byChannel);
  Line(io, "Left out by a bad time", c.byTime);
  if (s.newOnly) Line(io, "Left out as shown before", c.shownBefore);
  const int written = merged.changedRecords + merged.newRecords;
  const std::string detail = " (" + std::to_string(merged.changedRecords) + " changed, " +
                             std::to_string(merged.newRecords) + " new)";
  if (nothingWritten) {
    Line(io, "Records to write", written, detail + ", nothing written");
  } else {
    Line(io, "Records written", written, detail);
  }
  const int weekday = FirstWeekdayOf(month);
  io.out << "Date 01 is " << FormatIsoDate(FirstOf(month)) << ", a "
         << DayNames[static_cast<size_t>(weekday)] << ": choose "
         << WeekdayAbbreviations[static_cast<size_t>(weekday)]
         << " on the schedule's setup screen.\n";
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

int Run(const Settings& s, const Subcommand& self, Streams& io, FileSystem& files) {
  const std::string_view command = self.name;
  const YearMonth month = ImportMonth(s);
  const LocalZone zone = ListingZone(s);
  const ChannelMap map = ReadChannelMap(s);
  if (s.listChannels) {
    ListChannelsOf(s, map, io, command);
    return ExitDone;
  }
  if (!s.dryRun) ProbeLock();

  Disk disk(files);
  TitleMatcher matcher(ReadLibrary(disk, s, io, command), s.titles);
  ImportSink sink(s, matcher, map, zone, month);
  ReadListing(s, sink, io, command);

  DirectoryLock lock;
  if (!s.dryRun) TakeLock(lock);
  const std::vector<TitleRecord> current = ReadCurrent(disk);
  const MergeResult merged = MergeShowings(current, sink.showings);
  // CURRFIL is written before the report is given, so that the report can say what happened.
  const WriteOutcome written = WriteCurrent(disk, s, current.size(), merged, io, command);
  Report(io, s, sink.counts, merged, month, written.nothingWritten);
  if (written.tooMany) throw *written.failure;  // CURRFIL stands as it was: no note on it
  NoteChannels(io, command, merged.records, written.nothingWritten);
  if (written.failure) throw *written.failure;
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
  const Settings settings = ReadSettings(args);
  return ExitStatusOf(self, io, [&] { return Run(settings, self, io, files); });
}

}  // namespace kdl::cli
