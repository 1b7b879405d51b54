#include "schedule/ScheduleReading.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/files/Disk.h"
#include "recovery/CapacityStop.h"
#include "recovery/RecordStep.h"
#include "recovery/RunStep.h"
#include "ui/RecordCounter.h"
#include "ui/TimedPause.h"

namespace kdl {

namespace {

// The channels of the two files, by their index in TitleFileNames.
constexpr int LibraryChannel = LibraryIndex;
constexpr int CurrentChannel = CurrentIndex;

// The read of the next record of a channel. A retry comes after a prompt written over row 25,
// so it shows the counter's label again.
RecordStep ReadStep(LocationCode code, int channel, const RecordCounter& counter) {
  return {code, channel, LineLength::Cut, &counter, CounterOnRetry::Label};
}

using TitleSet = std::unordered_set<std::string_view, TextHash, std::equal_to<>>;

[[gnu::noinline]] bool IsListed(const TitleSet& titles, std::string_view title) {
  return titles.contains(title);
}

// Whether a LIBFIL title line is the title of a CURRFIL title: one look-up per entry, however
// many titles CURRFIL holds. The lengths of the titles let most entries by without hashing
// them, so the look-up is kept out of line. The read of each entry asks it (through the data
// filter, which passes over the data lines of the entries it refuses); its answer for the entry
// last read is kept for the reader that lists the match.
class CurrentTitleTest {
 public:
  explicit CurrentTitleTest(const std::vector<ScheduleTitle>& titles) {
    for (const ScheduleTitle& t : titles) {
      titles_.insert(t.title);
      lengths_.set(std::min<size_t>(t.title.size(), MaxLineLength));
    }
  }
  CurrentTitleTest(const CurrentTitleTest&) = delete;
  CurrentTitleTest& operator=(const CurrentTitleTest&) = delete;

  bool operator()(std::string_view line) const {
    const std::string_view title = TrimBlanks(line);
    last_ =
        lengths_.test(std::min<size_t>(title.size(), MaxLineLength)) && IsListed(titles_, title);
    return last_;
  }
  // The answer for the title line asked about last.
  bool LastWanted() const { return last_; }

 private:
  TitleSet titles_;  // views of the schedule's titles, which outlive the test
  std::bitset<MaxLineLength + 1> lengths_;
  mutable bool last_ = false;
};

constexpr std::string_view ListHeading =
    "The following titles in this schedule have entries in the LIBRARY file:";

// Where the next match goes: the list starts three rows under its heading and goes on down the
// screen. The library prompt scrolls the screen, so a pass that starts again after it finds the
// heading where the scrolls since it was written have moved it.
class MatchList {
 public:
  // The heading is on the cursor's row.
  explicit MatchList(const TextScreen& s) : headingRow_(s.Row()), scrollsThen_(s.Scrolls()) {}

  // The list goes on from the cursor's row.
  void Continue(const TextScreen& s) { row_ = s.Row(); }
  // The list starts again under its heading; where the heading has scrolled off the screen, it
  // goes on where it was.
  void StartAgain(const TextScreen& s) {
    const std::uint64_t scrolled = s.Scrolls() - scrollsThen_;
    if (scrolled < static_cast<std::uint64_t>(headingRow_)) {
      row_ = std::min(headingRow_ - static_cast<int>(scrolled) + 3, TextScreen::Rows - 1);
    }
  }
  int Row() const { return row_; }

