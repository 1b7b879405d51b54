// Alphabetize file: rewrites the active file with its records in ascending order of title
// (byte by byte, a beginning sorting before the longer text). Records are sorted in memory, at
// most LetterGroupCapacity (300) at a time, by an exchange sort that shows a dot every 40
// positions. CURRFIL (at most 200 records) is sorted in one piece; LIBFIL, of any size, in
// groups of consecutive initial letters that are appended one after the other to WFL, which
// finally replaces LIBFIL. The active file is replaced only at the very end, in one step.
//
// Where every title goes: the group of letter A reaches down to the lowest character, so
// titles that begin with a blank, a digit or a sign are sorted before the letters; titles that
// begin with a character above "Z" (lower-case letters, signs, the characters above 127) are
// sorted after the letters, each such initial character making a group unit of its own, limited
// to 300 titles like a letter. In CURRFIL the one group holds every title. Only records with an
// empty title are dropped.
//
// Memory stays bounded whatever the length of a line (another program may write a data line of
// any length): a group holds its records as the screens show them, each line cut to 255
// characters, with their places in the file, and the file stays open while the group is
// written, so that each record is copied whole from its place, in pieces. Two titles that are
// the same in their first 255 characters are compared whole from the file.
#pragma once

#include <array>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Program.h"
#include "platform/Platform.h"
#include "platform/files/Disk.h"

namespace kdl {

// The LetterBucket of an initial character: 0 for A (every character up to "A"), 1 for B (above
// "A" up to "B") ... 25 for Z; -1 above "Z".
int LetterBucketOf(unsigned char initial);

// The titles of a file counted by initial character; empty titles are not counted.
struct TitleCounts {
  std::array<long long, 256> byInitial{};

  void Count(std::string_view title);
  // The count of LetterBucket 0 (A) to 25 (Z).
  long long LetterBucket(int bucket) const;
};

// The units from which groups are formed, in order: the 26 letters (A taking every character up
// to "A"), then each character above "Z" by itself. A unit takes the initial characters above
// the previous unit's `upper` up to its own.
struct GroupUnit {
  unsigned char upper;
  long long count;
};
std::vector<GroupUnit> GroupUnits(const TitleCounts& counts);

// A group's bounds on the initial character: above `lower` (-1: no lower bound), up to `upper`.
struct LetterGroup {
  int lower = -1;
  int upper = 255;
  long long size = 0;

  bool Holds(std::string_view title) const {
    if (title.empty()) return false;
    const int initial = static_cast<unsigned char>(title[0]);
    return initial > lower && initial <= upper;
  }
};

// The groups of a file whose every unit holds at most LetterGroupCapacity titles: from the first
// unit on, units are taken while the group's sum stays at or below the capacity. Groups that
// would hold nothing are left out.
std::vector<LetterGroup> FormLetterGroups(const std::vector<GroupUnit>& units);

inline constexpr size_t DotInterval = 40;

// The exchange sort: for each position i (1 to n - 1) with a non-empty title, every later
// non-empty title that sorts before it changes places with it; after position i, when i is a
// multiple of 40, `dot` is called. Records with empty titles stay where they are. `empty(r)`
// says whether r has no title, `before(a, b)` whether a's title sorts before b's.
template <class Record, class Empty, class Before>
void ExchangeSortBy(std::vector<Record>& records, Empty empty, Before before,
                    const std::function<void()>& dot) {
  const size_t n = records.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    if (empty(records[i])) continue;
    for (size_t j = i + 1; j < n; ++j) {
      if (!empty(records[j]) && before(records[j], records[i])) std::swap(records[i], records[j]);
    }
    if ((i + 1) % DotInterval == 0) dot();
  }
}

// The exchange sort of records held whole, by their titles.
void ExchangeSort(std::vector<TitleRecord>& records, const std::function<void()>& dot);

// Returns to the menu bar with CurrentItem unchanged.
void AlphabetizeFile(Program& program, Platform& io);

}  // namespace kdl
