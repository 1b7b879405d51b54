// CURRFIL moved on from one month to a later one (a roll).
//
// The dates 01 to 39 of CURRFIL count from the 1st of its month. Rolling it from month S to a
// later month M drops every showing whose day, counted from the 1st of S, falls before the 1st
// of M, and lowers the date of every other showing by the number of days between the two 1sts
// (`days`): from January to February 32 becomes 01 and 39 becomes 08. A token keeps its channel,
// hour and minute, and the tokens of a line keep their order and the blanks before them.
//
// A record whose showings are all dropped is removed; one that had none (a title kept by hand)
// stays, the page-break title "-" included. A record whose data line fails the showtime check is
// kept as it stands and listed, so that the caller can name it. Records the roll does not change
// keep their bytes.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/files/Disk.h"
#include "platform/files/WholeTitleFile.h"

namespace kdl::cli {

struct RollResult {
  std::vector<TitleRecord> records;  // the whole new content of CURRFIL
  std::vector<size_t> from;          // for each of them, the record it was (its number, from 0)
  int dropped = 0;                   // showings before the 1st of the new month
  int moved = 0;                     // showings kept, with their dates lowered
  int removedRecords = 0;            // records whose every showing was dropped
  std::vector<size_t> badRecords;    // records kept as they were (their numbers, from 0)
};

// `days` is the number of days from the 1st of the present month to the 1st of the new one.
RollResult RollShowings(const std::vector<TitleRecord>& current, int days);

// The content of CURRFIL once rolled, for a replacement that keeps the bytes of what it does
// not change (WholeTitleFile.h): the records the roll left as they were keep their bytes, the
// others are written with CR LF, and the old tail stays.
TitleFileContent RolledContent(const TitleFileContent& old, const RollResult& roll);

// Whether any record of CURRFIL holds a showing (any token, good or bad): a file that holds
// none belongs to no month.
bool HoldsShowings(const std::vector<TitleRecord>& records);

}  // namespace kdl::cli