 private:
  int headingRow_;
  std::uint64_t scrollsThen_;
  int row_ = 0;
};

struct Cursor {
  int row, col;
};

// "Reading files:" and the line of the current titles; returns where that line's "..." ends.
Cursor ShowReadingHeading(const Program& p, TextScreen& s) {
  s.SetColor(color::BrightWhite, p.scheme.Blue);
  s.Print("Reading files:");
  s.NewLine();
  s.NewLine();
  s.Tab(5);
  s.Print("Current titles");
  s.SetColor(color::Normal, p.scheme.Blue);
  s.Print("...");
  return {s.Row(), s.Col()};
}

// Every CURRFIL record, whatever the active file is, with the record counter on row 25. More
// than TitleCapacity records end the program.
void ReadCurrentTitles(Program& p, Platform& io, std::vector<ScheduleTitle>& titles) {
  titles.clear();
  RecordCounter counter;
  RunStep(p, io, LocationCode::ScheduleOpenCurrent, [&] {
    io.disk.CloseAll();
    io.disk.Open(CurrentChannel, TitleFileNames[CurrentIndex], OpenMode::Read);
    counter.ShowLabel(io);
  });
  const RecordStep read = ReadStep(LocationCode::ScheduleReadCurrent, CurrentChannel, counter);
  const auto checkCapacity = [&] {
    if (counter.count + 1 > TitleCapacity) CapacityStop(p, io);
  };
  TitleRecord record;
  while (ReadRecordStep(p, io, read, record, checkCapacity)) {
    titles.push_back(ScheduleTitle{
        std::string(TrimBlanks(record.title)), std::string(TrimTrailingBlanks(record.data)), {}});
    counter.Advance(io);
  }
  io.disk.Close(CurrentChannel);
  counter.Erase(io);
}

void ShowTitleCount(TextScreen& s, Cursor after, size_t titles) {
  s.Locate(after.row, after.col);
  s.NewLine();
  s.NewLine();
  s.Print("       This file includes");
  s.PrintNumber(static_cast<long long>(titles));
  s.Print("titles.");
  s.NewLine();
}

// The block that begins with "Library files", down to where the list of matches starts.
MatchList ShowLibraryHeading(const Program& p, TextScreen& s) {
  s.NewLine();
  s.NewLine();
  s.Tab(5);
  s.SetColor(color::BrightWhite, p.scheme.Blue);
  s.Print("Library files");
  s.SetColor(color::Normal, p.scheme.Blue);
  s.Print("...");
  s.NewLine();
  s.Tab(7);
  s.Print(ListHeading);
  MatchList list(s);
  s.NewLine();
  s.NewLine();
  s.NewLine();
  list.Continue(s);
  return list;
}

// Names the LIBFIL record that could not be read, the one after the `before` entries read, by
// its place (FILE:LINE, as editors take it) and its title as far as it was read.
void TellUnreadLibraryRecord(Platform& io, int before, std::string_view title,
                             std::string_view cause) {
  std::string text = std::string(TitleFileNames[LibraryIndex]) + ":" +
                     std::to_string(2 * before + 1) + ": record " + std::to_string(before + 1);
  if (!title.empty()) text += " (" + std::string(title) + ")";
  text += ": " + std::string(cause);
  if (before == 0) {
    text += "; going on without the library.";
  } else {
    text += "; going on with the " + std::to_string(before) +
            (before == 1 ? " record" : " records") + " before it.";
  }
  io.console.Tell(text);
}

void ListMatch(TextScreen& s, MatchList& list, std::string_view title) {
  s.Locate(list.Row(), 1);
  s.Print("   " + std::string(title));
  s.NewLine();
  list.Continue(s);
}

// The LIBFIL entries whose titles pass the test, into `matches` and onto the list. Returns the
// number of entries the file holds, or nullopt when the schedule goes on without the library
// (chosen at its prompt, or a run without a user that could not open it; `matches` is then
// empty) or, in a run without a user, past a record it cannot read (`matches` keeps the entries
// read before it, and the record is named).
std::optional<int> ReadLibraryMatches(Program& p, Platform& io, const CurrentTitleTest& wanted,
                                      MatchList& list, LibraryMatches& matches) {
  TextScreen& s = io.screen;
  RecordCounter counter;
  int entries = 0;
  bool again = false;
  const bool opened = RunLibraryStep(p, io, LocationCode::ScheduleOpenLibrary, [&] {
    if (again) list.StartAgain(s);
    again = true;
    io.disk.Open(LibraryChannel, TitleFileNames[LibraryIndex], OpenMode::Read);
    matches = LibraryMatches{};
    entries = 0;
    counter = RecordCounter{};
    counter.ShowLabel(io);
  });
  if (!opened) return std::nullopt;

  bool givenUp = false;
  std::string whyGivenUp;
  RecordStep read = ReadStep(LocationCode::ScheduleReadLibrary, LibraryChannel, counter);
  read.givenUp = &givenUp;
  read.whyGivenUp = &whyGivenUp;
  read.data = DataFilter(wanted);  // the other entries' data lines are not needed
  TitleRecord record;
  for (;;) {
    // The entries of other titles that stand whole in the buffer are passed over at once
    // (reading them cannot fail); a step is taken for the rest.
    const int passed = static_cast<int>(io.disk.PassRecords(LibraryChannel, read.data));
    entries += passed;
    counter.Advance(io, passed);
    record.title.clear();  // a read that fails leaves here what it read of the title line
    if (!ReadRecordStep(p, io, read, record)) break;
    ++entries;
    if (wanted.LastWanted()) {
      const std::string_view title = TrimBlanks(record.title);
      ++matches.count;
      matches.firstData.try_emplace(std::string(title), record.data);
      ListMatch(s, list, title);
    }
    counter.Advance(io);
  }
  io.disk.Close(LibraryChannel);
  counter.Erase(io);
  // Only a run without a user goes on past a record it cannot read (the screen's disk prompt
  // offers a retry or the menu): it keeps the entries read before that record.
  if (givenUp) {
    TellUnreadLibraryRecord(io, entries, TrimBlanks(record.title), whyGivenUp);
    return std::nullopt;
  }
  return entries;
}

void ShowLibraryTotals(TextScreen& s, const MatchList& list, int matches, int entries) {
  s.Locate(list.Row(), 1);
  s.NewLine();
  s.NewLine();
  s.Print("       A total of");
  s.PrintNumber(matches);
  s.Print("titles in this file have entries in the LIBRARY file.");
  s.NewLine();
  s.Print("      (Your LIBRARY file now holds");
  s.PrintNumber(entries);
  s.Print("entries.)");
  s.NewLine();
}

// A report that reached row 19 stays a while and the screen is cleared; otherwise composing
// goes on three lines below it.
void EndReport(Platform& io) {
  TextScreen& s = io.screen;
  if (s.Row() >= 19) {
    TimedPause(io);
    s.Clear();
  } else {
    s.NewLine();
    s.NewLine();
    s.NewLine();
  }
}

}  // namespace

void BuildWeekdayNames(int firstWeekday, ViewingSchedule& schedule) {
  for (int k = 1; k <= 7; ++k) {
    schedule.weekdayNames[static_cast<size_t>(k)] =
        DayNames[static_cast<size_t>(firstWeekday + k - 1)];
  }
}

void ReadScheduleFiles(Program& p, Platform& io, ViewingSchedule& schedule) {
  TextScreen& s = io.screen;
  BuildWeekdayNames(p.firstWeekday, schedule);
  schedule.library = LibraryMatches{};

  const Cursor afterHeading = ShowReadingHeading(p, s);
  ReadCurrentTitles(p, io, schedule.titles);
  ShowTitleCount(s, afterHeading, schedule.titles.size());

  MatchList list = ShowLibraryHeading(p, s);
  const CurrentTitleTest wanted(schedule.titles);
  if (const std::optional<int> entries =
          ReadLibraryMatches(p, io, wanted, list, schedule.library)) {
    ShowLibraryTotals(s, list, schedule.library.count, *entries);
  }
  // Without the library the three lines of its prompt stay on rows 22 to 24.

  for (ScheduleTitle& t : schedule.titles) t.slots.clear();
  schedule.showingsIndexed = false;
  EndReport(io);
}

}  // namespace kdl
