#include "schedule/ScheduleReading.h"

#include <algorithm>
#include <bitset>
#include <functional>
#include <string>
#include <unordered_set>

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

constexpr std::string_view ListHeading =
    "The following titles in this schedule have entries in the LIBRARY file:";

// The row three below the one that shows the heading (found by its text), or `fallback`.
int ListRowUnder(const TextScreen& s, std::string_view heading, int fallback) {
  for (int row = TextScreen::Rows - 1; row >= 1; --row) {
    if (s.RowText(row).compare(6, heading.size(), heading) == 0) {
      return std::min(row + 3, TextScreen::Rows - 1);
    }
  }
  return fallback;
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

}  // namespace

void BuildWeekdayNames(int firstWeekday, ViewingSchedule& schedule) {
  for (int k = 1; k <= 7; ++k) {
    schedule.weekdayNames[static_cast<size_t>(k)] =
        DayNames[static_cast<size_t>(firstWeekday + k - 1)];
  }
}

void ReadScheduleFiles(Program& p, Platform& io, ViewingSchedule& schedule) {
  TextScreen& s = io.screen;
  const int blue = p.scheme.Blue;
  BuildWeekdayNames(p.firstWeekday, schedule);
  schedule.titles.clear();
  schedule.library = LibraryMatches{};

  s.SetColor(color::BrightWhite, blue);
  s.Print("Reading files:");
  s.NewLine();
  s.NewLine();
  s.Tab(5);
  s.Print("Current titles");
  s.SetColor(color::Normal, blue);
  s.Print("...");
  const int currentRow = s.Row();
  const int currentCol = s.Col();

  // CURRFIL, whatever the active file is.
  RecordCounter counter;
  RunStep(p, io, LocationCode::ScheduleOpenCurrent, [&] {
    io.disk.CloseAll();
    io.disk.Open(CurrentChannel, TitleFileNames[CurrentIndex], OpenMode::Read);
    counter.ShowLabel(io);
  });
  TitleRecord record;
  while (ReadRecordStep(p, io, ReadStep(LocationCode::ScheduleReadCurrent, CurrentChannel, counter),
                        record, [&] {
                          if (counter.count + 1 > TitleCapacity) CapacityStop(p, io);
                        })) {
    schedule.titles.push_back(ScheduleTitle{
        std::string(TrimBlanks(record.title)), std::string(TrimTrailingBlanks(record.data)), {}});
    counter.Advance(io);
  }
  io.disk.Close(CurrentChannel);
  counter.Erase(io);
  s.Locate(currentRow, currentCol);
  s.NewLine();
  s.NewLine();
  s.Print("       This file includes");
  s.PrintNumber(static_cast<long long>(schedule.titles.size()));
  s.Print("titles.");
  s.NewLine();

  // LIBFIL: the entries whose titles are CURRFIL titles.
  s.NewLine();
  s.NewLine();
  s.Tab(5);
  s.SetColor(color::BrightWhite, blue);
  s.Print("Library files");
  s.SetColor(color::Normal, blue);
  s.Print("...");
  s.NewLine();
  s.Tab(7);
  s.Print(ListHeading);
  s.NewLine();
  s.NewLine();
  s.NewLine();
  int listRow = s.Row();

  // One look-up per LIBFIL entry, however many titles CURRFIL holds.
  // The lengths of the titles let most entries by without hashing them.
  TitleSet currentTitles;
  std::bitset<MaxLineLength + 1> titleLengths;
  for (const ScheduleTitle& t : schedule.titles) {
    currentTitles.insert(t.title);
    titleLengths.set(std::min<size_t>(t.title.size(), MaxLineLength));
  }

  // Asked by the read of each entry; the answer for the entry last read stays in `current`.
  // Most entries are let by on their length alone, so the look-up is kept out of line.
  bool current = false;
  const auto isCurrentTitle = [&](std::string_view line) {
    const std::string_view title = TrimBlanks(line);
    current = titleLengths.test(std::min<size_t>(title.size(), MaxLineLength)) &&
              IsListed(currentTitles, title);
    return current;
  };

  int entries = 0;
  int openings = 0;
  const bool haveLibrary = RunLibraryStep(p, io, LocationCode::ScheduleOpenLibrary, [&] {
    // The library prompt scrolls the screen; the list goes on under its heading.
    if (openings++ > 0) listRow = ListRowUnder(s, ListHeading, listRow);
    io.disk.Open(LibraryChannel, TitleFileNames[LibraryIndex], OpenMode::Read);
    schedule.library = LibraryMatches{};
    entries = 0;
    counter = RecordCounter{};
    counter.ShowLabel(io);
  });
  bool libraryLost = false;
  if (haveLibrary) {
    std::string whyLost;
    RecordStep read = ReadStep(LocationCode::ScheduleReadLibrary, LibraryChannel, counter);
    read.givenUp = &libraryLost;
    read.whyGivenUp = &whyLost;
    read.data = DataFilter(isCurrentTitle);  // the other entries' data lines are not needed
    for (;;) {
      // The entries of other titles that stand whole in the buffer are passed over at once
      // (reading them cannot fail); a step is taken for the rest.
      const int passed = static_cast<int>(io.disk.PassRecords(LibraryChannel, read.data));
      entries += passed;
      counter.Advance(io, passed);
      record.title.clear();  // a read that fails leaves here what it read of the title line
      if (!ReadRecordStep(p, io, read, record)) break;
      ++entries;
      if (current) {
        const std::string_view title = TrimBlanks(record.title);
        ++schedule.library.count;
        schedule.library.firstData.try_emplace(std::string(title), record.data);
        s.Locate(listRow, 1);
        s.Print("   " + std::string(title));
        s.NewLine();
        listRow = s.Row();
      }
      counter.Advance(io);
    }
    io.disk.Close(LibraryChannel);
    counter.Erase(io);
    // Only a run without a user goes on past a record it cannot read (the screen's disk prompt
    // offers a retry or the menu): it keeps the entries read before that record.
    if (libraryLost) TellUnreadLibraryRecord(io, entries, TrimBlanks(record.title), whyLost);
  }
  if (haveLibrary && !libraryLost) {
    s.Locate(listRow, 1);
    s.NewLine();
    s.NewLine();
    s.Print("       A total of");
    s.PrintNumber(schedule.library.count);
    s.Print("titles in this file have entries in the LIBRARY file.");
    s.NewLine();
    s.Print("      (Your LIBRARY file now holds");
    s.PrintNumber(entries);
    s.Print("entries.)");
    s.NewLine();
  }
  // Without the library the three lines of its prompt stay on rows 22 to 24.

  for (ScheduleTitle& t : schedule.titles) t.slots.clear();
  schedule.showingsIndexed = false;
  if (s.Row() >= 19) {
    TimedPause(io);
    s.Clear();
  } else {
    s.NewLine();
    s.NewLine();
    s.NewLine();
  }
}

}  // namespace kdl
