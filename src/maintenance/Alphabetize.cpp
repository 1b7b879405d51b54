#include "maintenance/Alphabetize.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/Tables.h"
#include "recovery/CapacityStop.h"
#include "recovery/RecordStep.h"
#include "recovery/RunStep.h"
#include "ui/Colors.h"
#include "ui/KeyWaits.h"
#include "ui/OperationHeader.h"

namespace kdl {

namespace {

// The file a pass reads is on channel 1, and stays open while its group is written, since the
// records are copied from it; the file written (WFL emptied at the start, WFL appended to,
// CURRFIL, LIBFIL in the final copy) is on channel 2. The final copy reads WFL on channel 1.
constexpr int ReadChannel = 1;
constexpr int RewriteChannel = 2;
constexpr unsigned char LastLetter = 'Z';
constexpr int LastDotRow = 23;

// The progress dots after the wait message, kept at their own place: a retry prompt on row 25
// moves the cursor away. They stop at the end of row 23, so that they never scroll the screen.
struct ProgressDots {
  int row = 1;
  int col = 1;
  int lastRow = 1;  // the lowest row that holds a dot

  void Write(TextScreen& s) {
    if (row > LastDotRow) return;
    s.Locate(row, col);
    s.SetForeground(color::BlinkWhite);
    lastRow = std::max(lastRow, row);
    s.Print(".");
    row = s.Row();
    col = s.Col();
  }
};

// A record of a group: as read, each line cut to what the screens show; where it stands in the
// file, to be copied whole from there; and the rank of its title among the group's titles.
struct GroupRecord {
  TitleRecord record;
  RecordPlace place;
  size_t rank = 0;
};

// Reads the active file from its start and collects, in file order, the records of the group;
// the file stays open on ReadChannel, for the group to be copied from. A record beyond
// `capacity` is not taken and the result is false; for LIBFIL, whose groups were counted
// before, such a record means the file has grown since, and its reading fails.
bool CollectGroup(Program& p, Platform& io, const std::string& name, const LetterGroup& group,
                  size_t capacity, bool growthFails, std::vector<GroupRecord>& records) {
  records.clear();
  RunStep(p, io, LocationCode::AlphabetizeOpenPass,
          [&] { io.disk.Open(ReadChannel, name, OpenMode::Read); });
  TitleRecord record;
  RecordPlace place;
  const auto inGroup = [&](std::string_view title) { return group.Holds(title); };
  RecordStep read{LocationCode::AlphabetizeReadPass, ReadChannel};
  read.data = DataFilter(inGroup);  // the data lines of the group's records only
  while (ReadRecordStep(p, io, read, record, NoRecordHook{}, [&] {
    if (growthFails && group.Holds(record.title) && records.size() >= capacity) {
      throw DiskFailure(name + " was changed by another program while it was sorted");
    }
    place = io.disk.PlaceOfRecord(ReadChannel);
  })) {
    if (!group.Holds(record.title)) continue;
    if (records.size() >= capacity) return false;
    records.push_back({std::move(record), place, 0});
  }
  return true;
}

// Title order between two records of a group: what is held of the titles first; two held the
// same that are not both whole are compared whole from the file.
int CompareTitles(Disk& disk, const GroupRecord& a, const GroupRecord& b) {
  const std::string& x = a.record.title;
  const std::string& y = b.record.title;
  const size_t common = std::min(x.size(), y.size());
  if (const int order = x.compare(0, common, y, 0, common); order != 0) return order;
  const bool xWhole = static_cast<long long>(x.size()) >= a.place.titleLength;
  const bool yWhole = static_cast<long long>(y.size()) >= b.place.titleLength;
  if (!xWhole && !yWhole) return disk.CompareTitlesAt(ReadChannel, a.place, b.place);
  // The one held whole is the beginning of the other, or the same.
  return a.place.titleLength < b.place.titleLength ? -1
                                                   : (a.place.titleLength > b.place.titleLength);
}

// Gives every record of the group the rank of its title: equal titles the same, a title that
// sorts before another a lower one; so the exchange sort compares ranks as it would compare
// the titles, and the file is read (for long titles) in this one step.
void RankTitles(Program& p, Platform& io, std::vector<GroupRecord>& records) {
  RunStep(p, io, LocationCode::AlphabetizeReadPass, [&] {
    std::vector<size_t> order(records.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto compare = [&](size_t i, size_t j) {
      return CompareTitles(io.disk, records[i], records[j]);
    };
    std::sort(order.begin(), order.end(), [&](size_t i, size_t j) { return compare(i, j) < 0; });
    for (size_t k = 0; k < order.size(); ++k) {
      records[order[k]].rank =
          k == 0 ? 0 : records[order[k - 1]].rank + (compare(order[k - 1], order[k]) < 0 ? 1 : 0);
    }
  });
}

void SortGroup(Program& p, Platform& io, std::vector<GroupRecord>& records, ProgressDots& dots) {
  RankTitles(p, io, records);
  ExchangeSortBy(
      records, [](const GroupRecord& r) { return r.record.title.empty(); },
      [](const GroupRecord& a, const GroupRecord& b) { return a.rank < b.rank; },
      [&] { dots.Write(io.screen); });
}

// Writes the group's records whole, in their order, from the file they were read from.
void CopyGroup(Platform& io, const std::vector<GroupRecord>& records) {
  for (const GroupRecord& r : records) {
    if (!r.record.title.empty()) {
      io.disk.CopyRecordAt(ReadChannel, r.place, RewriteChannel, r.record);
    }
  }
}

// CURRFIL: one group of every titled record, sorted in memory and written back in one step.
void AlphabetizeCurrent(Program& p, Platform& io, ProgressDots& dots) {
  const std::string name(TitleFileNames[CurrentIndex]);
  std::vector<GroupRecord> records;
  records.reserve(TitleCapacity + 1);
  if (!CollectGroup(p, io, name, LetterGroup{}, TitleCapacity, false, records)) {
    CapacityStop(p, io);
  }
  SortGroup(p, io, records, dots);
  // CURRFIL stays open for reading: the sorted records are copied from it.
  RunStep(p, io, LocationCode::AlphabetizeOpenCurrent,
          [&] { io.disk.Open(RewriteChannel, name, OpenMode::Replace); });
  RunStep(p, io, LocationCode::AlphabetizeWriteCurrent, [&] {
    CopyGroup(io, records);
    io.disk.Commit(RewriteChannel);
  });
  io.disk.CloseAll();
}

// The stop when one letter (or one character above "Z") has more titles than a group holds.
void TooManyTitles(Program& p, Platform& io, unsigned char initial, long long count) {
  TextScreen& s = io.screen;
  io.console.Beep();
  s.Locate(10, 21);
  s.SetForeground(color::BrightWhite);
  s.Print("Too many titles starting with ");
  s.Print(std::string(1, static_cast<char>(initial)));
  s.Print(" (");
  s.PrintNumber(count);
  s.Print(").");
  s.NewLine();
  s.Print("        Contact program author with this error message.");
  s.Print("  Press any key.");
  WaitAnyKey(p, io);
  s.SetForeground(color::Normal);
}

// LIBFIL: counted by initial character, sorted a group at a time through WFL, then copied back.
// False when the run stopped because one letter has too many titles.
bool AlphabetizeLibrary(Program& p, Platform& io, ProgressDots& dots) {
  const std::string name(TitleFileNames[LibraryIndex]);
  TitleCounts counts;
  RunStep(p, io, LocationCode::AlphabetizeOpenCount,
          [&] { io.disk.Open(ReadChannel, name, OpenMode::Read); });
  TitleRecord record;
  const auto noData = [](std::string_view) { return false; };
  RecordStep count{LocationCode::AlphabetizeReadCount, ReadChannel};
  count.data = DataFilter(noData);  // titles are counted; data lines are passed over
  while (
      ReadRecordStep(p, io, count, record, NoRecordHook{}, [&] { counts.Count(record.title); })) {
  }
  io.disk.CloseAll();

  const std::vector<GroupUnit> units = GroupUnits(counts);
  for (const GroupUnit& unit : units) {
    if (unit.count > LetterGroupCapacity) {
      TooManyTitles(p, io, unit.upper, unit.count);
      return false;
    }
  }

  std::vector<GroupRecord> records;
  records.reserve(LetterGroupCapacity);
  for (const LetterGroup& group : FormLetterGroups(units)) {
    CollectGroup(p, io, name, group, LetterGroupCapacity, true, records);
    SortGroup(p, io, records, dots);
    RunStep(p, io, LocationCode::AlphabetizeAppendGroup, [&] {
      io.disk.Open(RewriteChannel, WorkFileName, OpenMode::Append);
      CopyGroup(io, records);
      io.disk.Commit(RewriteChannel);
    });
    io.disk.CloseAll();
  }
  records.clear();

  RunStep(p, io, LocationCode::AlphabetizeOpenFinal, [&] {
    io.disk.Open(ReadChannel, WorkFileName, OpenMode::Read);
    io.disk.Open(RewriteChannel, name, OpenMode::Replace);
  });
  while (ReadRecordStep(p, io, {LocationCode::AlphabetizeReadFinal, ReadChannel}, record)) {
    if (record.title.empty()) continue;
    RunStep(p, io, LocationCode::AlphabetizeWriteFinal,
            [&] { io.disk.CopyRecord(ReadChannel, RewriteChannel, record); });
  }
  RunStep(p, io, LocationCode::AlphabetizeReplaceFinal, [&] { io.disk.Commit(RewriteChannel); });
  return true;
}

}  // namespace

int LetterBucketOf(unsigned char initial) {
  if (initial <= 'A') return 0;
  if (initial > LastLetter) return -1;
  return initial - 'A';
}

void TitleCounts::Count(std::string_view title) {
  if (!title.empty()) ++byInitial[static_cast<unsigned char>(title[0])];
}

long long TitleCounts::LetterBucket(int bucket) const {
  long long sum = 0;
  for (int c = 0; c <= LastLetter; ++c) {
    if (LetterBucketOf(static_cast<unsigned char>(c)) == bucket) sum += byInitial[c];
  }
  return sum;
}

std::vector<GroupUnit> GroupUnits(const TitleCounts& counts) {
  std::vector<GroupUnit> units;
  for (int bucket = 0; bucket < static_cast<int>(AlphabetLetters.size()); ++bucket) {
    units.push_back(
        {static_cast<unsigned char>(AlphabetLetters[bucket]), counts.LetterBucket(bucket)});
  }
  for (int c = LastLetter + 1; c <= 255; ++c) {
    units.push_back({static_cast<unsigned char>(c), counts.byInitial[c]});
  }
  return units;
}

std::vector<LetterGroup> FormLetterGroups(const std::vector<GroupUnit>& units) {
  std::vector<LetterGroup> groups;
  LetterGroup group;  // the first group has no lower bound
  group.upper = group.lower;
  for (const GroupUnit& unit : units) {
    if (group.size + unit.count > LetterGroupCapacity && group.size > 0) {
      groups.push_back(group);
      group = LetterGroup{group.upper, group.upper, 0};
    }
    group.upper = unit.upper;
    group.size += unit.count;
  }
  if (group.size > 0) groups.push_back(group);
  return groups;
}

void ExchangeSort(std::vector<TitleRecord>& records, const std::function<void()>& dot) {
  ExchangeSortBy(
      records, [](const TitleRecord& r) { return r.title.empty(); },
      [](const TitleRecord& a, const TitleRecord& b) { return a.title < b.title; }, dot);
}

void AlphabetizeFile(Program& p, Platform& io) {
  TextScreen& s = io.screen;
  SetNormalColors(p, s);
  s.Clear();
  p.operationName = "ALPHABET";
  OperationHeader(p, io);

  const std::string name(p.ActiveFileName());
  RunStep(p, io, LocationCode::AlphabetizeCreateWork, [&] {
    io.disk.CloseAll();
    io.disk.Open(RewriteChannel, WorkFileName, OpenMode::Write);
    io.disk.Commit(RewriteChannel);
  });

  s.Locate(10, 20);
  s.SetForeground(color::BlinkWhite);
  s.Print("Please wait.  Alphabetizing " + name + "...");
  ProgressDots dots{s.Row(), s.Col(), 10};

  if (p.activeFile == TitleFile::Current) {
    AlphabetizeCurrent(p, io, dots);
  } else if (!AlphabetizeLibrary(p, io, dots)) {
    return;
  }

  io.disk.CloseAll();
  io.console.Beep();
  s.SetForeground(color::Normal);
  s.Locate(10, 3);
  s.PutChars(std::string(78, ' '));
  // Row 11 always; a long run's dots may have gone on over the rows below it.
  for (int row = 11; row <= std::max(11, dots.lastRow); ++row) {
    s.Locate(row, 1);
    s.PutChars(std::string(80, ' '));
  }
  s.Locate(10, 32);
  s.SetForeground(color::BrightWhite);
  s.Print(name + " alphabetized.");
  s.Locate(12, 27);
  s.Print("Press any key to return to menu.");
  WaitAnyKey(p, io);
  s.SetForeground(color::Normal);
}

}  // namespace kdl
